// Our own sine and cosine against the C library's, which is within a unit in
// the last place of the true value; ours must be too.
#include "app/trig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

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

}  // namespace
