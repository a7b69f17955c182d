/*
 * Converts the data's times and speeds into sub-step values, working in 64 bits and saturating
 * times on the way back to int.
 */
#include "flow/flow_units.h"

#include <cmath>

#include "records/stage_data.h"

int FlowSubSteps() { return StageData.m_nSubSteps > 0 ? StageData.m_nSubSteps : 1; }

int SaturateToInt(double d) {
  if (std::isnan(d)) return 0;
  // Casting a double outside the int range is undefined, so both ends are caught first.
  if (d >= 2147483647.0) return INT32_MAX;
  if (d <= -2147483648.0) return INT32_MIN;
  return static_cast<int>(d);
}

int SaturateToInt(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int>(v);
}

int TenthsToFrames(int64_t nTenths) { return SaturateToInt(nTenths * 6); }

int TenthsToSubSteps(int nBase, int nStep, int nLevel) {
  // Shorts x a 16-bit level x N x 6 can leave the int range.
  const int64_t t = (int64_t{nStep} * nLevel + nBase) * FlowSubSteps() * 6;
  return SaturateToInt(t);
}

double TenthsPerFrameToSpeed(int nBase, int nStep, int nLevel) {
  // A base of 30 with step 0 and N = 2 gives 1.5.
  return static_cast<double>(int64_t{nStep} * nLevel + nBase) * 0.1 / FlowSubSteps();
}
