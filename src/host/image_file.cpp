// Picture files read for decoding: the header first, then only what the
// decoder needs, as far as the header says the picture can need.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "host/byte_order.h"
#include "host/files.h"
#include "host/image_decode.h"

namespace host {

namespace {

void SetWhy(std::string* why, const char* text) {
  if (why) *why = text;
}

// Room for what the decoders hold besides the pixels' data: headers, colour
// tables, colour profiles.
constexpr uint64_t kImageExtraBytes = 4u << 20;

// The size a JPEG header gives in its frame marker, when the head holds it.
bool JpegSize(const uint8_t* d, size_t n, int64_t& w, int64_t& h) {
  size_t i = 2;
  while (i + 4 <= n) {
    if (d[i] != 0xFF) return false;
    const uint8_t m = d[i + 1];
    if (m == 0xFF) {
      ++i;  // fill byte
      continue;
    }
    const size_t len = static_cast<size_t>(d[i + 2]) << 8 | d[i + 3];
    const bool frame = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
    if (frame) {
      if (i + 9 > n) return false;
      h = static_cast<int64_t>(d[i + 5]) << 8 | d[i + 6];
      w = static_cast<int64_t>(d[i + 7]) << 8 | d[i + 8];
      return true;
    }
    if (m == 0xDA || len < 2) return false;  // scan data before any frame: damaged
    i += 2 + len;
  }
  return false;
}

// A picture file read forwards through a buffer of the head's size. An
// empty buffer is filled with only as much as the next step asks for, so
// that bytes skipped are never read: the next read starts past them.
class PictureFile {
 public:
  explicit PictureFile(int fd) : m_fd(fd), m_buf(kImageHeadBytes) {}
  ~PictureFile() { ::close(m_fd); }
  PictureFile(const PictureFile&) = delete;
  PictureFile& operator=(const PictureFile&) = delete;

  // The buffered bytes not taken yet; an empty buffer is first filled with
  // up to `want` bytes (at most the head's size). None at the file's end.
  size_t Avail(uint64_t want) {
    if (m_at == m_end && !m_failed) Fill(static_cast<size_t>(std::min<uint64_t>(want, m_buf.size())));
    return m_end - m_at;
  }
  const uint8_t* Data() const { return m_buf.data() + m_at; }
  bool Failed() const { return m_failed; }

  void Take(size_t n) { m_at += std::min(n, m_end - m_at); }
  // Past the next n bytes; those beyond the buffer are not read.
  void Skip(uint64_t n) {
    const size_t here = static_cast<size_t>(std::min<uint64_t>(n, m_end - m_at));
    m_at += here;
    m_next += static_cast<long long>(n - here);
  }
  // Appends the next n bytes to `out` while it holds fewer than `limit`;
  // false when the file or the limit ended it first.
  bool Copy(uint64_t n, PooledBytes& out, uint64_t limit) {
    while (n > 0) {
      const size_t have = Avail(n);
      if (have == 0 || out.size() >= limit) return false;
      const size_t take = static_cast<size_t>(std::min<uint64_t>({n, have, limit - out.size()}));
      out.insert(out.end(), Data(), Data() + take);
      Take(take);
      n -= take;
    }
    return true;
  }
  // Appends bytes up to the next 0xFF (not taken); false as Copy. Where a
  // marker is due, the reads start small and grow as long as none comes.
  bool CopyToMarker(PooledBytes& out, uint64_t limit, bool markerDue) {
    for (size_t want = markerDue ? 2 : m_buf.size();; want = std::min(want * 2, m_buf.size())) {
      const size_t have = Avail(want);
      if (have == 0 || out.size() >= limit) return false;
      const uint8_t* d = Data();
      const void* ff = std::memchr(d, 0xFF, have);
      const size_t run = ff ? static_cast<size_t>(static_cast<const uint8_t*>(ff) - d) : have;
      const size_t take = static_cast<size_t>(std::min<uint64_t>(run, limit - out.size()));
      out.insert(out.end(), d, d + take);
      Take(take);
      if (ff && take == run) return true;
    }
  }

 private:
  void Fill(size_t want) {
    m_at = m_end = 0;
    while (m_end < want) {
      const ssize_t n = ::pread(m_fd, m_buf.data() + m_end, want - m_end, static_cast<off_t>(m_next));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) m_failed = true;
      if (n <= 0) break;
      m_end += static_cast<size_t>(n);
      m_next += n;
    }
  }

  int m_fd;
  std::vector<uint8_t> m_buf;
  size_t m_at = 0, m_end = 0;  // the bytes of m_buf not taken yet
  long long m_next = 0;        // the file offset of the byte after the buffer's
  bool m_failed = false;
};

bool ChunkIs(const uint8_t* type, const char* name) { return std::memcmp(type, name, 4) == 0; }

// A PNG's chunks as the decoder reads them, without the ancillary chunks it
// passes over (texts, times, EXIF and any it does not know), which the format
// lets be of any length: they are skipped, not read. Kept: the critical
// chunks and those that change the pixels (transparency, gamma, colour
// space). Up to IEND; `out` stops at `limit` bytes, and a file that ends
// early or a length no PNG may have ends the copy for the decoder to judge.
void KeepPngChunks(PictureFile& f, PooledBytes& out, uint64_t limit) {
  if (!f.Copy(8, out, limit)) return;  // the signature
  for (;;) {
    const size_t at = out.size();
    if (!f.Copy(8, out, limit)) return;  // length and type
    const uint32_t length = Be32(&out[at]);
    const uint8_t* type = &out[at + 4];
    if (length > 0x7FFFFFFFu) return;
    // A name of other bytes than letters is refused by the decoder, whatever it is.
    const bool named =
        std::all_of(type, type + 4, [](uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
    const bool critical = (type[0] & 0x20) == 0;
    const bool changesPixels = ChunkIs(type, "tRNS") || ChunkIs(type, "gAMA") || ChunkIs(type, "cHRM") ||
                               ChunkIs(type, "sRGB") || ChunkIs(type, "iCCP");
    if (named && !critical && !changesPixels && at > 8) {  // the first must be IHDR: the decoder judges it
      out.resize(at);
      f.Skip(uint64_t{length} + 4);  // the data and its CRC
      continue;
    }
    const bool end = ChunkIs(type, "IEND");
    if (!f.Copy(uint64_t{length} + 4, out, limit) || end) return;
  }
}

// A JPEG as the decoder reads it, without the segments it passes over:
// application segments other than APP0 (JFIF) and APP14 (Adobe), which say
// how colours are coded, and comments. Any number of these may come, each up
// to 64 KB: they are skipped, not read. Everything else is kept byte for
// byte up to EOI; `out` stops at `limit` bytes, which the frame header
// tightens to what its size can need.
void KeepJpegSegments(PictureFile& f, PooledBytes& out, uint64_t limit) {
  bool scan = false;  // in coded data, after a scan's header
  for (;;) {
    if (!f.CopyToMarker(out, limit, !scan)) return;
    f.Take(1);  // the 0xFF
    if (f.Avail(1) == 0) {
      out.push_back(0xFF);
      return;
    }
    const uint8_t m = f.Data()[0];
    if (m == 0xFF) continue;  // a fill byte, which the decoder drops: the next 0xFF starts again
    f.Take(1);
    // Stuffed zeros, restart markers and the other markers without a length.
    if (m == 0x00 || m == 0x01 || (m >= 0xD0 && m <= 0xD9)) {
      out.insert(out.end(), {0xFF, m});
      if (m == 0xD9) return;  // EOI
      continue;
    }
    uint8_t len[2];
    for (uint8_t& b : len) {
      if (f.Avail(2) == 0) {
        out.insert(out.end(), {0xFF, m});
        return;
      }
      b = f.Data()[0];
      f.Take(1);
    }
    // The decoder reads a length below 2 as no data.
    const uint32_t body = std::max(Be16(len), uint16_t{2}) - 2u;
    scan = m == 0xDA;
    const bool passedOver = (m >= 0xE1 && m <= 0xED) || m == 0xEF || m == 0xFE;
    if (passedOver) {
      f.Skip(body);
      continue;
    }
    const size_t at = out.size();
    out.insert(out.end(), {0xFF, m, len[0], len[1]});
    if (!f.Copy(body, out, limit)) return;
    const bool frame = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
    if (frame && body >= 5) {
      const int64_t w = Be16(&out[at + 7]), h = Be16(&out[at + 5]);
      if (w <= 0 || h <= 0 || ImageSizeTooLarge(w, h)) return;  // refused from the header
      limit = std::min(limit, out.size() + static_cast<uint64_t>(w * h) * 16 + kImageExtraBytes);
    }
  }
}

}  // namespace

uint64_t ImageFileBytesBound(const uint8_t* d, size_t n) {
  int64_t w = 0, h = 0;
  uint64_t perPixel = 0, perRow = 0;
  if (n >= 26 && d[0] == 'B' && d[1] == 'M') {
    const uint32_t hdr = Le32(d + 14);
    if (hdr == 12) {
      w = d[18] | d[19] << 8;
      h = d[20] | d[21] << 8;
    } else {
      w = static_cast<int32_t>(Le32(d + 18));
      h = static_cast<int32_t>(Le32(d + 22));
      if (h < 0) h = -h;
    }
    // At most 4 bytes a pixel and 3 of padding a row; run-length data takes
    // at most 2 a pixel and 2 a row.
    perPixel = 4;
    perRow = 4;
  } else if (n >= 33 && d[0] == 0x89 && d[1] == 'P' && d[2] == 'N' && d[3] == 'G') {
    w = Be32(d + 16);
    h = Be32(d + 20);
    // At most 8 bytes a pixel (16-bit RGBA) and a filter byte a row (and one
    // for each row of the interlaced passes), stored without compression:
    // deflate's stored blocks and the chunks around them add a sixteenth.
    perPixel = 9;
    perRow = 8;
  } else if (n >= 4 && d[0] == 0xFF && d[1] == 0xD8) {
    // Coded data takes at most about 5 bytes a pixel for each of 3
    // components; a frame marker beyond the head: the largest size allowed.
    if (!JpegSize(d, n, w, h)) w = kMaxImagePixels, h = 1;
    perPixel = 16;
    perRow = 0;
  } else {
    return n;
  }
  if (w <= 0 || h <= 0 || ImageSizeTooLarge(w, h)) return n;
  return static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * perPixel + static_cast<uint64_t>(h) * perRow +
         kImageExtraBytes;
}

bool LoadImageFile(const std::string& hostPath, DecodedImage& out, std::string* why) {
  out = DecodedImage{};
  int64_t refusedW = 0, refusedH = 0;
  TakeImageTooLarge(refusedW, refusedH);  // a refusal left from an earlier decode is not this file's
  if (hostPath.empty()) {
    SetWhy(why, "no file name");
    return false;
  }
  OpenFailure failure = OpenFailure::kNone;
  const int fd = OpenRegularFile(hostPath, &failure);
  if (fd < 0) {
    SetWhy(why, failure == OpenFailure::kFailed ? "cannot read file" : "cannot open file");
    return false;
  }
  PictureFile f(fd);
  struct stat st;
  const uint64_t fileSize = ::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
  // The rest only as far as the header says the picture can need: what
  // follows the picture's own data is never read.
  const size_t n = f.Avail(kImageHeadBytes);
  const uint8_t* head = f.Data();
  const uint64_t limit = std::min<uint64_t>(ImageFileBytesBound(head, n), kMaxWholeFileBytes);
  PooledBytes bytes;
  bytes.reserve(static_cast<size_t>(std::min(std::max<uint64_t>(fileSize, n), limit)));
  if (n >= 8 && head[0] == 0x89 && head[1] == 'P' && head[2] == 'N' && head[3] == 'G')
    KeepPngChunks(f, bytes, limit);
  else if (n >= 2 && head[0] == 0xFF && head[1] == 0xD8)
    KeepJpegSegments(f, bytes, limit);
  else
    f.Copy(limit, bytes, limit);
  if (f.Failed()) {
    SetWhy(why, "cannot read file");
    return false;
  }
  return DecodeImage(bytes.data(), bytes.size(), out, why);
}

}  // namespace host
