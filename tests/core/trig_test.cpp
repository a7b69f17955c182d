// Our own sine, cosine and arc tangent against the C library's, which is within a unit in
// the last place of the true value; ours must be too.
#include "core/trig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace core_trig_test {

// Units in the last place between two doubles of the same sign region.
double UlpDiff(double a, double b) {
  if (a == b) return 0;
  return std::fabs(a - b) / std::fabs(std::nextafter(b, INFINITY) - b);
}

TEST(Trig, MatchesTheLibraryWithinAnUlpOverManyTurns) {
  double worst = 0;
  for (int i = -200000; i <= 200000; ++i) {
    const double x = i * 0.0123456789;  // about +-2470 radians
    worst = std::fmax(worst, UlpDiff(Sin(x), std::sin(x)));
    worst = std::fmax(worst, UlpDiff(Cos(x), std::cos(x)));
    const double far = i * 5.0000001;  // out to a million radians
    worst = std::fmax(worst, UlpDiff(Sin(far), std::sin(far)));
    worst = std::fmax(worst, UlpDiff(Cos(far), std::cos(far)));
  }
  EXPECT_LE(worst, 1.0);
}

TEST(Trig, ExactPointsAndNonFiniteArguments) {
  constexpr double kPi = 3.14159265358979323846;
  EXPECT_EQ(Sin(0.0), 0.0);
  EXPECT_TRUE(std::signbit(Sin(-0.0)));
  EXPECT_EQ(Cos(0.0), 1.0);
  EXPECT_EQ(Sin(kPi / 2), 1.0);
  EXPECT_EQ(Cos(kPi), -1.0);
  EXPECT_EQ(Sin(1e-300), 1e-300);
  EXPECT_EQ(Sin(kPi / 6), std::sin(kPi / 6));
  EXPECT_TRUE(std::isnan(Sin(INFINITY)));
  EXPECT_TRUE(std::isnan(Cos(NAN)));
}

TEST(Trig, Atan2MatchesTheLibraryWithinAnUlpAllAround) {
  // Every direction and a wide spread of magnitudes, including ratios that
  // fall near the switch points of the argument reduction.
  double worst = 0;
  const double scales[] = {1e-300, 1e-20, 1e-3, 0.4375, 0.6875, 1.0, 1.1875, 2.4375, 7.0, 1e5, 1e18, 1e300};
  for (int i = 0; i < 20000; ++i) {
    const double angle = (i - 10000) * 3.1415926 / 9999.5;
    const double c = Cos(angle), s = Sin(angle);
    for (double scale : scales) {
      worst = std::fmax(worst, UlpDiff(Atan2(s * scale, c * scale), std::atan2(s * scale, c * scale)));
      worst = std::fmax(worst, UlpDiff(Atan2(s * scale, c), std::atan2(s * scale, c)));
      worst = std::fmax(worst, UlpDiff(Atan2(s, c * scale), std::atan2(s, c * scale)));
    }
  }
  for (int i = -3000; i <= 3000; ++i) {  // ratios swept through each reduction interval
    const double r = std::ldexp(1.0 + (i & 255) / 256.0, i / 40);
    worst = std::fmax(worst, UlpDiff(Atan2(r, 1.0), std::atan2(r, 1.0)));
    worst = std::fmax(worst, UlpDiff(Atan2(-r, 3.0), std::atan2(-r, 3.0)));
    worst = std::fmax(worst, UlpDiff(Atan2(r, -2.0), std::atan2(r, -2.0)));
  }
  EXPECT_LE(worst, 1.0);
}

TEST(Trig, Atan2SignsZerosInfinitiesAndNaN) {
  const double inf = INFINITY;
  const struct {
    double y, x;
  } cases[] = {
      {0.0, 0.0},    {-0.0, 0.0},    {0.0, -0.0},  {-0.0, -0.0},   {0.0, 5.0},    {-0.0, 5.0},  {0.0, -5.0},
      {-0.0, -5.0},  {5.0, 0.0},     {-5.0, 0.0},  {5.0, -0.0},    {-5.0, -0.0},  {inf, inf},   {-inf, inf},
      {inf, -inf},   {-inf, -inf},   {3.0, inf},   {-3.0, inf},    {3.0, -inf},   {-3.0, -inf}, {inf, 2.0},
      {-inf, -2.0},  {1e300, 1e-300}, {-1e300, -1e-300}, {1e-300, -1e300}, {-1e-300, -1e300}, {1e-300, 1e300},
      {4.9e-324, 1.0}, {-4.9e-324, -1.0}, {1.0, 1.0},  {-1.0, -1.0},   {1e-10, 1.0},  {-1e-200, 1.0},
  };
  for (const auto& c : cases) {
    const double got = Atan2(c.y, c.x), want = std::atan2(c.y, c.x);
    EXPECT_EQ(got, want) << "atan2(" << c.y << ", " << c.x << ")";
    EXPECT_EQ(std::signbit(got), std::signbit(want)) << "atan2(" << c.y << ", " << c.x << ")";
  }
  EXPECT_TRUE(std::isnan(Atan2(NAN, 1.0)));
  EXPECT_TRUE(std::isnan(Atan2(1.0, NAN)));
  EXPECT_TRUE(std::isnan(Atan2(NAN, NAN)));
  EXPECT_TRUE(std::isnan(Atan2(inf, NAN)));
}

}  // namespace core_trig_test
