#pragma once
// The pixel walks the effects share between the Direct3D and DirectDraw
// profiles. Each walk visits only destination pixels that exist and reads only
// source pixels that exist; what a pixel means (alpha or colour key, channel
// layout, the write mask) is left to the caller's functions.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "draw/dd_effect_pair.h"
#include "draw/dd_lens.h"

// The box blur: every destination pixel of the w x h rectangle whose own
// source pixel exists and is not skipped gets the mean of the 2rx x 2ry window
// around it, cut to the rectangle, over the source pixels that exist and are
// not skipped. chan(c, k) reads channel k (0 red, 1 green, 2 blue) of a pixel;
// put(d, mean) writes the three means.
template <class Skip, class Chan, class Put>
void DDBlurWalk(DDEFFECTPAIR& p, int x, int y, int w, int h, int rx, int ry, int sx, int sy, Skip skip, Chan chan,
                Put put) {
  int64_t i0, i1, j0, j1;
  DDVisibleRange(x, w, p.nDstW, i0, i1);
  DDVisibleRange(y, h, p.nDstH, j0, j1);
  for (int64_t j = j0; j < j1; ++j) {
    for (int64_t i = i0; i < i1; ++i) {
      // A centre outside the source has nothing to show: the pixel stays.
      if (!p.InSrc(sx + i, sy + j) || skip(p.Src(sx + i, sy + j))) continue;
      int64_t dy0 = std::max<int64_t>(-ry, -j), dy1 = std::min<int64_t>(ry - 1, h - 1 - j);
      int64_t dx0 = std::max<int64_t>(-rx, -i), dx1 = std::min<int64_t>(rx - 1, w - 1 - i);
      uint64_t sum[3] = {0, 0, 0}, n = 0;
      for (int64_t dy = dy0; dy <= dy1; ++dy) {
        for (int64_t dx = dx0; dx <= dx1; ++dx) {
          if (!p.InSrc(sx + i + dx, sy + j + dy)) continue;
          uint32_t c = p.Src(sx + i + dx, sy + j + dy);
          if (skip(c)) continue;
          for (int k = 0; k < 3; ++k) sum[k] += chan(c, k);
          ++n;
        }
      }
      if (n == 0) continue;
      uint32_t mean[3];
      for (int k = 0; k < 3; ++k) mean[k] = static_cast<uint32_t>(sum[k] / n);
      put(p.Dst(x + i, y + j), mean);
    }
  }
}

// The mosaic: each n x n block (aligned to the rectangle) that reaches the
// visible part takes its top-left source pixel, unless that one is missing or
// skipped. put(d, c) writes the block's pixel.
template <class Skip, class Put>
void DDMosaicWalk(DDEFFECTPAIR& p, int x, int y, int w, int h, int n, int sx, int sy, Skip skip, Put put) {
  int64_t i0, i1, j0, j1;
  DDVisibleRange(x, w, p.nDstW, i0, i1);
  DDVisibleRange(y, h, p.nDstH, j0, j1);
  if (i0 >= i1 || j0 >= j1) return;
  for (int64_t by = j0 / n * n; by < j1; by += n) {
    for (int64_t bx = i0 / n * n; bx < i1; bx += n) {
      if (!p.InSrc(sx + bx, sy + by)) continue;
      uint32_t c = p.Src(sx + bx, sy + by);
      if (skip(c)) continue;
      for (int64_t m = std::max(by, j0); m < std::min(by + n, j1); ++m)
        for (int64_t k = std::max(bx, i0); k < std::min(bx + n, i1); ++k) put(p.Dst(x + k, y + m), c);
    }
  }
}

// The spherical lens of radius r and depth d centred on (cx, cy): f(d, c) for
// every visible pixel of the 2r+1 square, with c the source pixel the lens
// shows there, or null outside the disc or the source.
template <class F>
void DDLensWalk(DDEFFECTPAIR& p, int cx, int cy, int r, int d, int scx, int scy, F f) {
  int64_t E = static_cast<int64_t>(std::sqrt(static_cast<double>(int64_t{r} * r + int64_t{d} * d)));
  int64_t i0, i1, j0, j1;
  DDVisibleRange(int64_t{cx} - r, 2 * int64_t{r} + 1, p.nDstW, i0, i1);
  DDVisibleRange(int64_t{cy} - r, 2 * int64_t{r} + 1, p.nDstH, j0, j1);
  const double e2 = static_cast<double>(E) * static_cast<double>(E);
  for (int64_t jj = j0; jj < j1; ++jj) {
    int64_t j = jj - r;
    for (int64_t ii = i0; ii < i1; ++ii) {
      int64_t i = ii - r;
      uint32_t c = 0;
      const uint32_t* seen = nullptr;
      if (i * i + j * j <= int64_t{r} * r) {
        double q = e2 - static_cast<double>(i * i) - static_cast<double>(j * j);
        double z = q > 0.0 ? std::sqrt(q) : 0.0;  // the rim (and rounding at huge radii)
        int64_t u = i, v = j;
        if (z != 0.0) {
          u = static_cast<int64_t>(static_cast<double>(i) * d / z + 0.5);
          v = static_cast<int64_t>(static_cast<double>(j) * d / z + 0.5);
        }
        if (p.InSrc(scx + u, scy + v)) {
          c = p.Src(scx + u, scy + v);
          seen = &c;
        }
      }
      f(p.Dst(cx + i, cy + j), seen);
    }
  }
}

// The locked rotation, in fixed point with 10 fraction bits: f(d, u, v) for
// every visible destination pixel that pixel (u, v) of the w x h rectangle,
// turned by nAngle degrees about its pivot (px, py) placed on (cx, cy), lands on.
template <class F>
void DDRotateWalk(DDEFFECTPAIR& p, int cx, int cy, int w, int h, int px, int py, int nAngle, F f) {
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
  // The visited box, cut to the destination.
  int64_t vx0 = std::max(minX - 2, -int64_t{cx}), vx1 = std::min(maxX + 1, int64_t{p.nDstW} - 1 - cx);
  int64_t vy0 = std::max(minY - 2, -int64_t{cy}), vy1 = std::min(maxY + 1, int64_t{p.nDstH} - 1 - cy);
  for (int64_t y2 = vy0; y2 <= vy1; ++y2) {
    for (int64_t x2 = vx0; x2 <= vx1; ++x2) {
      int64_t u = px + ((iCs * x2 - iSn * y2) >> 10);
      int64_t v = py + ((iSn * x2 + iCs * y2) >> 10);
      if (u < 0 || u >= w || v < 0 || v >= h) continue;
      f(p.Dst(cx + x2, cy + y2), u, v);
    }
  }
}
