#include "play/item_obj.h"

#include "play/scroll_axis.h"
#include "records/stage_data.h"

int cItemObj::InitFromData(int nSerial, const cItemDef& def, int bCarried) {
  m_Item = def;
  if (m_Item.m_nScale == 0) m_Item.m_nScale = 1;
  const int w = StageData.m_nItemW;
  const int h = StageData.m_nItemH;
  InitCommon(nSerial, 0, 0, 0, m_Item.m_nGraphicNo, nullptr, 0, 16 - (w >> 1), 16 - (h >> 1), w, h, 32, 32,
             0, 1, 0);
  m_bScrollSync = 0;
  m_bCarried = bCarried;
  if (bCarried) m_bActive = 1;
  else SetScale(m_Item.m_nScale, 1);
  return 0;
}

void cItemObj::PlaceAtCell(int nCellX, int nCellY) {
  m_dX = (nCellX + PlayScrollX().m_nBorder) * 32 + m_nOffsetX + 0.5;
  m_dY = (nCellY + PlayScrollY().m_nBorder) * 32 + m_nOffsetY;
  ApplyScale(m_Item.m_nScale, 1);
  KeepInStageX(2);
  KeepInStageY(2);
}

void cItemObj::OnScaleChanged(int nNew, int nOld) {
  if (nNew == nOld) return;
  m_dY -= (nNew - nOld) * (m_nBaseHeight + m_nBaseOffsetY);
  KeepInStageY(2);
}

void cItemObj::CopyFrom(const cItemObj& other) {
  if (&other == this) return;
  cStageObj::CopyFrom(other);
  m_Item = other.m_Item;
  m_bCarried = other.m_bCarried;
}
