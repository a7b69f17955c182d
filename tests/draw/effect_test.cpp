// Pixel effects: blur, mosaic, tints and half blends, lens and rotation, at
// their worked values, and hostile rectangles that must stay inside.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "draw/dd_blend.h"
#include "draw/dd_filter.h"
#include "draw/dd_lens.h"
#include "core/trig.h"
#include "draw_fixture.h"

namespace draw_effect_test {

using namespace drawtest;

constexpr int kSys = DTMEMORYTYPE_SYSTEM;

TEST_F(DrawTest, BlurAveragesTheWindowBehindThePixel) {
  DDSURFACEDATA& src = Make(3, 2, {0xFF0000C8u, 0xFF000064u, 0xFF000000u,  //
                                   0xFF000032u, 0xFF00000Au, 0xFF000004u});
  DDSURFACEDATA& dst = Make(3, 2, {}, 0, kSys);
  DDBlur(&dst, 0, 0, 3, 2, 1, 1, &src, 0, 0, 0);
  EXPECT_EQ(Px(dst, 0, 0), 0xFF0000C8u);                 // alone
  EXPECT_EQ(Px(dst, 1, 0), 0xFF000096u);                 // (200 + 100) / 2
  EXPECT_EQ(Px(dst, 1, 1), 0xFF00005Au);                 // (200 + 100 + 50 + 10) / 4
  EXPECT_EQ(Px(dst, 2, 1), 0xFF00001Cu);                 // (100 + 0 + 10 + 4) / 4, truncated

  // With the key, the transparent surround stays and is not pulled in.
  DDSURFACEDATA& spr = Make(2, 1, {0x00FFFFFFu, 0xFF000010u});
  DDSURFACEDATA& d2 = Make(2, 1, {0x12345678u, 0x12345678u}, 0, kSys);
  DDBlur(&d2, 0, 0, 2, 1, 1, 1, &spr, 0, 0, 1);
  EXPECT_EQ(Px(d2, 0, 0), 0x12345678u);
  EXPECT_EQ(Px(d2, 1, 0), 0xFF000010u);

  // rx 0 draws nothing; a source rectangle partly outside the source reads
  // only what is there; a destination partly outside is clipped.
  DDSURFACEDATA& d3 = Make(3, 2, {}, 0, kSys);
  DDBlur(&d3, 0, 0, 3, 2, 0, 1, &src, 0, 0, 0);
  EXPECT_EQ(Px(d3, 0, 0), 0u);
  DDBlur(&d3, -1, 0, 3, 2, 1, 1, &src, -1, 0, 0);
  EXPECT_EQ(Px(d3, 0, 0), 0xFF0000C8u);
  DDBlur(&d3, 0, 0, 1000000, 1000000, 1000000, 1000000, &src, -500000, -500000, 1);
}

TEST_F(DrawTest, MosaicBlocks) {
  std::vector<uint32_t> px(10);
  for (int i = 0; i < 10; ++i) px[static_cast<size_t>(i)] = 0x80000000u | static_cast<uint32_t>(i);
  DDSURFACEDATA& src = Make(10, 1, px);
  DDSURFACEDATA& dst = Make(10, 1, {}, 0, kSys);
  DDMosaic(&dst, 0, 0, 10, 1, 4, &src, 0, 0, 0);
  std::vector<uint32_t> want = {0, 0, 0, 0, 4, 4, 4, 4, 8, 8};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(Px(dst, i, 0), 0xFF000000u | want[static_cast<size_t>(i)]) << i;
  for (int n : {0, -4}) {
    DDSURFACEDATA& none = Make(10, 1, {}, 0, kSys);
    DDMosaic(&none, 0, 0, 10, 1, n, &src, 0, 0, 0);
    EXPECT_EQ(Px(none, 0, 0), 0u);
  }
  // A sample outside the source leaves its block; the rest is drawn.
  DDSURFACEDATA& d2 = Make(10, 1, {}, 0, kSys);
  DDMosaic(&d2, 0, 0, 10, 1, 4, &src, -4, 0, 0);
  EXPECT_EQ(Px(d2, 0, 0), 0u);
  EXPECT_EQ(Px(d2, 4, 0), 0xFF000000u);
  DDMosaic(&d2, -3, -3, 2000000000, 2000000000, 1, &src, -1000, 0, 0);
}

TEST_F(DrawTest, TintLevels) {
  PALETTEENTRY pal[256] = {};
  pal[5] = {0, 0, 255, 0};
  DDSURFACEDATA& src = Make(1, 1, {0xFFC86400u});
  struct Case {
    int level;
    uint32_t want;
  } cases[] = {{1, 0xFF64327Fu}, {2, 0xFF3219BFu}, {3, 0xFF190CDFu}, {9, 0xFF0000FFu}, {0, 0x11111111u},
               {-2, 0x11111111u}};
  for (const Case& c : cases) {
    DDSURFACEDATA& dst = Make(1, 1, {0x11111111u}, 0, kSys);
    DDTintBlt(&dst, 0, 0, 1, 1, &src, 0, 0, 1, pal, BlendTable, 5, c.level);
    EXPECT_EQ(Px(dst, 0, 0), c.want) << c.level;
  }
  // The quad path: white toward black at level 1 keeps 128/255 of it.
  pal[6] = {0, 0, 0, 0};
  DDSURFACEDATA& white = Make(1, 1, {0xFFFFFFFFu});
  DDSURFACEDATA& rt = Make(1, 1, {0xFF000000u});
  DDTintBlt(&rt, 0, 0, 1, 1, &white, 0, 0, 1, pal, BlendTable, 6, 1);
  EXPECT_EQ(Px(rt, 0, 0) & 0xFFFFFF, 0x808080u);
}

TEST_F(DrawTest, HalfBlends) {
  DDSURFACEDATA& src = Make(2, 1, {0xFFFFFFFFu, 0x00FFFFFFu});
  DDSURFACEDATA& rt = Make(2, 1, {0xFF000000u, 0xFF000000u});
  DDHalfBlt(&rt, 0, 0, 2, 1, &src, 0, 0, 1, BlendTable);
  EXPECT_EQ(Px(rt, 0, 0) & 0xFFFFFF, 0x7F7F7Fu);  // vertex alpha 127
  EXPECT_EQ(Px(rt, 1, 0), 0xFF000000u);
  DDSURFACEDATA& sys = Make(2, 1, {0xFF102030u, 0xFF102030u}, 0, kSys);
  DDHalfBlt(&sys, 0, 0, 4, 1, &src, 0, 0, 1, BlendTable);  // wider than the source: only what overlaps
  EXPECT_EQ(Px(sys, 0, 0), 0xFF878F97u);
  EXPECT_EQ(Px(sys, 1, 0), 0xFF102030u);
}

TEST_F(DrawTest, LensMapsTowardTheCentre) {
  DDSURFACEDATA& src = Make(128, 128, Coords(128, 128));
  DDSURFACEDATA& dst = Make(128, 128, {}, 0, kSys);
  DDLensBlt(&dst, 64, 64, 30, 40, &src, 64, 64, 0, 0);
  struct Map {
    int i, u;
  } maps[] = {{0, 0}, {30, 30}, {15, 13}, {-15, -12}};
  for (const Map& m : maps) EXPECT_EQ(Px(dst, 64 + m.i, 64), C(64 + m.u, 64)) << m.i;

  DDSURFACEDATA& d2 = Make(128, 128, {}, 0, kSys);
  DDLensBlt(&d2, 64, 64, 10, 0, &src, 64, 64, 0, 0);
  EXPECT_EQ(Px(d2, 67, 68), C(64, 64));  // inside: the centre
  EXPECT_EQ(Px(d2, 70, 72), C(70, 72));  // on the rim: its own pixel
  EXPECT_EQ(Px(d2, 74, 64), C(74, 64));

  DDSURFACEDATA& d3 = Make(8, 8, std::vector<uint32_t>(64, 0xFFABCDEFu), 0, kSys);
  DDLensBlt(&d3, 4, 4, 0, 5, &src, 4, 4, 0, 1);
  EXPECT_EQ(Px(d3, 4, 4), 0xFFABCDEFu);  // r 0 draws nothing
  // The clear flag empties the square around the disc.
  DDLensBlt(&d3, 4, 4, 2, 1, &src, 4, 4, 0, 1);
  EXPECT_EQ(Px(d3, 2, 2), 0u);
  EXPECT_EQ(Px(d3, 1, 1), 0xFFABCDEFu);
  DDLensBlt(&d3, 4, 4, 100000, 1, &src, -50000, 4, 0, 1);
}

TEST_F(DrawTest, RotationFactorsAndLockedMapping) {
  struct F {
    int angle, sn, cs;
  } factors[] = {{0, 0, 1024}, {45, 724, 724}, {30, 511, 886}, {90, 1024, 0}, {180, 0, -1024}};
  for (const F& f : factors) {
    int sn, cs;
    DDRotateFactors(f.angle, &sn, &cs);
    EXPECT_EQ(sn, f.sn) << f.angle;
    EXPECT_EQ(cs, f.cs) << f.angle;
  }
  DDSURFACEDATA& src = Make(4, 2, Coords(4, 2));
  DDSURFACEDATA& dst = Make(20, 20, {}, 0, kSys);
  DDRotateBlt(&dst, 10, 10, 4, 2, 2, 1, 90, &src, 0, 0, 0);
  EXPECT_EQ(Px(dst, 10, 11), C(3, 1));

  // At 0 degrees the pivot lands on (cx, cy); the key flag 0 copies
  // key-coloured pixels, 1 skips them.
  DDSURFACEDATA& keyed = Make(2, 1, {0u, C(1, 0)});
  for (int key : {0, 1}) {
    DDSURFACEDATA& d = Make(6, 6, std::vector<uint32_t>(36, 0xFF777777u), 0, kSys);
    DDRotateBlt(&d, 3, 3, 2, 1, 1, 0, 0, &keyed, 0, 0, key);
    EXPECT_EQ(Px(d, 2, 3), key ? 0xFF777777u : 0u);
    EXPECT_EQ(Px(d, 3, 3), C(1, 0));
  }
  // A source origin left of and above the surface reads nothing there.
  DDSURFACEDATA& d4 = Make(20, 20, {}, 0, kSys);
  DDRotateBlt(&d4, 10, 10, 4, 2, 2, 1, 30, &src, -2, -1, 0);
  DDRotateBlt(&d4, 10, 10, 2000000000, 2000000000, -2000000000, 5, 45, &src, 0, 0, 0);
}

TEST_F(DrawTest, RotationByZeroIsAPlainBlit) {
  std::vector<uint32_t> px = Coords(8, 6);
  px[5] = 0x80112233u;
  px[9] = 0u;
  DDSURFACEDATA& src = Make(8, 6, px);
  DDSURFACEDATA& a = Make(24, 24, std::vector<uint32_t>(576, 0xFF404040u));
  DDSURFACEDATA& b = Make(24, 24, std::vector<uint32_t>(576, 0xFF404040u));
  DDRotateBlt(&a, 10, 10, 6, 4, 3, 2, 0, &src, 1, 1, 0);
  DDBlt(&b, 7, 8, 6, 4, &src, 1, 1, 0);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) ASSERT_EQ(Px(a, x, y), Px(b, x, y)) << x << "," << y;
  // Turned, the quad stays inside the destination whatever its size.
  DDRotateBlt(&a, 12, 12, 100000, 100000, 50000, 50000, 33, &src, 0, 0, 0);
  DDRotateBlt(&a, 12, 12, 7, 5, 3, 2, 90, &src, 0, 0, 0);
  EXPECT_EQ(Px(a, 12, 12) >> 24, 255u);
}

// The turned quad is drawn by spans; each pixel must be the one its centre
// maps to when turned back into the rectangle on its own.
TEST_F(DrawTest, TurnedQuadPixelsAreTheirCentresTurnedBack) {
  constexpr int W = 13, H = 9, PX = 6, PY = 4, N = 40;
  DDSURFACEDATA& src = Make(W + 3, H + 2, Coords(W + 3, H + 2));
  for (int angle : {0, 7, 30, 45, 90, 133, 180, 211, 270, 359, -17}) {
    DDSURFACEDATA& d = Make(N, N, std::vector<uint32_t>(N * N, 0xFF404040u));
    ASSERT_EQ(DDRotateBlt(&d, 19, 21, W, H, PX, PY, angle, &src, 2, 1, 0), 1);
    const float t = static_cast<float>(angle * 0.017453292519943278);
    const double c = static_cast<float>(Cos(t)), s = static_cast<float>(Sin(t));
    const double cx = 19 - 0.5, cy = 21 - 0.5;
    int drawn = 0;
    for (int y = 0; y < N; ++y)
      for (int x = 0; x < N; ++x) {
        const double dx = x - cx, dy = y - cy;
        const double qx = dx * c + dy * s + PX, qy = -dx * s + dy * c + PY;
        const bool in = qx >= 0 && qy >= 0 && qx < W && qy < H;
        const uint32_t want = in ? C(2 + static_cast<int>(std::floor(qx)), 1 + static_cast<int>(std::floor(qy)))
                                 : 0xFF404040u;
        drawn += in;
        ASSERT_EQ(Px(d, x, y), want) << "angle " << angle << " at " << x << "," << y;
      }
    EXPECT_GT(drawn, W * H * 9 / 10) << angle;
  }
}

}  // namespace draw_effect_test
