#include "draw/dd_transition.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/trig.h"
#include "draw/dd_batch_scope.h"
#include "draw/dd_blit.h"

namespace {

constexpr double kDegToRad = 0.017453292519943295;

// A coordinate that fits an int; one that does not lies off every surface.
bool Fits(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

// trunc toward zero, held to the int range.
int64_t TruncClamped(double v) {
  if (!(v > -4e18 && v < 4e18)) return v > 0 ? INT64_C(4000000000000000000) : -INT64_C(4000000000000000000);
  return static_cast<int64_t>(v);
}

}  // namespace

void DDWaveBlt(DDSURFACEDATA* dst, int x, int y, int w, int h, int c, double dAmp, int nPhase, int e,
               DDSURFACEDATA* src, int sx, int sy, int nFlags, int bVertical) {
  int n = bVertical ? w : h;
  if (e <= 0 || n <= 0 || !dst) return;
  DDSURFACEDATA* d = dst;
  DDResolveAlias(&d);
  // Slices that start past the destination's far edge show nothing, nor do
  // the ones after them.
  const int64_t limit = int64_t{bVertical ? d->nWidth : d->nHeight} - (bVertical ? x : y);
  const int64_t near = bVertical ? x : y;
  DDInBatch([&] {
    double step = e * 360.0 / n;
    double sum = 0.0;
    int64_t start = 0;
    // Far more slices before the near edge than a screen holds: jump over
    // them (the running sum is then taken as a product).
    int64_t hidden = near < 0 ? (-near) / e : 0;
    if (hidden > 4096) {
      start = (hidden - 1) * int64_t{e};
      sum = step * static_cast<double>(hidden - 1);
    }
    for (; start < n && start < limit; start += e) {
      int m = static_cast<int>(std::min<int64_t>(e, n - start));
      sum += step;
      if (near + start + m <= 0) continue;  // before the near edge
      int64_t offset = TruncClamped(dAmp * Sin((nPhase + sum) * (c * kDegToRad)));
      int64_t at = near + start, shifted = (bVertical ? y : x) + offset;
      int64_t from = (bVertical ? sx : sy) + start;
      if (!Fits(at) || !Fits(shifted) || !Fits(from)) continue;
      if (bVertical) DDBlt(dst, static_cast<int>(at), static_cast<int>(shifted), m, h, src, static_cast<int>(from), sy, nFlags);
      else DDBlt(dst, static_cast<int>(shifted), static_cast<int>(at), w, m, src, sx, static_cast<int>(from), nFlags);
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
  if (n <= 0 || !dst) return;
  DDSURFACEDATA* d = dst;
  DDResolveAlias(&d);
  // Only the strips that can reach the destination along the strip axis.
  const int64_t pos = bVertical ? x : y;
  const int64_t extent = bVertical ? d->nWidth : d->nHeight;
  const int64_t k0 = std::max<int64_t>(0, -pos / e - 1);
  const int64_t k1 = std::min<int64_t>(n, (extent - pos) / e + 1);
  DDInBatch([&] {
    auto strip = [&](int64_t k, int64_t shift) {
      int64_t at = pos + k * e, from = (bVertical ? sx : sy) + k * e, moved = (bVertical ? y : x) + shift;
      if (!Fits(at) || !Fits(from) || !Fits(moved)) return;
      if (bVertical) DDBlt(dst, static_cast<int>(at), static_cast<int>(moved), e, h, src, static_cast<int>(from), sy, nFlags);
      else DDBlt(dst, static_cast<int>(moved), static_cast<int>(at), w, e, src, sx, static_cast<int>(from), nFlags);
    };
    for (int64_t k = k0 | 1; k < k1; k += 2) strip(k, -int64_t{f});
    for (int64_t k = (k0 + 1) & ~int64_t{1}; k < k1; k += 2) strip(k, f);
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
  int64_t at = int64_t{nMode == 0 ? x : y} + v;
  if (!Fits(at)) return;
  if (nMode == 0) DDStretchBlt(dst, static_cast<int>(at), y, w - 2 * v, h, img, isx, isy, nSrcW, nSrcH, nFlags);
  else DDStretchBlt(dst, x, static_cast<int>(at), w, h - 2 * v, img, isx, isy, nSrcW, nSrcH, nFlags);
}

void DDSplitBlt(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src, int sx, int sy, int g,
                int nFlags) {
  int hw = w >> 1, hh = h >> 1;
  auto quarter = [&](int64_t qx, int64_t qy, int64_t qsx, int64_t qsy) {
    if (Fits(qx) && Fits(qy) && Fits(qsx) && Fits(qsy))
      DDBlt(dst, static_cast<int>(qx), static_cast<int>(qy), hw, hh, src, static_cast<int>(qsx),
            static_cast<int>(qsy), nFlags);
  };
  DDInBatch([&] {
    quarter(int64_t{x} - g, int64_t{y} - g, sx, sy);
    quarter(int64_t{x} + hw + g, int64_t{y} - g, int64_t{sx} + hw, sy);
    quarter(int64_t{x} - g, int64_t{y} + hh + g, sx, int64_t{sy} + hh);
    quarter(int64_t{x} + hw + g, int64_t{y} + hh + g, int64_t{sx} + hw, int64_t{sy} + hh);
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
    if (W <= 0 || !Fits(X) || !Fits(L)) return;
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
