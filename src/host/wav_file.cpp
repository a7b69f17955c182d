#include "host/wav_file.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

#include "host/byte_order.h"
#include "host/close_request.h"

namespace host {
namespace {

bool IdIs(const uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

// The RIFF and data sizes of a file whose length was not known when its
// header was written.
constexpr uint32_t kStreamingSize = 0xFFFFFFFF;

void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put16(uint8_t* p, int v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

// Finds chunk `id` among the chunks in [pos, end). Each header is read field by
// field, and a chunk whose size runs past `end` ends the walk: it is returned
// only when it is the one sought (the caller decides), never skipped over.
bool FindChunk(const uint8_t* b, size_t pos, size_t end, const char* id, size_t& body, uint32_t& size) {
  while (pos + 8 <= end) {
    const uint32_t sz = Le32(b + pos + 4);
    if (IdIs(b + pos, id)) {
      body = pos + 8;
      size = sz;
      return true;
    }
    const uint64_t next = static_cast<uint64_t>(pos) + 8 + sz + (sz & 1);
    if (next > end) return false;
    pos = static_cast<size_t>(next);
  }
  return false;
}

// Parses the header into `out` (all but the samples) and finds the samples:
// `size` bytes at `at`.
WavError ParseHeader(const uint8_t* b, size_t n, WavPcm& out, size_t& at, size_t& size) {
  out = WavPcm();
  if (n < 12 || !IdIs(b, "RIFF") || !IdIs(b + 8, "WAVE")) return WavError::kNotRiff;
  const uint32_t riffSize = Le32(b + 4);
  if (riffSize < 4) return WavError::kNotRiff;
  const size_t riffEnd = static_cast<size_t>(std::min<uint64_t>(8ull + riffSize, n));

  size_t fmt = 0;
  uint32_t fmtSize = 0;
  if (!FindChunk(b, 12, riffEnd, "fmt ", fmt, fmtSize)) return WavError::kNoFormat;
  if (fmtSize > 18 || fmtSize < 16 || fmt + fmtSize > riffEnd) return WavError::kBadFormat;
  out.formatTag = Le16(b + fmt);
  out.channels = Le16(b + fmt + 2);
  out.rate = static_cast<int>(std::min<uint32_t>(Le32(b + fmt + 4), 0x7FFFFFFF));
  out.blockAlign = Le16(b + fmt + 12);
  out.bits = Le16(b + fmt + 14);
  if (out.formatTag != 1) return WavError::kNotPcm;

  const size_t afterFmt = fmt + fmtSize + (fmtSize & 1);
  size_t data = 0;
  uint32_t dataSize = 0;
  if (!FindChunk(b, afterFmt, riffEnd, "data", data, dataSize)) return WavError::kBadData;
  // A recording streamed where its writer could not go back to finish the
  // header: its data run to the end of what is there.
  if (dataSize == kStreamingSize) dataSize = static_cast<uint32_t>(std::min<uint64_t>(riffEnd - data, kStreamingSize));
  if (dataSize == 0 || static_cast<uint64_t>(data) + dataSize > riffEnd) return WavError::kBadData;
  at = data;
  size = dataSize;
  return WavError::kNone;
}

}  // namespace

WavError ParseWav(const uint8_t* b, size_t n, WavPcm& out) {
  size_t at = 0, size = 0;
  const WavError err = ParseHeader(b, n, out, at, size);
  if (err == WavError::kNone) out.data.assign(b + at, b + at + size);
  return err;
}

WavError ReadWavFile(const std::string& hostPath, WavPcm& out) {
  std::vector<uint8_t> bytes;
  bool missing = false;
  if (!ReadWholeFile(hostPath, bytes, kMaxWholeFileBytes, missing, RunEnding)) {
    out = WavPcm();
    return RunEnding() ? WavError::kGivenUp : WavError::kOpen;
  }
  size_t at = 0, size = 0;
  const WavError err = ParseHeader(bytes.data(), bytes.size(), out, at, size);
  if (err != WavError::kNone) return err;
  // The samples are moved to the front of what was read, in place.
  bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
  bytes.resize(size);
  // Not a small sound kept in the memory of a file made mostly of other chunks.
  if (size < bytes.capacity() / 2) bytes.shrink_to_fit();
  out.data = std::move(bytes);
  return WavError::kNone;
}

WavWriter::~WavWriter() { Close(); }

OutputStatus WavWriter::Open(const std::string& hostPath, int rate, int channels,
                             const std::function<void()>& waiting) {
  Close();
  m_channels = channels;
  m_dataBytes = 0;
  m_status = m_out.Open(hostPath, waiting);
  if (m_status != OutputStatus::kDone) return m_status;
  uint8_t h[44] = {};
  std::memcpy(h, "RIFF", 4);
  // Where the sizes cannot be finished at the end, the header says the
  // data run to the end of the file; elsewhere Close writes them.
  const uint32_t unknown = m_out.Seekable() ? 0 : kStreamingSize;
  Put32(h + 4, unknown);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  Put32(h + 16, 16);
  Put16(h + 20, 1);
  Put16(h + 22, channels);
  Put32(h + 24, static_cast<uint32_t>(rate));
  Put32(h + 28, static_cast<uint32_t>(rate * channels * 2));
  Put16(h + 32, channels * 2);
  Put16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  Put32(h + 40, unknown);
  m_status = m_out.Write(h, sizeof h);
  return m_status;
}

OutputStatus WavWriter::Write(const int16_t* samples, int frames) {
  if (!m_out.IsOpen() || m_status != OutputStatus::kDone || frames <= 0) return m_status;
  const size_t count = static_cast<size_t>(frames) * static_cast<size_t>(m_channels);
  m_bytes.resize(count * 2);
  for (size_t i = 0; i < count; ++i) Put16(m_bytes.data() + i * 2, samples[i]);
  m_status = m_out.Write(m_bytes.data(), m_bytes.size());
  if (m_status == OutputStatus::kDone) m_dataBytes += m_bytes.size();
  return m_status;
}

OutputStatus WavWriter::Close() {
  if (!m_out.IsOpen()) return m_status;
  if (m_status == OutputStatus::kDone && m_out.Seekable()) {
    const uint32_t data = static_cast<uint32_t>(std::min<uint64_t>(m_dataBytes, 0xFFFFFFFFull - 36));
    uint8_t v[4];
    Put32(v, 36 + data);
    m_status = m_out.WriteAt(4, v, 4);
    Put32(v, data);
    if (m_status == OutputStatus::kDone) m_status = m_out.WriteAt(40, v, 4);
  }
  // A recording cut short by a failed write is no recording: nothing of it
  // is left under a name it was to take.
  if (m_status != OutputStatus::kDone) {
    m_out.Discard();
    return m_status;
  }
  m_status = m_out.Close();
  return m_status;
}

OutputStatus WavWriter::Drop(const char* why) {
  if (!m_out.IsOpen()) return m_status;
  if (m_status != OutputStatus::kDone) {
    m_out.Discard();
    return m_status;
  }
  m_status = m_out.Drop(why);
  return m_status;
}

}  // namespace host
