#pragma once
// The timed value every character and screen effect moves: one frame adds the
// step to the running value (never k x step, so the ends fall on the frames
// the accumulated rounding gives), and the run is over once the value has
// passed its end. Character effects compare the value itself, screen effects
// its truncation.
#include <cmath>
#include <initializer_list>

#include "core/containers.h"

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

// Whether effect number n is one of the prepared set and its reversed twin
// (a start may use either, and a there-and-back run turns to the other). 0
// is no effect. Any other number outside them is a bad index like any other:
// reported through the checked access, which asks the program to close.
template <class T>
bool FxNumberKnown(int n, const cVector<T>& normal, const cVector<T>& reversed) {
  if (n == 0) return false;
  for (const cVector<T>* set : {&normal, &reversed})
    if (n < 0 || n >= static_cast<int>(set->size())) {
      ReportBadIndex('V', n, static_cast<int>(set->size()), static_cast<int>(sizeof(T)));
      return false;
    }
  return true;
}
