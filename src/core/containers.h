#pragma once
// The program's checked containers. A bad index is never undefined behaviour:
// it is reported ("err V[%d] ( %d , %d )" / "err L[...]") to the trace and
// report logs, the program is asked to close, and the access still yields an
// element (element 0; a freshly zeroed spare element for lists; an empty vector
// throws std::out_of_range "invalid vector<T> subscript").
#include <list>
#include <stdexcept>
#include <string>
#include <vector>

// Reports a bad index (both logs and the close request). kind is 'V' or 'L'.
void ReportBadIndex(char kind, int nIndex, int nCount, int nElemSize);
// The text of the first bad index reported since the last call, or "": the
// close it caused shows it in a box, so the run does not end without a word.
// The access itself shows nothing: it may run on any thread, under any lock.
std::string TakeBadIndexReport();

template <class T>
class cVector : public std::vector<T> {
 public:
  using std::vector<T>::vector;

  T& At(int nIndex) {
    if (nIndex >= 0 && static_cast<size_t>(nIndex) < this->size()) return (*this)[static_cast<size_t>(nIndex)];
    return Bad(nIndex);
  }
  const T& At(int nIndex) const { return const_cast<cVector*>(this)->At(nIndex); }

  // Every element set to `value` through At; an empty vector stays unchanged.
  void Fill(const T& value) {
    for (int i = 0; i < static_cast<int>(this->size()); ++i) At(i) = value;
  }

 private:
  T& Bad(int nIndex) {
    ReportBadIndex('V', nIndex, static_cast<int>(this->size()), static_cast<int>(sizeof(T)));
    if (this->empty()) throw std::out_of_range("invalid vector<T> subscript");
    return this->front();
  }
};

template <class T>
class cList : public std::list<T> {
 public:
  using std::list<T>::list;

  T& At(int nIndex) {
    if (nIndex >= 0 && static_cast<size_t>(nIndex) < this->size()) {
      auto it = this->begin();
      for (int i = 0; i < nIndex; ++i) ++it;
      return *it;
    }
    ReportBadIndex('L', nIndex, static_cast<int>(this->size()), static_cast<int>(sizeof(T)));
    // One spare element per type and thread, zeroed again for every bad
    // index: a caller that wrote into it must not hand its value (a stale
    // pointer, say) to the next caller.
    thread_local T tDefault{};
    tDefault = T{};
    return tDefault;
  }
};
