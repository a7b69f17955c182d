#include "host/pixel_alloc.h"

#include <pthread.h>
#include <sys/mman.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace host {
namespace {

// The pool's unit of fresh memory, whole huge pages. A block fresh from the
// system is cut from a mapping of at least this much, the rest kept for the
// next blocks (a load's pictures then share huge pages instead of each
// rounding its own up to one); the ready thread maps and writes units of
// it; until a scene sets the bound, at most this much is kept; and what is
// kept beyond the bound so as not to split a huge page that a block in use
// lies in stays within this much more, however the blocks in use are
// scattered.
constexpr std::size_t kMappingBytes = std::size_t{8} << 20;
static_assert(kMappingBytes % kHugePageBytes == 0);

constexpr std::size_t kPageBytes = 4096;

std::size_t RoundUp(std::size_t bytes, std::size_t unit) { return (bytes + unit - 1) / unit * unit; }

std::size_t BlockLength(std::size_t bytes) { return RoundUp(bytes, kPageBytes); }

struct Kept {
  char* start;
  std::size_t length;
  bool zeroed;  // never handed out since it was mapped
};

struct Pool {
  std::mutex mutex;
  std::vector<Kept> blocks;
  std::size_t kept = 0;   // bytes of `blocks`
  std::size_t inUse = 0;  // bytes handed out
  std::size_t limit = kMappingBytes;    // bound on `kept` (see TrimLocked)
  std::size_t ready = 0;                 // the bound, or 0 once a block could not be made ready
  // The huge pages (address / kHugePageBytes, ascending) of mappings made
  // of them that no part has been given back of: a block in one of them
  // is read through one huge-page mapping until its neighbours go.
  std::vector<std::uintptr_t> huge;
  // The ready thread: started by the first KeepPixelBlocks that asks for
  // more than is kept, stopped by the program's end.
  std::thread thread;
  bool started = false;
  bool stop = false;
  bool busy = false;  // mapping a block outside the lock
  std::condition_variable wake;
  std::condition_variable idle;
};

Pool& ThePool() {
  static auto* pool = new Pool;  // outlives every static that frees a picture
  return *pool;
}

// A fresh mapping of whole huge pages, at least `length` bytes, on a
// huge-page boundary and asked to be backed by huge pages; null when the
// system refuses it. `span` is set to its length.
char* MapHuge(std::size_t length, std::size_t& span) {
  span = RoundUp(length, kHugePageBytes);
  const std::size_t slack = span + kHugePageBytes - kPageBytes;
  void* raw = ::mmap(nullptr, slack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  char* const first = static_cast<char*>(raw);
  const std::size_t misalign = reinterpret_cast<std::uintptr_t>(first) % kHugePageBytes;
  char* const start = first + (misalign ? kHugePageBytes - misalign : 0);
  if (start > first) ::munmap(first, static_cast<std::size_t>(start - first));
  char* const end = start + span;
  if (first + slack > end) ::munmap(end, static_cast<std::size_t>(first + slack - end));
#ifdef MADV_HUGEPAGE
  ::madvise(start, span, MADV_HUGEPAGE);  // only a hint: without it, small pages
#endif
  return start;
}

// Memory fresh from the system for a block of `length` bytes; `span` is set
// to the length mapped. A sparse block is mapped alone, in small pages: what
// is never written of it costs nothing. Any other is cut from a mapping of
// whole huge pages of at least kMappingBytes, whose rest serves the next
// (or mapped alone where that much address space cannot be had).
char* MapFresh(std::size_t length, bool sparse, std::size_t& span, bool& huge) {
  huge = false;
  if (!sparse)
    if (char* p = MapHuge(std::max(length, kMappingBytes), span)) {
      huge = true;
      return p;
    }
  // Where the address space is short, the block alone.
  span = length;
  void* p = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return p == MAP_FAILED ? nullptr : static_cast<char*>(p);
}

std::uintptr_t HugePageOf(const char* p) { return reinterpret_cast<std::uintptr_t>(p) / kHugePageBytes; }
char* HugePageStart(char* p) { return p - reinterpret_cast<std::uintptr_t>(p) % kHugePageBytes; }

bool InWholeHugePageLocked(const Pool& pool, const char* p) {
  return std::binary_search(pool.huge.begin(), pool.huge.end(), HugePageOf(p));
}

// Notes the huge pages of a fresh mapping of them. Where the note cannot
// be made, they are taken for small pages.
void NoteHugePagesLocked(Pool& pool, const char* start, std::size_t span) {
  try {
    std::vector<std::uintptr_t> pages;
    for (std::size_t at = 0; at < span; at += kHugePageBytes) pages.push_back(HugePageOf(start + at));
    pool.huge.insert(std::lower_bound(pool.huge.begin(), pool.huge.end(), pages.front()), pages.begin(), pages.end());
  } catch (const std::bad_alloc&) {
  }
}

// Before [start, start + length) is given back: the huge pages it touches
// are gone or split.
void ForgetHugePagesLocked(Pool& pool, const char* start, std::size_t length) {
  const auto first = std::lower_bound(pool.huge.begin(), pool.huge.end(), HugePageOf(start));
  pool.huge.erase(first, std::upper_bound(first, pool.huge.end(), HugePageOf(start + length - 1)));
}

// The smallest kept block that holds `length` bytes, or null; what it has
// beyond them stays kept.
char* TakeKeptLocked(Pool& pool, std::size_t length, bool& zeroed) {
  auto best = pool.blocks.end();
  for (auto it = pool.blocks.begin(); it != pool.blocks.end(); ++it)
    if (it->length >= length && (best == pool.blocks.end() || it->length < best->length)) best = it;
  if (best == pool.blocks.end()) return nullptr;
  char* const start = best->start;
  zeroed = best->zeroed;
  pool.kept -= length;
  if (best->length > length) {
    best->start += length;
    best->length -= length;
  } else {
    pool.blocks.erase(best);
  }
  return start;
}

// Keeps `length` bytes from `start`, joined to the kept blocks they touch,
// so that neighbours freed apart serve a larger block later (the caller
// trims to the bound). False when there is no memory for its note: the
// caller unmaps them.
bool KeepLocked(Pool& pool, char* start, std::size_t length, bool zeroed) {
  auto before = pool.blocks.end(), after = pool.blocks.end();
  for (auto it = pool.blocks.begin(); it != pool.blocks.end(); ++it) {
    if (it->start + it->length == start) before = it;
    if (start + length == it->start) after = it;
  }
  if (before != pool.blocks.end() && after != pool.blocks.end()) {
    before->length += length + after->length;
    before->zeroed = before->zeroed && zeroed && after->zeroed;
    pool.blocks.erase(after);
  } else if (before != pool.blocks.end()) {
    before->length += length;
    before->zeroed = before->zeroed && zeroed;
  } else if (after != pool.blocks.end()) {
    after->start = start;
    after->length += length;
    after->zeroed = after->zeroed && zeroed;
  } else {
    try {
      pool.blocks.push_back(Kept{start, length, zeroed});
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  pool.kept += length;
  return true;
}

// Gives back kept memory, from the last block on, until at most `bound`
// bytes are kept; without `splitShared`, none of a huge page a block in
// use lies in.
void TrimLocked(Pool& pool, std::size_t bound, std::vector<Kept>& out, bool splitShared) {
  for (std::size_t i = pool.blocks.size(); i-- > 0 && pool.kept > bound;) {
    const Kept k = pool.blocks[i];
    char* const end = k.start + k.length;
    char* lo = k.start;
    char* hi = end;
    if (!splitShared && HugePageStart(lo) < k.start && InWholeHugePageLocked(pool, lo))
      lo = std::min(HugePageStart(lo) + kHugePageBytes, end);
    if (!splitShared && HugePageStart(hi - 1) + kHugePageBytes > end && InWholeHugePageLocked(pool, hi - 1))
      hi = std::max(HugePageStart(hi - 1), lo);
    if (lo >= hi) continue;
    const std::size_t over = RoundUp(pool.kept - bound, kPageBytes);
    char* const from = hi - std::min(over, static_cast<std::size_t>(hi - lo));
    try {
      out.push_back(Kept{from, static_cast<std::size_t>(hi - from), false});
      if (hi < end)
        pool.blocks.insert(pool.blocks.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                           Kept{hi, static_cast<std::size_t>(end - hi), k.zeroed});
    } catch (const std::bad_alloc&) {
      if (!out.empty() && out.back().start == from) out.pop_back();
      continue;
    }
    if (from > k.start) pool.blocks[i].length = static_cast<std::size_t>(from - k.start);
    else pool.blocks.erase(pool.blocks.begin() + static_cast<std::ptrdiff_t>(i));
    pool.kept -= static_cast<std::size_t>(hi - from);
    ForgetHugePagesLocked(pool, from, static_cast<std::size_t>(hi - from));
  }
}

// Gives back kept memory until at most `bound` bytes are kept, from the
// last block on. What shares a whole huge page with a block in use stays
// kept, up to kMappingBytes beyond the bound, until the rest of the page is
// freed: giving it back would split the page, and every small page of the
// blocks in it would then take a fault the next time it is read (the
// host's, which the process never sees counted). Called with the lock held;
// what it gives back is unmapped by the caller once it is let go.
void TrimLocked(Pool& pool, std::size_t bound, std::vector<Kept>& out) {
  TrimLocked(pool, bound, out, false);
  if (pool.kept > bound + kMappingBytes) TrimLocked(pool, bound + kMappingBytes, out, true);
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
  for (const Kept& k : given) ForgetHugePagesLocked(pool, k.start, k.length);
  return given;
}

void Unmap(const std::vector<Kept>& blocks) {
  for (const Kept& k : blocks) ::munmap(k.start, k.length);
}

// Maps and writes fresh blocks until what is kept reaches `ready`; waits
// otherwise.
void ReadyLoop() {
  Pool& pool = ThePool();
  std::unique_lock<std::mutex> lock(pool.mutex);
  for (;;) {
    pool.wake.wait(lock, [&] { return pool.stop || pool.kept + kMappedBytes <= pool.ready; });
    if (pool.stop) return;
    pool.busy = true;
    // What is still missing, a unit at most (never beyond the bound, which
    // is at least `ready`); whole huge pages where a unit is missing.
    const std::size_t missing = (pool.ready - pool.kept) / kPageBytes * kPageBytes;
    const std::size_t length = std::min(kMappingBytes, missing);
    lock.unlock();
    // A whole unit in huge pages; a part of one alone in small pages, as a
    // sparse block is (a whole unit is never more than asked for).
    std::size_t span = 0;
    bool huge = false;
    char* p = MapFresh(length, length < kMappingBytes, span, huge);
    if (p) MapPixelPages(p, length);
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
      if (KeepLocked(pool, p, length, true)) {
        if (huge) NoteHugePagesLocked(pool, p, span);
        continue;
      }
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

// A fork (a library starting a helper process, a test's child) copies the
// pool's lock as it is: taken while the ready thread held it, the child
// would wait for it for ever. The lock is held across the fork instead. The
// child has no ready thread: no block is being made there, none is made
// ready any more, and its end joins none.
void LockPoolForFork() { ThePool().mutex.lock(); }
void UnlockPoolAfterFork() { ThePool().mutex.unlock(); }
void ResetPoolInForkedChild() {
  Pool& pool = ThePool();
  pool.busy = false;
  // The descriptor of a thread the child does not have: dropped unjoined.
  ::new (static_cast<void*>(&pool.thread)) std::thread();
  pool.mutex.unlock();
}

void StartReadyThreadLocked(Pool& pool) {
  if (pool.started) return;
  static ReadyThreadStop stopper;  // made before the thread: ends after it is asked to stop
  static const bool forkSafe = ::pthread_atfork(LockPoolForFork, UnlockPoolAfterFork, ResetPoolInForkedChild) == 0;
  (void)forkSafe;
  try {
    pool.thread = std::thread(ReadyLoop);
    pool.started = true;
  } catch (const std::system_error&) {
    // No thread: the pictures map their own memory.
  }
}

}  // namespace

PixelBlock AcquirePixelBlock(std::size_t bytes, bool sparse) {
  const std::size_t length = BlockLength(bytes);
  Pool& pool = ThePool();
  char* start = nullptr;
  bool zeroed = false;
  {
    std::lock_guard<std::mutex> lock(pool.mutex);
    start = TakeKeptLocked(pool, length, zeroed);
    if (start) pool.inUse += length;
  }
  if (start) {
    // A kept block may be the untouched rest of a fresh mapping, or a
    // sparse block's pages never written; walking pages already mapped
    // costs little.
    if (!sparse) MapPixelPages(start, length);
    return PixelBlock{start, zeroed};
  }
  std::size_t span = 0;
  bool huge = false;
  char* p = MapFresh(length, sparse, span, huge);
  if (!p) {
    // The address space or the memory is short: what is kept goes back to
    // the system first, nothing more is kept or made ready until the next
    // scene sets the bound, and the mapping is tried once more.
    DropKeptPixelBlocks();
    p = MapFresh(length, sparse, span, huge);
    if (!p) throw std::bad_alloc();
  }
  // The rest of the mapping serves the next blocks, as much as the bound
  // leaves room for.
  std::vector<Kept> given;
  bool keptRest = true;
  {
    std::lock_guard<std::mutex> lock(pool.mutex);
    pool.inUse += length;
    if (huge) NoteHugePagesLocked(pool, p, span);
    if (span > length) {
      keptRest = KeepLocked(pool, p + length, span - length, true);
      if (keptRest) TrimLocked(pool, pool.limit, given);
      else ForgetHugePagesLocked(pool, p + length, span - length);
    }
  }
  Unmap(given);
  if (!keptRest) ::munmap(p + length, span - length);
  if (!sparse) MapPixelPages(p, length);
  return PixelBlock{p, true};
}

void ReleasePixelBlock(void* p, std::size_t bytes) noexcept {
  if (!p) return;
  const std::size_t length = BlockLength(bytes);
  Pool& pool = ThePool();
  std::vector<Kept> given;
  bool kept = true;
  {
    std::lock_guard<std::mutex> lock(pool.mutex);
    pool.inUse -= std::min(pool.inUse, length);
    kept = KeepLocked(pool, static_cast<char*>(p), length, false);
    if (kept) TrimLocked(pool, pool.limit, given);
    else ForgetHugePagesLocked(pool, static_cast<char*>(p), length);
  }
  Unmap(given);
  if (!kept) ::munmap(p, length);
}

// Populated in one call where the system can, then one write a page, so
// that the host maps them too; where it cannot, the writes fault them in.
void MapPixelPages(void* p, std::size_t bytes) noexcept {
  if (!p) return;
#ifdef MADV_POPULATE_WRITE
  ::madvise(p, bytes, MADV_POPULATE_WRITE);
#endif
  volatile char* const page = static_cast<char*>(p);
  for (std::size_t i = 0; i < bytes; i += kPageBytes) page[i] = page[i];
}

void KeepPixelBlocks(std::size_t bound) {
  Pool& pool = ThePool();
  std::vector<Kept> given;
  {
    std::lock_guard<std::mutex> lock(pool.mutex);
    pool.limit = bound;
    pool.ready = bound;
    TrimLocked(pool, bound, given);
    if (pool.kept + kMappedBytes <= pool.ready) StartReadyThreadLocked(pool);
  }
  pool.wake.notify_all();
  Unmap(given);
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
