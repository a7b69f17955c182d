#pragma once
// The step lists that the animation and effect databases become at start-up:
// one list per entry of Anime.dat and of Effect.dat, each step {value, frames,
// lock}. The drawing layer's BuildAnimeSeqs and BuildEffectSeqs copy them into
// the sequence tables of AnimSeqChara and AnimSeqEffect.
//
// Entry 0 (the none entry) shows its frames with no time and locked, and loops
// ({-2, 0, 1}); every other entry ends with {-4, 0, 0}. Frame values of -1 to
// -4 are kept as stored even though they coincide with the control values.
#include <cstdint>

#include "records/anime_def.h"
#include "core/containers.h"
#include "records/effect_def.h"

struct cSeqStep {
  int32_t nValue = 0;
  int32_t nTime = 0;  // frames at 60 per second
  int32_t nLock = 0;
};

using cSeqSteps = cVector<cVector<cSeqStep>>;

void MakeAnimeSteps(const cVector<cAnimeDef>& anime, cSeqSteps& out);
void MakeEffectSteps(const cVector<cEffectDef>& effects, cSeqSteps& out);

// Tenths of a second to frames, computed wide and held within int32.
int32_t TenthsToFrames(int32_t nTenths);
