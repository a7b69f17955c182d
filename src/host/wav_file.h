#pragma once
// RIFF WAVE files: our own reader (PCM only, every chunk bounds-checked) and a
// writer for 16-bit recordings.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/files.h"  // ReadWholeFile
#include "host/output_file.h"

namespace host {

enum class WavError {
  kNone,
  kOpen,       // the file cannot be read
  kNotRiff,    // no RIFF/WAVE header
  kNoFormat,   // no "fmt " chunk
  kBadFormat,  // a "fmt " chunk above 18 bytes, below 16, or cut short
  kNotPcm,     // format tag other than 1
  kBadData,    // no "data" chunk, an empty one, or one past the end
  kGivenUp,    // the run ended while the file was read: no error, nothing to tell
};

struct WavPcm {
  int formatTag = 0;
  int channels = 0;
  int rate = 0;
  int bits = 0;
  int blockAlign = 0;
  std::vector<uint8_t> data;
};

WavError ParseWav(const uint8_t* bytes, size_t size, WavPcm& out);
// Reads and parses a file, looking every few MB whether the run is ending
// (host::RunEnding). The samples keep the bytes read: a long sound is not
// held twice.
WavError ReadWavFile(const std::string& hostPath, WavPcm& out);

// A 16-bit PCM recording, written as it is played. The output may be a pipe
// (see host/output_file.h), which cannot go back to finish the header: there
// the header gives the streaming sizes (0xFFFFFFFF, "to the end of the
// file"), which ParseWav takes as the data up to the end of the bytes.
class WavWriter {
 public:
  explicit WavWriter(EndingCheck ending = RunEndingBySignal) : m_out(ending) {}
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;
  ~WavWriter();

  OutputStatus Open(const std::string& hostPath, int rate, int channels, const std::function<void()>& waiting = {});
  // After a write that failed or was given up, nothing more is written and
  // that status stays.
  OutputStatus Write(const int16_t* samples, int frames);
  // Writes the final sizes (where the file can seek) and closes the file.
  // After a failed write, a new file or a replacement is dropped and the name
  // is left as it was.
  OutputStatus Close();
  // Closes a recording that is not to be published: the run that made it
  // ended in an error (`why`). kDropped (host/output_file.h), or the status
  // of an earlier failed write.
  OutputStatus Drop(const char* why);
  const std::string& Error() const { return m_out.Error(); }
  const std::string& Name() const { return m_out.Name(); }

 private:
  OutputFile m_out;
  OutputStatus m_status = OutputStatus::kDone;
  int m_channels = 2;
  uint64_t m_dataBytes = 0;
  std::vector<uint8_t> m_bytes;
};

}  // namespace host
