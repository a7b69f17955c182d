#pragma once
// The DirectDraw display format: pixel values of the running depth, the
// device palette of 8-bit displays and the 8-bit palette set-up and cycling.
//
// Pixel values (one 32-bit word per pixel in every surface):
// - 8 bits: a palette index; the device palette gives its colour when the
//   frame is shown, so a palette change recolours the whole shown frame.
// - 16 bits: R5G6B5 (shifts 11, 5, 0; maxima 31, 63, 31; no alpha). 8-bit
//   channels become 5/6-bit ones as c * max / 255 (truncating) and come back
//   as v * 255 / max.
// - 24 and 32 bits: 0x00RRGGBB; the fourth byte is never written.
#include <cstdint>
#include <string>

#include "draw/dd_blend.h"
#include "draw/dd_context.h"

// ---- pixel values ----

// True while the DirectDraw profile runs.
inline bool DDIsDirectDraw() { return lpDDCon != nullptr && lpDTCon == nullptr; }

// An 8-bit colour as a pixel of the display (at 8 bits: the first PalEntry
// index of the nearest colour).
uint32_t DDRGBToPixel(uint32_t r, uint32_t g, uint32_t b);
// A display pixel as 0x00RRGGBB (at 8 bits through `pal`, the device palette
// by default).
uint32_t DDPixelToRGB(uint32_t px, const PALETTEENTRY* pal = DevicePalette);
// One channel between 8 bits and the display's precision (16-bit layouts).
inline uint32_t DDScaleDown(uint32_t c, uint32_t max) { return c * max / 255; }
inline uint32_t DDScaleUp(uint32_t v, uint32_t max) { return max ? v * 255 / max : 0; }
// The first index of `pal` whose colour is nearest to (r, g, b) (squared
// distance; the lowest index on ties).
int DDNearestPalIndex(const PALETTEENTRY* pal, uint32_t r, uint32_t g, uint32_t b);

// Writes `pixel` wherever an 8-bit coverage mask (cw x ch, placed at ox, oy)
// reaches one half, clipped to the first clipW x clipH pixels of the picture:
// text in the display format is not antialiased, so that no edge mixes with
// the transparent colour.
void DDPlotCoverage(cTexture& tex, int clipW, int clipH, int64_t ox, int64_t oy, const uint8_t* cov, int cw, int ch,
                    uint32_t pixel);

// ---- the device palette (8 bits) ----

// Sends entries first .. first + count - 1 of the 256-entry `pal` to the
// device palette (clipped to 0..255).
void DDSetPaletteEntries(const PALETTEENTRY* pal, int first, int count);
// The start entries of the device palette (full screen: red i, green i,
// blue 0, entry 0 blue 255; window: entries 0-9 and 246-255 red = index).
void DDInitDevicePalette(int bWindow);

// ---- 8-bit palette set-up and cycling ----

// Loads the blend table "bmp\hbt\hbt%02d.dat" and the palette image of the
// surface table, arranges the palette for `variant` (clamped to 0..23), copies
// it to PalEntry_Org and sends entries 0-254. 0 on failure (with its box or
// trace line). Nothing outside 8-bit DirectDraw (returns 1).
int Setup8BitPalette(int variant);
// Rotates each group of four entries 208-211 ... 236-239 of PalEntry_Org by
// one place and sends entries 208-239 (the 8-bit palette cycle step).
void DDCyclePalette8();
// Installs (or removes) the 8-bit cycle step into the shell's CyclePalette.
void DDInstallPaletteCycle(bool bInstall);

// ---- settings ----

// True when play draws its sprites from the video-memory set ("DD_VideoStretch"
// under DirectDraw, never at 8 bits).
bool DDVideoStretch();
