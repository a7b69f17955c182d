#include "host/image_source.h"

#include <algorithm>
#include <cstring>

#include "host/byte_order.h"

namespace host {

size_t MemoryImageSource::Read(uint8_t* buf, size_t n) {
  const size_t take = std::min(n, m_size - m_at);
  if (take > 0) std::memcpy(buf, m_data + m_at, take);
  m_at += take;
  return take;
}

void MemoryImageSource::Skip(uint64_t n) { m_at += static_cast<size_t>(std::min<uint64_t>(n, m_size - m_at)); }

namespace {

bool ChunkIs(const uint8_t* type, const char* name) { return std::memcmp(type, name, 4) == 0; }

// Reads up to `n` bytes, as many as the source has.
size_t ReadFully(ImageSource& from, uint8_t* buf, size_t n) {
  size_t got = 0;
  while (got < n) {
    const size_t k = from.Read(buf + got, n - got);
    if (k == 0) break;
    got += k;
  }
  return got;
}

}  // namespace

bool PngChunkSource::NextChunk() {
  for (;;) {
    if (m_last) return false;
    m_headerAt = 0;
    m_headerEnd = ReadFully(m_file, m_header, sizeof m_header);
    if (m_headerEnd < sizeof m_header) {
      // A file that ends inside a header: the decoder sees it end there.
      m_last = true;
      return m_headerEnd > 0;
    }
    const uint32_t length = Be32(m_header);
    const uint8_t* type = m_header + 4;
    if (length > 0x7FFFFFFFu) {
      m_last = true;  // no PNG has such a length: the decoder refuses it from the header
      return true;
    }
    // A name of other bytes than letters is refused by the decoder, whatever it is.
    const bool named =
        std::all_of(type, type + 4, [](uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
    const bool critical = (type[0] & 0x20) == 0;
    const bool changesPixels = ChunkIs(type, "tRNS") || ChunkIs(type, "gAMA") || ChunkIs(type, "cHRM") ||
                               ChunkIs(type, "sRGB") || ChunkIs(type, "iCCP");
    const bool first = m_first;
    m_first = false;
    if (named && !critical && !changesPixels && !first) {
      m_file.Skip(uint64_t{length} + 4);  // the data and its CRC
      continue;
    }
    m_body = uint64_t{length} + 4;
    m_last = ChunkIs(type, "IEND");
    return true;
  }
}

size_t PngChunkSource::Read(uint8_t* buf, size_t n) {
  size_t got = 0;
  while (got < n) {
    if (m_headerAt < m_headerEnd) {
      const size_t take = std::min(n - got, m_headerEnd - m_headerAt);
      std::memcpy(buf + got, m_header + m_headerAt, take);
      m_headerAt += take;
      got += take;
      continue;
    }
    if (m_body > 0) {
      const size_t want = static_cast<size_t>(std::min<uint64_t>(n - got, m_body));
      const size_t k = m_file.Read(buf + got, want);
      if (k == 0) {
        m_body = 0;
        m_last = true;  // the file ends inside a chunk
        break;
      }
      m_body -= k;
      got += k;
      continue;
    }
    if (!NextChunk()) break;
  }
  return got;
}

void PngChunkSource::Skip(uint64_t n) {
  // The decoder skips only within a chunk's data.
  uint8_t sink[512];
  while (n > 0) {
    const size_t k = Read(sink, static_cast<size_t>(std::min<uint64_t>(n, sizeof sink)));
    if (k == 0) break;
    n -= k;
  }
}

}  // namespace host
