// Raster transitions: which source lines land where.
#include <gtest/gtest.h>

#include <vector>

#include "draw/dd_transition.h"
#include "draw_fixture.h"

namespace draw_transition_test {

using namespace drawtest;

// The first column of row y whose pixel is set, or -1.
int FirstSet(const DDSURFACEDATA& sd, int y) {
  for (int x = 0; x < sd.nWidth; ++x)
    if (sd.Texture()->Get(x, y) >> 24) return x;
  return -1;
}

int CountSet(const DDSURFACEDATA& sd, int y) {
  int n = 0;
  for (int x = 0; x < sd.nWidth; ++x) n += sd.Texture()->Get(x, y) >> 24 ? 1 : 0;
  return n;
}

TEST_F(DrawTest, WaveShiftsSlicesAlongTheSine) {
  DDSURFACEDATA& src = Make(20, 100, Coords(20, 100));
  DDSURFACEDATA& dst = Make(60, 100, {});
  // Slices of 30, 30, 30 and 10 rows at 108, 216, 324 and 432 degrees.
  DDWaveBlt(&dst, 20, 0, 20, 100, 1, 10.0, 0, 30, &src, 0, 0, 0, 0);
  struct Row {
    int y, x;
  } rows[] = {{0, 29}, {29, 29}, {30, 15}, {65, 15}, {89, 15}, {90, 29}, {99, 29}};
  for (const Row& r : rows) {
    EXPECT_EQ(FirstSet(dst, r.y), r.x) << r.y;
    EXPECT_EQ(Px(dst, r.x, r.y), 0xFF000000u | static_cast<uint32_t>(r.y << 8)) << r.y;
  }
  for (int e : {0, -3}) {
    DDSURFACEDATA& none = Make(60, 100, {});
    DDWaveBlt(&none, 20, 0, 20, 100, 1, 10.0, 0, e, &src, 0, 0, 0, 0);
    EXPECT_EQ(FirstSet(none, 0), -1);
  }
}

TEST_F(DrawTest, StripsArePushedApart) {
  DDSURFACEDATA& src = Make(100, 20, Coords(100, 20));
  DDSURFACEDATA& dst = Make(100, 40, {});
  DDStripBlt(&dst, 0, 10, 100, 20, 30, 5, &src, 0, 0, 0, 1);
  EXPECT_EQ(Px(dst, 0, 15), 0xFF000000u);       // strip 0 down by 5
  EXPECT_EQ(Px(dst, 30, 5), 0xFF00001Eu);       // strip 1 up by 5
  EXPECT_EQ(Px(dst, 60, 15), 0xFF00003Cu);      // strip 2 down by 5
  EXPECT_EQ(Px(dst, 90, 15), 0u);               // the remainder is not drawn
  DDSURFACEDATA& none = Make(100, 40, {});
  DDStripBlt(&none, 0, 0, 100, 20, 101, 5, &src, 0, 0, 0, 1);
  EXPECT_EQ(CountSet(none, 5), 0);
}

TEST_F(DrawTest, TurnSqueezesAndSwapsTheImages) {
  DDSURFACEDATA& a = Make(8, 1, std::vector<uint32_t>(8, 0xFFFF0000u));
  DDSURFACEDATA& b = Make(8, 1, std::vector<uint32_t>(8, 0xFF0000FFu));
  struct Case {
    int counter;
    uint32_t colour;
    int width;
  } cases[] = {{0, 0xFFFF0000u, 64}, {31, 0xFFFF0000u, 2}, {32, 0xFF0000FFu, 2},
               {63, 0xFF0000FFu, 64}, {96, 0xFFFF0000u, 2}, {-5, 0xFFFF0000u, 64}};
  for (const Case& c : cases) {
    DDSURFACEDATA& dst = Make(64, 1, {});
    DDTurnBlt(&dst, 0, 0, 64, 1, &a, 0, 0, &b, 0, 0, 8, 1, 0, c.counter, 0);
    EXPECT_EQ(CountSet(dst, 0), c.width) << c.counter;
    EXPECT_EQ(Px(dst, 32, 0), c.colour) << c.counter;
  }
  // Too narrow to squeeze: the first image, once.
  DDSURFACEDATA& thin = Make(4, 1, {});
  DDTurnBlt(&thin, 0, 0, 1, 1, &a, 0, 0, &b, 0, 0, 8, 1, 0, 7, 0);
  EXPECT_EQ(Px(thin, 0, 0), 0xFFFF0000u);
}

TEST_F(DrawTest, SplitLosesTheOddColumn) {
  DDSURFACEDATA& src = Make(5, 2, Coords(5, 2));
  DDSURFACEDATA& dst = Make(9, 4, {});
  DDSplitBlt(&dst, 2, 1, 5, 2, &src, 0, 0, 1, 0);
  EXPECT_EQ(Px(dst, 1, 0), 0xFF000000u);   // top-left quarter out by 1
  EXPECT_EQ(Px(dst, 5, 0), 0xFF000002u);   // top-right
  EXPECT_EQ(Px(dst, 5, 3), 0xFF000102u);   // bottom-right
  EXPECT_EQ(CountSet(dst, 0), 4);          // column 4 is never drawn
}

TEST_F(DrawTest, CircleSpansAndBands) {
  DDSURFACEDATA& src = Make(64, 64, std::vector<uint32_t>(64 * 64, 0xFFFFFFFFu));
  DDSURFACEDATA& dst = Make(64, 64, {});
  EXPECT_EQ(DDCircleBlt(&dst, 32, 32, 100, 100, 5, 1, &src, 32, 32, 0), 1);
  EXPECT_EQ(CountSet(dst, 32), 8);   // row 0: half span r - 1
  EXPECT_EQ(FirstSet(dst, 32), 28);
  EXPECT_EQ(CountSet(dst, 35), 8);   // i = 3: half span 4
  EXPECT_EQ(CountSet(dst, 27), 0);   // i = -5: 0 wide
  EXPECT_EQ(DDCircleBlt(&dst, 32, 32, 100, 100, 0, 1, &src, 32, 32, 0), 0);

  // Bands of 4 with hh 5: the lowest band is moved up to end at hh.
  DDSURFACEDATA& d2 = Make(64, 64, {});
  DDCircleBlt(&d2, 32, 32, 100, 5, 10, 4, &src, 32, 32, 0);
  EXPECT_EQ(CountSet(d2, 32 + 5), 0);
  EXPECT_GT(CountSet(d2, 32 + 4), 0);
  EXPECT_GT(CountSet(d2, 32 - 5), 0);
  EXPECT_EQ(CountSet(d2, 32 - 6), 0);

  // Hostile radii and half sizes stay inside and end.
  DDSURFACEDATA& d3 = Make(16, 16, {});
  DDCircleBlt(&d3, 8, 8, 2000000000, 2000000000, 2000000000, 1, &src, 8, 8, 0);
  DDCircleBlt(&d3, 8, 8, 2000000000, 2000000000, 2000000000, 3, &src, 8, 8, 0);
  EXPECT_EQ(CountSet(d3, 8), 16);
}

TEST_F(DrawTest, HostileTransitionSizesStayInside) {
  DDSURFACEDATA& src = Make(8, 8, std::vector<uint32_t>(64, 0xFFFFFFFFu));
  DDSURFACEDATA& dst = Make(16, 16, {});
  DDWaveBlt(&dst, -2000000000, 0, 2100000000, 16, 3, 5.0, 0, 1, &src, 0, 0, 0, 1);
  DDWaveBlt(&dst, 0, 4, 16, 2000000000, 3, 1e9, 0, 1, &src, 0, 0, 0, 0);
  DDStripBlt(&dst, -2000000000, 0, 2100000000, 16, 1, 3, &src, 0, 0, 0, 1);
  DDStripBlt(&dst, 0, 0, 16, 2000000000, 1, -3, &src, 0, 0, 0, 0);
  DDSplitBlt(&dst, 0, 0, 2000000000, 2000000000, &src, 0, 0, 2000000000, 0);
  DDTurnBlt(&dst, 0, 0, 2000000000, 16, &src, 0, 0, &src, 0, 0, 8, 8, 0, 2000000000, 0);
  EXPECT_EQ(CountSet(dst, 4), 16);
}

}  // namespace draw_transition_test
