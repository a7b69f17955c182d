#pragma once
// An allocator for pixel buffers. Its elements stay as the memory comes until
// written, so a buffer about to be overwritten whole is not cleared first
// (which would also touch every page ahead of its first use). The memory
// comes zeroed all the same: large blocks straight from the system cost
// nothing to zero until a page is first written, so a fresh buffer that
// should start black needs no clearing pass either.
#include <cstddef>
#include <cstdlib>
#include <new>
#include <utility>

namespace host {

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
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    void* p = std::calloc(n ? n : 1, sizeof(T));
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t) noexcept { std::free(p); }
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
