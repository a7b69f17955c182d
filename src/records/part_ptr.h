#pragma once
// The owner of an optional part of a flow command (movement, shot, condition
// list). The part lives behind a shared pointer, but an owner never shares it:
// copying the owner copies the part, so two commands never see each other's
// changes.
#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

template <class T>
class cPartPtr {
 public:
  cPartPtr() = default;
  cPartPtr(const cPartPtr& src) : m_p(src.m_p ? boost::make_shared<T>(*src.m_p) : boost::shared_ptr<T>()) {}
  cPartPtr(cPartPtr&&) noexcept = default;
  cPartPtr& operator=(const cPartPtr& src) {
    if (this != &src) m_p = src.m_p ? boost::make_shared<T>(*src.m_p) : boost::shared_ptr<T>();
    return *this;
  }
  cPartPtr& operator=(cPartPtr&&) noexcept = default;

  // A new default part, releasing the old one.
  T& Create() {
    m_p = boost::make_shared<T>();
    return *m_p;
  }
  void reset() { m_p.reset(); }

  explicit operator bool() const { return static_cast<bool>(m_p); }
  T* get() { return m_p.get(); }
  const T* get() const { return m_p.get(); }
  T* operator->() { return m_p.get(); }
  const T* operator->() const { return m_p.get(); }
  T& operator*() { return *m_p; }
  const T& operator*() const { return *m_p; }

 private:
  boost::shared_ptr<T> m_p;
};
