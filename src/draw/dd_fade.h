#pragma once
// Fades to and from black, palette blends and rotations, and the colour laid
// over a surface.
#include <cstdint>

#include "draw/dd_context.h"

// One step of a fade per call; 1 on the call that completes it (which also
// re-arms the fade for the next time). The skip flag completes it at once.
uint8_t DDFadeOut(PALETTEENTRY* lpOut, int nFirst, int nLast, uint8_t bRed, uint8_t bGreen, uint8_t bBlue,
                  double dStep, const PALETTEENTRY* lpSrc, uint8_t bSkip);
uint8_t DDFadeIn(PALETTEENTRY* lpOut, int nFirst, int nLast, uint8_t bRed, uint8_t bGreen, uint8_t bBlue,
                 double dStep, const PALETTEENTRY* lpSrc, uint8_t bSkip);

// Entries first..last := (colour x (256 - c) + source x c) >> 8, flags 1.
void DDBlendPalette(PALETTEENTRY* lpOut, int nFirst, int nLast, int c, uint8_t bRed, uint8_t bGreen, uint8_t bBlue,
                    const PALETTEENTRY* lpSrc);
// Copies the source, then turns entries first..last by n places (direction 0
// up, 1 down). Output and source may be the same array.
void DDRotatePalette(PALETTEENTRY* lpOut, int nFirst, int nLast, int n, int nDirection, const PALETTEENTRY* lpSrc);

// DirectDraw: the screen mixed from a snapshot toward a colour.
int DDFade_UnPal(DDSURFACEDATA* lpDst, int a, uint8_t bRed, uint8_t bGreen, uint8_t bBlue, DDSURFACEDATA* lpSrc);

// The colour laid over a surface with opacity (255 - alpha) / 255 (through
// the source's picture when it has one of its own).
int DDChangeColor(DDSURFACEDATA* lpDstSD, int x, int y, int nWidth, int nHeight, int nAlpha, uint8_t bRed,
                  uint8_t bGreen, uint8_t bBlue);
int DDChangeColor_Src(DDSURFACEDATA* lpDst, int x, int y, int nWidth, int nHeight, DDSURFACEDATA* lpSrc, int nAlpha,
                      uint8_t bRed, uint8_t bGreen, uint8_t bBlue);

// The four fade angles, in degrees (kept for the whole run).
struct DDFADEANGLES {
  double dOutD3D = 90.0;
  double dOutDD = 90.0;
  double dInD3D = 0.0;
  double dInDD = 0.0;
};
extern DDFADEANGLES FadeAngles;

// The DirectDraw profile's paths (dd_fade_ddraw.cpp): the hardware palette of
// 8-bit mode, and the mix of DDFade_UnPal on locked pixels.
void DDSetPaletteEntriesDirectDraw(int nFirst, int nCount, const PALETTEENTRY* lpEntries);
int DDFade_UnPalDirectDraw(DDSURFACEDATA* lpDst, int a, uint8_t bRed, uint8_t bGreen, uint8_t bBlue,
                           DDSURFACEDATA* lpSrc);
