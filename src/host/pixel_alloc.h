#pragma once
// Allocators for pixel buffers and other large buffers of the same lifetime.
// Large blocks are mapped straight from the system and, freed, kept for the
// next scene's pictures rather than given back: a scene's pictures are freed
// as the next scene's are made, mostly of the same sizes, and memory the
// process has used before costs far less than fresh memory, which is mapped
// one fault a page. (The C allocator is not asked for them: once it has
// handed back a large block it serves the next ones from its own heap.)
//
// Two kinds, after what the caller does with the buffer:
// - ZeroedPixelAlloc: an ordinary allocator; every element a container
//   makes without a value is written zero, however the memory was used
//   before (a vector resized after clear() holds zeros, never old pixels).
// - UnclearedPixelAlloc: the elements a container makes are left as the
//   memory comes, old pixels of a reused block included. Only for buffers
//   whose every element is written before any is read (a decoded picture, a
//   file read into memory, a frame drawn whole), or that are cleared unless
//   TakeFreshPixelBlock says they are zero already.
#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <utility>

namespace host {

// Blocks from kMappedBytes on are mapped straight from the system, in whole
// pages. A block of kHugePageBytes or more starts on a huge-page boundary and
// its whole huge pages are asked to be backed as such (one fault then maps
// 2 MB where 512 would have been taken a page at a time); the tail that does
// not fill one stays in small pages, so no block holds more than it asked
// for.
inline constexpr std::size_t kMappedBytes = std::size_t{128} << 10;
inline constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;
// A block for `bytes` (at least kMappedBytes). Its content is not set: zero
// when fresh from the system, what it last held when reused. When the system
// refuses the mapping, the kept blocks are given back and it is tried once
// more; throws std::bad_alloc when that fails too.
void* AcquirePixelBlock(std::size_t bytes);
// Gives back a block from AcquirePixelBlock(bytes): kept for reuse while the
// kept blocks stay within the bound set by KeepPixelBlocks (joined to kept
// blocks it touches), unmapped otherwise.
void ReleasePixelBlock(void* p, std::size_t bytes) noexcept;
// Whether `p` is the block this thread's last AcquirePixelBlock mapped fresh
// from the system: every byte reads zero and no page is mapped yet, so a
// buffer that is to be zero need not be written (a large black picture
// drawn only in part holds only the pages drawn). Asked once, right after
// the allocation and before anything is written into it; a block from the
// kept ones holds what it last held and answers false.
bool TakeFreshPixelBlock(const void* p) noexcept;
// Maps the pages of `bytes` from `p` now, each page's first byte written
// back as it is: the content does not change, and no other thread may write
// it meanwhile.
void MapPixelPages(void* p, std::size_t bytes) noexcept;
// Has the pages of a block from AcquirePixelBlock(bytes) mapped soon, its
// content unchanged: for a large buffer that the next frames may not draw
// into, whose pages would otherwise be taken one fault at a time on the
// frame that first does. The thread that makes memory ready maps them, and
// the calling thread touches them a few at a time with TouchSomePixelPages
// (the system's first touch of a page by the process costs a fault of its
// own even once it is mapped). Forgotten when the block is given back
// first. Only a hint.
void MapPixelPagesSoon(void* p, std::size_t bytes);
// Touches up to `bytes` of the pages this thread asked for with
// MapPixelPagesSoon (the thread that draws into them), each page written
// back as it is. Called once a frame.
void TouchSomePixelPages(std::size_t bytes);
// Sets what is kept for the next scene entry: blocks freed from now on are
// kept only up to `bound` bytes, and kept blocks beyond it are given back at
// once. One thread, which lives for the run, maps and writes fresh blocks
// until about `ready` bytes (at most `bound`) are kept. Returns at once.
void KeepPixelBlocks(std::size_t bound, std::size_t ready);
// The bytes of freed or ready blocks kept for reuse.
std::size_t KeptPixelBlockBytes();
// The bytes of blocks handed out and not given back.
std::size_t PixelBlockBytesInUse();
// Keeps nothing from now on (as KeepPixelBlocks(0, 0)): waits for the thread
// that makes blocks ready to finish what it is doing, and gives every kept
// block back to the system.
void DropKeptPixelBlocks();

namespace pixel_alloc_detail {
inline void* Allocate(std::size_t n, std::size_t size) {
  if (n > (static_cast<std::size_t>(-1) - 2 * kHugePageBytes) / size) throw std::bad_alloc();
  if (n * size >= kMappedBytes) return AcquirePixelBlock(n * size);
  void* p = std::malloc(n ? n * size : 1);
  if (!p) throw std::bad_alloc();
  return p;
}
inline void Deallocate(void* p, std::size_t bytes) noexcept {
  if (bytes >= kMappedBytes) ReleasePixelBlock(p, bytes);
  else std::free(p);
}
}  // namespace pixel_alloc_detail

// The pixel pool's allocation for a standard container; `Self` names the
// allocator a rebind gives, so both kinds below share this one body.
template <class T, template <class> class Self>
struct PixelAllocBase {
  using value_type = T;
  template <class U>
  struct rebind {
    using other = Self<U>;
  };
  T* allocate(std::size_t n) { return static_cast<T*>(pixel_alloc_detail::Allocate(n, sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { pixel_alloc_detail::Deallocate(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const Self<U>&) const noexcept {
    return true;
  }
};

// Elements made without a value are zeros, as with any allocator.
template <class T>
struct ZeroedPixelAlloc : PixelAllocBase<T, ZeroedPixelAlloc> {
  ZeroedPixelAlloc() = default;
  template <class U>
  ZeroedPixelAlloc(const ZeroedPixelAlloc<U>&) noexcept {}
};

template <class T>
struct UnclearedPixelAlloc : PixelAllocBase<T, UnclearedPixelAlloc> {
  UnclearedPixelAlloc() = default;
  template <class U>
  UnclearedPixelAlloc(const UnclearedPixelAlloc<U>&) noexcept {}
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
  // Elements made without a value are left as the memory holds them.
  template <class U, class... A>
  void construct(U* p, A&&... args) {
    if constexpr (sizeof...(A) == 0)
      ::new (static_cast<void*>(p)) U;
    else
      ::new (static_cast<void*>(p)) U(std::forward<A>(args)...);
  }
};

}  // namespace host
