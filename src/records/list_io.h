#pragma once
// List forms the database and the system data share beyond the framework's.
#include <string>
#include <vector>

#include "records/record.h"

// The database readers' form: the elements already in the list stay and are
// read over; the list is cut to the stored count or grown with copies of
// `proto`. A field that an old file lacks therefore keeps its previous value.
template <class T>
bool LoadListOver(cReader& r, std::vector<T>& v, const T& proto) {
  int32_t n = 0;
  if (!r.Count(n, 8)) return false;  // 8: the smallest record part
  v.resize(static_cast<size_t>(n), proto);
  for (auto& e : v) {
    if (!e.Load(r)) return r.Fail();
  }
  return r.Ok();
}

// A list of strings: int32 count, then each string in the record-part form.
// Strings lose their CR bytes while the reader strips them.
bool LoadStringList(cReader& r, std::vector<std::string>& v);
void SaveStringList(cWriter& w, std::vector<std::string>& v);
