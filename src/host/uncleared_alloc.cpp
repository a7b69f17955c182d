#include "host/uncleared_alloc.h"

#include <cstdint>
#include <cstring>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace host {
namespace {

// At most this much freed memory is kept: about one scene's pictures.
constexpr std::size_t kKeptLimit = std::size_t{64} << 20;

constexpr std::size_t kPageBytes = 4096;

std::size_t RoundUp(std::size_t bytes, std::size_t unit) { return (bytes + unit - 1) / unit * unit; }

std::size_t BlockLength(std::size_t bytes) {
  return RoundUp(bytes, bytes >= kHugeBlockBytes ? kHugePageBytes : kPageBytes);
}

struct Kept {
  char* start;
  std::size_t length;
};

struct Pool {
  std::mutex mutex;
  std::vector<Kept> blocks;
  std::size_t bytes = 0;
  bool warming = false;  // a thread is making blocks ready
  std::condition_variable warmed;
};

Pool& ThePool() {
  static auto* pool = new Pool;  // outlives every static that frees a picture
  return *pool;
}

// `length` bytes on a huge-page boundary: mapped one huge page longer, the
// slack before and after the boundary given back.
void* MapHuge(std::size_t length) {
  const std::size_t span = length + kHugePageBytes;
  void* raw = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  char* const first = static_cast<char*>(raw);
  const std::size_t misalign = reinterpret_cast<std::uintptr_t>(first) % kHugePageBytes;
  char* const start = first + (misalign ? kHugePageBytes - misalign : 0);
  if (start > first) ::munmap(first, static_cast<std::size_t>(start - first));
  char* const end = start + length;
  if (first + span > end) ::munmap(end, static_cast<std::size_t>(first + span - end));
#ifdef MADV_HUGEPAGE
  ::madvise(start, length, MADV_HUGEPAGE);  // only a hint: without it, small pages as before
#endif
  return start;
}

void* Map(std::size_t length) {
  if (length >= kHugeBlockBytes) return MapHuge(length);
  void* p = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  return p;
}

}  // namespace

void* AcquirePixelBlock(std::size_t bytes) {
  const std::size_t length = BlockLength(bytes);
  Pool& pool = ThePool();
  char* start = nullptr;
  {
    std::lock_guard<std::mutex> lock(pool.mutex);
    // The smallest kept block that holds it; what it has beyond is kept.
    auto best = pool.blocks.end();
    for (auto it = pool.blocks.begin(); it != pool.blocks.end(); ++it)
      if (it->length >= length && (best == pool.blocks.end() || it->length < best->length)) best = it;
    if (best != pool.blocks.end()) {
      start = best->start;
      pool.bytes -= length;
      if (best->length > length) {
        best->start += length;
        best->length -= length;
      } else {
        pool.blocks.erase(best);
      }
    }
  }
  if (!start) return Map(length);
  std::memset(start, 0, bytes);
  return start;
}

void ReleasePixelBlock(void* p, std::size_t bytes) noexcept {
  if (!p) return;
  const std::size_t length = BlockLength(bytes);
  Pool& pool = ThePool();
  {
    std::lock_guard<std::mutex> lock(pool.mutex);
    if (pool.bytes + length <= kKeptLimit) {
      try {
        pool.blocks.push_back(Kept{static_cast<char*>(p), length});
        pool.bytes += length;
        return;
      } catch (const std::bad_alloc&) {
        // not kept: given back below
      }
    }
  }
  ::munmap(p, length);
}

void WarmPixelBlocks(std::size_t target) {
  Pool& pool = ThePool();
  {
    std::lock_guard<std::mutex> lock(pool.mutex);
    if (pool.warming || pool.bytes >= target) return;
    pool.warming = true;
  }
  auto done = [] {
    Pool& pool = ThePool();
    {
      std::lock_guard<std::mutex> lock(pool.mutex);
      pool.warming = false;
    }
    pool.warmed.notify_all();
  };
  try {
    // Never joined: it ends by itself, and the program's end needs nothing
    // of it (the blocks it holds are the system's again).
    std::thread([target, done] {
      Pool& pool = ThePool();
      constexpr std::size_t kUnit = std::size_t{8} << 20;
      for (;;) {
        {
          std::lock_guard<std::mutex> lock(pool.mutex);
          if (pool.bytes + kUnit > target) break;
        }
        void* p = nullptr;
        try {
          p = Map(kUnit);
        } catch (const std::bad_alloc&) {
          break;  // no memory to spare: the frames map their own
        }
        std::memset(p, 0, kUnit);  // written once here, so that its pages are the process's own
        ReleasePixelBlock(p, kUnit);
      }
      done();
    }).detach();
  } catch (const std::system_error&) {
    done();
  }
}

std::size_t KeptPixelBlockBytes() {
  Pool& pool = ThePool();
  std::lock_guard<std::mutex> lock(pool.mutex);
  return pool.bytes;
}

void DropKeptPixelBlocks() {
  Pool& pool = ThePool();
  std::vector<Kept> blocks;
  {
    std::unique_lock<std::mutex> lock(pool.mutex);
    pool.warmed.wait(lock, [&] { return !pool.warming; });
    blocks.swap(pool.blocks);
    pool.bytes = 0;
  }
  for (const Kept& k : blocks) ::munmap(k.start, k.length);
}

}  // namespace host
