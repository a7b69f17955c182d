#include "records/effect_params.h"

#include <cmath>

#include "records/database.h"
#include "records/fx_def.h"

cVector<cCharaEffectParam> CharaEffectParams;
cVector<cCharaEffectParam> CharaEffectParamsRev;
cVector<cScrEffectParam> ScrEffectParams;
cVector<cScrEffectParam> ScrEffectParamsRev;

namespace {

// |end - start| per frame over the running time (1/10 s, six frames each).
// Computed in floating point throughout: a running time of 0, which a new
// record has, must not trap; the step is then infinite and the effect ends on
// its first frame (or runs on time alone when start and end agree).
double StepPerFrame(int32_t nStart, int32_t nEnd, int32_t nTime) {
  return std::fabs(static_cast<double>(nEnd) - static_cast<double>(nStart)) / (static_cast<double>(nTime) * 6.0);
}

// Data outside the editor's ranges (a running time of 0, a split count of 0,
// a band of 0 pixels) would divide by zero when the effect runs: every
// parameter the kind uses is held inside its listed range. In-range data is
// left as it is.
void ClampToRanges(cFxDef& def, const cFxParamInfo* table, int nKinds) {
  if (def.m_nKind < 1 || def.m_nKind >= nKinds) return;
  for (int p = 0; p < 5; ++p) {
    const cFxParamInfo& row = table[5 * def.m_nKind + p];
    if (!row.szLabel || !row.szLabel[0]) continue;
    int32_t& v = def.m_anParam[p];
    if (v < row.nMin) v = row.nMin;
    else if (v > row.nMax) v = row.nMax;
  }
}

}  // namespace

void cCharaEffectParam::Build(cDatabase& db, int n, int bReversed) {
  *this = cCharaEffectParam();
  cCharaFxDef& def = bReversed ? db.m_vCharaEffectRev.At(n) : db.m_vCharaEffect.At(n);
  ClampToRanges(def, CharaFxParamTable, 17);
  m_nNum = static_cast<int16_t>(n);
  m_pDef = &def;
  const int32_t* p = def.m_anParam;
  switch (def.m_nKind) {
    case 1: case 2: case 3: case 4: case 5: case 7: case 8: case 9:
    case 10: case 11: case 12: case 13: case 15: case 16:
      if (bReversed) def.Reverse();
      m_nDuration = p[0];
      m_nStart = p[1];
      m_nEnd = p[2];
      m_dCur = p[1];
      m_dStep = StepPerFrame(p[1], p[2], p[0]);
      if (def.m_nKind == 4 || def.m_nKind == 5) m_nPhase = 0;
      break;
    case 6: case 14:
      m_nStart = 0;
      m_nEnd = p[0];
      m_nDuration = p[0];
      m_dCur = 0;
      m_dStep = 1.0 / 6.0;
      m_nPhase = 0;
      m_bBlink = 0;
      break;
    default:
      break;
  }
  if (def.m_nKind != 0 && m_nStart == m_nEnd) {
    m_dStep = 1.0 / 6.0;
    m_dTime = 0;
  }
}

void cScrEffectParam::Build(cDatabase& db, int n, int bReversed) {
  *this = cScrEffectParam();
  cScrFxDef& def = bReversed ? db.m_vScrEffectRev.At(n) : db.m_vScrEffect.At(n);
  ClampToRanges(def, ScrFxParamTable, 14);
  m_nNum = static_cast<int16_t>(n);
  m_pDef = &def;
  m_nTimeMode = 0;
  const int32_t* p = def.m_anParam;
  switch (def.m_nKind) {
    case 1:
      if (bReversed) def.Reverse();
      m_dCur = 0;
      m_dStep = 1.0 / 6.0;
      m_nPhase = p[1];
      m_nSecond = p[2];
      break;
    case 2: case 3:
      m_dCur = 0;
      m_dOffset = 0;
      m_dStep = 1.0 / 6.0;
      m_nPhase = 0;
      break;
    case 8:
      m_dCur = 0;
      m_dStep = 1.0 / 6.0;
      m_nPhase = 0;
      m_nSecond = 0;
      break;
    case 4: case 5: case 6: case 7: case 9: case 10: case 11: case 12: case 13:
      if (bReversed) def.Reverse();
      m_dCur = p[1];
      m_dStep = StepPerFrame(p[1], p[2], p[0]);
      if (def.m_nKind == 6 || def.m_nKind == 7) m_nPhase = 0;
      if (p[1] == p[2]) {
        m_nTimeMode = 1;
        m_dStep = 1.0 / 6.0;
        m_dTime = 0;
        m_nDuration = p[0];
      }
      break;
    default:
      break;
  }
}

void SyncCharaEffectSlots(cDatabase& db, cVector<cCharaEffectParam>& fwd, cVector<cCharaEffectParam>& rev) {
  const int n = static_cast<int>(db.m_vCharaEffect.size());
  fwd.resize(static_cast<size_t>(n));
  rev.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    fwd.At(i).Build(db, i, 0);
    rev.At(i).Build(db, i, 1);
  }
}

void SyncScrEffectSlots(cDatabase& db, cVector<cScrEffectParam>& fwd, cVector<cScrEffectParam>& rev) {
  const int n = static_cast<int>(db.m_vScrEffect.size());
  fwd.resize(static_cast<size_t>(n));
  rev.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    fwd.At(i).Build(db, i, 0);
    rev.At(i).Build(db, i, 1);
  }
}
