/*
 * Steps fades between a picture and a colour, blends and rotates palettes, and lays a colour over
 * a surface. A fade call draws the current angle, then moves it, and the sine of the angle is the
 * picture's weight. Under Direct3D a step is a black quad; under DirectDraw it blends the palette
 * at 8 bits or mixes the FadeSD snapshot into the back buffer. FadeAngles holds the angles between
 * calls, so the caller repeats the call until it returns 1.
 */
#include "draw/dd_fade.h"

#include <algorithm>
#include <cstring>

#include "core/log.h"
#include "core/trig.h"
#include "draw/dd_blit.h"
#include "draw/dd_pixel.h"
#include "draw/dd_raster.h"
#include "ja_text.h"

DDFADEANGLES FadeAngles;

namespace {

constexpr double kDegToRad = 0.017453292519943295;

// Darkens the (redirected) back buffer with black of alpha 255 - k. False
// when the scene or the render target cannot be had.
bool DrawFadeQuad(double theta) {
  // At 90 degrees k is 255 and the quad's alpha 0, so the picture shows whole; at 0 degrees the
  // quad is opaque black.
  int k = static_cast<int>(Sin(theta * kDegToRad) * 255.0);
  DDSURFACEDATA* target = &BackBuffer;
  DDRedirectBackBuffer(&target);
  if (!DDBeginScene() || !DDSetRenderTarget(0, target)) return false;
  cTexture* t = target->Texture();
  if (t) RasterFill(*t, 0, 0, target->nWidth, target->nHeight, static_cast<uint32_t>(255 - k) << 24);
  return true;
}

// The DirectDraw step: the snapshot has been taken by the caller.
void FadeDirectDraw(double theta, PALETTEENTRY* lpOut, int nFirst, int nLast, uint8_t r, uint8_t g, uint8_t b,
                    const PALETTEENTRY* lpSrc) {
  // The scale is 256 because the mixes shift right by 8: at 90 degrees a source channel v comes
  // back exactly, as v * 256 >> 8.
  int level = static_cast<int>(Sin(theta * kDegToRad) * 256.0);
  if (nScreenBpp == 8) {
    DDBlendPalette(lpOut, nFirst, nLast, level, r, g, b, lpSrc);
    int first = std::clamp(nFirst, 0, 255);
    int last = std::clamp(nLast, first, 255);
    if (lpOut) DDSetPaletteEntriesDirectDraw(first, last - first + 1, lpOut + first);
  } else if (nScreenBpp == 16 || nScreenBpp == 24 || nScreenBpp == 32) {
    DDFade_UnPal(&BackBuffer, level, r, g, b, &FadeSD);
  }
}

void Snapshot() {
  if (nScreenBpp != 8) DDBlt(&FadeSD, 0, 0, FadeSD.nWidth, FadeSD.nHeight, &BackBuffer, 0, 0, 0);
}

}  // namespace

namespace {

// One step of a fade whose angle runs from `start` to `end` (90 is the full
// picture, 0 the full colour): 1 once the angle has reached `end` (it is then
// set back to `start` for the next fade), else 0.
uint8_t FadeStep(double& theta, double start, double end, PALETTEENTRY* lpOut, int nFirst, int nLast, uint8_t r,
                 uint8_t g, uint8_t b, double dStep, const PALETTEENTRY* lpSrc, uint8_t bSkip) {
  if (lpDTCon) {
    if (bSkip) theta = end;
    // On failure the angle is not advanced, so the next call tries this step again.
    if (!DrawFadeQuad(theta)) return 0;
  } else {
    // This test comes before the skip moves theta; otherwise a fade skipped on its first call
    // would mix from an old snapshot. Later steps reuse the same copy, so rounding does not build
    // up.
    if (theta == start) Snapshot();
    if (bSkip) theta = end;
    FadeDirectDraw(theta, lpOut, nFirst, nLast, r, g, b, lpSrc);
  }
  const bool rising = start < end;
  if (rising ? theta < end : theta > end) {
    // Clamping makes the last step land exactly on end: with dStep 40 a fade out draws 90, 50, 10
    // and 0, and returns 1 on the fourth call.
    theta = rising ? std::min(theta + dStep, end) : std::max(theta - dStep, end);
    return 0;
  }
  theta = start;
  return 1;
}

}  // namespace

uint8_t DDFadeOut(PALETTEENTRY* lpOut, int nFirst, int nLast, uint8_t bRed, uint8_t bGreen, uint8_t bBlue,
                  double dStep, const PALETTEENTRY* lpSrc, uint8_t bSkip) {
  double& theta = lpDTCon ? FadeAngles.dOutD3D : FadeAngles.dOutDD;
  return FadeStep(theta, 90.0, 0.0, lpOut, nFirst, nLast, bRed, bGreen, bBlue, dStep, lpSrc, bSkip);
}

uint8_t DDFadeIn(PALETTEENTRY* lpOut, int nFirst, int nLast, uint8_t bRed, uint8_t bGreen, uint8_t bBlue,
                 double dStep, const PALETTEENTRY* lpSrc, uint8_t bSkip) {
  double& theta = lpDTCon ? FadeAngles.dInD3D : FadeAngles.dInDD;
  return FadeStep(theta, 0.0, 90.0, lpOut, nFirst, nLast, bRed, bGreen, bBlue, dStep, lpSrc, bSkip);
}

void DDBlendPalette(PALETTEENTRY* lpOut, int nFirst, int nLast, int c, uint8_t bRed, uint8_t bGreen, uint8_t bBlue,
                    const PALETTEENTRY* lpSrc) {
  if (!lpOut || !lpSrc) return;
  int first = std::clamp(nFirst, 0, 255);
  int last = std::clamp(nLast, 0, 255);
  PALETTEENTRY src[256];
  // All 256 entries are read whatever the range, so lpSrc must hold that many.
  std::memcpy(src, lpSrc, sizeof src);
  for (int i = first; i <= last; ++i) {
    // With c = 64, a black colour and a source red of 200, the result is 200 * 64 >> 8 = 50.
    lpOut[i].peRed = static_cast<uint8_t>((bRed * (256 - c) + src[i].peRed * c) >> 8);
    lpOut[i].peGreen = static_cast<uint8_t>((bGreen * (256 - c) + src[i].peGreen * c) >> 8);
    lpOut[i].peBlue = static_cast<uint8_t>((bBlue * (256 - c) + src[i].peBlue * c) >> 8);
    lpOut[i].peFlags = 1;
  }
}

void DDRotatePalette(PALETTEENTRY* lpOut, int nFirst, int nLast, int n, int nDirection, const PALETTEENTRY* lpSrc) {
  if (!lpOut || !lpSrc) return;
  if (nScreenBpp != 8 && nScreenBpp != 16 && nScreenBpp != 32) return;
  PALETTEENTRY src[256];
  std::memcpy(src, lpSrc, sizeof src);
  // The full copy precedes the range and direction checks, so an empty range or unknown direction
  // still leaves lpOut equal to the source.
  std::memcpy(lpOut, src, sizeof src);
  int first = std::clamp(nFirst, 0, 255);
  int last = std::clamp(nLast, 0, 255);
  if (first > last) return;
  int span = last - first + 1;
  // A negative n becomes 0, and the upper limit keeps i - n + span from going negative below.
  n = std::clamp(n, 0, span);
  if (nDirection != 0 && nDirection != 1) return;
  for (int i = 0; i < span; ++i) {
    // For entries 10 to 13 and n = 1, direction 0 sends 13 to 10 and direction 1 sends 10 to 13.
    int to = nDirection == 0 ? (i + n) % span : (i - n + span) % span;
    lpOut[first + to] = src[first + i];
  }
}

int DDFade_UnPal(DDSURFACEDATA* lpDst, int a, uint8_t bRed, uint8_t bGreen, uint8_t bBlue, DDSURFACEDATA* lpSrc) {
  if (lpDTCon) {
    TraceLog(ja::FadeUnPalD3D);
    return 1;
  }
  return DDFade_UnPalDirectDraw(lpDst, a, bRed, bGreen, bBlue, lpSrc);
}

int DDChangeColor(DDSURFACEDATA* lpDstSD, int x, int y, int nWidth, int nHeight, int nAlpha, uint8_t bRed,
                  uint8_t bGreen, uint8_t bBlue) {
  return DDChangeColor_Src(lpDstSD, x, y, nWidth, nHeight, lpDstSD, nAlpha, bRed, bGreen, bBlue);
}

// The rectangle arguments are ignored: the colour covers the whole requested size of lpDst. The
// result is 1 on every path, so it does not tell whether anything was drawn.
int DDChangeColor_Src(DDSURFACEDATA* lpDst, int, int, int, int, DDSURFACEDATA* lpSrc, int nAlpha, uint8_t bRed,
                      uint8_t bGreen, uint8_t bBlue) {
  if (!lpDTCon) {
    TraceLog(ja::ChangeColorDDraw);
    return 1;
  }
  if (!lpDst || !lpSrc) return 1;
  DDResolveAlias(&lpDst);
  DDRedirectBackBuffer(&lpDst);
  DDResolveAlias(&lpSrc);
  DDRedirectBackBuffer(&lpSrc);
  cTexture* dt = lpDst->Texture();
  if (!dt || !DDBeginScene() || !DDSetRenderTarget(0, lpDst)) return 1;
  uint32_t colour = (static_cast<uint32_t>(255 - nAlpha) & 0xFF) << 24 | uint32_t{bRed} << 16 |
                    uint32_t{bGreen} << 8 | bBlue;
  const cTexture* st = lpSrc->Texture();
  // A surface cannot be its own texture while it is drawn into: over its own
  // picture (the back buffer above all) the colour itself is laid on.
  if (!st || st == dt) {
    RasterFill(*dt, 0, 0, lpDst->nWidth, lpDst->nHeight, colour);
    return 1;
  }
  DDSHADE shade;
  shade.dwColor = colour;
  shade.dwColorOp = D3DTOP_MODULATE;
  shade.dwAlphaOp = D3DTOP_MODULATE;
  shade.dwFactor = lpDTCon->dwTextureFactor;
  RasterQuad(*dt, 0, 0, lpDst->nWidth, lpDst->nHeight, *st, 0, 0, lpDst->nWidth, lpDst->nHeight, shade);
  return 1;
}
