#include "host/pixel_alloc.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/proc_self.h"
#include "host/clock.h"

namespace {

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

// A freed block is kept and handed out again, old pixels and all: a block
// says it is zeroed only when it reads zero (fresh from the system, or the
// untouched rest of a fresh mapping), and an uncleared buffer is as long as
// asked and takes every word.
TEST(PixelAlloc, ReusedBlocksSayWhetherTheyAreZeroed) {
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
      host::PixelBuffer<uint32_t> used;
      EXPECT_TRUE(used.Allocate(c.first)) << "fresh from the system";
      EXPECT_TRUE(AllEqual(used, 0u));
      std::fill(used.begin(), used.end(), 0xDEADBEEFu);
    }
    ASSERT_GT(host::KeptPixelBlockBytes(), 0u);
    for (bool sparse : {false, true}) {
      host::PixelBuffer<uint32_t> next;
      const bool zeroed = next.Allocate(c.second, sparse);
      EXPECT_TRUE(!zeroed || AllEqual(next, 0u)) << "said zeroed, holds old pixels";
      std::fill(next.begin(), next.end(), 0xCAFEF00Du);
    }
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

// A block fresh from the system says so, one from the kept blocks does
// not; neighbours freed apart are joined, so that they serve a block as
// large as both.
TEST(PixelAlloc, FreshBlocksAreToldApartAndFreedNeighboursJoin) {
  host::DropKeptPixelBlocks();
  host::KeepPixelBlocks(64 * kMB, 0);
  const host::PixelBlock whole = host::AcquirePixelBlock(8 * kMB);
  EXPECT_TRUE(whole.zeroed);
  host::ReleasePixelBlock(whole.start, 8 * kMB);
  ASSERT_EQ(host::KeptPixelBlockBytes(), 8 * kMB);
  const host::PixelBlock a = host::AcquirePixelBlock(4 * kMB);
  EXPECT_FALSE(a.zeroed);
  const host::PixelBlock b = host::AcquirePixelBlock(4 * kMB);
  EXPECT_FALSE(b.zeroed);
  EXPECT_EQ(host::KeptPixelBlockBytes(), 0u);
  host::ReleasePixelBlock(b.start, 4 * kMB);  // apart, the second half first
  host::ReleasePixelBlock(a.start, 4 * kMB);
  const host::PixelBlock again = host::AcquirePixelBlock(8 * kMB);
  EXPECT_FALSE(again.zeroed);
  EXPECT_EQ(again.start, whole.start) << "the halves were not joined";
  EXPECT_EQ(host::KeptPixelBlockBytes(), 0u);
  host::ReleasePixelBlock(again.start, 8 * kMB);
  // A bound below a joined block gives back only what is beyond it.
  host::KeepPixelBlocks(3 * kMB, 0);
  EXPECT_EQ(host::KeptPixelBlockBytes(), 3 * kMB);
  host::DropKeptPixelBlocks();
}

// Pages of [p, p + bytes) the process has in memory.
size_t ResidentPages(const void* p, size_t bytes) {
  const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  std::vector<unsigned char> in((bytes + page - 1) / page);
  if (::mincore(const_cast<void*>(p), bytes, in.data()) != 0) return 0;
  return static_cast<size_t>(std::count_if(in.begin(), in.end(), [](unsigned char c) { return c & 1; }));
}

// A block is handed out mapped, so that the thread that draws into it later
// takes no faults: a fresh mapping, and the rest of one that serves the next
// block; a sparse one (a black picture that may be drawn in part) holds no
// memory until written.
TEST(PixelAlloc, BlocksComeMappedUnlessSparse) {
  for (size_t bytes : {size_t{640 * 480 * 4}, 3 * kMB, 128 * size_t{1024}}) {
    SCOPED_TRACE(bytes);
    host::DropKeptPixelBlocks();
    host::KeepPixelBlocks(64 * kMB, 0);
    const host::PixelBlock fresh = host::AcquirePixelBlock(bytes);
    const host::PixelBlock rest = host::AcquirePixelBlock(bytes);
    for (const host::PixelBlock& b : {fresh, rest}) {
      ASSERT_TRUE(b.zeroed);
      EXPECT_EQ(ResidentPages(b.start, bytes), (bytes + 4095) / 4096);
      const uint64_t before = host::ThreadMinorFaults();
      std::memset(b.start, 0x5A, bytes);
#ifndef __SANITIZE_THREAD__  // its shadow of the block is mapped by the first write, whoever mapped the block
      EXPECT_LE(host::ThreadMinorFaults() - before, 2u) << "faults taken by the writer";
#else
      (void)before;
#endif
    }
    host::ReleasePixelBlock(fresh.start, bytes);
    host::ReleasePixelBlock(rest.start, bytes);
    host::DropKeptPixelBlocks();
    host::KeepPixelBlocks(64 * kMB, 0);
    const host::PixelBlock sparse = host::AcquirePixelBlock(bytes, true);
    ASSERT_TRUE(sparse.zeroed);
    EXPECT_EQ(ResidentPages(sparse.start, bytes), 0u);
    host::ReleasePixelBlock(sparse.start, bytes);
  }
  host::DropKeptPixelBlocks();
}

// Whether every page of [p, p + bytes) is mapped.
bool Mapped(const void* p, size_t bytes) {
  std::vector<unsigned char> in(bytes / 4096 + 1);
  return ::mincore(const_cast<void*>(p), bytes, in.data()) == 0;
}

// What is given back beyond the bound leaves whole the huge page a block in
// use lies in (split, its small pages would be faulted in again as the
// block is next read); once that block is freed too, the page goes back
// whole. A sparse block, alone in small pages, goes back at once.
TEST(PixelAlloc, GivingBackSplitsNoHugePageABlockInUseLiesIn) {
  const size_t bytes = 640 * 480 * 4;
  host::DropKeptPixelBlocks();
  host::KeepPixelBlocks(64 * kMB, 0);
  const host::PixelBlock held = host::AcquirePixelBlock(bytes);
  char* const page = static_cast<char*>(held.start);
  ASSERT_EQ(reinterpret_cast<uintptr_t>(page) % host::kHugePageBytes, 0u) << "not at the start of a fresh mapping";
  host::KeepPixelBlocks(0, 0);
  const size_t shared = host::kHugePageBytes - bytes;
  EXPECT_EQ(host::KeptPixelBlockBytes(), shared);
  EXPECT_TRUE(Mapped(page + bytes, shared)) << "the rest of the block's huge page was given back";
  EXPECT_FALSE(Mapped(page + host::kHugePageBytes, host::kHugePageBytes)) << "a free huge page was kept";
  host::ReleasePixelBlock(held.start, bytes);
  EXPECT_EQ(host::KeptPixelBlockBytes(), 0u);
  EXPECT_FALSE(Mapped(page, host::kHugePageBytes));
  const host::PixelBlock sparse = host::AcquirePixelBlock(bytes, true);
  host::ReleasePixelBlock(sparse.start, bytes);
  EXPECT_EQ(host::KeptPixelBlockBytes(), 0u);
  EXPECT_FALSE(Mapped(sparse.start, bytes));
  host::DropKeptPixelBlocks();
}

// However scattered the blocks in use are, what is kept so as to leave their
// huge pages whole stays within a few megabytes beyond the bound.
TEST(PixelAlloc, WhatSparesHugePagesIsBounded) {
  host::DropKeptPixelBlocks();
  host::KeepPixelBlocks(64 * kMB, 0);
  std::vector<void*> held, freed;
  for (int i = 0; i < 32; ++i) (i % 2 ? freed : held).push_back(host::AcquirePixelBlock(kMB).start);
  for (void* p : freed) host::ReleasePixelBlock(p, kMB);  // the second half of each huge page
  ASSERT_EQ(host::KeptPixelBlockBytes(), 16 * kMB);
  host::KeepPixelBlocks(0, 0);
  EXPECT_EQ(host::KeptPixelBlockBytes(), 8 * kMB);
  for (void* p : held) host::ReleasePixelBlock(p, kMB);
  EXPECT_EQ(host::KeptPixelBlockBytes(), 0u);
  host::DropKeptPixelBlocks();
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
    const rlim_t limit = fixture::AddressSpaceBytes() + 16 * kMB;
    const rlimit rl{limit, limit};
    if (::setrlimit(RLIMIT_AS, &rl) != 0) ::_exit(4);
    try {
      void* p = host::AcquirePixelBlock(32 * kMB).start;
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
