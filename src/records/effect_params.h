#pragma once
// The prepared parameters of every character and screen effect, forward and
// reversed, made once at start-up so that starting an effect in play only
// copies ready values. Stage play owns what runs them; these records only hold
// the starting state.
//
// Each entry points into a database effect list (Database's forward list or
// its reversed copy): those lists must not be resized after the preparation.
#include <cstdint>

#include "core/containers.h"

class cDatabase;
class cCharaFxDef;
class cScrFxDef;

struct cCharaEffectParam {
  int16_t m_nNum = 0;              // effect number
  cCharaFxDef* m_pDef = nullptr;   // the definition (forward or reversed copy)
  int32_t m_nStart = 0;
  int32_t m_nEnd = 0;
  double m_dCur = 0;
  double m_dStep = 0;              // change per frame
  double m_dTime = 0;
  int32_t m_nDuration = 0;         // parameter 1, 1/10 s
  int32_t m_nPhase = 0;            // frame counter of waves, blinking, translucency
  int32_t m_bBlink = 0;

  // Prepares entry n from the forward list (bReversed 0) or from the reversed
  // copy, whose start and end values are exchanged in place first.
  void Build(cDatabase& db, int n, int bReversed);
};

struct cScrEffectParam {
  int16_t m_nNum = 0;
  cScrFxDef* m_pDef = nullptr;
  int32_t m_anValue[3] = {0, 0, 0};
  double m_dCur = 0;
  double m_dOffset = 0;            // shakes
  double m_dStep = 0;
  int32_t m_nPhase = 0;            // move x, wave phase, blink counter, shake direction
  int32_t m_nSecond = 0;           // move y, blink flag
  int32_t m_nTimeMode = 0;         // 1: the effect runs on time alone
  double m_dTime = 0;
  int32_t m_nDuration = 0;

  void Build(cDatabase& db, int n, int bReversed);
};

// Sizes both vectors to the effect list (new entries zeroed) and prepares entry
// i forward and reversed. Run exactly once: every reversed build exchanges
// values inside the reversed copy, so a second run would undo it.
void SyncCharaEffectSlots(cDatabase& db, cVector<cCharaEffectParam>& fwd, cVector<cCharaEffectParam>& rev);
void SyncScrEffectSlots(cDatabase& db, cVector<cScrEffectParam>& fwd, cVector<cScrEffectParam>& rev);

extern cVector<cCharaEffectParam> CharaEffectParams;
extern cVector<cCharaEffectParam> CharaEffectParamsRev;
extern cVector<cScrEffectParam> ScrEffectParams;
extern cVector<cScrEffectParam> ScrEffectParamsRev;
