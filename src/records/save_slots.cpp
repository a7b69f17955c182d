#include "records/save_slots.h"

#include "core/text.h"
#include "records/user_file.h"

cVector<cSaveSlot> SaveSlots(kSaveSlots);

void cSaveSlot::RegisterFields(cFields& f, uint32_t) { f.Field(m_bUsed); }

void CopySlotHeader(cSaveSlot& slot, const cSaveData& save) {
  slot.m_bUsed = 1;
  slot.m_stTime = save.m_stSaveTime;
}

void ScanSaveSlots(cVector<cSaveSlot>& list, const cLoadEnv* env) {
  cSaveData temp;
  for (int i = 0; i < static_cast<int>(list.size()); ++i) {
    cSaveSlot& slot = list.At(i);
    const std::string path = StorySlotPath(i);
    // Each slot starts from a fresh record, so a damaged file never shows
    // the time of the slot scanned before it.
    temp.NewGame();
    temp.m_stSaveTime = cSysTime{};
    if (!LoadUserFile(temp, path.c_str(), env)) {
      if (LastOpenResult().bMissing) {
        slot.m_bUsed = 0;
        continue;
      }
      // Too new or damaged: the slot is taken all the same, so that nobody
      // takes it for a free one (a save there keeps the file aside).
      temp.m_stSaveTime = cSysTime{};
    }
    CopySlotHeader(slot, temp);
  }
}

std::string SlotDateText(const cSaveSlot& slot) {
  if (!slot.m_bUsed) return std::string();
  const cSysTime& t = slot.m_stTime;
  return StrF("%04d/%02d/%02d %02d:%02d\n", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute);
}
