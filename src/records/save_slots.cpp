#include "records/save_slots.h"

#include "core/text.h"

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
    cDataFile file;
    if (!OpenDataFile(path.c_str(), file) || LastOpenResult().bTooNew) {
      slot.m_bUsed = 0;
      continue;
    }
    // Each slot starts from a fresh record, so a damaged file never shows
    // the time of the slot scanned before it.
    temp.NewGame();
    temp.m_stSaveTime = cSysTime{};
    cReader r = MakeReader(file, env);
    if (!temp.Load(r)) temp.m_stSaveTime = cSysTime{};
    CopySlotHeader(slot, temp);
  }
}

std::string SlotDateText(const cSaveSlot& slot) {
  if (!slot.m_bUsed) return std::string();
  const cSysTime& t = slot.m_stTime;
  return StrF("%04d/%02d/%02d %02d:%02d\n", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute);
}
