#include "host/pixel_alloc.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/child_process.h"
#include "fixtures/proc_self.h"
#include "host/clock.h"

namespace host_pixel_alloc_test {

using Uncleared = std::vector<uint32_t, host::UnclearedPixelAlloc<uint32_t>>;

constexpr size_t kMB = size_t{1} << 20;

template <class V>
bool AllEqual(const V& v, uint32_t word) {
  return std::all_of(v.begin(), v.end(), [&](uint32_t w) { return w == word; });
}

// Whether `done` was seen true within a generous hang guard (not a timing).
// The moment it is seen counts: the process's mappings also move with other
// threads' work, so a second look could catch a passing allocation.
template <class F>
bool WaitFor(F done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// The pool seen from the process's mappings: nothing kept, and the thread
// that makes blocks ready started (its stack is not the pool's) and idle;
// returns what the process has mapped then.
size_t EmptyPool() {
  host::DropKeptPixelBlocks();
  host::KeepPixelBlocks(host::kMappedBytes);
  host::DropKeptPixelBlocks();
  return fixture::WritableMappedBytes();
}

// What the process has mapped beyond `base` (from EmptyPool): the blocks in
// use, those kept, and a block the ready thread is making.
size_t MappedSince(size_t base) {
  const size_t now = fixture::WritableMappedBytes();
  return now > base ? now - base : 0;
}

// Whether what is mapped beyond `base` is `want`, give or take 2 MB (the
// test's own allocations and a sanitizer's move the mappings a little).
bool About(size_t base, size_t want) {
  const size_t have = MappedSince(base);
  return have + 2 * kMB >= want && have <= want + 2 * kMB;
}

// Whether every page of [p, p + bytes) is mapped.
bool Mapped(const void* p, size_t bytes) {
  std::vector<unsigned char> in(bytes / 4096 + 1);
  return ::mincore(const_cast<void*>(p), bytes, in.data()) == 0;
}

// A freed block is kept and handed out again, old pixels and all: a block
// says it is zeroed only when it reads zero (fresh from the system, or the
// untouched rest of a fresh mapping), and an uncleared buffer is as long as
// asked and takes every word. In a child process, which has no copy of the
// ready thread: beside it, the thread could go on making blocks of just the
// size asked for, which the pool hands out first, for as long as the test
// took them. (Ready blocks are checked in ReadyBlocksServeAndDropCleanly.)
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
  EmptyPool();  // the ready thread started here and idle; the fork holds the pool's lock across
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(c.first) + " then " + std::to_string(c.second));
      host::DropKeptPixelBlocks();
      host::KeepPixelBlocks(64 * kMB);
      for (bool sparse : {false, true}) {
        const char* old = nullptr;
        {
          host::PixelBuffer<uint32_t> used;
          // The first is fresh from the system; the second may take what the
          // first round's buffers left.
          const bool zeroed = used.Allocate(c.first);
          EXPECT_TRUE(zeroed || sparse);
          EXPECT_TRUE(!zeroed || AllEqual(used, 0u));
          std::fill(used.begin(), used.end(), 0xDEADBEEFu);
          old = reinterpret_cast<const char*>(used.data());
        }
        const char* const oldEnd = old + c.first * sizeof(uint32_t);
        std::vector<host::PixelBuffer<uint32_t>> taken;
        bool reused = false;
        for (size_t bytes = 0; !reused && bytes < 256 * kMB; bytes += c.second * sizeof(uint32_t)) {
          host::PixelBuffer<uint32_t>& next = taken.emplace_back();
          const bool zeroed = next.Allocate(c.second, sparse);
          EXPECT_TRUE(!zeroed || AllEqual(next, 0u)) << "said zeroed, holds old pixels";
          const char* const at = reinterpret_cast<const char*>(next.data());
          reused = at < oldEnd && old < at + c.second * sizeof(uint32_t);
        }
        EXPECT_TRUE(reused) << "the freed block was not handed out again";
      }
      Uncleared whole(c.second);
      std::fill(whole.begin(), whole.end(), 1u);
      EXPECT_TRUE(AllEqual(whole, 1u));
    }
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_TRUE(fixture::WaitChild(child, &status)) << "the child hung";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child's failures are above";
}

// The memory kept for reuse stays within the bound the last scene set (the
// ready thread fills it up to there), and a smaller bound gives back what is
// kept beyond it: seen in the process's mappings, once the block the ready
// thread may be making is done.
TEST(PixelAlloc, KeptMemoryFollowsTheBound) {
  const size_t base = EmptyPool();
  host::KeepPixelBlocks(24 * kMB);
  {
    std::vector<Uncleared> many;
    for (int i = 0; i < 20; ++i) many.emplace_back(kMB);  // 20 x 4 MB
  }
  EXPECT_TRUE(WaitFor([&] { return About(base, 24 * kMB); })) << MappedSince(base);
  host::KeepPixelBlocks(8 * kMB);
  EXPECT_TRUE(WaitFor([&] { return About(base, 8 * kMB); })) << MappedSince(base);
  host::KeepPixelBlocks(0);
  EXPECT_TRUE(WaitFor([&] { return About(base, 0); })) << MappedSince(base);
  { Uncleared freed(kMB); }
  EXPECT_TRUE(About(base, 0)) << MappedSince(base);
  host::DropKeptPixelBlocks();
}

// Blocks are made ready on one thread up to what was asked, and serve the
// next buffers, zeroed; asking again while it works, taking blocks and
// dropping them all run beside it without a race, and after the drop nothing
// is kept or made ready any more.
TEST(PixelAlloc, ReadyBlocksServeAndDropCleanly) {
  const size_t base = EmptyPool();
  host::KeepPixelBlocks(16 * kMB);
  ASSERT_TRUE(WaitFor([&] { return About(base, 16 * kMB); })) << MappedSince(base);
  {
    const size_t before = fixture::WritableMappedBytes();
    Uncleared next(640 * 480);
    EXPECT_TRUE(AllEqual(next, 0u));
    // A fresh mapping would be 8 MB; the ready thread makes up at most what
    // the buffer took.
    EXPECT_LE(MappedSince(before), 4 * kMB) << "not served by the ready blocks";
  }
  for (int round = 0; round < 20; ++round) {
    host::KeepPixelBlocks(round % 2 ? 32 * kMB : 8 * kMB);
    std::vector<Uncleared> taken;
    for (int i = 0; i < 4; ++i) taken.emplace_back(640 * 480);
    if (round % 3 == 0) host::DropKeptPixelBlocks();
  }
  host::DropKeptPixelBlocks();
  EXPECT_TRUE(About(base, 0)) << MappedSince(base);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(About(base, 0)) << MappedSince(base);
}

// A block fresh from the system says so (the untouched rest of a fresh
// mapping too), one from the kept blocks does not; neighbours freed apart
// are joined, so that they serve a block as large as both. The bound is
// met by what shares a huge page with a block in use, so that the ready
// thread has nothing to make.
TEST(PixelAlloc, FreshBlocksAreToldApartAndFreedNeighboursJoin) {
  host::DropKeptPixelBlocks();
  const host::PixelBlock pin = host::AcquirePixelBlock(kMB);
  EXPECT_TRUE(pin.zeroed);
  ASSERT_EQ(reinterpret_cast<uintptr_t>(pin.start) % host::kHugePageBytes, 0u) << "not at a huge page";
  host::KeepPixelBlocks(kMB);  // the rest of the pin's huge page is kept
  const host::PixelBlock whole = host::AcquirePixelBlock(kMB);
  EXPECT_TRUE(whole.zeroed);
  EXPECT_EQ(whole.start, static_cast<char*>(pin.start) + kMB) << "not the rest of the fresh mapping";
  host::ReleasePixelBlock(whole.start, kMB);
  const host::PixelBlock a = host::AcquirePixelBlock(kMB / 2);
  EXPECT_FALSE(a.zeroed);
  const host::PixelBlock b = host::AcquirePixelBlock(kMB / 2);
  EXPECT_FALSE(b.zeroed);
  EXPECT_EQ(a.start, whole.start);
  host::ReleasePixelBlock(b.start, kMB / 2);  // apart, the second half first
  host::ReleasePixelBlock(a.start, kMB / 2);
  const host::PixelBlock again = host::AcquirePixelBlock(kMB);
  EXPECT_FALSE(again.zeroed);
  EXPECT_EQ(again.start, whole.start) << "the halves were not joined";
  host::ReleasePixelBlock(again.start, kMB);
  // With nothing in use, a bound below a joined block gives back only what
  // is beyond it: the pin and the rest of its page are one block of 2 MB.
  host::ReleasePixelBlock(pin.start, kMB);
  host::KeepPixelBlocks(kMB / 4);
  EXPECT_TRUE(Mapped(pin.start, kMB / 4));
  EXPECT_FALSE(Mapped(static_cast<char*>(pin.start) + kMB / 4, 4096));
  EXPECT_FALSE(Mapped(whole.start, kMB));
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
// takes no faults: a fresh mapping, the rest of one that serves the next
// block where it fits (the rest of the first block's huge page, kept beside
// it), and a block the ready thread made; a sparse one (a black picture
// that may be drawn in part) holds no memory until written.
TEST(PixelAlloc, BlocksComeMappedUnlessSparse) {
  for (size_t bytes : {size_t{640 * 480 * 4}, 3 * kMB, 128 * size_t{1024}}) {
    SCOPED_TRACE(bytes);
    host::DropKeptPixelBlocks();
    const host::PixelBlock fresh = host::AcquirePixelBlock(bytes);
    const host::PixelBlock rest = host::AcquirePixelBlock(bytes);
    host::KeepPixelBlocks(64 * kMB);
    const host::PixelBlock ready = host::AcquirePixelBlock(bytes);
    for (const host::PixelBlock& b : {fresh, rest, ready}) {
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
    host::ReleasePixelBlock(ready.start, bytes);
    host::DropKeptPixelBlocks();
    const host::PixelBlock sparse = host::AcquirePixelBlock(bytes, true);
    ASSERT_TRUE(sparse.zeroed);
    EXPECT_EQ(ResidentPages(sparse.start, bytes), 0u);
    host::ReleasePixelBlock(sparse.start, bytes);
  }
  host::DropKeptPixelBlocks();
}

// What is given back beyond the bound leaves whole the huge page a block in
// use lies in (split, its small pages would be faulted in again as the
// block is next read); once that block is freed too, the page goes back
// whole. A sparse block, alone in small pages, goes back at once.
TEST(PixelAlloc, GivingBackSplitsNoHugePageABlockInUseLiesIn) {
  const size_t bytes = 640 * 480 * 4;
  const size_t base = EmptyPool();
  host::KeepPixelBlocks(64 * kMB);
  const host::PixelBlock held = host::AcquirePixelBlock(bytes);
  char* const page = static_cast<char*>(held.start);
  ASSERT_EQ(reinterpret_cast<uintptr_t>(page) % host::kHugePageBytes, 0u) << "not at the start of a huge page";
  host::KeepPixelBlocks(0);
  const size_t shared = host::kHugePageBytes - bytes;
  EXPECT_TRUE(Mapped(page + bytes, shared)) << "the rest of the block's huge page was given back";
  EXPECT_FALSE(Mapped(page + host::kHugePageBytes, host::kHugePageBytes)) << "a free huge page was kept";
  EXPECT_TRUE(WaitFor([&] { return About(base, host::kHugePageBytes); })) << MappedSince(base);
  host::ReleasePixelBlock(held.start, bytes);
  EXPECT_FALSE(Mapped(page, host::kHugePageBytes));
  EXPECT_TRUE(About(base, 0)) << MappedSince(base);
  const host::PixelBlock sparse = host::AcquirePixelBlock(bytes, true);
  host::ReleasePixelBlock(sparse.start, bytes);
  EXPECT_FALSE(Mapped(sparse.start, bytes));
  EXPECT_TRUE(About(base, 0)) << MappedSince(base);
  host::DropKeptPixelBlocks();
}

// However scattered the blocks in use are, what is kept so as to leave their
// huge pages whole stays within a few megabytes beyond the bound.
TEST(PixelAlloc, WhatSparesHugePagesIsBounded) {
  const size_t base = EmptyPool();
  host::KeepPixelBlocks(64 * kMB);
  std::vector<void*> held, freed;
  for (int i = 0; i < 32; ++i) (i % 2 ? freed : held).push_back(host::AcquirePixelBlock(kMB).start);
  for (void* p : freed) host::ReleasePixelBlock(p, kMB);  // the second half of each huge page
  for (void* p : freed) ASSERT_TRUE(Mapped(p, kMB)) << "a freed block was not kept";
  host::KeepPixelBlocks(0);
  // 16 MB held, and no more than 8 MB of their huge pages kept beside them.
  EXPECT_TRUE(WaitFor([&] { return MappedSince(base) <= 26 * kMB; })) << MappedSince(base);
  EXPECT_GE(MappedSince(base), 16 * kMB);
  for (void* p : held) host::ReleasePixelBlock(p, kMB);
  EXPECT_TRUE(WaitFor([&] { return About(base, 0); })) << MappedSince(base);
  host::DropKeptPixelBlocks();
}

// Under an address-space limit, a request the kept blocks leave no room for
// is served by giving them back. In a child process: the limit is the
// process's own.
TEST(PixelAlloc, RequestUnderAnAddressLimitTakesBackTheKeptBlocks) {
  // The ready thread started in this process and idle. The child, which
  // has no copy of it (and starts none), keeps only the blocks the test
  // frees (a thread of its own would fill the bound with blocks, and the
  // freed ones would be given back).
  EmptyPool();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    host::KeepPixelBlocks(64 * kMB);
    // 60 MB kept in 4 MB blocks, each between two held ones: none joins
    // another into a block the request fits.
    std::vector<Uncleared> held;
    std::vector<const void*> freed;
    {
      std::vector<Uncleared> many;
      for (int i = 0; i < 15; ++i) {
        held.emplace_back(kMB);
        many.emplace_back(kMB);
        freed.push_back(many.back().data());
      }
      held.emplace_back(kMB);
    }
    for (const void* p : freed)
      if (!Mapped(p, 4 * kMB)) ::_exit(3);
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
  ASSERT_TRUE(fixture::WaitChild(child, &status)) << "the child hung";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "2: out of memory with blocks kept";
}

// A fork while another thread holds the pool's lock (the ready thread
// taking up a block, a picture freed on another thread) leaves the child a
// pool it can use: each child here takes the lock at once.
TEST(PixelAlloc, AForkNeverCopiesThePoolsLockHeld) {
  EmptyPool();  // the ready thread started: the pool knows to guard its forks
  std::atomic<bool> done{false};
  std::thread holder([&] {
    while (!done.load()) (void)host::PixelBlockBytesInUse();
  });
  int hung = 0, failed = 0;
  for (int i = 0; i < 40; ++i) {
    const pid_t child = ::fork();
    if (child < 0) break;
    if (child == 0) {
      host::DropKeptPixelBlocks();
      ::_exit(host::PixelBlockBytesInUse() < (size_t{1} << 40) ? 0 : 1);
    }
    int status = 0;
    if (!fixture::WaitChild(child, &status, 30)) {
      ++hung;
      break;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
      ++failed;
  }
  done = true;
  holder.join();
  EXPECT_EQ(hung, 0);
  EXPECT_EQ(failed, 0);
}

}  // namespace host_pixel_alloc_test
