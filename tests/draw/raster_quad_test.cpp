// The widened row loops of the textured quad against the pixel model taken
// one pixel at a time: every stage operation, every kind of texel alpha,
// rows of every length, unscaled and stretched, with and without the keyed
// clear in front.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "draw/dd_pixel.h"
#include "draw/dd_raster.h"

namespace draw_raster_quad_test {

using namespace ddpx;

uint32_t NextRandom(uint32_t& s) {
  s = s * 1664525u + 1013904223u;
  return s;
}

// The texture stage, one channel at a time, as the pixel model states it.
uint32_t StageOp(uint32_t op, uint32_t t, uint32_t d, uint32_t f) {
  switch (op) {
    case 1:
    case 3: return d;
    case 4: return Mul(t, d);
    case 7: return std::min<uint32_t>(t + d, 255);
    case 10: return t > d ? t - d : 0;
    case 14: return Lerp(t, d, f);
    default: return t;
  }
}

uint32_t Stage(uint32_t t, const DDSHADE& s) {
  uint32_t d = s.dwColor, f = A(s.dwFactor), co = s.dwColorOp;
  return Argb(StageOp(s.dwAlphaOp, A(t), A(d), f), StageOp(co, R(t), R(d), f), StageOp(co, G(t), G(d), f),
              StageOp(co, B(t), B(d), f));
}

// Pixel k of an axis samples texel s + floor((k + 0.5) * ss / size), wrapped.
int Sample(int k, int s, int ss, int size, int limit) {
  long long num = (2LL * k + 1) * ss, den = 2LL * size;
  long long q = num / den;
  if (num % den != 0 && num < 0) --q;
  long long t = (s + q % limit) % limit;
  return static_cast<int>(t < 0 ? t + limit : t);
}

void Reference(cTexture& dst, int x, int y, int w, int h, const cTexture& src, int sx, int sy, int sw, int sh,
               const DDSHADE& shade, const uint32_t* under) {
  for (int py = std::max(y, 0); py < std::min(y + h, dst.Height()); ++py) {
    for (int px = std::max(x, 0); px < std::min(x + w, dst.Width()); ++px) {
      uint32_t& d = dst.Row32(py)[px];
      if (under) d = *under | dst.WriteMask();
      uint32_t t = src.Get(Sample(px - x, sx, sw, w, src.Width()), Sample(py - y, sy, sh, h, src.Height()));
      d = BlendOver(Stage(t, shade), d) | dst.WriteMask();
    }
  }
}

enum class TexelKind { kOpaque, kKeyed, kAny };

cTexture MakeTexture(int w, int h, TexelKind kind, uint32_t& seed) {
  cTexture t;
  t.Create(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t v = NextRandom(seed);
      if (kind == TexelKind::kOpaque) v |= 0xFF000000u;
      if (kind == TexelKind::kKeyed) v = (v & 0x80000000u) ? v | 0xFF000000u : v & 0x00FFFFFFu;
      t.Row32(y)[x] = v;
    }
  return t;
}

TEST(RasterQuad, EveryStageAndTexelKindMatchesThePixelModel) {
  const uint32_t ops[] = {1, 2, 3, 4, 7, 10, 14, 99};
  const uint32_t colours[] = {0xFFFFFFFFu, 0x80FF8040u, 0x00000000u, 0xFF102030u, 0x7FFFFFFFu};
  const TexelKind kinds[] = {TexelKind::kOpaque, TexelKind::kKeyed, TexelKind::kAny};
  struct Rect { int x, y, w, h, sx, sy, sw, sh; };
  const Rect rects[] = {
      {3, 2, 37, 5, 1, 2, 37, 5},     // unscaled, a row length that is no multiple of four
      {-5, -1, 40, 9, 0, 0, 40, 9},   // clipped by the destination
      {2, 1, 29, 6, 4, 3, -13, 7},    // stretched and mirrored
      {0, 0, 64, 12, 30, 10, 20, 6},  // stretched past the source edge: wraps
      {3, 2, 37, 5, 40, 2, -37, 5},   // mirrored at its own size, inside the source
      {-5, 5, 41, 9, 44, 0, -41, 9},  // the same, clipped by the destination
      {1, 0, 30, 4, 10, 0, -30, 4},   // mirrored at its own size past the source edge: wraps
  };
  uint32_t seed = 12345;
  int cases = 0;
  for (bool backBuffer : {false, true})
    for (TexelKind kind : kinds) {
      cTexture src = MakeTexture(48, 16, kind, seed);
      for (uint32_t colourOp : ops)
        for (uint32_t alphaOp : ops)
          for (uint32_t colour : colours)
            for (const Rect& r : rects) {
              DDSHADE shade;
              shade.dwColor = colour;
              shade.dwColorOp = colourOp;
              shade.dwAlphaOp = alphaOp;
              shade.dwFactor = 0x5A000000u;
              cTexture dst = MakeTexture(60, 12, TexelKind::kAny, seed);
              dst.m_bNoAlpha = backBuffer;
              cTexture want = dst;
              RasterQuad(dst, r.x, r.y, r.w, r.h, src, r.sx, r.sy, r.sw, r.sh, shade);
              Reference(want, r.x, r.y, r.w, r.h, src, r.sx, r.sy, r.sw, r.sh, shade, nullptr);
              for (int y = 0; y < 12; ++y)
                for (int x = 0; x < 60; ++x)
                  ASSERT_EQ(dst.Get(x, y), want.Get(x, y))
                      << "ops " << colourOp << "/" << alphaOp << " colour " << std::hex << colour << std::dec
                      << " kind " << static_cast<int>(kind) << " rect " << r.x << "," << r.y << " at " << x << ","
                      << y;
              ++cases;
            }
    }
  EXPECT_EQ(cases, 2 * 3 * 8 * 8 * 5 * 7);
}

TEST(RasterQuad, DrawingOnAClearedRectangleEqualsClearThenDraw) {
  uint32_t seed = 99;
  for (TexelKind kind : {TexelKind::kOpaque, TexelKind::kKeyed, TexelKind::kAny})
    for (bool backBuffer : {false, true}) {
      cTexture src = MakeTexture(32, 16, kind, seed);
      cTexture dst = MakeTexture(40, 20, TexelKind::kAny, seed);
      dst.m_bNoAlpha = backBuffer;
      DDSHADE shade;
      // The stage of an opaque copy (alpha from a half-transparent diffuse
      // colour, and from an opaque one): every pixel is drawn over the clear.
      DDSHADE halfAlpha, opaque;
      halfAlpha.dwColor = 0x80FFFFFFu;
      halfAlpha.dwAlphaOp = opaque.dwAlphaOp = 1;
      for (const DDSHADE& stage : {shade, halfAlpha, opaque})
        for (int sw : {32, -32}) {
          cTexture got = dst, want = dst;
          RasterQuadOnClear(got, -3, 4, 32, 16, src, sw < 0 ? 32 : 0, 0, sw, 16, stage, 0x00FF00FFu);
          RasterClear(want, -3, 4, 32, 16, 0x00FF00FFu);
          RasterQuad(want, -3, 4, 32, 16, src, sw < 0 ? 32 : 0, 0, sw, 16, stage);
          for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 40; ++x) ASSERT_EQ(got.Get(x, y), want.Get(x, y)) << x << "," << y << " sw " << sw;
        }

      // Onto itself: the copy reads what the clear left.
      cTexture self = MakeTexture(16, 8, kind, seed), selfWant = self;
      RasterQuadOnClear(self, 2, 1, 8, 4, self, 0, 0, 8, 4, shade, 0x12345678u);
      RasterClear(selfWant, 2, 1, 8, 4, 0x12345678u);
      RasterQuad(selfWant, 2, 1, 8, 4, selfWant, 0, 0, 8, 4, shade);
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_EQ(self.Get(x, y), selfWant.Get(x, y)) << x << "," << y;
    }
}

// A keyed picture in runs: opaque and transparent stretches of 1-40 texels.
cTexture MakeRunTexture(int w, int h, uint32_t& seed) {
  cTexture t;
  t.Create(w, h);
  for (int y = 0; y < h; ++y) {
    int x = 0;
    while (x < w) {
      const int n = 1 + static_cast<int>(NextRandom(seed) >> 27) % 40;
      const bool opaque = (NextRandom(seed) & 0x80000000u) != 0;
      for (int k = 0; k < n && x < w; ++k, ++x) {
        const uint32_t v = NextRandom(seed);
        t.Row32(y)[x] = opaque ? v | 0xFF000000u : v & 0x00FFFFFFu;
      }
    }
  }
  return t;
}

// A picture read again unchanged is copied through its opaque runs: the
// pixels are those of the pixel model whatever the rectangle, the clipping,
// the mirroring and the destination's mask, and a change of the picture is
// seen at once.
TEST(RasterQuad, PicturesReadAgainDrawTheSamePixelsThroughTheirRuns) {
  uint32_t seed = 7;
  const DDSHADE plain;
  for (int mask = 0; mask < 2; ++mask) {
    cTexture src = MakeRunTexture(97, 61, seed);
    for (int round = 0; round < 40; ++round) {
      cTexture got, want;
      got.Create(120, 90);
      got.m_bNoAlpha = mask != 0;
      for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x) got.Row32(y)[x] = NextRandom(seed) & (mask ? 0xFFFFFFFFu : 0x00FFFFFFu);
      want = got;
      const int w = 1 + static_cast<int>(NextRandom(seed) % 97), h = 1 + static_cast<int>(NextRandom(seed) % 61);
      const int sx = static_cast<int>(NextRandom(seed) % static_cast<uint32_t>(98 - w));
      const int sy = static_cast<int>(NextRandom(seed) % static_cast<uint32_t>(62 - h));
      const int x = static_cast<int>(NextRandom(seed) % 150) - 30, y = static_cast<int>(NextRandom(seed) % 120) - 30;
      // Every other round mirrored: texel sx + w - 1 - k at pixel k.
      const bool mirrored = round % 2 == 1;
      const int from = mirrored ? sx + w : sx, sw = mirrored ? -w : w;
      RasterQuad(got, x, y, w, h, src, from, sy, sw, h, plain);
      Reference(want, x, y, w, h, src, from, sy, sw, h, plain, nullptr);
      for (int py = 0; py < 90; ++py)
        for (int px = 0; px < 120; ++px)
          ASSERT_EQ(got.Get(px, py), want.Get(px, py)) << "round " << round << " at " << px << "," << py;
      if (round == 20 || round == 21) src.Row32(30)[50 + round] = 0xFF123456u;  // a change between two reads
    }
    ASSERT_NE(src.OpaqueRuns(), nullptr);
  }
}

// Rectangles reaching far off the picture: the sample products pass 2^63,
// yet each pixel still shows the texel its position names. With the scale
// 1:1, stretched pixel k samples texel k (mod 16) and its mirror texel
// -(k + 1) (mod 16); the truncating copy shows texel sx + k.
TEST(RasterQuad, FarOffRectanglesSampleTheirTexelsExactly) {
  cTexture src;
  src.Create(16, 1);
  for (int i = 0; i < 16; ++i) src.Row32(0)[i] = 0xFF000000u | static_cast<uint32_t>(i);
  const int x = -2147483000, w = 2147483647;  // pixel p is k = p + 2147483000; k % 16 = (p + 8) % 16
  struct Case {
    const char* name;
    int sx, sw;
    bool copy;
    int texel[8];
  } cases[] = {
      {"stretched", 0, w, false, {8, 9, 10, 11, 12, 13, 14, 15}},
      {"mirrored", 0, -w, false, {7, 6, 5, 4, 3, 2, 1, 0}},
      {"copied", -2147483000, w, true, {0, 1, 2, 3, 4, 5, 6, 7}},
  };
  for (const Case& c : cases) {
    cTexture dst;
    dst.Create(8, 1);
    if (c.copy)
      RasterCopy(dst, x, 0, w, 1, src, c.sx, 0, c.sw, 1, false);
    else
      RasterQuad(dst, x, 0, w, 1, src, c.sx, 0, c.sw, 1, DDSHADE());
    for (int p = 0; p < 8; ++p)
      EXPECT_EQ(dst.Get(p, 0), 0xFF000000u | static_cast<uint32_t>(c.texel[p])) << c.name << " pixel " << p;
  }
}

}  // namespace draw_raster_quad_test
