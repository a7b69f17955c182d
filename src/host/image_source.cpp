/*
 * Hands out picture bytes from memory and joins short reads into full ones.
 */
#include "host/image_source.h"

#include <algorithm>
#include <cstring>

namespace host {

size_t MemoryImageSource::Read(uint8_t* buf, size_t n) {
  const size_t take = std::min(n, m_size - m_at);
  if (take > 0) std::memcpy(buf, m_data + m_at, take);
  m_at += take;
  return take;
}

size_t ReadFully(ImageSource& from, uint8_t* buf, size_t n) {
  size_t got = 0;
  while (got < n) {
    const size_t k = from.Read(buf + got, n - got);
    // A short read is not the end; only 0 is.
    if (k == 0) break;
    got += k;
  }
  return got;
}

// Clamped in 64 bits before narrowing, which keeps m_at within m_size.
void MemoryImageSource::Skip(uint64_t n) { m_at += static_cast<size_t>(std::min<uint64_t>(n, m_size - m_at)); }

}  // namespace host
