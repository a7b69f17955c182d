/*
 * Turns motion and effect definitions into step lists, entry for entry, through one shared
 * template; the callers differ in how a frame starts the lock.
 */
#include "records/anime_steps.h"

#include <algorithm>
#include <climits>

int32_t TenthsToFrames(int32_t nTenths) {
  // Six frames per tenth: 15 gives 90. The product is formed in 64 bits because 357913942 already
  // yields 2147483652, which int32 cannot hold.
  return static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(nTenths) * 6, INT32_MIN, INT32_MAX));
}

namespace {

// Both databases share the shape: frames {value, time} and, for motions, the
// flag that starts the locked part.
template <class Def, class FlagOf>
void MakeSteps(const cVector<Def>& defs, cSeqSteps& out, FlagOf flagOf) {
  out.clear();
  out.resize(defs.size());
  for (size_t i = 0; i < defs.size(); ++i) {
    const auto& frames = defs[i].m_vFrame;
    auto& steps = out[i];
    // One step more than there are frames, for the closing step; a definition without frames
    // yields that step alone.
    steps.assign(frames.size() + 1, cSeqStep{});
    int32_t lock = i == 0 ? 1 : 0;
    for (size_t j = 0; j < frames.size(); ++j) {
      // The lock stays on once set: flags 0, 1, 0 give locks 0, 1, 1.
      if (i != 0 && flagOf(frames[j])) lock = 1;
      steps[j].nValue = frames[j].m_nValue;
      steps[j].nTime = i == 0 ? 0 : TenthsToFrames(frames[j].m_nTime);
      steps[j].nLock = lock;
    }
    steps.back() = i == 0 ? cSeqStep{-2, 0, 1} : cSeqStep{-4, 0, 0};
  }
}

}  // namespace

void MakeAnimeSteps(const cVector<cAnimeDef>& anime, cSeqSteps& out) {
  MakeSteps(anime, out, [](const cAnimeFrame& f) { return f.m_nFlag != 0; });
}

void MakeEffectSteps(const cVector<cEffectDef>& effects, cSeqSteps& out) {
  MakeSteps(effects, out, [](const cEffectFrame&) { return false; });
}
