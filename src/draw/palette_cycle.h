#pragma once
// The menu scenes' palette animation: the colour levels of the Direct3D
// profile and the palette arrangements of the 8-bit profile. The device side
// (loading the blend table and palette image, setting entries on the device)
// is the drawing layer's; what is computed here is the same in both.
#include <algorithm>
#include <cstdint>
#include <string>

// Swings `value` by `step` between low and high; 1 when a falling step ended a
// full swing, else 0.
int PingPong(int& value, int& direction, int step, int low, int high);

struct PALANIMCOLOR {
  uint32_t dwColor;  // ARGB, alpha 0xFF
  int nMode;         // draw mode
};
// Records 1-9 of the animation colours (record n at index n - 1).
extern PALANIMCOLOR PalAnimColors[9];

// One step of the Direct3D palette animation at `step` (the system data's
// cycle step).
void CyclePaletteLevels(int step);
void ResetPaletteCycle();

// One step of the palette animation, once a frame from the menu scenes and
// the play scene: the colour levels with Direct3D; at 8 bits per pixel,
// while the system data asks for cycling, every 6th call rotates the cycle
// groups of the working palette (through the 8-bit profile's hook). The
// result is not used.
int CyclePalette();
// The 8-bit profile installs how its working palette is rotated and set.
void SetEightBitCycleHook(bool (*active)(), void (*rotateAndSet)());

// 8-bit profile: counts the calls; true on every 6th, when the cycle rotates.
bool CyclePaletteTick();

// The blend table of a palette variant: "bmp\hbt\hbt%02d.dat".
std::string BlendTablePath(int variant);
// The variants an option can hold; anything else is taken as its nearest.
inline int ClampPaletteVariant(int variant) { return std::clamp(variant, 0, 23); }

// Rotates entries first..last of a 256-entry palette by `places`: direction 1
// moves entry first + places to first (the first `places` wrap to the end),
// direction 0 the other way. Works in place.
template <class Entry>
void RotatePaletteRange(Entry* pal, int first, int last, int places, int direction) {
  int count = last - first + 1;
  if (count <= 0) return;
  places %= count;
  if (places == 0) return;
  Entry tmp[256];
  for (int i = 0; i < count; ++i) tmp[i] = pal[first + i];
  for (int i = 0; i < count; ++i) {
    int from = direction ? (i + places) % count : (i - places + count) % count;
    pal[first + i] = tmp[from];
  }
}

// The arrangement of a palette variant: 0-11 rotate entries 16-207 by
// variant x 16 places; 12 and above copy the 16 entries from (variant - 11) x 16
// over every 16-entry block from 16 to 207.
template <class Entry>
void ArrangePaletteVariant(Entry* pal, int variant) {
  variant = ClampPaletteVariant(variant);
  if (variant < 12) {
    RotatePaletteRange(pal, 16, 207, variant * 16, 1);
    return;
  }
  Entry block[16];
  int src = (variant - 11) * 16;
  for (int i = 0; i < 16; ++i) block[i] = pal[src + i];
  for (int b = 16; b <= 207; b += 16)
    for (int i = 0; i < 16; ++i) pal[b + i] = block[i];
}

// The 8-bit cycle step: each group of 4 entries 208-211 ... 236-239 by one place.
template <class Entry>
void RotateCycleGroups(Entry* pal) {
  for (int first = 208; first < 240; first += 4) RotatePaletteRange(pal, first, first + 3, 1, 1);
}
