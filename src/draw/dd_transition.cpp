#include "draw/dd_transition.h"

#include <algorithm>
#include <cmath>

#include "draw/dd_batch_scope.h"
#include "draw/dd_blit.h"

namespace {

constexpr double kDegToRad = 0.017453292519943295;

}  // namespace

void DDWaveBlt(DDSURFACEDATA* dst, int x, int y, int w, int h, int c, double dAmp, int nPhase, int e,
               DDSURFACEDATA* src, int sx, int sy, int nFlags, int bVertical) {
  int n = bVertical ? w : h;
  if (e <= 0 || n <= 0) return;
  DDInBatch([&] {
    double step = e * 360.0 / n;
    double sum = 0.0;
    for (int64_t start = 0; start < n; start += e) {
      int k0 = static_cast<int>(start);
      int m = static_cast<int>(std::min<int64_t>(e, n - start));
      sum += step;
      int offset = static_cast<int>(dAmp * std::sin((nPhase + sum) * (c * kDegToRad)));
      if (bVertical) DDBlt(dst, x + k0, y + offset, m, h, src, sx + k0, sy, nFlags);
      else DDBlt(dst, x + offset, y + k0, w, m, src, sx, sy + k0, nFlags);
    }
  });
}

void DDStripBlt(DDSURFACEDATA* dst, int x, int y, int w, int h, int e, int f, DDSURFACEDATA* src, int sx, int sy,
                int nFlags, int bVertical) {
  if (e == 0) {
    DDBlt(dst, x, y, w, h, src, sx, sy, nFlags);
    return;
  }
  int n = (bVertical ? w : h) / e;
  if (n <= 0) return;
  DDInBatch([&] {
    auto strip = [&](int k, int shift) {
      if (bVertical) DDBlt(dst, x + k * e, y + shift, e, h, src, sx + k * e, sy, nFlags);
      else DDBlt(dst, x + shift, y + k * e, w, e, src, sx, sy + k * e, nFlags);
    };
    for (int k = 1; k < n; k += 2) strip(k, -f);
    for (int k = 0; k < n; k += 2) strip(k, f);
  });
}

void DDTurnBlt(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src1, int sx1, int sy1,
               DDSURFACEDATA* src2, int sx2, int sy2, int nSrcW, int nSrcH, int nFlags, int nCounter, int nMode) {
  if (nMode != 0 && nMode != 1) return;
  int W = nMode == 0 ? w : h;
  // Too narrow to squeeze: the first image as it is.
  if (W < 2) {
    DDStretchBlt(dst, x, y, w, h, src1, sx1, sy1, nSrcW, nSrcH, nFlags);
    return;
  }
  int counter = std::max(nCounter, 0);
  int u = W >> 1;
  int q = counter / u, r = counter % u;
  int v = q % 2 == 0 ? r : u - 1 - r;
  bool second = ((int64_t{counter} + u) / W) % 2 == 1;
  DDSURFACEDATA* img = second ? src2 : src1;
  int isx = second ? sx2 : sx1, isy = second ? sy2 : sy1;
  if (nMode == 0) DDStretchBlt(dst, x + v, y, w - 2 * v, h, img, isx, isy, nSrcW, nSrcH, nFlags);
  else DDStretchBlt(dst, x, y + v, w, h - 2 * v, img, isx, isy, nSrcW, nSrcH, nFlags);
}

void DDSplitBlt(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src, int sx, int sy, int g,
                int nFlags) {
  int hw = w >> 1, hh = h >> 1;
  DDInBatch([&] {
    DDBlt(dst, x - g, y - g, hw, hh, src, sx, sy, nFlags);
    DDBlt(dst, x + hw + g, y - g, hw, hh, src, sx + hw, sy, nFlags);
    DDBlt(dst, x - g, y + hh + g, hw, hh, src, sx, sy + hh, nFlags);
    DDBlt(dst, x + hw + g, y + hh + g, hw, hh, src, sx + hw, sy + hh, nFlags);
  });
}

int DDCircleBlt(DDSURFACEDATA* dst, int cx, int cy, int hw, int hh, int r, int b, DDSURFACEDATA* src, int scx,
                int scy, int nFlags) {
  if (r <= 0 || b <= 0 || !src) return 0;
  DDResolveAlias(&dst);
  DDResolveAlias(&src);
  int left = std::max(0, scx - hw);
  int right = std::min(scx + hw, src->nWidth);
  auto halfSpan = [&](int64_t i) {
    int64_t s = static_cast<int64_t>(std::floor(std::sqrt(static_cast<double>(int64_t{r} * r - i * i))));
    return s == r ? r - 1 : s;
  };
  // One band: rows cy + i .. cy + i + rows - 1 with half span s. A band
  // clipped to nothing (or less) is skipped rather than drawn mirrored.
  auto band = [&](int i, int rows, int64_t s) {
    int64_t L = int64_t{scx} - s, X = int64_t{cx} - s, W = 2 * s;
    if (L < left) {
      W -= left - L;
      X += left - L;
      L = left;
    }
    if (L + W >= right) W = right - L;
    if (W <= 0) return;
    int xi = static_cast<int>(X), li = static_cast<int>(L), wi = static_cast<int>(W);
    if (lpDTCon) DDStretchBlt(dst, xi, cy + i, wi, rows, src, li, scy + i, wi, rows, nFlags);
    else DDBlt(dst, xi, cy + i, wi, rows, src, li, scy + i, nFlags);
  };
  if (!dst) return 0;
  // Rows below the destination or at hh and beyond draw nothing: the walk
  // starts at the first row that can show, and ends above the destination.
  const int64_t bottom = int64_t{dst->nHeight} - cy;
  DDInBatch([&] {
    if (b == 1) {
      int64_t i = std::min({int64_t{r} - 1, int64_t{hh} - 1, bottom - 1});
      for (; i >= -r && i >= -hh && cy + i + 1 > 0; --i) band(static_cast<int>(i), 1, halfSpan(i));
      return;
    }
    int64_t i = int64_t{r} - b;
    auto jumpBelow = [&](int64_t limit) {
      if (i >= limit) i -= ((i - limit) / b + 1) * b;
    };
    jumpBelow(hh);
    if (i + b <= hh) jumpBelow(bottom);  // no band is pulled up to end at hh any more
    for (; i >= -r; i -= b) {
      if (-hh >= b + i) break;
      if (hh < b + i) i = hh - b;
      else if (i < -hh) i = -hh;
      if (cy + i + b <= 0) break;
      band(static_cast<int>(i), b, halfSpan((b >> 1) + i));
    }
  });
  return 1;
}
