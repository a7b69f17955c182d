#pragma once
// An item lying on the stage, the drop item a character carries, and the
// item an item block or a shot hands to the hero at once: a stage object with
// its own full copy of the item record.
#include "play/stage_obj.h"
#include "records/item_def.h"

class cHero;
struct DDSURFACEDATA;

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
  // The picture (scaled when the item is) and its mark; a hidden item draws
  // nothing. With bNoAdvance the animation stands still.
  void Draw(DDSURFACEDATA* target, int bNoAdvance);

  cItemDef m_Item;
  int m_bCarried = 0;
};

// Gives an item to the hero: its picture message, its sound, then its command
// list run on the hero. 0 for no item, a disabled one (picture 0), one that
// cannot be taken or an inactive one; else the commands' result (0, 1 the
// stage is cleared, 2 the hero died). A defeated character's drop item comes
// here too.
int ApplyItem(cItemObj* lpItem, cHero& hero);
// The item of an item block or of a hitting shot, handed over at once through
// a temporary item object (never listed, no serial). Same results.
int GiveItemAtOnce(cHero& hero, const cItemDef& def);
// The hero's pick-up pass over Items: trigger 8, the take kinds, ApplyItem.
// 0, or the first non-zero result (1 cleared, 2 the hero died).
int PickUpItems(cHero& hero);
