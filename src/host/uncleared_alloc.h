#pragma once
// An allocator for pixel buffers. Its elements stay as the memory comes until
// written, so a buffer about to be overwritten whole is not cleared first
// (which would also touch every page ahead of its first use). The memory
// comes zeroed all the same: large blocks are mapped straight from the
// system, whose pages cost nothing to zero until one is first written, so a
// fresh buffer that should start black needs no clearing pass either; a block
// used before is cleared when it is handed out again. (The C allocator is not
// asked for them: once it has handed back a large block it serves the next
// ones from its own heap, and clears them whole.)
#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <utility>

namespace host {

// Large blocks (from kMappedBytes on) are mapped straight from the system.
// Freed, they are kept for the next pictures (up to a bound) rather than
// given back: a scene's pictures are freed as the next scene's are made,
// mostly of the same sizes, and memory the process has used before costs far
// less to clear than fresh memory costs to map, one fault a page. Blocks from
// kHugeBlockBytes on (a 640 x 480 picture and up) are whole huge pages on a
// huge-page boundary, and the system is asked to back them with huge pages:
// one fault then maps 2 MB where 512 would have been taken a page at a time.
inline constexpr std::size_t kMappedBytes = std::size_t{128} << 10;
inline constexpr std::size_t kHugeBlockBytes = std::size_t{1} << 20;
inline constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;
// A zeroed block for `bytes` (at least kMappedBytes); throws std::bad_alloc
// when the memory cannot be had.
void* AcquirePixelBlock(std::size_t bytes);
// Gives back a block from AcquirePixelBlock(bytes).
void ReleasePixelBlock(void* p, std::size_t bytes) noexcept;
// Fresh memory costs most when it is first touched (on some machines far more
// than clearing memory used before). A thread of its own maps and touches
// blocks until about `target` bytes are kept, while a scene plays: the next
// scene's pictures and work surfaces then come from kept memory. Returns at
// once; nothing is done while such a thread runs or enough is kept.
void WarmPixelBlocks(std::size_t target);
// The bytes of freed blocks kept for reuse.
std::size_t KeptPixelBlockBytes();
// Waits for a thread of WarmPixelBlocks to end, and gives the kept blocks
// back to the system.
void DropKeptPixelBlocks();

template <class T>
struct UnclearedAlloc {
  using value_type = T;
  template <class U>
  struct rebind {
    using other = UnclearedAlloc<U>;
  };
  UnclearedAlloc() = default;
  template <class U>
  UnclearedAlloc(const UnclearedAlloc<U>&) noexcept {}
  T* allocate(std::size_t n) {
    if (n > (static_cast<std::size_t>(-1) - 2 * kHugePageBytes) / sizeof(T)) throw std::bad_alloc();
    if (n * sizeof(T) >= kMappedBytes) return static_cast<T*>(AcquirePixelBlock(n * sizeof(T)));
    void* p = std::calloc(n ? n : 1, sizeof(T));
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t n) noexcept {
    if (n * sizeof(T) >= kMappedBytes) ReleasePixelBlock(p, n * sizeof(T));
    else std::free(p);
  }
  // For a block of n elements about to be written whole: its pages are
  // mapped in one call rather than one fault at a time as they are first
  // written. Only a hint; a system without it faults them in as before.
  static void PrepareForWrite(T* p, std::size_t n) noexcept {
#ifdef MADV_POPULATE_WRITE
    if (p && n * sizeof(T) >= kMappedBytes) ::madvise(static_cast<void*>(p), n * sizeof(T), MADV_POPULATE_WRITE);
#else
    (void)p;
    (void)n;
#endif
  }
  template <class U, class... A>
  void construct(U* p, A&&... args) {
    if constexpr (sizeof...(A) == 0)
      ::new (static_cast<void*>(p)) U;
    else
      ::new (static_cast<void*>(p)) U(std::forward<A>(args)...);
  }
  template <class U>
  bool operator==(const UnclearedAlloc<U>&) const noexcept {
    return true;
  }
};

}  // namespace host
