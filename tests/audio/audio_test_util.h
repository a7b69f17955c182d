#pragma once
// Shared helpers of the audio tests: byte builders for WAV and MIDI files, a
// scratch folder, the report log read back, and a clean mixer per test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/log.h"
#include "host/audio_device.h"
#include "host/audio_mixer.h"
#include "host/fluid_synth.h"
#include "host/wav_file.h"

namespace audiotest {

using Bytes = std::vector<uint8_t>;

inline void Put(Bytes& b, const char* id) { b.insert(b.end(), id, id + 4); }
inline void Le16(Bytes& b, int v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Le32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void Be16(Bytes& b, int v) {
  b.push_back(static_cast<uint8_t>(v >> 8));
  b.push_back(static_cast<uint8_t>(v));
}
inline void Be32(Bytes& b, uint32_t v) {
  for (int i = 3; i >= 0; --i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A RIFF WAVE file; fmtSize 16 or 18 for the usual headers, others to damage it.
struct WavSpec {
  int tag = 1, channels = 1, rate = 22050, bits = 16;
  int fmtSize = 16;
  int blockAlign = -1;  // -1: channels * bits / 8
};
inline Bytes MakeWav(const WavSpec& w, const Bytes& data) {
  Bytes fmt;
  Le16(fmt, w.tag);
  Le16(fmt, w.channels);
  Le32(fmt, static_cast<uint32_t>(w.rate));
  const int align = w.blockAlign >= 0 ? w.blockAlign : w.channels * w.bits / 8;
  Le32(fmt, static_cast<uint32_t>(w.rate * align));
  Le16(fmt, align);
  Le16(fmt, w.bits);
  while (static_cast<int>(fmt.size()) < w.fmtSize) fmt.push_back(0);
  Bytes b;
  Put(b, "RIFF");
  Le32(b, 0);
  Put(b, "WAVE");
  Put(b, "fmt ");
  Le32(b, static_cast<uint32_t>(w.fmtSize));
  b.insert(b.end(), fmt.begin(), fmt.end());
  if (w.fmtSize & 1) b.push_back(0);
  Put(b, "data");
  Le32(b, static_cast<uint32_t>(data.size()));
  b.insert(b.end(), data.begin(), data.end());
  const uint32_t riff = static_cast<uint32_t>(b.size() - 8);
  for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<uint8_t>(riff >> (8 * i));
  return b;
}
// 16-bit mono samples as bytes.
inline Bytes Pcm16(const std::vector<int16_t>& s) {
  Bytes b;
  for (int16_t v : s) Le16(b, v);
  return b;
}

// A scratch folder that is the current folder for the test's life, so that
// game paths resolve inside it.
class ScratchDir {
 public:
  ScratchDir() {
    char tmpl[] = "/tmp/tw_audio_XXXXXX";
    m_path = mkdtemp(tmpl);
    m_old = std::filesystem::current_path();
    std::filesystem::current_path(m_path);
  }
  ~ScratchDir() {
    std::filesystem::current_path(m_old);
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
  }
  const std::string& Path() const { return m_path; }
  void Write(const std::string& name, const Bytes& bytes) const {
    std::filesystem::create_directories(std::filesystem::path(m_path + "/" + name).parent_path());
    std::ofstream f(m_path + "/" + name, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // The report log, UTF-8 with CRLF as written; starts empty.
  void StartLog() const { InitReportLog((m_path + "/Report_Game.txt").c_str()); }
  std::string Log() const {
    std::ifstream f(m_path + "/Report_Game.txt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }

 private:
  std::string m_path;
  std::filesystem::path m_old;
};

// Renders `frames` stereo frames from the process mixer.
inline std::vector<int16_t> Render(int frames) {
  std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
  host::GetMixer().Render(out.data(), frames);
  return out;
}
inline int Peak(const std::vector<int16_t>& s) {
  int p = 0;
  for (int16_t v : s) p = std::max(p, std::abs(static_cast<int>(v)));
  return p;
}

// Every audio test starts from a silent, empty mixer on the headless output.
class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::SetAudioHeadless(true);
    ResetMusic();
  }
  void TearDown() override { ResetMusic(); }
  // The music settings as the process starts with them, and no MIDI synth:
  // once made, it is kept with the SoundFont it found then.
  static void ResetMusic() {
    host::ReleaseSequencerSynth();
    host::SetSoundFontSetting("");
    host::SetSoundFontSystemSearch(true);
    host::SetMusicAudible(true);
    host::GetMixer().Reset();
  }
};

}  // namespace audiotest

namespace audiotest {

// A standard MIDI file from raw track bodies (delta times and events as the
// test writes them; nothing is added).
inline Bytes MakeSmf(int format, int division, const std::vector<Bytes>& tracks, int trackCount = -1) {
  Bytes b;
  Put(b, "MThd");
  Be32(b, 6);
  Be16(b, format);
  Be16(b, trackCount >= 0 ? trackCount : static_cast<int>(tracks.size()));
  Be16(b, division);
  for (const Bytes& t : tracks) {
    Put(b, "MTrk");
    Be32(b, static_cast<uint32_t>(t.size()));
    b.insert(b.end(), t.begin(), t.end());
  }
  return b;
}

}  // namespace audiotest

#include <cmath>

#include "host/ogg_encoder.h"

namespace audiotest {

// An OGG Vorbis file of a sine tone at half scale.
inline Bytes MakeOgg(double seconds, int rate = 44100, int channels = 2, double hz = 440.0) {
  std::vector<int16_t> s;
  const int frames = static_cast<int>(seconds * rate);
  for (int i = 0; i < frames; ++i) {
    const int16_t v = static_cast<int16_t>(16000 * std::sin(2 * 3.14159265358979 * hz * i / rate));
    for (int c = 0; c < channels; ++c) s.push_back(v);
  }
  return host::EncodeOggVorbis(s, channels, rate);
}

}  // namespace audiotest
