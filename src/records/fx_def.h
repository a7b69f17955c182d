#pragma once
// Character effects (CharaEffect.dat) and screen effects (ScrEffect.dat): a
// kind and five parameters whose meaning depends on the kind. Parameter 1
// (m_anParam[0]) is the running time in 1/10 s.
#include <cstdint>
#include <string>

#include "records/fx_param_info.h"
#include "records/record.h"

// Five rows per kind, kind k parameter p (1..5) at row 5k + p - 1.
extern const cFxParamInfo CharaFxParamTable[85];  // kinds 0..16
extern const cFxParamInfo ScrFxParamTable[70];    // kinds 0..13

// The fields both effect classes share, registered by one routine.
class cFxDef : public cRecord {
 public:
  cFxDef();
  void RegisterFields(cFields& f, uint32_t nVersion) override;

  std::string m_strName;
  int32_t m_nKind = 1;  // 0: no effect
  int32_t m_anParam[5] = {0, 0, 0, 0, 0};
};

class cCharaFxDef : public cFxDef {
 public:
  bool Load(cReader& r) override;
  // Exchanges the start and end values of the kinds that have them; what
  // turns a copy into the reversed definition.
  void Reverse();
};

class cScrFxDef : public cFxDef {
 public:
  bool Load(cReader& r) override;
  void Reverse();
};
