#pragma once
// Unit conversions of the flow code: data times (tenths of a second) to
// sub-steps, data speeds (tenths of a pixel per frame) to pixels per sub-step,
// and the saturating conversions that keep damaged values defined.
#include <cstdint>

// The stage's movement sub-steps per frame (N), at least 1.
int FlowSubSteps();

// A double as an int: truncated toward zero, held to the int range (NaN 0).
int SaturateToInt(double d);
// A 64-bit value held to the int range.
int SaturateToInt(int64_t v);

// A time in tenths of a second as frames (x 6), in 64 bits, saturated.
int TenthsToFrames(int64_t nTenths);
// (step x level + base) x N x 6 sub-steps, in 64 bits, saturated.
int TenthsToSubSteps(int nBase, int nStep, int nLevel);
// (step x level + base) x 0.1 / N pixels per sub-step.
double TenthsPerFrameToSpeed(int nBase, int nStep, int nLevel);
