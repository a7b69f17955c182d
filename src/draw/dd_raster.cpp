#include "draw/dd_raster.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "draw/dd_pixel.h"
#include "draw/dd_shade_row.h"

namespace {

using namespace ddpx;

// The part of [pos, pos + size) inside [0, limit), as [lo, hi).
bool ClipSpan(int pos, int size, int limit, int& lo, int& hi) {
  int64_t a = std::max<int64_t>(pos, 0);
  int64_t b = std::min<int64_t>(int64_t{pos} + size, limit);
  if (a >= b) return false;
  lo = static_cast<int>(a);
  hi = static_cast<int>(b);
  return true;
}

int Wrap(int64_t v, int n) {
  int64_t r = v % n;
  return static_cast<int>(r < 0 ? r + n : r);
}

// Whether |2k + 1| * |ss| stays inside 64 bits for every k = p - pos of
// lo..hi-1: the tables then divide in 64 bits, which gives the same
// quotients as 128 bits at a fraction of the cost.
bool Fits64(int pos, int lo, int hi, int ss) {
  const int64_t k = std::max(std::abs(int64_t{lo} - pos), std::abs(int64_t{hi} - 1 - pos));
  const int64_t m = std::abs(int64_t{ss});
  return m == 0 || 2 * k + 1 <= INT64_MAX / m;
}

template <class Wide>
void CentreTableIn(std::vector<int>& out, int pos, int lo, int hi, int s, int ss, int size, int limit) {
  out.resize(static_cast<size_t>(hi - lo));
  const Wide den = 2 * static_cast<Wide>(size);
  for (int p = lo; p < hi; ++p) {
    int64_t k = p - pos;
    Wide num = static_cast<Wide>(2 * k + 1) * ss;
    Wide q = num / den;
    if (num % den != 0 && num < 0) --q;
    int64_t t = static_cast<int64_t>(q % limit);
    out[static_cast<size_t>(p - lo)] = Wrap(s + t, limit);
  }
}

// Texel of each destination pixel lo..hi-1, pixel-centre sampling with wrap.
// Hostile rectangles reach 2^32 * 2^31 in the products: those are taken in
// 128 bits.
void CentreTableDivided(std::vector<int>& out, int pos, int lo, int hi, int s, int ss, int size, int limit) {
  if (Fits64(pos, lo, hi, ss))
    CentreTableIn<int64_t>(out, pos, lo, hi, s, ss, size, limit);
  else
    CentreTableIn<__int128>(out, pos, lo, hi, s, ss, size, limit);
}

void CentreTable(std::vector<int>& out, int pos, int lo, int hi, int s, int ss, int size, int limit) {
  if (size <= 0 || (ss != size && ss != -size) || hi <= lo) {
    CentreTableDivided(out, pos, lo, hi, s, ss, size, limit);
    return;
  }
  // Drawn at its own size, pixel k shows texel s + k (mirrored: s - k - 1),
  // wrapped: after the first, each pixel is the next texel along.
  CentreTableDivided(out, pos, lo, lo + 1, s, ss, size, limit);
  out.resize(static_cast<size_t>(hi - lo));
  int t = out[0];
  for (size_t i = 1; i < out.size(); ++i) {
    if (ss > 0)
      t = t + 1 == limit ? 0 : t + 1;
    else
      t = t == 0 ? limit - 1 : t - 1;
    out[i] = t;
  }
}

template <class Wide>
void TruncTableIn(std::vector<int>& out, int pos, int lo, int hi, int s, int ss, int size, int limit) {
  out.resize(static_cast<size_t>(hi - lo));
  for (int p = lo; p < hi; ++p) {
    int64_t k = p - pos;
    int64_t t = s + static_cast<int64_t>(static_cast<Wide>(k) * ss / size);
    out[static_cast<size_t>(p - lo)] = t >= 0 && t < limit ? static_cast<int>(t) : -1;
  }
}

// Texel of each destination pixel, truncating; -1 outside the source.
void TruncTable(std::vector<int>& out, int pos, int lo, int hi, int s, int ss, int size, int limit) {
  if (Fits64(pos, lo, hi, ss))
    TruncTableIn<int64_t>(out, pos, lo, hi, s, ss, size, limit);
  else
    TruncTableIn<__int128>(out, pos, lo, hi, s, ss, size, limit);
}

// An unscaled draw of a two-valued picture through its opaque runs: pixel
// x0 + i shows source column c0 + i, or c0 - i when mirrored. Transparent
// texels only add the destination's write mask, as the texel loop does.
void DrawRuns(cTexture& dst, int x0, int x1, int y0, int y1, const cTexture& src, int c0, int r0, bool mirrored,
              const cTexelRuns& runs) {
  const int n = x1 - x0;
  // The source columns a row reads, [lo, hi).
  const int lo = mirrored ? c0 - (n - 1) : c0, hi = lo + n;
  const uint32_t mask = dst.WriteMask();
  for (int py = y0; py < y1; ++py) {
    const int row = r0 + (py - y0);
    const uint32_t* sr = src.Row32(row);
    uint32_t* dr = dst.Row32(py) + x0;
    // Columns [a, b) to the pixels they land on: the gap gets the mask, a
    // run its texels.
    auto gap = [&](int a, int b) {
      if (!mask || a >= b) return;
      uint32_t* d = mirrored ? dr + (c0 - (b - 1)) : dr + (a - c0);
      for (int j = 0; j < b - a; ++j) d[j] |= mask;
    };
    int at = lo;
    const auto* r = runs.vRuns.data() + runs.vRowFirst[static_cast<size_t>(row)];
    const auto* end = runs.vRuns.data() + runs.vRowFirst[static_cast<size_t>(row) + 1];
    for (; r != end && r->first < hi; ++r) {
      const int b = std::max(r->first, lo), e = std::min(r->second, hi);
      if (b >= e) continue;
      gap(at, b);
      if (mirrored) {
        uint32_t* d = dr + (c0 - b);
        for (int j = 0; j < e - b; ++j) d[-j] = sr[b + j];
      } else if (e - b <= 8) {  // a few texels (sparks, edges): no call
        uint32_t* d = dr + (b - c0);
        for (int j = 0; j < e - b; ++j) d[j] = sr[b + j];
      } else {
        std::memcpy(dr + (b - c0), sr + b, static_cast<size_t>(e - b) * 4);
      }
      at = e;
    }
    gap(at, hi);
    dst.Reduce(py, x0, x1);
  }
}

// The quad of RasterQuad; with `under`, each row of the destination is first
// set to that value (a keyed clear done row by row, while the row is hot).
void DrawQuad(cTexture& dst, int x, int y, int w, int h, const cTexture& src, int sx, int sy, int sw, int sh,
              const DDSHADE& shade, const uint32_t* under) {
  if (w <= 0 || h <= 0 || sw == 0 || sh == 0 || src.Width() <= 0 || src.Height() <= 0) return;
  int x0, x1, y0, y1;
  if (!ClipSpan(x, w, dst.Width(), x0, x1) || !ClipSpan(y, h, dst.Height(), y0, y1)) return;
  const cTexture* s = &src;
  cTexture copy;
  if (&src == &dst) {  // drawing a picture onto itself reads the picture as it was
    copy = src;
    s = &copy;
  }
  const DDROWSHADE k = DDMakeRowShade(shade, dst.WriteMask());
  const int n = x1 - x0;
  // Under a stage whose alpha is 255 every pixel of the quad is written
  // whatever it held: the clear under it would only be overwritten.
  if (k.bOpaque) under = nullptr;
  const uint32_t fill = under ? *under | dst.WriteMask() : 0;
  // Drawn at its own size, mirrored or not, and inside the source: pixel
  // x0 + i shows texel c0 + i (mirrored: c0 - i), no table.
  const bool mirrored = sw == -w;
  const int64_t c0 = mirrored ? int64_t{sx} - (x0 - x) - 1 : int64_t{sx} + (x0 - x);
  const int64_t cLo = mirrored ? c0 - (n - 1) : c0, r0 = int64_t{sy} + (y0 - y);
  if ((sw == w || mirrored) && sh == h && cLo >= 0 && cLo + n <= s->Width() && r0 >= 0 &&
      r0 + (y1 - y0) <= s->Height()) {
    const int c = static_cast<int>(c0), r = static_cast<int>(r0);
    // A picture of opaque and transparent texels only, drawn as it is: its
    // opaque runs are copied, the transparent texels leave the pixels.
    const cTexelRuns* runs = (k.bIdentity && !under) ? s->OpaqueRuns() : nullptr;
    if (runs) {
      DrawRuns(dst, x0, x1, y0, y1, *s, c, r, mirrored, *runs);
      return;
    }
    thread_local std::vector<uint32_t> reversed;
    if (mirrored) reversed.resize(static_cast<size_t>(n));
    for (int py = y0; py < y1; ++py) {
      const uint32_t* sr = s->Row32(r + (py - y0)) + c;
      if (mirrored) {
        for (int i = 0; i < n; ++i) reversed[static_cast<size_t>(i)] = sr[-i];
        sr = reversed.data();
      }
      uint32_t* dr = dst.Row32(py) + x0;
      if (under) std::fill(dr, dr + n, fill);
      DDShadeRow(dr, sr, n, k);
      dst.Reduce(py, x0, x1);
    }
    return;
  }
  // Kept from call to call: a frame draws many objects.
  thread_local std::vector<int> cols, rows;
  thread_local std::vector<uint32_t> texels;
  CentreTable(cols, x, x0, x1, sx, sw, w, s->Width());
  CentreTable(rows, y, y0, y1, sy, sh, h, s->Height());
  texels.resize(static_cast<size_t>(n));
  for (int py = y0; py < y1; ++py) {
    const uint32_t* sr = s->Row32(rows[static_cast<size_t>(py - y0)]);
    for (int i = 0; i < n; ++i) texels[static_cast<size_t>(i)] = sr[cols[static_cast<size_t>(i)]];
    uint32_t* dr = dst.Row32(py) + x0;
    if (under) std::fill(dr, dr + n, fill);
    DDShadeRow(dr, texels.data(), n, k);
    dst.Reduce(py, x0, x1);
  }
}

}  // namespace

void RasterQuad(cTexture& dst, int x, int y, int w, int h, const cTexture& src, int sx, int sy, int sw, int sh,
                const DDSHADE& shade) {
  DrawQuad(dst, x, y, w, h, src, sx, sy, sw, sh, shade, nullptr);
}

void RasterQuadOnClear(cTexture& dst, int x, int y, int w, int h, const cTexture& src, int sx, int sy, int sw,
                       int sh, const DDSHADE& shade, uint32_t under) {
  // A picture drawn onto itself reads what the clear left.
  if (&src == &dst || w <= 0 || h <= 0 || sw == 0 || sh == 0 || src.Width() <= 0 || src.Height() <= 0) {
    RasterClear(dst, x, y, w, h, under);
    RasterQuad(dst, x, y, w, h, src, sx, sy, sw, sh, shade);
    return;
  }
  DrawQuad(dst, x, y, w, h, src, sx, sy, sw, sh, shade, &under);
}

namespace {

// The locked copy; `skip` tells which texels a keyed copy leaves out.
template <class Skip>
void CopyTexels(cTexture& dst, int x, int y, int w, int h, const cTexture& src, int sx, int sy, int sw, int sh,
                Skip skip) {
  if (w <= 0 || h <= 0 || sw == 0 || sh == 0) return;
  int x0, x1, y0, y1;
  if (!ClipSpan(x, w, dst.Width(), x0, x1) || !ClipSpan(y, h, dst.Height(), y0, y1)) return;
  const cTexture* s = &src;
  cTexture copy;
  if (&src == &dst) {
    copy = src;
    s = &copy;
  }
  const uint32_t mask = dst.WriteMask();
  std::vector<int> cols, rows;
  TruncTable(cols, x, x0, x1, sx, sw, w, s->Width());
  TruncTable(rows, y, y0, y1, sy, sh, h, s->Height());
  for (int py = y0; py < y1; ++py) {
    int v = rows[static_cast<size_t>(py - y0)];
    if (v < 0) continue;
    const uint32_t* sr = s->Row32(v);
    uint32_t* dr = dst.Row32(py);
    for (int px = x0; px < x1; ++px) {
      int u = cols[static_cast<size_t>(px - x0)];
      if (u < 0) continue;
      uint32_t t = sr[u];
      if (skip(t)) continue;
      dr[px] = t | mask;
    }
    dst.Reduce(py, x0, x1);
  }
}

}  // namespace

void RasterCopy(cTexture& dst, int x, int y, int w, int h, const cTexture& src, int sx, int sy, int sw, int sh,
                bool bKeyed) {
  if (bKeyed) CopyTexels(dst, x, y, w, h, src, sx, sy, sw, sh, [](uint32_t t) { return (t >> 24) == 0; });
  else CopyTexels(dst, x, y, w, h, src, sx, sy, sw, sh, [](uint32_t) { return false; });
}

void RasterCopyColorKey(cTexture& dst, int x, int y, int w, int h, const cTexture& src, int sx, int sy, int sw,
                        int sh, bool bKeyed, uint32_t key) {
  if (bKeyed) CopyTexels(dst, x, y, w, h, src, sx, sy, sw, sh, [key](uint32_t t) { return t == key; });
  else CopyTexels(dst, x, y, w, h, src, sx, sy, sw, sh, [](uint32_t) { return false; });
}

void RasterClear(cTexture& dst, int x, int y, int w, int h, uint32_t value) {
  int x0, x1, y0, y1;
  if (w <= 0 || h <= 0) return;
  if (!ClipSpan(x, w, dst.Width(), x0, x1) || !ClipSpan(y, h, dst.Height(), y0, y1)) return;
  value = dst.ReduceValue(value | dst.WriteMask());
  if (x0 == 0 && y0 == 0 && x1 == dst.Width() && y1 == dst.Height() && dst.Pitch() == dst.Width()) {
    dst.Clear(value);
    return;
  }
  for (int py = y0; py < y1; ++py) std::fill(dst.Row32(py) + x0, dst.Row32(py) + x1, value);
}

void RasterFill(cTexture& dst, int x, int y, int w, int h, uint32_t argb) {
  if (A(argb) == 255) {
    RasterClear(dst, x, y, w, h, argb);
    return;
  }
  if (A(argb) == 0 || w <= 0 || h <= 0) return;
  int x0, x1, y0, y1;
  if (!ClipSpan(x, w, dst.Width(), x0, x1) || !ClipSpan(y, h, dst.Height(), y0, y1)) return;
  const uint32_t mask = dst.WriteMask();
  for (int py = y0; py < y1; ++py) {
    uint32_t* dr = dst.Row32(py);
    for (int px = x0; px < x1; ++px) dr[px] = BlendOver(argb, dr[px]) | mask;
    dst.Reduce(py, x0, x1);
  }
}
