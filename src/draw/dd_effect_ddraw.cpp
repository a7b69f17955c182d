// The pixel effects' DirectDraw paths, on the display's own pixel values:
// the blend table at 8 bits, the display channels at 16, bytes 2, 1, 0 at 32
// with the fourth byte left alone. The transparent pixel is the one equal to
// dwTransColor at the pixel's width.
#include <algorithm>
#include <cmath>

#include "draw/dd_blend.h"
#include "draw/dd_ddraw.h"
#include "draw/dd_effect_pair.h"
#include "draw/dd_effect_walk.h"
#include "draw/dd_filter.h"
#include "draw/dd_lens.h"
#include "draw/dd_lock.h"

namespace {

// The two pictures of a DirectDraw effect (no aliases, no redirection here).
bool OpenPair(DDEFFECTPAIR& p, DDSURFACEDATA* dst, DDSURFACEDATA* src) {
  return !lpDTCon && lpDDCon && dst && src && p.Take(dst, src);
}

bool Transparent(uint32_t px) { return cSurfaceLock::IsTransparentDD(px); }

// Channel c (0 red, 1 green, 2 blue) of a 16- or 32-bit display pixel, at the
// display's precision, and the pixel rebuilt from three such channels (the
// fourth byte of `keep` stays).
uint32_t Channel(uint32_t px, int c) {
  if (nScreenBpp == 16) return (px >> TexChannels[c]) & static_cast<uint32_t>(TexChannels[4 + c]);
  return (px >> (16 - 8 * c)) & 0xFF;
}
uint32_t Pack(const uint32_t ch[3], uint32_t keep) {
  if (nScreenBpp == 16) {
    uint32_t v = 0;
    for (int c = 0; c < 3; ++c) v |= (ch[c] & static_cast<uint32_t>(TexChannels[4 + c])) << TexChannels[c];
    return v;
  }
  return (keep & 0xFF000000u) | (ch[0] & 0xFF) << 16 | (ch[1] & 0xFF) << 8 | (ch[2] & 0xFF);
}
uint32_t Max(int c) { return nScreenBpp == 16 ? static_cast<uint32_t>(TexChannels[4 + c]) : 255u; }

// The pixels (j, i) of a w x h rectangle whose destination lies inside the
// destination's requested size and whose source inside the source's.
template <class F>
void ForEachPixel(DDEFFECTPAIR& p, int x, int y, int w, int h, int sx, int sy, F&& f) {
  int64_t i0, i1, j0, j1;
  DDVisibleRange(x, w, p.nDstW, i0, i1);
  DDVisibleRange(y, h, p.nDstH, j0, j1);
  for (int64_t j = j0; j < j1; ++j)
    for (int64_t i = i0; i < i1; ++i)
      if (p.InSrc(int64_t{sx} + i, int64_t{sy} + j)) f(p.Src(sx + i, sy + j), p.Dst(x + i, y + j));
}

}  // namespace

uint8_t DDBlurDirectDraw(DDSURFACEDATA* dst, int x, int y, int w, int h, int rx, int ry, DDSURFACEDATA* src, int sx,
                         int sy, int bColorKey) {
  DDEFFECTPAIR p;
  if (!OpenPair(p, dst, src)) return 0;
  if (nScreenBpp != 16 && nScreenBpp != 32) return 1;
  DDBlurWalk(
      p, x, y, w, h, rx, ry, sx, sy, [&](uint32_t px) { return bColorKey == 1 && Transparent(px); }, Channel,
      [](uint32_t& d, const uint32_t mean[3]) { d = Pack(mean, d); });
  return 1;
}

uint8_t DDMosaicDirectDraw(DDSURFACEDATA* dst, int x, int y, int w, int h, int n, DDSURFACEDATA* src, int sx, int sy,
                           int bColorKey) {
  DDEFFECTPAIR p;
  if (!OpenPair(p, dst, src)) return 0;
  DDMosaicWalk(
      p, x, y, w, h, n, sx, sy, [&](uint32_t c) { return bColorKey == 1 && Transparent(c); },
      [](uint32_t& d, uint32_t c) { d = nScreenBpp == 32 ? (d & 0xFF000000u) | (c & 0x00FFFFFFu) : c; });
  return 1;
}

uint8_t DDTintBltDirectDraw(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src, int sx, int sy,
                            int bColorKey, const PALETTEENTRY* lpPal, const uint8_t* lpTable, int nPalNum,
                            int nLevel) {
  DDEFFECTPAIR p;
  if (!lpPal || !OpenPair(p, dst, src)) return 0;
  const int colour = nPalNum & 0xFF;
  const PALETTEENTRY& pe = lpPal[colour];
  const uint32_t tint[3] = {pe.peRed, pe.peGreen, pe.peBlue};
  ForEachPixel(p, x, y, w, h, sx, sy, [&](uint32_t s, uint32_t& d) {
    if (bColorKey == 1 && Transparent(s)) return;
    if (nScreenBpp == 8) {
      if (!lpTable) return;
      uint32_t v = s & 0xFF;
      for (int k = 0; k < nLevel; ++k) v = lpTable[v * 256 + static_cast<uint32_t>(colour)];
      d = v;
      return;
    }
    uint32_t ch[3];
    for (int c = 0; c < 3; ++c) {
      // Each level halves the remaining distance to the colour, at 8 bits.
      uint32_t max = Max(c);
      uint32_t v = nScreenBpp == 16 ? DDScaleUp(Channel(s, c), max) : Channel(s, c);
      uint32_t t = nScreenBpp == 16 ? DDScaleUp(tint[c], max) : tint[c];
      for (int k = 0; k < nLevel; ++k) v = (v + t) >> 1;
      ch[c] = nScreenBpp == 16 ? v * max / 255 : v;
    }
    d = Pack(ch, d);
  });
  return 1;
}

uint8_t DDHalfBltLevelDirectDraw(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src, int sx, int sy,
                                 int bColorKey, const uint8_t* lpTable, int) {
  DDEFFECTPAIR p;
  if (!OpenPair(p, dst, src)) return 0;
  ForEachPixel(p, x, y, w, h, sx, sy, [&](uint32_t s, uint32_t& d) {
    if (nScreenBpp == 8) {
      // Index 0 is the transparent index of the 8-bit mix.
      if (bColorKey == 1 && (s & 0xFF) == 0) return;
      if ((d & 0xFF) == 0) d = s & 0xFF;
      else if (lpTable) d = lpTable[(s & 0xFF) + (d & 0xFF) * 256];
      return;
    }
    if (bColorKey == 1 && Transparent(s)) return;
    if (Transparent(d)) {
      d = nScreenBpp == 32 ? (d & 0xFF000000u) | (s & 0x00FFFFFFu) : s;
      return;
    }
    uint32_t ch[3];
    for (int c = 0; c < 3; ++c) {
      uint32_t max = Max(c);
      if (nScreenBpp == 16) {
        uint32_t v = (DDScaleUp(Channel(d, c), max) + DDScaleUp(Channel(s, c), max)) >> 1;
        ch[c] = v * max / 255;
      } else {
        ch[c] = (Channel(s, c) + Channel(d, c)) >> 1;
      }
    }
    d = Pack(ch, d);
  });
  return 1;
}

uint8_t DDLensBltDirectDraw(DDSURFACEDATA* dst, int cx, int cy, int r, int d, DDSURFACEDATA* src, int scx, int scy,
                            int, int) {
  DDEFFECTPAIR p;
  if (!OpenPair(p, dst, src)) return 0;
  // The transparent colour is never copied, whatever the key flag.
  DDLensWalk(p, cx, cy, r, d, scx, scy, [](uint32_t& out, const uint32_t* c) {
    if (c && !Transparent(*c)) out = *c;
  });
  return 1;
}

uint8_t DDRotateBltDirectDraw(DDSURFACEDATA* dst, int cx, int cy, int w, int h, int px, int py, int nAngle,
                              DDSURFACEDATA* src, int sx, int sy, int bColorKey) {
  if (w <= 0 || h <= 0) return 0;
  DDEFFECTPAIR p;
  if (!OpenPair(p, dst, src)) return 0;
  DDRotateWalk(p, cx, cy, w, h, px, py, nAngle, [&](uint32_t& out, int64_t u, int64_t v) {
    if (!p.InSrc(sx + u, sy + v)) return;
    uint32_t c = p.Src(sx + u, sy + v);
    if (bColorKey == 1 && Transparent(c)) return;
    out = c;
  });
  return 1;
}
