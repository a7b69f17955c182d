// The one double-to-int conversion of game logic.
#include "core/dtoi.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace core_dtoi_test {

TEST(DtoI, TruncatesTowardZeroAndNeverOverflows) {
  struct Case { double d; int i; };
  const Case cases[] = {
      {1.9, 1},
      {-1.9, -1},
      {-0.5, 0},
      {2147483647.9, 2147483647},
      {-2147483648.9, INT_MIN},
      {2147483648.0, INT_MIN},  // out of range: the integer indefinite value
      {-2147483649.0, INT_MIN},
      {1e300, INT_MIN},
      {std::numeric_limits<double>::infinity(), INT_MIN},
      {std::nan(""), INT_MIN},
  };
  for (const Case& c : cases) EXPECT_EQ(DtoI(c.d), c.i) << c.d;
}

}  // namespace core_dtoi_test
