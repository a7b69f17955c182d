/*
 * Turns an item record into a stage object, puts it on a map cell and draws it with an optional
 * mark. Set-up comes first: it copies the record and fixes the base size and offsets that placing,
 * scaling and drawing then read. Position is always worked out at scale 1 and corrected for growth
 * afterwards.
 */
#include "play/item_obj.h"

#include "draw/dd_blit.h"
#include "draw/dd_surface.h"
#include "flow/flow_loops.h"
#include "play/play_draw.h"
#include "play/scroll_axis.h"
#include "play/sprite_source.h"
#include "records/stage_data.h"

namespace {

constexpr int kMarkSheet = 43;  // 15 marks per column

}  // namespace

int cItemObj::InitFromData(int nSerial, const cItemDef& def, int bCarried) {
  // Loop expansion below rewrites this copy, so the caller's record stays as it was.
  m_Item = def;
  if (m_Item.m_nScale == 0) m_Item.m_nScale = 1;
  const int w = StageData.m_nItemW;
  const int h = StageData.m_nItemH;
  // Halving centres the body: a width of 24 gives offset 16 - 12 = 4, leaving 4 on either side.
  InitCommon(nSerial, 0, 0, 0, m_Item.m_nGraphicNo, nullptr, 0, 16 - (w >> 1), 16 - (h >> 1), w, h, 32, 32,
             0, 1, 0);
  m_bScrollSync = 0;
  m_bCarried = bCarried;
  m_bCondLatched = 0;
  if (bCarried) m_bActive = 1;
  else SetScale(m_Item.m_nScale, 1);
  // The commands run all at once when the item is taken: no loop is left.
  return ExpandAllLoops(m_Item.m_vCmd);
}

void cItemObj::PlaceAtCell(int nCellX, int nCellY) {
  // The cell takes the item as at scale 1 (base offsets); the scale then
  // grows it about the cell's centre, standing on the cell's bottom line.
  m_dX = (nCellX + PlayScrollX().m_nBorder) * 32 + m_nBaseOffsetX + 0.5;
  m_dY = (nCellY + PlayScrollY().m_nBorder) * 32 + m_nBaseOffsetY;
  ApplyScale(m_Item.m_nScale, 1);
  KeepInStageX(2);
  KeepInStageY(2);
}

void cItemObj::OnScaleChanged(int nNew, int nOld) {
  if (nNew == nOld) return;
  // Height 24 with offset 4, going from scale 1 to 2, lifts the top by 28; shrinking lowers it
  // again.
  m_dY -= (nNew - nOld) * (m_nBaseHeight + m_nBaseOffsetY);
  KeepInStageY(2);
}

// Copy construction and assignment both end here, so a field added to the class must be copied
// here too.
void cItemObj::CopyFrom(const cItemObj& other) {
  if (&other == this) return;
  cStageObj::CopyFrom(other);
  m_Item = other.m_Item;
  m_bCarried = other.m_bCarried;
  m_bCondLatched = other.m_bCondLatched;
}

void cItemObj::Draw(DDSURFACEDATA* target, int bNoAdvance) {
  if (m_Item.m_bTransparent) return;
  const int frame = bNoAdvance ? m_Anim.GetValue() : m_Anim.Update();
  cSpriteSrc src;
  SetSpriteSource(src, 2, m_Item.m_nGraphicKind, m_Item.m_nGraphicNo, m_Item.m_nGraphicCell, this, frame);
  const int x = m_rcScreen[0], y = m_rcScreen[1];
  const int scale = m_Item.m_nScale < 1 ? 1 : m_Item.m_nScale;
  DrawPreparedCell(target, x, y, m_nSpriteW, m_nSpriteH, src, m_nBaseSpriteW, m_nBaseSpriteH, scale);
  if (m_Item.m_nBadgeShow == 1) {
    const int m = m_Item.m_nBadgeNo;
    // Marks run down each column first: number 17 is column 1, row 2, at (32, 64).
    const int mx = (m / 15) * 32, my = (m % 15) * 32;
    if (scale > 1)
      DDStretchBlt(target, x, y, m_nSpriteW, m_nSpriteH, &Surfaces[PlaySurfaces.nMarkSheet], mx, my, 32, 32,
                   DDBLT_TRANS);
    else
      DDBlt(target, x, y, 32, 32, &Surfaces[kMarkSheet], mx, my, DDBLT_TRANS);
  }
}
