// The music manager: rows by extension, the play rules, fall-back from OGG to
// MIDI, and the optional library's stand-in.
#include "audio/bgm.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "audio_test_util.h"
#include "host/audio_device.h"
#include "host/fluid_synth.h"
#include "host/wav_file.h"

namespace audio_bgm_test {

using namespace audiotest;

const char kSoundFont[] = "/usr/share/sounds/sf2/TimGM6mb.sf2";

class BgmTest : public AudioTest {
 protected:
  void SetUp() override {
    AudioTest::SetUp();
    dir.StartLog();
    host::SetSoundFontSetting(kSoundFont);
  }
  void TearDown() override {
    bgm.Release();
    host::SetMusicAudible(true);
    host::ReleaseSequencerSynth();
    host::SetSoundFontSetting("");
    host::SetSoundFontSystemSearch(true);
    AudioTest::TearDown();
  }
  bool HaveSoundFont() const { return std::filesystem::exists(kSoundFont); }
  void Open() { ASSERT_EQ(bgm.Init(1, ogg, midi, 5), 1); }

  ScratchDir dir;
  OGGINFO ogg[5] = {};
  MIDIINFO midi[5] = {};
  cBgm bgm;
};

Bytes Song() {
  return MakeSmf(0, 96, {{0x00, 0x90, 0x3C, 0x7F, 0x83, 0x00, 0x80, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00}});
}

TEST_F(BgmTest, SetFileChoosesThePlayerByTheExactExtension) {
  Open();
  struct Case {
    const char* file;
    int result, kind;
    const char* oggRow;
    const char* midiRow;
  } cases[] = {
      {"bgm\\x.mid", 1, 2, "", "bgm\\x.mid"},     {"bgm\\x.MID", 1, 2, "", "bgm\\x.mid"},
      {"bgm\\x.ogg", 1, 1, "bgm\\x.ogg", ""},     {"bgm\\x.OGG", 1, 1, "bgm\\x.OGG", ""},
      {"bgm\\x.Mid", 0, 0, "bgm\\x.Mid", "bgm\\x.Mid"}, {"bgm.d\\x", 0, 0, "", ""},
  };
  for (const Case& c : cases) {
    ogg[1] = {"", 7};
    midi[1] = {"", 0, 7};
    EXPECT_EQ(bgm.SetFile(1, c.file, 60), c.result) << c.file;
    EXPECT_EQ(bgm.m_vKind[1], c.kind) << c.file;
    EXPECT_EQ(ogg[1].strFile, c.oggRow) << c.file;
    EXPECT_EQ(midi[1].strFile, c.midiRow) << c.file;
    const bool noExt = std::string(c.file) == "bgm.d\\x";
    if (*c.oggRow) {
      EXPECT_EQ(ogg[1].nVolume, 60) << c.file;
    }
    if (*c.midiRow) {
      EXPECT_EQ(midi[1].nVolume, 60) << c.file;
    }
    if (noExt) {
      EXPECT_EQ(ogg[1].nVolume + midi[1].nVolume, 0) << "emptied rows have volume 0";
    }
  }
  EXPECT_EQ(bgm.SetFile(5, "bgm\\x.mid", 60), 0) << "no such piece";
  EXPECT_EQ(bgm.SetFile(-1, "bgm\\x.mid", 60), 0);
}

TEST_F(BgmTest, PlayRulesForceAndFailure) {
  EXPECT_EQ(bgm.Play(0, 0, 1, 0, 1), 1) << "closed: nothing to do";
  Open();
  dir.Write("bgm/a.ogg", MakeOgg(0.1));
  bgm.SetFile(0, "bgm\\a.ogg", 100);
  ASSERT_EQ(bgm.Play(0, 0, 0, 0, 1), 1);
  EXPECT_EQ(bgm.m_nCurrent, 0);
  EXPECT_EQ(bgm.m_vSlotState[0], 1);
  Render(44100 / 5);  // the piece has ended
  EXPECT_EQ(Peak(Render(100)), 0);
  EXPECT_EQ(bgm.Play(0, 0, 0, 0, 0), 1) << "the same piece without force";
  EXPECT_EQ(Peak(Render(100)), 0) << "is not restarted";
  EXPECT_EQ(bgm.Play(0, 0, 0, 0, 1), 1);
  EXPECT_GT(Peak(Render(1000)), 0) << "force restarts it";

  bgm.SetFile(1, "bgm\\none.ogg", 100);
  EXPECT_EQ(bgm.Play(0, 1, 1, 0, 1), 0);
  EXPECT_EQ(bgm.m_nCurrent, -1);
  EXPECT_EQ(bgm.m_vSlotState[0], 0);
  EXPECT_EQ(Peak(Render(1000)), 0) << "a failure stops both sides";
  EXPECT_EQ(bgm.Play(0, 1, 1, 0, 0), 0) << "the next request tries again";

  bgm.SetFile(2, "bgm\\x.Mid", 100);  // kind 0: neither player takes ".Mid"
  dir.Write("bgm/x.Mid", Song());
  EXPECT_EQ(bgm.Play(0, 2, 1, 0, 1), 0);
  EXPECT_EQ(bgm.Play(0, 7, 1, 0, 1), 0) << "no such piece: nothing starts";
  EXPECT_EQ(bgm.Play(3, 0, 1, 0, 1), 0) << "no such slot";
  EXPECT_EQ(bgm.m_nCurrent, -1);
}

TEST_F(BgmTest, AnUndecidedPieceFallsBackFromOggToMidi) {
  if (!HaveSoundFont()) GTEST_SKIP() << "no SoundFont installed";
  Open();
  ASSERT_EQ(bgm.m_bUseGgs, 0) << "no library file: the own MIDI player";
  dir.Write("bgm/song", Song());  // not OGG data
  dir.Write("bgm/song.mid", Song());
  bgm.SetFile(0, "bgm\\song.ogg", 100);
  bgm.SetFile(0, "bgm\\song.mid", 100);
  // Both rows by their kinds; now an unknown extension that names MIDI data.
  ogg[0].strFile = "bgm\\song.mid";
  bgm.m_vKind[0] = 0;
  ASSERT_EQ(bgm.Play(0, 0, 1, 0, 1), 1);
  EXPECT_EQ(bgm.m_vSlotState[0], 2) << "the OGG side failed, the MIDI row plays";
  host::WaitForSequencerSynthPreparation();  // it sounds once its synth is made
  EXPECT_GT(Peak(Render(44100 / 4)), 500);
  bgm.Stop();
  Render(44100);
  EXPECT_LT(Peak(Render(4410)), 50) << "stopped";
}

TEST_F(BgmTest, OggStopsMidiAndMidiStopsOgg) {
  if (!HaveSoundFont()) GTEST_SKIP() << "no SoundFont installed";
  Open();
  dir.Write("bgm/a.ogg", MakeOgg(2.0));
  dir.Write("bgm/b.mid", Song());
  bgm.SetFile(0, "bgm\\b.mid", 100);
  bgm.SetFile(1, "bgm\\a.ogg", 100);
  ASSERT_EQ(bgm.Play(0, 0, 1, 0, 1), 1);
  ASSERT_EQ(bgm.Play(0, 1, 1, 0, 1), 1);
  EXPECT_NE(bgm.m_Midi.Get(0), nullptr);
  EXPECT_EQ(bgm.m_Midi.Get(0)->GetState(), cMidiStream::kStopped);
  ASSERT_EQ(bgm.Play(0, 0, 1, 0, 1), 1);
  EXPECT_EQ(bgm.m_Ogg.GetCurrent(), -1);
  EXPECT_EQ(bgm.m_Midi.Get(0)->GetState(), cMidiStream::kPlaying);
}

// Opening the manager starts loading the synth on a worker, so the first
// MIDI request (which a frame waits for) finds it made.
TEST_F(BgmTest, OpeningPreparesTheSynthBeforeTheFirstRequest) {
  if (!HaveSoundFont()) GTEST_SKIP() << "no SoundFont installed";
  ASSERT_EQ(host::SequencerSynthIfMade(), nullptr);
  Open();
  auto until = std::chrono::steady_clock::now() + std::chrono::minutes(5);  // a hang guard only
  while (!host::SequencerSynthIfMade() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  host::FluidSynthOut* prepared = host::SequencerSynthIfMade();
  ASSERT_NE(prepared, nullptr);
  dir.Write("bgm/s.mid", Song());
  bgm.SetFile(0, "bgm\\s.mid", 100);
  ASSERT_EQ(bgm.Play(0, 0, 1, 0, 1), 1);
  EXPECT_EQ(host::SequencerSynth(), prepared);  // the same synth: nothing was loaded again
  EXPECT_GT(Peak(Render(44100 / 4)), 500);
}

// Music nobody hears (a headless run writing no audio) plays without a synth:
// opening and playing load no SoundFont even where one is found, and a MIDI
// piece counts as playing even on a machine without any, with no report line.
TEST_F(BgmTest, InaudibleMusicPlaysWithoutLoadingASoundFont) {
  host::SetMusicAudible(false);
  Open();
  dir.Write("bgm/s.mid", Song());
  bgm.SetFile(0, "bgm\\s.mid", 100);
  for (bool anySoundFont : {true, false}) {
    if (!anySoundFont) {
      host::SetSoundFontSetting("");
      host::SetSoundFontSystemSearch(false);
    }
    ASSERT_EQ(bgm.Play(0, 0, 1, 0, 1), 1) << anySoundFont;
    EXPECT_EQ(bgm.m_nCurrent, 0);
    ASSERT_NE(bgm.m_Midi.Get(0), nullptr);
    EXPECT_EQ(bgm.m_Midi.Get(0)->GetState(), cMidiStream::kPlaying);
    EXPECT_EQ(Peak(Render(44100 / 8)), 0);
    host::WaitForSequencerSynthPreparation();
    EXPECT_EQ(host::SequencerSynthIfMade(), nullptr);
  }
  EXPECT_EQ(dir.Log(), "");
}

TEST_F(BgmTest, WithoutASoundFontMidiIsSilentWithOneLineAndTriesAgain) {
  host::SetSoundFontSetting("");
  host::SetSoundFontSystemSearch(false);
  Open();
  host::WaitForSequencerSynthPreparation();  // it found none before the first request
  dir.Write("bgm/s.mid", Song());
  bgm.SetFile(0, "bgm\\s.mid", 100);
  EXPECT_EQ(bgm.Play(0, 0, 1, 0, 1), 0);
  EXPECT_EQ(bgm.m_nCurrent, -1);
  EXPECT_EQ(bgm.Play(0, 0, 1, 0, 0), 0);
  EXPECT_EQ(dir.Log(), "Midi SoundFontが見つかりません。MIDIは再生されません。\r\n");
  host::SetSoundFontSystemSearch(true);
  if (!HaveSoundFont()) GTEST_SKIP() << "no SoundFont installed";
  // One in the game folder is found by the next request.
  std::filesystem::copy_file(kSoundFont, dir.Path() + "/game.sf2");
  EXPECT_EQ(bgm.Play(0, 0, 1, 0, 0), 1);
  EXPECT_EQ(host::SequencerSynth()->SoundFont(), "./game.sf2");
  EXPECT_GT(Peak(Render(44100 / 4)), 500);
}

// The SoundFont that opening the manager started to load is not waited for:
// a MIDI request that comes first is answered at once, as playing, and the
// piece sounds from its beginning once the synth is made. When that load
// then finds no SoundFont, the piece never started: the next request reports
// it once and tries again, as when no SoundFont was found at once.
TEST_F(BgmTest, AMidiRequestDoesNotWaitForTheSoundFontBeingLoaded) {
  dir.Write("bgm/s.mid", Song());
  for (bool anySoundFont : {true, false}) {
    if (anySoundFont && !HaveSoundFont()) continue;
    if (!anySoundFont) {
      host::SetSoundFontSetting("");
      host::SetSoundFontSystemSearch(false);
    }
    host::HoldSequencerSynthPreparation(true);  // a SoundFont that takes long to load
    Open();
    bgm.SetFile(0, "bgm\\s.mid", 100);
    std::atomic<int> answer{-1};
    std::thread request([&] { answer = bgm.Play(0, 0, 1, 0, 1); });
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);  // a hang guard only
    while (answer.load() == -1 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const int answeredWhileLoading = answer.load();
    const int silentWhileLoading = Peak(Render(44100 / 8));
    host::HoldSequencerSynthPreparation(false);
    request.join();
    ASSERT_EQ(answeredWhileLoading, 1) << anySoundFont << ": the request waited for the SoundFont";
    EXPECT_EQ(silentWhileLoading, 0);
    EXPECT_EQ(bgm.m_nCurrent, 0);
    ASSERT_NE(bgm.m_Midi.Get(0), nullptr);
    EXPECT_EQ(bgm.m_Midi.Get(0)->GetState(), cMidiStream::kPlaying);
    host::WaitForSequencerSynthPreparation();
    if (anySoundFont) {
      EXPECT_GT(Peak(Render(44100 / 4)), 500) << "the piece's first note, once the synth is there";
      EXPECT_EQ(dir.Log(), "");
    } else {
      EXPECT_EQ(Peak(Render(44100 / 8)), 0);
      EXPECT_EQ(bgm.Play(0, 0, 1, 0, 0), 0) << "the piece is asked for again, and fails now";
      EXPECT_EQ(bgm.m_nCurrent, -1);
      EXPECT_EQ(bgm.Play(0, 0, 1, 0, 0), 0);
      EXPECT_EQ(dir.Log(), "Midi SoundFontが見つかりません。MIDIは再生されません。\r\n");
    }
    bgm.Release();
    host::ReleaseSequencerSynth();
  }
}

// A run that records its audio keeps the piece where it was asked for: the
// pumped frame that follows a request made while the SoundFont still loads
// waits for the synth, so the recording does not depend on the load's length.
TEST_F(BgmTest, ARecordingWaitsForTheSynthItsMusicWaitsFor) {
  if (!HaveSoundFont()) GTEST_SKIP() << "no SoundFont installed";
  ASSERT_TRUE(host::AudioStart());
  ASSERT_TRUE(host::AudioCaptureBegin(dir.Path() + "/out.wav"));
  host::HoldSequencerSynthPreparation(true);
  Open();
  dir.Write("bgm/s.mid", Song());
  bgm.SetFile(0, "bgm\\s.mid", 100);
  // The load ends while the frames are pumped.
  std::thread load([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    host::HoldSequencerSynthPreparation(false);
  });
  const int answer = bgm.Play(0, 0, 1, 0, 1);
  for (int i = 0; i < 15; ++i) host::AudioPumpFrame();
  load.join();
  host::AudioCaptureEnd();
  host::AudioStop();
  ASSERT_EQ(answer, 1);
  std::ifstream f(dir.Path() + "/out.wav", std::ios::binary);
  Bytes bytes((std::istreambuf_iterator<char>(f)), {});
  host::WavPcm pcm;
  ASSERT_EQ(host::ParseWav(bytes.data(), bytes.size(), pcm), host::WavError::kNone);
  ASSERT_EQ(pcm.data.size(), static_cast<size_t>(15 * (44100 / 60) * 4));
  int peak = 0;
  for (size_t i = 0; i + 1 < pcm.data.size(); i += 2)
    peak = std::max(peak, std::abs(static_cast<int>(static_cast<int16_t>(pcm.data[i] | (pcm.data[i + 1] << 8)))));
  EXPECT_GT(peak, 500) << "the recorded frames went on without the music asked for";
}

TEST_F(BgmTest, TheLibraryFileSelectsFluidSynthsFilePlayerWithTheRowVolume) {
  EXPECT_EQ(cGgs4Player::MasterVolume(0), -127);
  EXPECT_EQ(cGgs4Player::MasterVolume(50), -64);
  EXPECT_EQ(cGgs4Player::MasterVolume(100), 0);
  if (!HaveSoundFont()) GTEST_SKIP() << "no SoundFont installed";
  dir.Write(kGgsLibraryFile, Bytes{0});
  Open();
  ASSERT_EQ(bgm.m_bUseGgs, 1);
  dir.Write("bgm/s.mid", Song());
  bgm.SetFile(0, "bgm\\s.MID", 100);
  ASSERT_EQ(bgm.Play(0, 0, 1, 0, 1), 1);
  EXPECT_EQ(bgm.m_vSlotState[0], 2);
  const int loud = Peak(Render(44100 / 4));
  EXPECT_GT(loud, 500);
  bgm.SetFile(0, "bgm\\s.mid", 0);
  ASSERT_EQ(bgm.Play(0, 0, 1, 0, 1), 1);
  EXPECT_EQ(bgm.m_Ggs.m_nMasterVolume, -127);
  Render(44100);  // the previous notes' tails die away
  EXPECT_LT(Peak(Render(44100 / 4)), loud / 20) << "volume 0 is silence on this path";
  bgm.SetFile(0, "bgm\\none.mid", 100);
  EXPECT_EQ(bgm.Play(0, 0, 1, 0, 1), 0);
  EXPECT_EQ(bgm.Release(), 1);
  EXPECT_EQ(bgm.Release(), 0) << "already closed";
}

class SoundFontSearch : public AudioTest {};

TEST_F(SoundFontSearch, SettingThenEnvironmentThenGameFolder) {
  audiotest::ScratchDir dir;
  for (const char* f : {"set.sf2", "env.sf2", "b.SF2", "a.sf2"}) dir.Write(f, {0});
  host::SetSoundFontSystemSearch(false);
  ::setenv("TW_SOUNDFONT", (dir.Path() + "/env.sf2").c_str(), 1);
  std::vector<std::string> expect = {dir.Path() + "/env.sf2", "./a.sf2", "./b.SF2", "./env.sf2", "./set.sf2"};
  EXPECT_EQ(host::SoundFontCandidates(), expect);
  // The player's own setting comes first and stands in for the environment.
  host::SetSoundFontSetting(dir.Path() + "/set.sf2");
  expect[0] = dir.Path() + "/set.sf2";
  EXPECT_EQ(host::SoundFontCandidates(), expect);
  // A setting naming no file is passed over.
  host::SetSoundFontSetting(dir.Path() + "/none.sf2");
  ::unsetenv("TW_SOUNDFONT");
  EXPECT_EQ(host::SoundFontCandidates(), std::vector<std::string>(expect.begin() + 1, expect.end()));
  host::SetSoundFontSetting("");
  host::SetSoundFontSystemSearch(true);
}

}  // namespace audio_bgm_test
