// Picture files read as their decoders ask for the bytes.
#include "host/image_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "host/close_request.h"
#include "host/files.h"
#include "host/image_source.h"

namespace host {

namespace {

void SetWhy(std::string* why, const std::string& text) {
  if (why) *why = text;
}

// What a picture file is read through. A file of many small pieces (a PNG
// of a million tiny chunks) then costs a read per buffer, not one per piece.
constexpr size_t kBufferBytes = 64 * 1024;
// The first read after a skip far past the buffer: a run of large pieces
// passed over (JPEG segments, PNG chunks) is not read ahead of its skips;
// reads that go on double to the whole buffer.
constexpr size_t kFirstFill = 512;

// A picture file read forwards from where the reader stands, through a
// buffer: a skip within the buffer moves in it, one past it seeks. A read
// error, and the file ending before the size it had when opened (it shrank
// while read), fail the read: what the decoder had is then not the picture.
// No picture file is read past kMaxWholeFileBytes, the bound of every whole
// file the player reads. Each read of the file looks whether the run is
// ending, and a read given up for it fails as the run's end.
class PictureFile final : public ImageSource {
 public:
  explicit PictureFile(int fd) : m_fd(fd), m_buffer(new uint8_t[kBufferBytes]) {
    struct stat st;
    if (::fstat(fd, &st) == 0 && st.st_size > 0) m_size = static_cast<uint64_t>(st.st_size);
  }
  ~PictureFile() override { ::close(m_fd); }
  PictureFile(const PictureFile&) = delete;
  PictureFile& operator=(const PictureFile&) = delete;

  size_t Read(uint8_t* buf, size_t n) override {
    if (!m_failure.empty() || n == 0) return 0;
    if ((m_at < m_bufAt || m_at >= m_bufAt + m_bufLen) && !Fill()) return 0;
    const size_t from = static_cast<size_t>(m_at - m_bufAt);
    const size_t take = std::min(n, m_bufLen - from);
    std::memcpy(buf, m_buffer.get() + from, take);
    m_at += take;
    return take;
  }
  void Skip(uint64_t n) override { m_at = n > UINT64_MAX - m_at ? UINT64_MAX : m_at + n; }
  const std::string& Failure() const override { return m_failure; }
  void Rewind() { m_at = 0; }

 private:
  // Reads the buffer's next fill at the reader's place; false at the end or
  // after a failure.
  bool Fill() {
    if (RunEnding()) {
      m_failure = "the run is ending";
      return false;
    }
    const uint64_t cap = static_cast<uint64_t>(kMaxWholeFileBytes);
    if (m_at >= cap) {
      if (m_at < m_size) m_failure = "file too large";
      return false;
    }
    // Reads that go on where the buffer ends, or past it by less than a fill
    // (a small piece skipped across its end), grow the fill.
    const uint64_t end = m_bufAt + m_bufLen;
    const bool follows = m_bufLen > 0 && m_at >= end && m_at - end < m_fill;
    m_fill = follows ? std::min(m_fill * 2, kBufferBytes) : kFirstFill;
    const size_t want = static_cast<size_t>(std::min<uint64_t>(m_fill, cap - m_at));
    for (;;) {
      const ssize_t k = ::pread(m_fd, m_buffer.get(), want, static_cast<off_t>(m_at));
      if (k < 0 && errno == EINTR) continue;
      m_bufAt = m_at;
      m_bufLen = k > 0 ? static_cast<size_t>(k) : 0;
      if (k < 0) m_failure = "cannot read file";
      else if (k == 0 && m_at < m_size) m_failure = "cannot read file: it became shorter while it was read";
      return m_bufLen > 0;
    }
  }

  int m_fd;
  uint64_t m_size = 0;  // when opened
  uint64_t m_at = 0;    // where the reader stands
  std::unique_ptr<uint8_t[]> m_buffer;
  uint64_t m_bufAt = 0;  // the file's bytes [m_bufAt, m_bufAt + m_bufLen) are in the buffer
  size_t m_bufLen = 0;
  size_t m_fill = kFirstFill;  // the size of the last fill
  std::string m_failure;
};

// A hold for tests: where TW_STOP_READING_PICTURE names a picture (the end of
// its path), the process stops itself (SIGSTOP) once the reader has taken
// that picture's size and its first bytes, so that a test changes the file
// at a moment it knows and then lets the run go on (SIGCONT).
void StopIfHeld(const std::string& hostPath) {
  static const char* const held = std::getenv("TW_STOP_READING_PICTURE");
  if (held && *held && hostPath.ends_with(held)) ::raise(SIGSTOP);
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
  const size_t n = ReadFully(f, head, sizeof head);
  f.Rewind();
  StopIfHeld(hostPath);
  const ImageKind kind = ImageKindOf(head, n);
  bool ok = false;
  if (kind == ImageKind::kPng) {
    ok = DecodePng(f, out, why);
  } else if (kind == ImageKind::kJpeg) {
    ok = DecodeJpeg(f, out, why);
  } else {
    PooledBytes bytes;
    if (kind == ImageKind::kBmp) ReadBmpFile(f, bytes);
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
