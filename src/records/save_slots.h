#pragma once
// The 99 story save slots: which slot files exist and when each was saved.
#include <cstdint>
#include <string>

#include "core/containers.h"
#include "records/record.h"
#include "records/save_data.h"

constexpr int kSaveSlots = 99;

class cSaveSlot : public cRecord {
 public:
  cSaveSlot() { Clear(); }
  void RegisterFields(cFields& f, uint32_t nVersion) override;

  int32_t m_bUsed = 0;  // the slot's file exists and was opened
  cSysTime m_stTime;    // the save's time
};

// Fills every entry from the slot files ("user_data\story\StoryNN.dat"). A
// missing file is an empty slot; one that cannot be read (too new, damaged) is
// reported and counts as used, showing no time of its own.
void ScanSaveSlots(cVector<cSaveSlot>& list, const cLoadEnv* env = nullptr);
void CopySlotHeader(cSaveSlot& slot, const cSaveData& save);
// "%04d/%02d/%02d %02d:%02d\n" of a used slot's time; "" for an empty slot.
std::string SlotDateText(const cSaveSlot& slot);

extern cVector<cSaveSlot> SaveSlots;  // exactly 99 entries
