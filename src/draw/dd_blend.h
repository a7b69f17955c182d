#pragma once
// Translucent blits: a tint toward a palette colour in four strengths and a
// half-transparent blit over the destination, with the 8-bit blend table.
#include <cstdint>

#include "draw/dd_context.h"

constexpr int kBlendTableSize = 65536;
// Entry a * 256 + b: the palette index standing for the even mix of a and b.
extern uint8_t BlendTable[kBlendTableSize];

// Direct3D: 1 without reading. DirectDraw: the raw table from the file (a
// shorter file fills its length); 0 when the file is missing.
uint8_t DDLoadBlendTable(uint8_t* lpTable, const char* file);
uint8_t DDTintBlt(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src, int sx, int sy, int bColorKey,
                  const PALETTEENTRY* lpPal, const uint8_t* lpTable, int nPalNum, int nLevel);
uint8_t DDHalfBltLevel(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src, int sx, int sy,
                       int bColorKey, const uint8_t* lpTable, int nLevel);
uint8_t DDHalfBlt(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src, int sx, int sy, int bColorKey,
                  const uint8_t* lpTable);

// The DirectDraw profile's locked paths (dd_effect_ddraw.cpp).
uint8_t DDTintBltDirectDraw(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src, int sx, int sy,
                            int bColorKey, const PALETTEENTRY* lpPal, const uint8_t* lpTable, int nPalNum, int nLevel);
uint8_t DDHalfBltLevelDirectDraw(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src, int sx, int sy,
                                 int bColorKey, const uint8_t* lpTable, int nLevel);
