#include "draw/dd_filter.h"

#include "app/log.h"
#include "draw/dd_effect_pair.h"
#include "draw/dd_pixel.h"
#include "ja_text.h"

uint8_t DDBlur(DDSURFACEDATA* dst, int x, int y, int w, int h, int rx, int ry, DDSURFACEDATA* src, int sx, int sy,
               int bColorKey) {
  if (rx == 0 || ry == 0) return 0;
  if (nScreenBpp == 8) {
    TraceLog(ja::Blur8Bit);
    return 0;
  }
  if (!lpDTCon) return DDBlurDirectDraw(dst, x, y, w, h, rx, ry, src, sx, sy, bColorKey);
  DDEFFECTPAIR p;
  if (!p.Open(dst, src)) return 0;
  int64_t i0, i1, j0, j1;
  DDVisibleRange(x, w, p.nDstW, i0, i1);
  DDVisibleRange(y, h, p.nDstH, j0, j1);
  auto transparent = [&](uint32_t px) { return bColorKey == 1 && ddpx::A(px) == 0; };
  for (int64_t j = j0; j < j1; ++j) {
    for (int64_t i = i0; i < i1; ++i) {
      // A centre outside the source has nothing to show: the pixel stays.
      if (!p.InSrc(sx + i, sy + j) || transparent(p.Src(sx + i, sy + j))) continue;
      // The window, 2rx x 2ry, cut to the rectangle; source pixels outside
      // the source surface are absent.
      int64_t dy0 = std::max<int64_t>(-ry, -j), dy1 = std::min<int64_t>(ry - 1, h - 1 - j);
      int64_t dx0 = std::max<int64_t>(-rx, -i), dx1 = std::min<int64_t>(rx - 1, w - 1 - i);
      uint64_t r = 0, g = 0, b = 0, n = 0;
      for (int64_t dy = dy0; dy <= dy1; ++dy) {
        int64_t py = sy + j + dy;
        if (py < 0 || py >= p.nSrcH) continue;
        for (int64_t dx = dx0; dx <= dx1; ++dx) {
          int64_t px = sx + i + dx;
          if (px < 0 || px >= p.nSrcW) continue;
          uint32_t c = p.Src(px, py);
          if (transparent(c)) continue;
          r += ddpx::R(c);
          g += ddpx::G(c);
          b += ddpx::B(c);
          ++n;
        }
      }
      if (n == 0) continue;
      p.Dst(x + i, y + j) = ddpx::Argb(255, static_cast<uint32_t>(r / n), static_cast<uint32_t>(g / n),
                                       static_cast<uint32_t>(b / n));
    }
  }
  return 1;
}

uint8_t DDMosaic(DDSURFACEDATA* dst, int x, int y, int w, int h, int n, DDSURFACEDATA* src, int sx, int sy,
                 int bColorKey) {
  // A block size of 0 or less would never step forward.
  if (n <= 0) return 0;
  if (!lpDTCon) return DDMosaicDirectDraw(dst, x, y, w, h, n, src, sx, sy, bColorKey);
  DDEFFECTPAIR p;
  if (!p.Open(dst, src)) return 0;
  int64_t i0, i1, j0, j1;
  DDVisibleRange(x, w, p.nDstW, i0, i1);
  DDVisibleRange(y, h, p.nDstH, j0, j1);
  if (i0 >= i1 || j0 >= j1) return 1;
  // Only the blocks that reach the visible part.
  for (int64_t by = j0 / n * n; by < j1; by += n) {
    for (int64_t bx = i0 / n * n; bx < i1; bx += n) {
      if (!p.InSrc(sx + bx, sy + by)) continue;
      uint32_t c = p.Src(sx + bx, sy + by);
      if (bColorKey == 1 && ddpx::A(c) == 0) continue;
      c |= 0xFF000000u;
      for (int64_t m = std::max(by, j0); m < std::min(by + n, j1); ++m)
        for (int64_t k = std::max(bx, i0); k < std::min(bx + n, i1); ++k) p.Dst(x + k, y + m) = c;
    }
  }
  return 1;
}
