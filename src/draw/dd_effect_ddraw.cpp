// The pixel effects' DirectDraw parts, on the display's own pixel values:
// the blend table at 8 bits, the display channels at 16, bytes 2, 1, 0 at 32
// with the fourth byte left alone. The transparent pixel is the one equal to
// dwTransColor at the pixel's width.
#include <algorithm>
#include <cmath>

#include "draw/dd_blend.h"
#include "draw/dd_ddraw.h"
#include "draw/dd_effect_pair.h"
#include "draw/dd_filter.h"
#include "draw/dd_lens.h"
#include "draw/dd_lock.h"

namespace {

// The two pictures of a DirectDraw effect (no aliases, no redirection here).
bool OpenPair(DDEFFECTPAIR& p, DDSURFACEDATA* dst, DDSURFACEDATA* src) {
  if (lpDTCon || !lpDDCon || !dst || !src) return false;
  p.lpDst = dst;
  p.lpSrc = src;
  p.pDst = dst->Texture();
  p.pSrc = src->Texture();
  if (!p.pDst || !p.pSrc) return false;
  if (p.pSrc == p.pDst) {
    p.copy = *p.pSrc;
    p.pSrc = &p.copy;
  }
  p.nDstW = std::min(dst->nWidth, p.pDst->Width());
  p.nDstH = std::min(dst->nHeight, p.pDst->Height());
  p.nSrcW = std::min(src->nWidth, p.pSrc->Width());
  p.nSrcH = std::min(src->nHeight, p.pSrc->Height());
  p.dwMask = 0;
  return true;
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
  int64_t i0, i1, j0, j1;
  DDVisibleRange(x, w, p.nDstW, i0, i1);
  DDVisibleRange(y, h, p.nDstH, j0, j1);
  auto skip = [&](uint32_t px) { return bColorKey == 1 && Transparent(px); };
  for (int64_t j = j0; j < j1; ++j) {
    for (int64_t i = i0; i < i1; ++i) {
      if (!p.InSrc(sx + i, sy + j) || skip(p.Src(sx + i, sy + j))) continue;
      int64_t dy0 = std::max<int64_t>(-ry, -j), dy1 = std::min<int64_t>(ry - 1, h - 1 - j);
      int64_t dx0 = std::max<int64_t>(-rx, -i), dx1 = std::min<int64_t>(rx - 1, w - 1 - i);
      uint64_t sum[3] = {0, 0, 0}, n = 0;
      for (int64_t dy = dy0; dy <= dy1; ++dy) {
        for (int64_t dx = dx0; dx <= dx1; ++dx) {
          if (!p.InSrc(sx + i + dx, sy + j + dy)) continue;
          uint32_t c = p.Src(sx + i + dx, sy + j + dy);
          if (skip(c)) continue;
          for (int k = 0; k < 3; ++k) sum[k] += Channel(c, k);
          ++n;
        }
      }
      if (n == 0) continue;
      uint32_t ch[3];
      for (int k = 0; k < 3; ++k) ch[k] = static_cast<uint32_t>(sum[k] / n);
      uint32_t& d = p.Dst(x + i, y + j);
      d = Pack(ch, d);
    }
  }
  return 1;
}

uint8_t DDMosaicDirectDraw(DDSURFACEDATA* dst, int x, int y, int w, int h, int n, DDSURFACEDATA* src, int sx, int sy,
                           int bColorKey) {
  DDEFFECTPAIR p;
  if (!OpenPair(p, dst, src)) return 0;
  int64_t i0, i1, j0, j1;
  DDVisibleRange(x, w, p.nDstW, i0, i1);
  DDVisibleRange(y, h, p.nDstH, j0, j1);
  if (i0 >= i1 || j0 >= j1) return 1;
  for (int64_t by = j0 / n * n; by < j1; by += n) {
    for (int64_t bx = i0 / n * n; bx < i1; bx += n) {
      if (!p.InSrc(sx + bx, sy + by)) continue;
      uint32_t c = p.Src(sx + bx, sy + by);
      if (bColorKey == 1 && Transparent(c)) continue;
      for (int64_t m = std::max(by, j0); m < std::min(by + n, j1); ++m) {
        for (int64_t k = std::max(bx, i0); k < std::min(bx + n, i1); ++k) {
          uint32_t& d = p.Dst(x + k, y + m);
          d = nScreenBpp == 32 ? (d & 0xFF000000u) | (c & 0x00FFFFFFu) : c;
        }
      }
    }
  }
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
  int64_t E = static_cast<int64_t>(std::sqrt(static_cast<double>(int64_t{r} * r + int64_t{d} * d)));
  int64_t i0, i1, j0, j1;
  DDVisibleRange(int64_t{cx} - r, 2 * int64_t{r} + 1, p.nDstW, i0, i1);
  DDVisibleRange(int64_t{cy} - r, 2 * int64_t{r} + 1, p.nDstH, j0, j1);
  const double e2 = static_cast<double>(E) * static_cast<double>(E);
  for (int64_t jj = j0; jj < j1; ++jj) {
    int64_t j = jj - r;
    for (int64_t ii = i0; ii < i1; ++ii) {
      int64_t i = ii - r;
      if (i * i + j * j > int64_t{r} * r) continue;
      double z = std::sqrt(e2 - static_cast<double>(i * i) - static_cast<double>(j * j));
      int64_t u = i, v = j;
      if (z != 0.0) {
        u = static_cast<int64_t>(static_cast<double>(i) * d / z + 0.5);
        v = static_cast<int64_t>(static_cast<double>(j) * d / z + 0.5);
      }
      if (!p.InSrc(scx + u, scy + v)) continue;
      uint32_t c = p.Src(scx + u, scy + v);
      // The transparent colour is never copied, whatever the key flag.
      if (!Transparent(c)) p.Dst(cx + i, cy + j) = c;
    }
  }
  return 1;
}

uint8_t DDRotateBltDirectDraw(DDSURFACEDATA* dst, int cx, int cy, int w, int h, int px, int py, int nAngle,
                              DDSURFACEDATA* src, int sx, int sy, int bColorKey) {
  if (w <= 0 || h <= 0) return 0;
  DDEFFECTPAIR p;
  if (!OpenPair(p, dst, src)) return 0;
  // Fixed point with 10 fraction bits, as the Direct3D locked path.
  int Sn, Cs, iSn, iCs;
  DDRotateFactors(nAngle, &Sn, &Cs);
  DDRotateFactors(-nAngle, &iSn, &iCs);
  const int64_t cornersX[4] = {-int64_t{px}, int64_t{w} - px - 1, -int64_t{px}, int64_t{w} - px - 1};
  const int64_t cornersY[4] = {-int64_t{py}, -int64_t{py}, int64_t{h} - py - 1, int64_t{h} - py - 1};
  int64_t minX = INT64_MAX, maxX = INT64_MIN, minY = INT64_MAX, maxY = INT64_MIN;
  for (int k = 0; k < 4; ++k) {
    int64_t tx = (cornersX[k] * Cs - cornersY[k] * Sn) >> 10;
    int64_t ty = (cornersX[k] * Sn + cornersY[k] * Cs) >> 10;
    minX = std::min(minX, tx);
    maxX = std::max(maxX, tx);
    minY = std::min(minY, ty);
    maxY = std::max(maxY, ty);
  }
  int64_t vx0 = std::max(minX - 2, -int64_t{cx}), vx1 = std::min(maxX + 1, int64_t{p.nDstW} - 1 - cx);
  int64_t vy0 = std::max(minY - 2, -int64_t{cy}), vy1 = std::min(maxY + 1, int64_t{p.nDstH} - 1 - cy);
  for (int64_t y2 = vy0; y2 <= vy1; ++y2) {
    for (int64_t x2 = vx0; x2 <= vx1; ++x2) {
      int64_t u = px + ((iCs * x2 - iSn * y2) >> 10);
      int64_t v = py + ((iSn * x2 + iCs * y2) >> 10);
      if (u < 0 || u >= w || v < 0 || v >= h || !p.InSrc(sx + u, sy + v)) continue;
      uint32_t c = p.Src(sx + u, sy + v);
      if (bColorKey == 1 && Transparent(c)) continue;
      p.Dst(cx + x2, cy + y2) = c;
    }
  }
  return 1;
}
