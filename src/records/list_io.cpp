/*
 * Reads and writes counted string lists, the loader replacing whatever the list held.
 */
#include "records/list_io.h"

#include <algorithm>

bool LoadStringList(cReader& r, std::vector<std::string>& v) {
  int32_t n = 0;
  if (!r.Count(n, 4)) return false;  // 4: the length field of an empty string
  v.assign(static_cast<size_t>(n), std::string());
  for (auto& s : v) {
    if (!r.String(s)) return r.Fail();
    // Bytes are dropped only after the whole string is read, so the reader's position is
    // unaffected.
    if (r.StripCR()) s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());
  }
  return r.Ok();
}

void SaveStringList(cWriter& w, std::vector<std::string>& v) {
  w.I32(static_cast<int32_t>(v.size()));
  for (auto& s : v) w.String(s);
}
