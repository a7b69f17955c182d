#pragma once
// The timed value every character and screen effect moves: one frame adds the
// step to the running value (never k x step, so the ends fall on the frames
// the accumulated rounding gives), and the run is over once the value has
// passed its end. Character effects compare the value itself, screen effects
// its truncation.
#include <cmath>

enum class FxEndTest { kValue, kTrunc };

// Time mode: dTime grows by dStep and the run is over once it exceeds
// nDuration. Otherwise dCur moves by dStep from dStart toward dEnd (down when
// dEnd < dStart) and the run is over once it lies beyond dEnd. 1 when over.
inline int AdvanceTimedValue(int bTimeMode, double& dTime, int nDuration, double& dCur, double dStart, double dEnd,
                             double dStep, FxEndTest test) {
  if (bTimeMode) {
    dTime += dStep;
    return dTime > nDuration ? 1 : 0;
  }
  if (dEnd < dStart) {
    dCur -= dStep;
    const double v = test == FxEndTest::kTrunc ? std::trunc(dCur) : dCur;
    return v < dEnd ? 1 : 0;
  }
  dCur += dStep;
  const double v = test == FxEndTest::kTrunc ? std::trunc(dCur) : dCur;
  return v > dEnd ? 1 : 0;
}

// Whether an effect that is over runs again: with loop, or on the way out of
// a there-and-back run (mode 2) that has not turned yet.
inline int FxRunsAgain(int bLoop, int nRunMode, int bReversedNow) {
  return bLoop || (nRunMode == 2 && !bReversedNow);
}
