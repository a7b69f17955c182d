#pragma once
// Memory for pixel buffers and other large buffers of the same lifetime
// (decoded images, files read whole, the presented frames).
//
// The design in five rules:
// - Blocks from kMappedBytes on are cut from mappings of whole huge pages
//   (8 MB at least); what a mapping has beyond its first block serves the
//   next ones, so a load's pictures share huge pages.
// - A block is handed out mapped: the thread that asks for it (a load, a
//   picture worker) has its pages populated in one call and writes each
//   once, so that no frame drawn afterwards takes their faults. Only a
//   sparse block is mapped alone in small pages and left untouched: the
//   memory of a picture made black (a blank surface the game draws into)
//   on fresh memory, which may be drawn only in part, so that its pages are
//   mapped only as they are written. A black picture that a scene's entry
//   draws into whole (the play's scratch surface, shot sheets and screen-
//   effect buffers) does not stay on one (cTexture::MapPages).
// - Freed blocks are kept for the next scene's pictures up to the bound the
//   scene sets, joined to their kept neighbours, and given back beyond it;
//   but what shares a huge page with a block in use waits for the rest of
//   the page (up to 8 MB beyond the bound), so that no page a picture lies
//   in is split.
// - The bound is the drawing layer's rule (DDKeepPictureMemory): after each
//   scene's load, as much as the largest scene's pictures took so far, as
//   far as the pixel memory in use and kept stays within 56 MB
//   (kPixelMemoryBound); nothing for a run that enters no other scene.
// - One thread makes blocks ready up to the bound while a scene plays, so
//   that the next entry builds its pictures and work surfaces in memory the
//   process has written before. The process counts the same page faults
//   without it, but side by side the entry from the map into a stage took
//   a median 15 ms of work with it, 40 without (10 alternating runs each,
//   on a busy machine), for some 3 MB more at the peak.
//
// Why, as measured on a virtual machine of the kind the player runs on
// (8 MB written by another thread, then by the drawing one): the first touch
// of a small page costs 15-50 us, a guest's fault and a host's, some 300 of
// them for a 640 x 480 picture; in huge pages the same 8 MB took half the
// time or less.
// Populating a range in one call and writing each page once costs about
// half of faulting the pages one by one, and a page populated but not yet
// written still costs the host's fault when first written (17-28 ms for
// 8 MB, against 0.5 ms once another thread has written it). The start of
// the sample game took 3,370 page faults with blocks on small pages, 1,650
// with these rules. Against the C allocator the pool kept the story at
// 81 MB and its worst frame at 15 ms (glibc malloc: 94 MB and 62 ms).
// A huge page split by giving back part of it is mapped again by the host,
// small page by small page, as it is next read: a 640 x 480 picture in one
// took 1.0-2.5 ms to scan on the frame thread, 0.15 ms unsplit.
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace host {

inline constexpr std::size_t kMappedBytes = std::size_t{128} << 10;
inline constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

struct PixelBlock {
  void* start;
  bool zeroed;  // every byte reads zero: fresh from the system, never handed out
};
// A mapped block for `bytes` (at least kMappedBytes). Its content is zero
// when `zeroed` says so, what it last held otherwise. A `sparse` one is for
// a caller that may leave much of it unwritten (a black picture drawn in
// part): fresh from the system, it is mapped alone in small pages and left
// untouched, so that what is never written costs no memory. When the system
// refuses the mapping, the kept blocks are given back and it is tried once
// more; throws std::bad_alloc when that fails too.
PixelBlock AcquirePixelBlock(std::size_t bytes, bool sparse = false);
// Gives back a block from AcquirePixelBlock(bytes): kept for reuse (joined
// to kept blocks it touches), and what is kept beyond the bound set by
// KeepPixelBlocks unmapped, but for what shares a huge page with a block in
// use.
void ReleasePixelBlock(void* p, std::size_t bytes) noexcept;
// Has the pages of `bytes` from `p` (a pool block) mapped and written once
// each now, its content unchanged: for a block fresh from the system that
// the next frames draw into, and for one about to be written whole.
void MapPixelPages(void* p, std::size_t bytes) noexcept;
// Sets what is kept for the next scene entry: blocks freed from now on are
// kept only up to `bound` bytes, and kept blocks beyond it are given back at
// once (as ReleasePixelBlock gives them back). One thread, which lives for
// the run, maps and writes fresh blocks until about `bound` bytes are kept,
// so that the next entry's pictures find them ready. Returns at once.
void KeepPixelBlocks(std::size_t bound);
// The bytes of blocks handed out and not given back.
std::size_t PixelBlockBytesInUse();
// Keeps nothing until the next KeepPixelBlocks (as KeepPixelBlocks(0)):
// waits for the thread that makes blocks ready to finish what it is doing,
// and gives every kept block back to the system, as the pool does itself
// when the system refuses a mapping.
void DropKeptPixelBlocks();

namespace pixel_alloc_detail {
// `bytes` from the pool, or from the C allocator below kMappedBytes (then
// never zeroed).
inline PixelBlock Allocate(std::size_t n, std::size_t size, bool sparse = false) {
  if (n > (static_cast<std::size_t>(-1) - 2 * kHugePageBytes) / size) throw std::bad_alloc();
  if (n * size >= kMappedBytes) return AcquirePixelBlock(n * size, sparse);
  void* p = std::malloc(n ? n * size : 1);
  if (!p) throw std::bad_alloc();
  return PixelBlock{p, false};
}
inline void Deallocate(void* p, std::size_t bytes) noexcept {
  if (bytes >= kMappedBytes) ReleasePixelBlock(p, bytes);
  else std::free(p);
}
}  // namespace pixel_alloc_detail

// An allocator for a standard container whose elements made without a value
// are left as the memory holds them (old pixels of a reused block included):
// only for buffers whose every element is written before any is read (a
// decoded picture, a file read into memory, a frame drawn whole).
template <class T>
struct UnclearedPixelAlloc {
  using value_type = T;
  template <class U>
  struct rebind {
    using other = UnclearedPixelAlloc<U>;
  };
  UnclearedPixelAlloc() = default;
  template <class U>
  UnclearedPixelAlloc(const UnclearedPixelAlloc<U>&) noexcept {}
  T* allocate(std::size_t n) { return static_cast<T*>(pixel_alloc_detail::Allocate(n, sizeof(T)).start); }
  void deallocate(T* p, std::size_t n) noexcept { pixel_alloc_detail::Deallocate(p, n * sizeof(T)); }
  template <class U, class... A>
  void construct(U* p, A&&... args) {
    if constexpr (sizeof...(A) == 0)
      ::new (static_cast<void*>(p)) U;
    else
      ::new (static_cast<void*>(p)) U(std::forward<A>(args)...);
  }
  template <class U>
  bool operator==(const UnclearedPixelAlloc<U>&) const noexcept {
    return true;
  }
};

// A buffer of `T` (trivial) in one pixel block, owned alone, that knows
// whether its block came zeroed: a picture that is to start black need not
// be written then.
template <class T>
class PixelBuffer {
 public:
  PixelBuffer() = default;
  PixelBuffer(const PixelBuffer& o) { *this = o; }
  PixelBuffer& operator=(const PixelBuffer& o) {
    if (this != &o) {
      if (m_n != o.m_n) Allocate(o.m_n);
      if (m_n) std::memcpy(m_p, o.m_p, m_n * sizeof(T));
    }
    return *this;
  }
  PixelBuffer(PixelBuffer&& o) noexcept : m_p(std::exchange(o.m_p, nullptr)), m_n(std::exchange(o.m_n, 0)) {}
  PixelBuffer& operator=(PixelBuffer&& o) noexcept {
    if (this != &o) {
      Reset();
      m_p = std::exchange(o.m_p, nullptr);
      m_n = std::exchange(o.m_n, 0);
    }
    return *this;
  }
  ~PixelBuffer() { Reset(); }

  // A block of `n` elements in place of the one held, its content as it
  // comes (`sparse` as for AcquirePixelBlock); returns whether every element
  // is zero. Throws std::bad_alloc, the buffer then empty.
  bool Allocate(std::size_t n, bool sparse = false) {
    Reset();
    const PixelBlock b = pixel_alloc_detail::Allocate(n, sizeof(T), sparse);
    m_p = static_cast<T*>(b.start);
    m_n = n;
    return b.zeroed;
  }
  void Reset() noexcept {
    if (m_p) pixel_alloc_detail::Deallocate(m_p, m_n * sizeof(T));
    m_p = nullptr;
    m_n = 0;
  }
  T* data() { return m_p; }
  const T* data() const { return m_p; }
  std::size_t size() const { return m_n; }
  T* begin() { return m_p; }
  T* end() { return m_p + m_n; }
  const T* begin() const { return m_p; }
  const T* end() const { return m_p + m_n; }

 private:
  T* m_p = nullptr;
  std::size_t m_n = 0;
};

}  // namespace host
