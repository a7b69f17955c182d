// Picture files read as their decoders ask for the bytes.
#include "host/image_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "host/byte_order.h"
#include "host/files.h"
#include "host/image_source.h"

namespace host {

namespace {

void SetWhy(std::string* why, const std::string& text) {
  if (why) *why = text;
}

// A picture file read forwards from where the reader stands; a skip moves
// it without reading. A read error, and the file ending before the size it
// had when opened (it shrank while read), fail the read: what the decoder
// had is then not the picture. No picture file is read past
// kMaxWholeFileBytes, the bound of every whole file the player reads.
class PictureFile final : public ImageSource {
 public:
  explicit PictureFile(int fd) : m_fd(fd) {
    struct stat st;
    if (::fstat(fd, &st) == 0 && st.st_size > 0) m_size = static_cast<uint64_t>(st.st_size);
  }
  ~PictureFile() override { ::close(m_fd); }
  PictureFile(const PictureFile&) = delete;
  PictureFile& operator=(const PictureFile&) = delete;

  size_t Read(uint8_t* buf, size_t n) override {
    if (!m_failure.empty() || n == 0) return 0;
    const uint64_t cap = static_cast<uint64_t>(kMaxWholeFileBytes);
    if (m_at >= cap) {
      if (m_at < m_size) m_failure = "file too large";
      return 0;
    }
    n = static_cast<size_t>(std::min<uint64_t>(n, cap - m_at));
    for (;;) {
      const ssize_t k = ::pread(m_fd, buf, n, static_cast<off_t>(m_at));
      if (k < 0 && errno == EINTR) continue;
      if (k < 0) {
        m_failure = "cannot read file";
        return 0;
      }
      if (k == 0 && m_at < m_size) m_failure = "cannot read file: it became shorter while it was read";
      m_at += static_cast<uint64_t>(k);
      return static_cast<size_t>(k);
    }
  }
  void Skip(uint64_t n) override { m_at = n > UINT64_MAX - m_at ? UINT64_MAX : m_at + n; }
  const std::string& Failure() const override { return m_failure; }
  void Rewind() { m_at = 0; }

  // Appends up to `n` more bytes to `out`: fewer only where the file ends
  // or fails.
  void Append(uint64_t n, PooledBytes& out) {
    while (n > 0) {
      const size_t at = out.size();
      const size_t want = static_cast<size_t>(std::min<uint64_t>(n, 1u << 20));
      out.resize(at + want);  // not cleared: the read fills it
      const size_t k = Read(out.data() + at, want);
      out.resize(at + k);
      if (k == 0) return;
      n -= k;
    }
  }
  // Appends until `out` holds `size` bytes (or the file ends).
  void AppendTo(uint64_t size, PooledBytes& out) {
    if (size > out.size()) Append(size - out.size(), out);
  }

 private:
  int m_fd;
  uint64_t m_size = 0;  // when opened
  uint64_t m_at = 0;
  std::string m_failure;
};

// The bytes of a bitmap that its decoder reads, in its order: the headers
// and the colour table, then the pixels where the header puts them, up to
// their last row or the RLE stream's end. What the decoder passes over is
// skipped, and the sizes and offsets in the bytes held moved to match: the
// part of a header larger than any kind of header (the decoder reads its
// first 56 bytes), and what lies between the colour table and the pixels (a
// gap, a colour profile). An RLE stream is held up to a bound from the
// picture's size: four bytes a pixel and a row, twice what a stream that
// codes each pixel alone takes; codes beyond it that move nowhere or off the
// picture may go on for ever. A file that ends early or a header the decoder
// refuses hands on what was read, for the decoder to judge.
void ReadBitmap(PictureFile& f, PooledBytes& out) {
  constexpr uint32_t kLargestHeader = 124;  // the fifth version's
  f.AppendTo(18, out);                      // the file header and the size of the next
  if (out.size() < 18) return;
  const uint32_t offset = Le32(&out[10]), headerSize = Le32(&out[14]);
  uint64_t skipped = 0;  // bytes of the file passed over before those held
  if (headerSize > kLargestHeader) {
    // Pixels inside a header larger than any kind of header: no picture;
    // the decoder refuses the header it is handed.
    if (offset < 14 + uint64_t{headerSize}) return;
    f.AppendTo(14 + kLargestHeader, out);
    if (out.size() < 14 + kLargestHeader) return;
    skipped = headerSize - kLargestHeader;
    f.Skip(skipped);
    PutLe32(&out[14], kLargestHeader);
    PutLe32(&out[10], static_cast<uint32_t>(offset - skipped));
  }
  // The headers and the bit masks that can follow a short one.
  f.AppendTo(14 + uint64_t{Le32(&out[14])} + 16, out);
  BmpLayout layout;
  if (!BmpPixelLayout(out.data(), out.size(), layout)) return;
  // A colour table has at most 256 entries of at most 4 bytes.
  const uint64_t tableEnd = layout.headersEnd + 16 + 256 * 4;
  f.AppendTo(std::min<uint64_t>(layout.offset, tableEnd), out);
  uint64_t start = layout.offset;
  if (start > out.size()) {
    if (out.size() < tableEnd) return;  // the file ends before its pixels
    f.Skip(start - out.size());
    start = out.size();
    PutLe32(&out[10], static_cast<uint32_t>(start));
  }
  if (!layout.rle) {
    f.AppendTo(start + layout.bytes, out);
    return;
  }
  const uint64_t most = (static_cast<uint64_t>(layout.width) + 1) * (static_cast<uint64_t>(layout.height) + 1) * 4;
  for (uint64_t more = 4096;; more = std::min<uint64_t>(more * 2, 16u << 20)) {
    const uint64_t held = out.size() - start;
    bool ended = false;
    const size_t whole = BmpRleStreamWalk(out.data() + start, held, layout.height, layout.four, ended);
    if (ended) return;
    if (held >= most) {
      out.resize(start + whole);  // no code cut by the bound: the stream ends before it
      return;
    }
    const size_t before = out.size();
    f.Append(std::min(more, most - held), out);
    if (out.size() == before) return;
  }
}

}  // namespace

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
  uint8_t head[8];
  const size_t n = f.Read(head, sizeof head);
  f.Rewind();
  const ImageKind kind = ImageKindOf(head, n);
  bool ok = false;
  if (kind == ImageKind::kPng) {
    ok = DecodePng(f, out, why);
  } else if (kind == ImageKind::kJpeg) {
    ok = DecodeJpeg(f, out, why);
  } else {
    PooledBytes bytes;
    if (kind == ImageKind::kBmp) ReadBitmap(f, bytes);
    else bytes.assign(head, head + n);
    ok = f.Failure().empty() && DecodeImage(bytes.data(), bytes.size(), out, why);
  }
  if (!f.Failure().empty()) {
    // Whatever the decoder made of what it had, the picture was not all read.
    SetWhy(why, f.Failure());
    out = DecodedImage{};
    return false;
  }
  return ok;
}

}  // namespace host
