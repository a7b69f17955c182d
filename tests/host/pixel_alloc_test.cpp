#include "host/pixel_alloc.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Zeroed = std::vector<uint32_t, host::ZeroedPixelAlloc<uint32_t>>;
using Uncleared = std::vector<uint32_t, host::UnclearedPixelAlloc<uint32_t>>;

constexpr size_t kMB = size_t{1} << 20;

template <class V>
bool AllEqual(const V& v, uint32_t word) {
  return std::all_of(v.begin(), v.end(), [&](uint32_t w) { return w == word; });
}

// Generous: a hang guard, not a timing.
template <class F>
bool WaitFor(F done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return done();
}

// A freed block is kept and handed out again, old pixels and all: a zeroed
// buffer is zero whatever the block held, a vector resized after clear()
// included; an uncleared buffer is as long as asked and takes every word.
TEST(PixelAlloc, ReusedBlocksComeBackZeroedOrWhole) {
  const struct {
    size_t first, second;  // words of the freed buffer, of the next one
  } cases[] = {
      {640 * 480, 640 * 480},    // the same picture size again
      {1024 * 1024, 640 * 480},  // a smaller one out of a larger block
      {256 * 960, 256 * 960},    // under the huge-page size
      {1024 * 1024, 1024 * 1024 + 7},  // whole huge pages and a tail
      {64 * 1024, 48 * 1024},    // from the mapped size on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + " then " + std::to_string(c.second));
    host::DropKeptPixelBlocks();
    host::KeepPixelBlocks(64 * kMB, 0);
    {
      Uncleared used(c.first);
      std::fill(used.begin(), used.end(), 0xDEADBEEFu);
    }
    ASSERT_GT(host::KeptPixelBlockBytes(), 0u);
    Zeroed next(c.second);
    EXPECT_TRUE(AllEqual(next, 0u));
    std::fill(next.begin(), next.end(), 0xCAFEF00Du);
    next.clear();
    next.resize(c.second);  // the same memory: its old pixels must not come back
    EXPECT_TRUE(AllEqual(next, 0u)) << "resize after clear";
    Uncleared whole(c.second);
    std::fill(whole.begin(), whole.end(), 1u);
    EXPECT_TRUE(AllEqual(whole, 1u));
  }
  host::DropKeptPixelBlocks();
}

// The memory kept for reuse stays within the bound the last scene set, and a
// smaller bound gives back what is kept beyond it at once.
TEST(PixelAlloc, KeptMemoryFollowsTheBound) {
  host::DropKeptPixelBlocks();
  host::KeepPixelBlocks(24 * kMB, 0);
  {
    std::vector<Uncleared> many;
    for (int i = 0; i < 20; ++i) many.emplace_back(kMB);  // 20 x 4 MB
  }
  EXPECT_GT(host::KeptPixelBlockBytes(), 16 * kMB);
  EXPECT_LE(host::KeptPixelBlockBytes(), 24 * kMB);
  host::KeepPixelBlocks(8 * kMB, 0);
  EXPECT_LE(host::KeptPixelBlockBytes(), 8 * kMB);
  host::KeepPixelBlocks(0, 0);
  EXPECT_EQ(host::KeptPixelBlockBytes(), 0u);
  { Uncleared freed(kMB); }
  EXPECT_EQ(host::KeptPixelBlockBytes(), 0u);
  host::DropKeptPixelBlocks();
}

// Blocks are made ready on one thread up to what was asked, and serve the
// next buffers, zeroed; asking again while it works, taking blocks and
// dropping them all run beside it without a race, and after the drop nothing
// is kept or made ready any more.
TEST(PixelAlloc, ReadyBlocksServeAndDropCleanly) {
  host::DropKeptPixelBlocks();
  host::KeepPixelBlocks(16 * kMB, 16 * kMB);
  ASSERT_TRUE(WaitFor([] { return host::KeptPixelBlockBytes() >= 16 * kMB; }));
  EXPECT_EQ(host::KeptPixelBlockBytes(), 16 * kMB);
  {
    Uncleared next(640 * 480);
    EXPECT_TRUE(AllEqual(next, 0u));
    EXPECT_LT(host::KeptPixelBlockBytes(), 16 * kMB);
  }
  for (int round = 0; round < 20; ++round) {
    host::KeepPixelBlocks(32 * kMB, round % 2 ? 32 * kMB : 8 * kMB);
    std::vector<Uncleared> taken;
    for (int i = 0; i < 4; ++i) taken.emplace_back(640 * 480);
    if (round % 3 == 0) host::DropKeptPixelBlocks();
  }
  host::DropKeptPixelBlocks();
  EXPECT_EQ(host::KeptPixelBlockBytes(), 0u);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(host::KeptPixelBlockBytes(), 0u);
}

// A block fresh from the system is told apart once, right after it is
// mapped, and one from the kept blocks is not; neighbours freed apart are
// joined, so that they serve a block as large as both.
TEST(PixelAlloc, FreshBlocksAreToldApartAndFreedNeighboursJoin) {
  host::DropKeptPixelBlocks();
  host::KeepPixelBlocks(64 * kMB, 0);
  void* whole = host::AcquirePixelBlock(8 * kMB);
  EXPECT_TRUE(host::TakeFreshPixelBlock(whole));
  EXPECT_FALSE(host::TakeFreshPixelBlock(whole)) << "told once";
  host::ReleasePixelBlock(whole, 8 * kMB);
  ASSERT_EQ(host::KeptPixelBlockBytes(), 8 * kMB);
  void* a = host::AcquirePixelBlock(4 * kMB);
  EXPECT_FALSE(host::TakeFreshPixelBlock(a));
  void* b = host::AcquirePixelBlock(4 * kMB);
  EXPECT_FALSE(host::TakeFreshPixelBlock(b));
  EXPECT_EQ(host::KeptPixelBlockBytes(), 0u);
  host::ReleasePixelBlock(b, 4 * kMB);  // apart, the second half first
  host::ReleasePixelBlock(a, 4 * kMB);
  void* again = host::AcquirePixelBlock(8 * kMB);
  EXPECT_FALSE(host::TakeFreshPixelBlock(again)) << "the halves were not joined";
  EXPECT_EQ(again, whole);
  EXPECT_EQ(host::KeptPixelBlockBytes(), 0u);
  host::ReleasePixelBlock(again, 8 * kMB);
  // A bound below a joined block gives back only what is beyond it.
  host::KeepPixelBlocks(3 * kMB, 0);
  EXPECT_EQ(host::KeptPixelBlockBytes(), 3 * kMB);
  host::DropKeptPixelBlocks();
}

// Pages mapped in the background and touched a little at a time leave a
// block's content as it is, and a block given back before they are mapped
// is forgotten; beside the thread's other work, without a race.
TEST(PixelAlloc, PagesMappedSoonKeepTheContent) {
  host::DropKeptPixelBlocks();
  host::KeepPixelBlocks(32 * kMB, 16 * kMB);
  for (uint32_t round = 0; round < 20; ++round) {
    Uncleared drawn(kMB / 4);  // 1 MB
    std::fill(drawn.begin(), drawn.end(), 0x5A5A0000u + round);
    host::MapPixelPagesSoon(drawn.data(), drawn.size() * sizeof(uint32_t));
    {
      Uncleared gone(640 * 480);
      host::MapPixelPagesSoon(gone.data(), gone.size() * sizeof(uint32_t));
    }
    Uncleared fresh(kMB / 2);  // 2 MB, perhaps the memory just given back
    host::MapPixelPagesSoon(fresh.data(), fresh.size() * sizeof(uint32_t));
    std::this_thread::sleep_for(std::chrono::milliseconds(round % 4));
    host::TouchSomePixelPages(size_t{256} << 10);
    EXPECT_TRUE(AllEqual(drawn, 0x5A5A0000u + round));
    std::fill(fresh.begin(), fresh.end(), round);
    EXPECT_TRUE(AllEqual(fresh, round));
  }
  host::DropKeptPixelBlocks();
}

size_t AddressSpaceBytes() {
  std::ifstream status("/proc/self/status");
  std::string key;
  size_t kb = 0;
  while (status >> key) {
    if (key == "VmSize:") {
      status >> kb;
      return kb << 10;
    }
    status.ignore(1 << 12, '\n');
  }
  return 0;
}

// Under an address-space limit, a request the kept blocks leave no room for
// is served by giving them back. In a child process: the limit is the
// process's own.
TEST(PixelAlloc, RequestUnderAnAddressLimitTakesBackTheKeptBlocks) {
  host::DropKeptPixelBlocks();  // the ready thread holds no lock at the fork
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    host::KeepPixelBlocks(64 * kMB, 0);
    // 60 MB kept in 4 MB blocks, each between two held ones: none joins
    // another into a block the request fits.
    std::vector<Uncleared> held;
    {
      std::vector<Uncleared> many;
      for (int i = 0; i < 15; ++i) {
        held.emplace_back(kMB);
        many.emplace_back(kMB);
      }
      held.emplace_back(kMB);
    }
    if (host::KeptPixelBlockBytes() < 60 * kMB) ::_exit(3);
    const rlim_t limit = AddressSpaceBytes() + 16 * kMB;
    const rlimit rl{limit, limit};
    if (::setrlimit(RLIMIT_AS, &rl) != 0) ::_exit(4);
    try {
      void* p = host::AcquirePixelBlock(32 * kMB);
      host::ReleasePixelBlock(p, 32 * kMB);
    } catch (const std::bad_alloc&) {
      ::_exit(2);
    }
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "2: out of memory with blocks kept";
}

}  // namespace
