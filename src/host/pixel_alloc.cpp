#include "host/pixel_alloc.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace host {
namespace {

// Until a scene says what its next entry takes, at most this much is kept.
constexpr std::size_t kFirstKeptLimit = std::size_t{8} << 20;
// The ready thread maps and writes blocks of this size.
constexpr std::size_t kReadyUnit = std::size_t{8} << 20;

constexpr std::size_t kPageBytes = 4096;

std::size_t RoundUp(std::size_t bytes, std::size_t unit) { return (bytes + unit - 1) / unit * unit; }

std::size_t BlockLength(std::size_t bytes) { return RoundUp(bytes, kPageBytes); }

struct Kept {
  char* start;
  std::size_t length;
};

struct Pool {
  std::mutex mutex;
  std::vector<Kept> blocks;
  std::size_t kept = 0;   // bytes of `blocks`
  std::size_t inUse = 0;  // bytes handed out
  std::size_t limit = kFirstKeptLimit;  // bound on `kept`
  std::size_t ready = 0;                 // what the ready thread keeps ready
  // The ready thread: started by the first KeepPixelBlocks that asks for
  // more than is kept, stopped by the program's end.
  std::thread thread;
  bool started = false;
  bool stop = false;
  bool busy = false;  // mapping or writing a block outside the lock
  std::condition_variable wake;
  std::condition_variable idle;
};

Pool& ThePool() {
  static auto* pool = new Pool;  // outlives every static that frees a picture
  return *pool;
}

// `length` bytes, on a huge-page boundary when it holds one or more whole
// huge pages: mapped as much longer as the boundary may need, the slack
// before and after it given back, and only the whole huge pages advised.
void* MapOnce(std::size_t length) {
  if (length < kHugePageBytes) {
    void* p = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
  }
  const std::size_t span = length + kHugePageBytes - kPageBytes;
  void* raw = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  char* const first = static_cast<char*>(raw);
  const std::size_t misalign = reinterpret_cast<std::uintptr_t>(first) % kHugePageBytes;
  char* const start = first + (misalign ? kHugePageBytes - misalign : 0);
  if (start > first) ::munmap(first, static_cast<std::size_t>(start - first));
  char* const end = start + length;
  if (first + span > end) ::munmap(end, static_cast<std::size_t>(first + span - end));
#ifdef MADV_HUGEPAGE
  // Only a hint: without it, small pages as before.
  ::madvise(start, length / kHugePageBytes * kHugePageBytes, MADV_HUGEPAGE);
#endif
  return start;
}

// Gives back kept blocks until at most `bound` bytes are kept. Called with
// the lock held; the blocks are unmapped by the caller once it is let go.
void TrimLocked(Pool& pool, std::size_t bound, std::vector<Kept>& out) {
  while (pool.kept > bound && !pool.blocks.empty()) {
    out.push_back(pool.blocks.back());
    pool.kept -= pool.blocks.back().length;
    pool.blocks.pop_back();
  }
}

// Takes every kept block out of the pool once the ready thread is between
// blocks, and stops making more ready; the caller unmaps them once the lock
// is let go.
std::vector<Kept> TakeAllKeptLocked(Pool& pool, std::unique_lock<std::mutex>& lock) {
  pool.ready = 0;
  pool.idle.wait(lock, [&] { return !pool.busy; });
  std::vector<Kept> given;
  given.swap(pool.blocks);
  pool.kept = 0;
  return given;
}

void Unmap(const std::vector<Kept>& blocks) {
  for (const Kept& k : blocks) ::munmap(k.start, k.length);
}

// Maps and writes fresh blocks until the bound is kept; waits otherwise.
void ReadyLoop() {
  Pool& pool = ThePool();
  std::unique_lock<std::mutex> lock(pool.mutex);
  for (;;) {
    pool.wake.wait(lock, [&] { return pool.stop || pool.kept + kReadyUnit <= pool.ready; });
    if (pool.stop) return;
    pool.busy = true;
    lock.unlock();
    void* p = MapOnce(kReadyUnit);
    // Written once here, so that its pages are the process's own before a
    // picture is drawn into them.
    if (p) std::memset(p, 0, kReadyUnit);
    lock.lock();
    pool.busy = false;
    pool.idle.notify_all();
    if (!p) {
      // No memory to spare: the pictures map their own. Nothing more is
      // tried until the next entry asks again.
      pool.ready = 0;
      continue;
    }
    if (!pool.stop && pool.kept + kReadyUnit <= pool.ready) {
      try {
        pool.blocks.push_back(Kept{static_cast<char*>(p), kReadyUnit});
        pool.kept += kReadyUnit;
        continue;
      } catch (const std::bad_alloc&) {
        // not kept: given back below
      }
    }
    ::munmap(p, kReadyUnit);
  }
}

// Stops the ready thread at the program's end, before the statics that the
// pictures live in are gone.
struct ReadyThreadStop {
  ~ReadyThreadStop() {
    Pool& pool = ThePool();
    {
      std::lock_guard<std::mutex> lock(pool.mutex);
      pool.stop = true;
    }
    pool.wake.notify_all();
    if (pool.thread.joinable()) pool.thread.join();
  }
};

void StartReadyThreadLocked(Pool& pool) {
  if (pool.started) return;
  static ReadyThreadStop stopper;  // made before the thread: ends after it is asked to stop
  try {
    pool.thread = std::thread(ReadyLoop);
    pool.started = true;
  } catch (const std::system_error&) {
    // No thread: the pictures map their own memory.
  }
}

}  // namespace

void* AcquirePixelBlock(std::size_t bytes) {
  const std::size_t length = BlockLength(bytes);
  Pool& pool = ThePool();
  {
    std::lock_guard<std::mutex> lock(pool.mutex);
    // The smallest kept block that holds it; what it has beyond is kept.
    auto best = pool.blocks.end();
    for (auto it = pool.blocks.begin(); it != pool.blocks.end(); ++it)
      if (it->length >= length && (best == pool.blocks.end() || it->length < best->length)) best = it;
    if (best != pool.blocks.end()) {
      char* const start = best->start;
      pool.kept -= length;
      pool.inUse += length;
      if (best->length > length) {
        best->start += length;
        best->length -= length;
      } else {
        pool.blocks.erase(best);
      }
      return start;
    }
  }
  void* p = MapOnce(length);
  if (!p) {
    // The address space or the memory is short: what is kept goes back to
    // the system first, and the mapping is tried once more.
    std::vector<Kept> given;
    {
      std::unique_lock<std::mutex> lock(pool.mutex);
      given = TakeAllKeptLocked(pool, lock);  // nothing more is made ready while memory is short
    }
    Unmap(given);
    p = MapOnce(length);
    if (!p) throw std::bad_alloc();
  }
  std::lock_guard<std::mutex> lock(pool.mutex);
  pool.inUse += length;
  return p;
}

void ReleasePixelBlock(void* p, std::size_t bytes) noexcept {
  if (!p) return;
  const std::size_t length = BlockLength(bytes);
  Pool& pool = ThePool();
  {
    std::lock_guard<std::mutex> lock(pool.mutex);
    pool.inUse -= std::min(pool.inUse, length);
    if (pool.kept + length <= pool.limit) {
      try {
        pool.blocks.push_back(Kept{static_cast<char*>(p), length});
        pool.kept += length;
        return;
      } catch (const std::bad_alloc&) {
        // not kept: given back below
      }
    }
  }
  ::munmap(p, length);
}

void ZeroPixelMemory(void* p, std::size_t bytes) noexcept {
  char* const start = static_cast<char*>(p);
  char* const end = start + bytes;
  char* const first = reinterpret_cast<char*>(RoundUp(reinterpret_cast<std::uintptr_t>(start), kPageBytes));
  char* const last = reinterpret_cast<char*>(reinterpret_cast<std::uintptr_t>(end) / kPageBytes * kPageBytes);
  if (bytes < kMappedBytes || last <= first || ::madvise(first, static_cast<std::size_t>(last - first), MADV_DONTNEED) != 0) {
    std::memset(p, 0, bytes);
    return;
  }
  std::memset(start, 0, static_cast<std::size_t>(first - start));
  std::memset(last, 0, static_cast<std::size_t>(end - last));
}

void KeepPixelBlocks(std::size_t bound, std::size_t ready) {
  Pool& pool = ThePool();
  std::vector<Kept> given;
  {
    std::lock_guard<std::mutex> lock(pool.mutex);
    pool.limit = bound;
    pool.ready = std::min(ready, bound);
    TrimLocked(pool, bound, given);
    if (pool.kept + kReadyUnit <= pool.ready) StartReadyThreadLocked(pool);
  }
  pool.wake.notify_all();
  Unmap(given);
}

std::size_t KeptPixelBlockBytes() {
  Pool& pool = ThePool();
  std::lock_guard<std::mutex> lock(pool.mutex);
  return pool.kept;
}

std::size_t PixelBlockBytesInUse() {
  Pool& pool = ThePool();
  std::lock_guard<std::mutex> lock(pool.mutex);
  return pool.inUse;
}

void DropKeptPixelBlocks() {
  Pool& pool = ThePool();
  std::vector<Kept> given;
  {
    std::unique_lock<std::mutex> lock(pool.mutex);
    pool.limit = 0;
    given = TakeAllKeptLocked(pool, lock);
  }
  Unmap(given);
}

}  // namespace host
