#pragma once
// Character images of the project's own (Bmp_CharaExc.dat): an image file cut
// into square cells.
#include <cstdint>
#include <string>

#include "records/record.h"

class cBmpCharaExcDef : public cRecord {
 public:
  cBmpCharaExcDef();
  void RegisterFields(cFields& f, uint32_t nVersion) override;
  bool Load(cReader& r) override;

  // How the image is cut. The stored size is kept as it is; where it is used it
  // is taken as 1..16 blocks, so a size of 0 or above 16 never divides by zero
  // nor leaves a row without cells.
  int CellEdge() const;     // cell edge in pixels
  int CellsPerRow() const;  // cells in one row of the image
  // Top-left pixel of picture n.
  void CellPos(int n, int& x, int& y) const;

  std::string m_strName;
  int32_t m_nAttr = 0;
  std::string m_strFile;
  int32_t m_bCellSize = 0;  // cells are m_nCellSize blocks square (else 32 pixels)
  int32_t m_nCellSize = 2;
};
