/*
 * Describes an image cut into square cells and turns a picture number into the pixel position of
 * its cell.
 */
#include "records/bmp_chara_exc_def.h"

#include <algorithm>

cBmpCharaExcDef::cBmpCharaExcDef() {
  Clear();
  m_bCellSize = 0;
  m_nCellSize = 2;
}

void cBmpCharaExcDef::RegisterFields(cFields& f, uint32_t nVersion) {
  f.String(m_strName);
  if (nVersion >= 152) f.Field(m_nAttr);
  f.String(m_strFile);
  if (nVersion >= 172) {
    f.Field(m_bCellSize);
    f.Field(m_nCellSize);
  }
}

bool cBmpCharaExcDef::Load(cReader& r) {
  if (!LoadBase(r)) return false;
  // Version 152 files do store a value, but it is read and then dropped.
  if (r.Older(153)) m_nAttr = 0;
  return true;
}

int cBmpCharaExcDef::CellEdge() const {
  if (!m_bCellSize) return 32;
  return std::clamp<int32_t>(m_nCellSize, 1, 16) * 32;
}

int cBmpCharaExcDef::CellsPerRow() const {
  if (!m_bCellSize) return 16;
  return 16 / std::clamp<int32_t>(m_nCellSize, 1, 16);
}

void cBmpCharaExcDef::CellPos(int n, int& x, int& y) const {
  // With the switch on and size 3, a row has 16 / 3 = 5 cells of 96 pixels, so picture 7 sits at
  // 192, 96.
  const int c = CellsPerRow();
  const int edge = CellEdge();
  x = n % c * edge;
  y = n / c * edge;
}
