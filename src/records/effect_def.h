#pragma once
// Effect animations (Effect.dat): an image cut into one row of equal cells and
// a list of frames.
#include <cstdint>
#include <string>

#include "core/containers.h"
#include "records/record.h"

class cEffectFrame : public cRecord {
 public:
  cEffectFrame();
  void RegisterFields(cFields& f, uint32_t nVersion) override;

  int32_t m_nValue = 0;  // cell number
  int32_t m_nTime = 1;   // 1/10 s
};

class cEffectDef : public cRecord {
 public:
  cEffectDef();
  void RegisterFields(cFields& f, uint32_t nVersion) override;
  bool Load(cReader& r) override;
  void Save(cWriter& w) override;
  void SetDefaults();

  // Left edge of cell v in the image (the cells lie in one row).
  int CellX(int v) const { return v * m_nWidth; }

  std::string m_strName;
  int32_t m_nAttr = 0;
  std::string m_strFile;
  int32_t m_nWidth = 32;
  int32_t m_nHeight = 32;
  int32_t m_bScaleWithChara = 0;
  cVector<cEffectFrame> m_vFrame;
};
