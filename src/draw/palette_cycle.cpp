/*
 * Steps the palette animation one frame at a time along one of two paths. CyclePalette asks the
 * installed hook whether the 8-bit profile is active. If it is, a tick counter paces the rotation;
 * otherwise, with lpDTCon set, CyclePaletteLevels publishes PalAnimColors from nine brightness
 * levels and then moves those levels on through PingPong. ResetPaletteCycle zeroes the levels,
 * directions, colour choice and tick but leaves the hooks installed.
 */
#include "draw/palette_cycle.h"

#include <cstdio>

#include "draw/dd_context.h"
#include "records/system_data.h"

PALANIMCOLOR PalAnimColors[9] = {};

namespace {
int gLevel[9] = {};
int gDir[9] = {};
int gMode9 = 0;
int gTick = 0;
bool (*gEightBitActive)() = nullptr;
void (*gEightBitRotate)() = nullptr;

uint32_t Argb(int r, int g, int b) {
  return 0xFF000000u | (static_cast<uint32_t>(r & 0xFF) << 16) | (static_cast<uint32_t>(g & 0xFF) << 8) |
         static_cast<uint32_t>(b & 0xFF);
}
}  // namespace

// A step that would reach or pass a limit is undone and only turns the direction, so the value
// rests for one call. From 0 with step 50 and limits 0 and 255 it climbs to 250, stays there for a
// call, falls to 50, and turns there with result 1.
int PingPong(int& value, int& direction, int step, int low, int high) {
  int old = value;
  if (direction == 0) {
    value += step;
    if (value >= high) {
      value = old;
      direction = 1;
    }
    return 0;
  }
  value -= step;
  if (value <= low) {
    value = old;
    direction = 0;
    return 1;
  }
  return 0;
}

void CyclePaletteLevels(int step) {
  const int* L = gLevel;
  PalAnimColors[0] = {Argb(L[0], L[0], L[0]), 7};
  PalAnimColors[1] = {Argb(L[1], L[1], L[1]), 10};
  PalAnimColors[2] = {Argb(L[2], 0, 0), 7};
  PalAnimColors[3] = {Argb(0, L[3], 0), 7};
  PalAnimColors[4] = {Argb(0, 0, L[4]), 7};
  PalAnimColors[5] = {Argb(L[5], L[5], 0), 7};
  PalAnimColors[6] = {Argb(L[6], 0, L[6] >> 2), 7};
  PalAnimColors[7] = {Argb(L[7] >> 2, 0, L[7]), 7};
  switch (gMode9) {
    case 0: PalAnimColors[8] = {Argb(L[8], 0, 0), 7}; break;
    case 1: PalAnimColors[8] = {Argb(0, L[8], 0), 7}; break;
    case 2: PalAnimColors[8] = {Argb(0, 0, L[8]), 7}; break;
    default: PalAnimColors[8] = {Argb(L[8], L[8], 0), 7}; break;
  }
  for (int i = 0; i < 8; ++i) PingPong(gLevel[i], gDir[i], step, 0, 255);
  // The base colour of record 9 changes after each full swing; the call
  // that completes it still used the old one above.
  if (PingPong(gLevel[8], gDir[8], step, 0, 255)) gMode9 = (gMode9 + 1) % 4;
}

void ResetPaletteCycle() {
  for (int i = 0; i < 9; ++i) gLevel[i] = gDir[i] = 0;
  gMode9 = 0;
  gTick = 0;
  for (auto& c : PalAnimColors) c = {};
}

bool CyclePaletteTick() {
  if (++gTick < 6) return false;
  gTick = 0;
  return true;
}

std::string BlendTablePath(int variant) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "bmp\\hbt\\hbt%02d.dat", variant);
  return buf;
}

int CyclePalette() {
  if (gEightBitActive && gEightBitActive()) {
    // The tick is counted only while cycling is on, so switching it off freezes the count rather
    // than clearing it.
    if (SystemData.m_bPalCycle && CyclePaletteTick() && gEightBitRotate) gEightBitRotate();
    return 1;
  }
  if (lpDTCon) CyclePaletteLevels(SystemData.m_nPalCycleStep);
  return 1;
}

void SetEightBitCycleHook(bool (*active)(), void (*rotateAndSet)()) {
  gEightBitActive = active;
  gEightBitRotate = rotateAndSet;
}
