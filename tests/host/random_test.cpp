#include <gtest/gtest.h>

#include "host/random.h"

namespace host_random_test {

TEST(Random, RuntimeSequenceAndContexts) {
  host::RandContext game;
  host::ScopedRandContext use(game);
  const int expected[] = {41, 18467, 6334, 26500, 19169};
  for (int v : expected) EXPECT_EQ(host::Rand(), v);
  {
    host::RandContext wait;  // a fresh context starts at seed 1 again
    host::ScopedRandContext inner(wait);
    EXPECT_EQ(host::Rand(), 41);
  }
  EXPECT_EQ(host::Rand(), 15724);  // the outer sequence went on undisturbed
}

}  // namespace host_random_test
