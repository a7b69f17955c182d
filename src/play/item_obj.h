#pragma once
// An item lying on the stage, the drop item a character carries, and the
// item an item block or a shot hands to the hero at once: a stage object with
// its own full copy of the item record.
#include "play/stage_obj.h"
#include "records/item_def.h"

class cItemObj : public cStageObj {
 public:
  cItemObj() = default;
  cItemObj(const cItemObj& other) : cStageObj(other) { CopyFrom(other); }
  cItemObj& operator=(const cItemObj& other) {
    CopyFrom(other);
    return *this;
  }
  ~cItemObj() override = default;

  // Set-up from an item record: body of the stage's item size centred in the
  // 32 x 32 cell, flying through blocks; a carried item is active at once and
  // keeps scale 1. Returns 0.
  int InitFromData(int nSerial, const cItemDef& def, int bCarried);
  void PlaceAtCell(int nCellX, int nCellY);
  // A grown item stands on the same bottom line.
  void OnScaleChanged(int nNew, int nOld) override;
  // Base fields, the record member by member, the carried word.
  void CopyFrom(const cItemObj& other);
  using cStageObj::CopyFrom;

  cItemDef m_Item;
  int m_bCarried = 0;
};
