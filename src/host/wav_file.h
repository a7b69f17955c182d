#pragma once
// RIFF WAVE files: our own reader (PCM only, every chunk bounds-checked) and a
// writer for 16-bit recordings.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "host/files.h"  // ReadWholeFile

namespace host {

enum class WavError {
  kNone,
  kOpen,       // the file cannot be read
  kNotRiff,    // no RIFF/WAVE header
  kNoFormat,   // no "fmt " chunk
  kBadFormat,  // a "fmt " chunk above 18 bytes, below 16, or cut short
  kNotPcm,     // format tag other than 1
  kBadData,    // no "data" chunk, an empty one, or one past the end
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
WavError ReadWavFile(const std::string& hostPath, WavPcm& out);

class WavWriter {
 public:
  WavWriter() = default;
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;
  ~WavWriter();

  bool Open(const std::string& hostPath, int rate, int channels);
  void Write(const int16_t* samples, int frames);
  // Writes the final sizes and closes the file.
  void Close();

 private:
  FILE* m_fp = nullptr;
  int m_channels = 2;
  uint64_t m_dataBytes = 0;
};

}  // namespace host
