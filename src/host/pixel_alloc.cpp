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
  // Handed-out blocks whose pages the ready thread is to map (in order),
  // and those whose pages the thread that asked touches a few at a time.
  std::vector<Kept> toMap;
  struct ToTouch {
    Kept block;
    std::thread::id owner;
  };
  std::vector<ToTouch> toTouch;
  std::condition_variable wake;
  std::condition_variable idle;
};

// The block this thread's last AcquirePixelBlock mapped fresh from the
// system, until TakeFreshPixelBlock asks for it.
thread_local const void* tFreshBlock = nullptr;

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

// The smallest kept block that holds `length` bytes, or null; what it has
// beyond them stays kept.
char* TakeKeptLocked(Pool& pool, std::size_t length) {
  auto best = pool.blocks.end();
  for (auto it = pool.blocks.begin(); it != pool.blocks.end(); ++it)
    if (it->length >= length && (best == pool.blocks.end() || it->length < best->length)) best = it;
  if (best == pool.blocks.end()) return nullptr;
  char* const start = best->start;
  pool.kept -= length;
  if (best->length > length) {
    best->start += length;
    best->length -= length;
  } else {
    pool.blocks.erase(best);
  }
  return start;
}

// Keeps `length` bytes from `start` when the bound leaves room for them,
// joined to the kept blocks they touch, so that neighbours freed apart
// serve a larger block later. False when not kept: the caller unmaps them.
bool KeepLocked(Pool& pool, char* start, std::size_t length) {
  if (pool.kept + length > pool.limit) return false;
  auto before = pool.blocks.end(), after = pool.blocks.end();
  for (auto it = pool.blocks.begin(); it != pool.blocks.end(); ++it) {
    if (it->start + it->length == start) before = it;
    if (start + length == it->start) after = it;
  }
  if (before != pool.blocks.end() && after != pool.blocks.end()) {
    before->length += length + after->length;
    pool.blocks.erase(after);
  } else if (before != pool.blocks.end()) {
    before->length += length;
  } else if (after != pool.blocks.end()) {
    after->start = start;
    after->length += length;
  } else {
    try {
      pool.blocks.push_back(Kept{start, length});
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  pool.kept += length;
  return true;
}

// Gives back kept blocks until at most `bound` bytes are kept: of the last
// block only what is beyond the bound. Called with the lock held; the blocks
// are unmapped by the caller once it is let go.
void TrimLocked(Pool& pool, std::size_t bound, std::vector<Kept>& out) {
  while (pool.kept > bound && !pool.blocks.empty()) {
    Kept& last = pool.blocks.back();
    const std::size_t over = RoundUp(pool.kept - bound, kPageBytes);
    if (over < last.length) {
      last.length -= over;
      pool.kept -= over;
      out.push_back(Kept{last.start + last.length, over});
      return;
    }
    out.push_back(last);
    pool.kept -= last.length;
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

// Maps the pages of the blocks asked for, then maps and writes fresh
// blocks until the bound is kept; waits otherwise.
void ReadyLoop() {
  Pool& pool = ThePool();
  std::unique_lock<std::mutex> lock(pool.mutex);
  for (;;) {
    pool.wake.wait(lock, [&] { return pool.stop || !pool.toMap.empty() || pool.kept + kMappedBytes <= pool.ready; });
    if (pool.stop) return;
    pool.busy = true;
    if (!pool.toMap.empty()) {
      const Kept block = pool.toMap.front();
      pool.toMap.erase(pool.toMap.begin());
      lock.unlock();
      // Leaves the content as it is: a block freed meanwhile (and even
      // mapped again by another) is not changed, at worst its pages mapped.
      UnclearedPixelAlloc<char>::PrepareForWrite(block.start, block.length);
      lock.lock();
      pool.busy = false;
      pool.idle.notify_all();
      continue;
    }
    // What is still missing, in whole pages, a unit at most: never beyond
    // the bound, which is at least `ready`.
    const std::size_t length = std::min(kReadyUnit, (pool.ready - pool.kept) / kPageBytes * kPageBytes);
    lock.unlock();
    void* p = MapOnce(length);
    // Written once here, so that its pages are the process's own before a
    // picture is drawn into them.
    if (p) std::memset(p, 0, length);
    lock.lock();
    pool.busy = false;
    pool.idle.notify_all();
    if (!p) {
      // No memory to spare: the pictures map their own. Nothing more is
      // tried until the next entry asks again.
      pool.ready = 0;
      continue;
    }
    if (!pool.stop && pool.kept + length <= pool.ready) {
      if (KeepLocked(pool, static_cast<char*>(p), length)) continue;
      pool.ready = 0;  // not even its note could be kept: no more is tried
    }
    ::munmap(p, length);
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
    if (char* start = TakeKeptLocked(pool, length)) {
      pool.inUse += length;
      tFreshBlock = nullptr;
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
  {
    std::lock_guard<std::mutex> lock(pool.mutex);
    pool.inUse += length;
  }
  tFreshBlock = p;
  return p;
}

void ReleasePixelBlock(void* p, std::size_t bytes) noexcept {
  if (!p) return;
  const std::size_t length = BlockLength(bytes);
  Pool& pool = ThePool();
  {
    std::lock_guard<std::mutex> lock(pool.mutex);
    pool.inUse -= std::min(pool.inUse, length);
    char* const start = static_cast<char*>(p);
    auto within = [&](const Kept& k) { return k.start < start + length && start < k.start + k.length; };
    pool.toMap.erase(std::remove_if(pool.toMap.begin(), pool.toMap.end(), within), pool.toMap.end());
    pool.toTouch.erase(std::remove_if(pool.toTouch.begin(), pool.toTouch.end(),
                                      [&](const Pool::ToTouch& t) { return within(t.block); }),
                       pool.toTouch.end());
    if (KeepLocked(pool, start, length)) return;
  }
  ::munmap(p, length);
}

void MapPixelPages(void* p, std::size_t bytes) noexcept {
  if (!p) return;
  UnclearedPixelAlloc<char>::PrepareForWrite(static_cast<char*>(p), bytes);
  // Where the system cannot map them in one call, one write a page does it;
  // and a page mapped by another thread still costs a fault of its own on
  // its first touch here.
  volatile char* const page = static_cast<char*>(p);
  for (std::size_t i = 0; i < bytes; i += kPageBytes) page[i] = page[i];
}

void MapPixelPagesSoon(void* p, std::size_t bytes) {
  if (!p || bytes < kMappedBytes) return;
  Pool& pool = ThePool();
  {
    std::lock_guard<std::mutex> lock(pool.mutex);
    StartReadyThreadLocked(pool);
    if (!pool.started) return;
    try {
      pool.toMap.push_back(Kept{static_cast<char*>(p), BlockLength(bytes)});
      pool.toTouch.push_back(Pool::ToTouch{Kept{static_cast<char*>(p), BlockLength(bytes)}, std::this_thread::get_id()});
    } catch (const std::bad_alloc&) {
      return;  // only a hint
    }
  }
  pool.wake.notify_all();
}

void TouchSomePixelPages(std::size_t bytes) {
  Pool& pool = ThePool();
  for (;;) {
    Kept part{};
    {
      std::lock_guard<std::mutex> lock(pool.mutex);
      const auto mine = std::find_if(pool.toTouch.begin(), pool.toTouch.end(),
                                     [](const Pool::ToTouch& t) { return t.owner == std::this_thread::get_id(); });
      if (mine == pool.toTouch.end() || bytes == 0) return;
      Kept& first = mine->block;
      part = Kept{first.start, std::min(first.length, bytes)};
      first.start += part.length;
      first.length -= part.length;
      if (first.length == 0) pool.toTouch.erase(mine);
    }
    // By the thread that draws into the block: no other writes it meanwhile.
    MapPixelPages(part.start, part.length);
    bytes -= part.length;
  }
}

bool TakeFreshPixelBlock(const void* p) noexcept {
  const bool fresh = p && p == tFreshBlock;
  tFreshBlock = nullptr;
  return fresh;
}

void KeepPixelBlocks(std::size_t bound, std::size_t ready) {
  Pool& pool = ThePool();
  std::vector<Kept> given;
  {
    std::lock_guard<std::mutex> lock(pool.mutex);
    pool.limit = bound;
    pool.ready = std::min(ready, bound);
    TrimLocked(pool, bound, given);
    if (pool.kept + kMappedBytes <= pool.ready) StartReadyThreadLocked(pool);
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
