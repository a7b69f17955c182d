// The real player, headless, recording what its mixer played.
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/minimal_project.h"
#include "player_process.h"

namespace e2e_audio_out_e2e_test {

using e2e::Count;
using e2e::PlayerProcess;
using e2e::ReadFile;
using e2e::TempDir;

uint32_t Le32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(s[at + static_cast<size_t>(i)]);
  return v;
}

void PutLe32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
}

// A copy of the SoundFont `from` whose sample data ends in `extra` bytes of
// silence that no instrument plays: the same instruments, much longer to
// load. False when `from` is not a SoundFont whose sample list is its 16-bit
// samples alone.
bool WriteSlowerSoundFont(const std::string& from, const std::string& to, uint32_t extra) {
  std::ifstream in(from, std::ios::binary);
  std::string sf((std::istreambuf_iterator<char>(in)), {});
  if (sf.size() < 12 || sf.substr(0, 4) != "RIFF" || sf.substr(8, 4) != "sfbk") return false;
  for (size_t at = 12; at + 8 <= sf.size();) {
    const uint32_t size = Le32(sf, at + 4);
    if (sf.substr(at, 4) == "LIST" && sf.substr(at + 8, 4) == "sdta") {
      const size_t smpl = at + 12;
      if (sf.substr(smpl, 4) != "smpl" || Le32(sf, smpl + 4) != size - 12) return false;
      sf.insert(smpl + 8 + Le32(sf, smpl + 4), extra, '\0');
      PutLe32(sf, smpl + 4, Le32(sf, smpl + 4) + extra);
      PutLe32(sf, at + 4, size + extra);
      PutLe32(sf, 4, static_cast<uint32_t>(sf.size() - 8));
      std::ofstream out(to, std::ios::binary);
      return static_cast<bool>(out.write(sf.data(), static_cast<std::streamsize>(sf.size())));
    }
    at += 8 + size + (size & 1);
  }
  return false;
}

// Pins the calling thread (and the players it starts) to one processor while
// a thread of its own keeps that processor busy; both let go at destruction.
class OneBusyProcessor {
 public:
  OneBusyProcessor() {
    sched_getaffinity(0, sizeof m_allowed, &m_allowed);
    int cpu = 0;
    for (int c = 0; c < CPU_SETSIZE; ++c)
      if (CPU_ISSET(c, &m_allowed)) cpu = c;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    sched_setaffinity(0, sizeof one, &one);
    m_busy = std::thread([this, one] {
      pthread_setaffinity_np(pthread_self(), sizeof one, &one);
      while (!m_stop.load(std::memory_order_relaxed)) {
      }
    });
  }
  ~OneBusyProcessor() {
    m_stop = true;
    m_busy.join();
    sched_setaffinity(0, sizeof m_allowed, &m_allowed);
  }

 private:
  cpu_set_t m_allowed;
  std::atomic<bool> m_stop{false};
  std::thread m_busy;
};

TEST(AudioOutE2E, TheRecordingIsAFinishedWavOfWholeFrames) {
  TempDir dir;
  fixture::WriteMinimalProject(dir.path());
  PlayerProcess p(dir.path(), {"--headless", "--frames", "30", "--audio-out", "out.wav"});
  ASSERT_EQ(p.Wait(), 0) << p.Stderr();
  const std::string wav = ReadFile(dir / "out.wav");
  ASSERT_GE(wav.size(), 44u);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(Le32(wav, 24), 44100u);
  EXPECT_EQ(Le32(wav, 20), 0x00020001u);  // PCM, stereo
  // The header was finished at the end: its sizes match the file.
  EXPECT_EQ(Le32(wav, 4), wav.size() - 8);
  const uint32_t data = Le32(wav, 40);
  EXPECT_EQ(data, wav.size() - 44);
  // Exactly one game frame of 16-bit stereo per frame shown.
  EXPECT_EQ(data, 30u * 735 * 4);
}

// A recording into a folder that is not there, or past the file-size limit
// (ulimit -f: a failed write, never the signal that ends a process).
TEST(AudioOutE2E, ARecordingThatCannotBeWrittenIsReportedAndTheRunGoesOn) {
  const struct {
    const char* file;
    unsigned long long fileSizeMax;  // RLIMIT_FSIZE of the run; 0 for none
    int frames;
  } cases[] = {
      {"no/such/folder/out.wav", 0, 3},
      // 60 frames of 16-bit stereo are 176,400 bytes.
      {"out.wav", 100 * 1024, 60},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    TempDir dir;
    fixture::WriteMinimalProject(dir.path());
    std::vector<e2e::ResourceLimit> limits;
    if (c.fileSizeMax) limits.push_back({RLIMIT_FSIZE, c.fileSizeMax});
    PlayerProcess p(dir.path(), {"--headless", "--frames", std::to_string(c.frames), "--audio-out", c.file}, {},
                    limits);
    // The run plays to its end, and its status tells that an output failed.
    ASSERT_EQ(p.Wait(), 1) << p.Stderr();
    EXPECT_NE(p.Stderr().find("cannot write " + (dir / c.file)), std::string::npos) << p.Stderr();
    EXPECT_EQ(p.Frames(), c.frames);
  }
}

TEST(AudioOutE2E, TheTitleMusicIsRecordedAudibleFromTheStart) {
  const std::string game = std::string(TW_BUILD_DIR) + "/sample-game";
  if (!std::filesystem::exists(game + "/data/System.dat")) GTEST_SKIP() << "the sample game was not built";
  TempDir dir;
  std::filesystem::copy(game, dir.path(), std::filesystem::copy_options::recursive);
  constexpr int kFrames = 120;
  PlayerProcess p(dir.path(), {"--headless", "--frames", std::to_string(kFrames), "--audio-out", "out.wav"});
  ASSERT_EQ(p.Wait(), 0) << p.Stderr();
  const std::string wav = ReadFile(dir / "out.wav");
  ASSERT_GE(wav.size(), 44u);
  ASSERT_EQ(Le32(wav, 40), static_cast<uint32_t>(kFrames) * 735 * 4);  // two seconds of whole frames
  ASSERT_EQ(Le32(wav, 40), wav.size() - 44);
  // The level of each half second: the title's music sounds through the
  // recording, below full scale.
  const size_t samples = (wav.size() - 44) / 2;
  auto sample = [&](size_t k) {
    return static_cast<int16_t>(static_cast<uint8_t>(wav[44 + 2 * k]) | static_cast<uint8_t>(wav[45 + 2 * k]) << 8);
  };
  const size_t part = samples / 4;
  for (size_t q = 0; q < 4; ++q) {
    double sum = 0;
    int peak = 0;
    for (size_t k = q * part; k < (q + 1) * part; ++k) {
      sum += static_cast<double>(sample(k)) * sample(k);
      peak = std::max(peak, std::abs(static_cast<int>(sample(k))));
    }
    const double rms = std::sqrt(sum / static_cast<double>(part));
    EXPECT_GT(rms, 1000.0) << "quarter " << q;
    EXPECT_LT(peak, 32767) << "quarter " << q;
  }
}

// The synthesiser's SoundFont loads on a thread of its own from start-up on,
// while the title's frames run; it is silent there, but what it adds to the
// mix depends on how long it has been rendering. The title recorded twice on
// one busy processor, the second time with a SoundFont that takes many frames
// longer to load: the same bytes, because the synth starts on a game frame,
// not when its load happened to end.
TEST(AudioOutE2E, ARecordingDoesNotDependOnWhenTheSoundFontFinishedLoading) {
  const std::string game = std::string(TW_BUILD_DIR) + "/sample-game";
  if (!std::filesystem::exists(game + "/data/System.dat")) GTEST_SKIP() << "the sample game was not built";
  std::string soundFont;
  for (const char* p : {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/default-GM.sf2"})
    if (soundFont.empty() && std::filesystem::exists(p)) soundFont = p;
  if (soundFont.empty()) GTEST_SKIP() << "no SoundFont installed";
  TempDir dir;
  std::filesystem::copy(game, dir.path(), std::filesystem::copy_options::recursive);
  const std::string slower = dir / "slower.sf2";
  ASSERT_TRUE(WriteSlowerSoundFont(soundFont, slower, 128u << 20)) << soundFont;
  std::vector<std::string> recordings;
  {
    OneBusyProcessor busy;
    for (const std::string& sf : {soundFont, slower}) {
      const std::string out = "out" + std::to_string(recordings.size()) + ".wav";
      PlayerProcess p(dir.path(), {"--headless", "--frames", "120", "--audio-out", out}, {"TW_SOUNDFONT=" + sf});
      ASSERT_EQ(p.Wait(), 0) << p.Stderr();
      recordings.push_back(ReadFile(dir / out));
    }
  }
  ASSERT_EQ(recordings[0].size(), 44u + 120 * 735 * 4);
  ASSERT_EQ(recordings[1].size(), recordings[0].size());
  const size_t differ =
      static_cast<size_t>(std::mismatch(recordings[0].begin(), recordings[0].end(), recordings[1].begin()).first -
                          recordings[0].begin());
  EXPECT_EQ(differ, recordings[0].size()) << "the recordings part at sample frame " << (differ - 44) / 4;
}

// A format-0 standard MIDI file of 96 ticks a quarter whose one track holds
// `events` (delta times and status bytes included) and its end event, whose
// delta time is `endDelta`.
std::string OneTrackMidi(const std::string& events, const std::string& endDelta = std::string(1, '\0')) {
  std::string track = events + endDelta + "\xFF\x2F" + std::string(1, '\0');
  std::string smf("MThd\0\0\0\x06\0\0\0\x01\0\x60MTrk", 18);
  for (int i = 3; i >= 0; --i) smf += static_cast<char>(track.size() >> (8 * i));
  return smf + track;
}

// Pieces whose events come faster than any audio can carry, as the stage's
// music of a recording run, played by our own sequencer and (with the
// optional MIDI library's file in the game folder) by the file player: the
// frames go on, the piece sounds, and SIGTERM ends the run in order.
TEST(AudioOutE2E, AMidiPieceTooDenseForTheAudioHoldsNeitherTheFramesNorTheEnd) {
  const std::string game = std::string(TW_BUILD_DIR) + "/sample-game";
  if (!std::filesystem::exists(game + "/data/System.dat")) GTEST_SKIP() << "the sample game was not built";
  if (!std::filesystem::exists("/usr/share/sounds/sf2/TimGM6mb.sf2")) GTEST_SKIP() << "no SoundFont installed";
  // A stand-still far beyond any run's pace, sanitizers included: a run
  // whose audio holds it shows no frame for many seconds.
  constexpr auto kStallGuard = std::chrono::seconds(10);
  // A note, then 200,000 controller messages, all at tick 0, and the end
  // there too: a looping piece of no length.
  std::string noLength("\x00\x90\x3C\x64", 4);
  for (int i = 0; i < 200000; ++i) {
    const char m[] = {0, static_cast<char>(0xB0 | (i >> 14)), static_cast<char>(i >> 7 & 0x7F),
                      static_cast<char>(i & 0x7F)};
    noLength.append(m, 4);
  }
  // A tempo of 1 µs a quarter, then 50,000 notes at tick 0, and the end at
  // tick 2200: one sample later (a sample is 2177 ticks).
  std::string oneSample("\x00\xFF\x51\x03\x00\x00\x01", 7);
  for (int i = 0; i < 50000; ++i) {
    const char m[] = {0, static_cast<char>(0x90 | (i % 9)), static_cast<char>(36 + i % 60), 100};
    oneSample.append(m, 4);
  }
  const struct {
    const char* what;
    std::string piece;
  } pieces[] = {{"of no length", OneTrackMidi(noLength)},
                {"of one sample", OneTrackMidi(oneSample, "\x91\x18")}};  // 17 × 128 + 24 = 2200
  for (const auto& piece : pieces) {
    for (bool filePlayer : {false, true}) {
      SCOPED_TRACE(std::string(piece.what) + (filePlayer ? ", the file player's" : ", our sequencer's"));
      TempDir dir;
      std::filesystem::copy(game, dir.path(), std::filesystem::copy_options::recursive);
      std::ofstream(dir / "bgm/Stage.mid", std::ios::binary) << piece.piece;
      if (filePlayer) std::ofstream(dir / "GuruGuruSMF4.dll") << "MZ";
      PlayerProcess p(dir.path(), {"--headless", "--audio-out", "out.wav", "data/stg4/w01-1.stg4_816"},
                      {"TW_SOUNDFONT=/usr/share/sounds/sf2/TimGM6mb.sf2"});
      // Two seconds of the stage's frames while the piece plays.
      long frames = p.Frames();
      auto lastProgress = std::chrono::steady_clock::now();
      while (p.Running() && p.Frames() < 120 && std::chrono::steady_clock::now() - lastProgress < kStallGuard) {
        if (p.Frames() != frames) {
          frames = p.Frames();
          lastProgress = std::chrono::steady_clock::now();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      ASSERT_TRUE(p.Running()) << p.Stderr();
      ASSERT_GE(p.Frames(), 120) << "the frames stood still";
      p.Signal(SIGTERM);
      ASSERT_EQ(p.Wait(kStallGuard), 128 + SIGTERM) << p.Stderr();
      EXPECT_EQ(Count(ReadFile(dir / "Report_Game.txt"), "Midi"), 0) << "the piece was played";
      const std::string wav = ReadFile(dir / "out.wav");
      ASSERT_GT(wav.size(), 44u);
      EXPECT_NE(wav.find_first_not_of('\0', 44), std::string::npos) << "the piece sounds";
    }
  }
}

}  // namespace e2e_audio_out_e2e_test

namespace e2e_audio_out_e2e_test {

// Standard MIDI file pieces built here: chunks, and a track of notes.
std::string Chunk(const std::string& type, const std::string& body) {
  std::string c = type;
  for (int i = 3; i >= 0; --i) c += static_cast<char>(body.size() >> (8 * i));
  return c + body;
}
std::string Smf(int format, int division, const std::vector<std::string>& tracks) {
  const char header[] = {0, static_cast<char>(format), 0, static_cast<char>(tracks.size()),
                         static_cast<char>(division >> 8), static_cast<char>(division & 0xFF)};
  std::string smf = Chunk("MThd", std::string(header, 6));
  for (const std::string& t : tracks) smf += Chunk("MTrk", t);
  return smf;
}
// A track: the program on `channel`, then each key for `ticks` (below 128),
// then its end event.
std::string NoteTrack(int channel, int program, const std::vector<int>& keys, int ticks) {
  std::string t = {0, static_cast<char>(0xC0 | channel), static_cast<char>(program)};
  for (int key : keys) {
    t += {0, static_cast<char>(0x90 | channel), static_cast<char>(key), 100};
    t += {static_cast<char>(ticks), static_cast<char>(0x80 | channel), static_cast<char>(key), 0};
  }
  return t + std::string("\x00\xFF\x2F\x00", 4);
}

// A headless run of the sample game's first stage, recording, with `piece`
// as the stage's music, for `frames` frames; `filePlayer` puts the optional
// MIDI library's file in the game folder, so that the music goes to the
// synthesiser library's own file player.
struct StageMusicRun {
  StageMusicRun(const std::string& piece, bool filePlayer, int frames) {
    std::filesystem::copy(std::string(TW_BUILD_DIR) + "/sample-game", dir.path(),
                          std::filesystem::copy_options::recursive);
    std::ofstream(dir / "bgm/Stage.mid", std::ios::binary) << piece;
    if (filePlayer) std::ofstream(dir / "GuruGuruSMF4.dll") << "MZ";
    player = std::make_unique<PlayerProcess>(
        dir.path(),
        std::vector<std::string>{"--headless", "--frames", std::to_string(frames), "--audio-out", "out.wav",
                                 "data/stg4/w01-1.stg4_816"},
        std::vector<std::string>{"TW_SOUNDFONT=/usr/share/sounds/sf2/TimGM6mb.sf2"});
  }
  // Its exit status; a run whose frames stand still far beyond any run's
  // pace is killed and fails the test.
  int Wait() { return player->Wait(std::chrono::seconds(60)); }
  std::string Wav() const { return ReadFile(dir / "out.wav"); }
  std::string Report() const { return ReadFile(dir / "Report_Game.txt"); }
  bool Sounds() const {
    const std::string wav = Wav();
    return wav.size() > 44 && wav.find_first_not_of('\0', 44) != std::string::npos;
  }

  TempDir dir;
  std::unique_ptr<PlayerProcess> player;
};

bool CanRunStageMusic() {
  return std::filesystem::exists(std::string(TW_BUILD_DIR) + "/sample-game/data/System.dat") &&
         std::filesystem::exists("/usr/share/sounds/sf2/TimGM6mb.sf2");
}

// A three-track piece (a tempo track, a melody, a bass) cut short, as a
// partly copied file is, at points through every track: in a chunk's
// header, between two events, inside an event. Played by our sequencer and
// by the file player, every run ends on its own after its frames.
TEST(AudioOutE2E, AMidiPieceCutShortEndsEveryRunOnItsOwn) {
  if (!CanRunStageMusic()) GTEST_SKIP() << "no sample game or no SoundFont";
  const std::string tempo("\x00\xFF\x51\x03\x07\xA1\x20\x00\xFF\x2F\x00", 11);
  const std::string melody = NoteTrack(0, 0, {60, 62, 64, 65, 67, 69, 71, 72}, 96);
  const std::string bass = NoteTrack(1, 33, {36, 43, 41, 43}, 127);
  const std::string whole = Smf(1, 96, {tempo, melody, bass});
  const size_t t0 = 14 + 8, t1 = t0 + tempo.size() + 8, t2 = t1 + melody.size() + 8;
  const std::vector<size_t> cuts = {
      t0 - 3,                // the first track's header
      t0 + 5,                // inside the tempo
      t1 - 8,                // between the first track and the second one's header
      t1 + 3,                // after the program change
      t1 + 3 + 4 * 5,        // between two notes
      t1 + 3 + 4 * 5 + 2,    // inside a note
      t2 - 4,                // after the second track's end event
      t2 + 3 + 4 * 3,        // between two notes of the last track
      t2 + 3 + 4 * 3 + 1,    // inside a note
      whole.size() - 2,      // inside the last end event
  };
  for (size_t from = 0; from < cuts.size(); from += 2) {  // a few runs at a time
    std::vector<std::unique_ptr<StageMusicRun>> runs;
    std::vector<std::string> names;
    for (size_t i = from; i < std::min(cuts.size(), from + 2); ++i) {
      for (bool filePlayer : {false, true}) {
        runs.push_back(std::make_unique<StageMusicRun>(whole.substr(0, cuts[i]), filePlayer, 60));
        names.push_back("cut at " + std::to_string(cuts[i]) +
                        (filePlayer ? ", the file player's" : ", our sequencer's"));
      }
    }
    for (size_t r = 0; r < runs.size(); ++r)
      EXPECT_EQ(runs[r]->Wait(), 0) << names[r] << "\n" << runs[r]->player->Stderr();
  }
}

// A format-1 piece with bytes after a track's end event (within the track's
// declared length), and one with a chunk of another type between its
// tracks, play exactly as the clean piece does, sample for sample, on both
// paths.
TEST(AudioOutE2E, BytesAfterATracksEndAndForeignChunksChangeNoSample) {
  if (!CanRunStageMusic()) GTEST_SKIP() << "no sample game or no SoundFont";
  const std::string melody = NoteTrack(0, 0, {60, 64, 67, 72}, 48);
  const std::string bass = NoteTrack(1, 33, {36, 43}, 96);
  const std::string header = Chunk("MThd", std::string("\x00\x01\x00\x02\x00\x60", 6));
  const std::string pieces[] = {
      Smf(1, 96, {melody, bass}),
      header + Chunk("MTrk", melody + std::string("\x00\x90\x30\x64", 4)) + Chunk("MTrk", bass + "abcd"),
      header + Chunk("MTrk", melody) + Chunk("XFIH", std::string("\x00\x90\x30\x64\x00\xFF\x2F\x00", 8)) +
          Chunk("MTrk", bass),
  };
  for (bool filePlayer : {false, true}) {
    SCOPED_TRACE(filePlayer ? "the file player's" : "our sequencer's");
    std::vector<std::unique_ptr<StageMusicRun>> runs;
    for (const std::string& piece : pieces) runs.push_back(std::make_unique<StageMusicRun>(piece, filePlayer, 90));
    for (auto& run : runs) ASSERT_EQ(run->Wait(), 0) << run->player->Stderr();
    ASSERT_TRUE(runs[0]->Sounds());
    EXPECT_EQ(Count(runs[0]->Report(), "Midi"), 0);
    EXPECT_TRUE(runs[1]->Wav() == runs[0]->Wav()) << "bytes after an end event";
    EXPECT_TRUE(runs[2]->Wav() == runs[0]->Wav()) << "a chunk of another type";
  }
}

// Pieces timed in frames (25 a second of 40 ticks, 30 of 4) and a one-track
// format-2 piece sound on both paths.
TEST(AudioOutE2E, PiecesTimedInFramesAndOfFormatTwoSoundOnBothPaths) {
  if (!CanRunStageMusic()) GTEST_SKIP() << "no sample game or no SoundFont";
  const struct {
    const char* what;
    std::string piece;
  } pieces[] = {
      {"25 frames of 40 ticks", Smf(1, 0xE728, {NoteTrack(0, 0, {60, 64, 67, 72}, 100)})},
      {"30 frames of 4 ticks", Smf(0, 0xE204, {NoteTrack(0, 0, {60, 64, 67, 72}, 12)})},
      {"format 2", Smf(2, 96, {NoteTrack(0, 0, {60, 64, 67, 72}, 48)})},
  };
  std::vector<std::unique_ptr<StageMusicRun>> runs;
  std::vector<std::string> names;
  for (const auto& p : pieces) {
    for (bool filePlayer : {false, true}) {
      runs.push_back(std::make_unique<StageMusicRun>(p.piece, filePlayer, 90));
      names.push_back(std::string(p.what) + (filePlayer ? ", the file player's" : ", our sequencer's"));
    }
  }
  for (size_t r = 0; r < runs.size(); ++r) {
    SCOPED_TRACE(names[r]);
    ASSERT_EQ(runs[r]->Wait(), 0) << runs[r]->player->Stderr();
    EXPECT_EQ(Count(runs[r]->Report(), "Midi"), 0) << runs[r]->Report();
    EXPECT_TRUE(runs[r]->Sounds());
  }
}

}  // namespace e2e_audio_out_e2e_test
