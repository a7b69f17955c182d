#include "host/uncleared_alloc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

using Pixels = std::vector<uint32_t, host::UnclearedAlloc<uint32_t>>;

bool AllZero(const Pixels& v) {
  return std::all_of(v.begin(), v.end(), [](uint32_t w) { return w == 0; });
}

// A freed block is kept and handed out again; whatever the sizes, the memory
// a buffer gets is zeroed, as fresh memory from the system is.
TEST(UnclearedAlloc, KeptBlocksComeBackZeroed) {
  const struct {
    size_t first, second;  // words of the freed buffer, of the next one
  } cases[] = {
      {640 * 480, 640 * 480},    // the same picture size again
      {1024 * 1024, 640 * 480},  // a smaller one out of a larger block
      {256 * 960, 256 * 960},    // under the huge-page size
      {64 * 1024, 48 * 1024},    // from the mapped size on
  };
  for (const auto& c : cases) {
    // Only the block freed here is kept: the next buffer is made of it.
    host::DropKeptPixelBlocks();
    {
      Pixels used(c.first);
      std::fill(used.begin(), used.end(), 0xDEADBEEFu);
    }
    Pixels next(c.second);
    EXPECT_TRUE(AllZero(next)) << c.first << " then " << c.second;
    // Every word can be written (the block is as long as asked).
    std::fill(next.begin(), next.end(), 1u);
    EXPECT_EQ(next.back(), 1u);
  }
}

// The memory kept for reuse is bounded, however much is freed.
TEST(UnclearedAlloc, KeptMemoryIsBounded) {
  {
    std::vector<Pixels> many;
    for (int i = 0; i < 20; ++i) many.emplace_back(1024 * 1024);  // 20 x 4 MB
  }
  EXPECT_GT(host::KeptPixelBlockBytes(), 0u);
  EXPECT_LE(host::KeptPixelBlockBytes(), size_t{64} << 20);
  host::DropKeptPixelBlocks();
  EXPECT_EQ(host::KeptPixelBlockBytes(), 0u);
}

// Warming keeps blocks ready in the background up to the target (in whole
// 8 MB blocks), and they serve the next buffers, zeroed.
TEST(UnclearedAlloc, WarmedBlocksAreKeptAndHandedOut) {
  host::DropKeptPixelBlocks();
  host::WarmPixelBlocks(size_t{16} << 20);
  // Generous: a hang guard, not a timing.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (host::KeptPixelBlockBytes() < (size_t{16} << 20) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const size_t kept = host::KeptPixelBlockBytes();
  EXPECT_EQ(kept, size_t{16} << 20);
  Pixels next(640 * 480);
  EXPECT_TRUE(AllZero(next));
  EXPECT_LT(host::KeptPixelBlockBytes(), kept);
  // Dropping waits for the warming to end: nothing is kept after it.
  host::DropKeptPixelBlocks();
  EXPECT_EQ(host::KeptPixelBlockBytes(), 0u);
}

}  // namespace
