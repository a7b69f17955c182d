// The MIDI synthesiser's library failing the player while a SoundFont is
// there: the report log names the library and the loader's reason (not a
// missing SoundFont), and a song the library refuses is said once. A
// SoundFont that takes long to load holds up no end of the run.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "player_process.h"

namespace e2e_synth_library_e2e_test {

using e2e::Count;
using e2e::PlayerProcess;
using e2e::ReadFile;
using e2e::TempDir;

TEST(SynthLibraryE2E, AFailingLibraryIsNamedWithItsReason) {
  const std::string game = std::string(TW_BUILD_DIR) + "/sample-game";
  if (!std::filesystem::exists(game + "/data/System.dat")) GTEST_SKIP() << "the sample game was not built";
  const std::string whole = TW_FAKE_FLUIDSYNTH, partial = TW_FAKE_FLUIDSYNTH_PARTIAL;
  struct Case {
    const char* name;
    std::string library;  // relative: in the game folder
    const char* fault;    // TW_FAKE_FLUID
    bool optionalPlayer;  // the optional MIDI library's file lies in the game folder
    std::string said;     // one line of the report log
  } cases[] = {
      {"absent", "none/libsynth.so", "", false,
       "Midi : the synthesiser library none/libsynth.so cannot be loaded: none/libsynth.so: cannot open"},
      {"not a library", "./notelf.so", "", false,
       "Midi : the synthesiser library ./notelf.so cannot be loaded: ./notelf.so: invalid ELF header"},
      {"lacking a function", partial, "", false,
       "Midi : the synthesiser library " + partial + " lacks the function fluid_synth_sfload; MIDI is not played"},
      {"making no synth", whole, "nosynth", false,
       "Midi : the synthesiser library " + whole + " made no synthesiser (new_fluid_synth failed); MIDI is not played"},
      {"refusing the song", whole, "refuse", true,
       "Midi : bgm/Stage.mid is not played: the synthesiser library " + whole +
           " refused the song (fluid_player_add_mem failed)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::filesystem::copy(game, dir.path(), std::filesystem::copy_options::recursive);
    // A SoundFont lies in the game folder (the stand-in library loads any
    // file).
    std::ofstream(dir / "gm.sf2") << "RIFF";
    std::ofstream(dir / "notelf.so") << std::string(100, 'x');
    if (c.optionalPlayer) std::ofstream(dir / "GuruGuruSMF4.dll") << "MZ";
    // The stage's music is a MIDI piece; music is heard only where it is
    // recorded.
    PlayerProcess p(dir.path(),
                    {"--headless", "--frames", "10", "--audio-out", "out.wav", "data/stg4/w01-1.stg4_816"},
                    {"TW_FLUIDSYNTH_LIBRARY=" + c.library, std::string("TW_FAKE_FLUID=") + c.fault});
    ASSERT_EQ(p.Wait(), 0) << p.Stderr();
    const std::string report = ReadFile(dir / "Report_Game.txt");
    EXPECT_EQ(Count(report, c.said), 1) << report;
    EXPECT_EQ(Count(report, "SoundFont"), 0) << report;
  }
}

// A recording waits for the synthesiser's SoundFont before its first frame,
// so that where the music starts does not depend on the load's length. A
// termination request during that load ends the run in order within a few
// seconds: the load stops, and the wait with it. Here the load would take a
// minute (1200 pieces of 4 KiB, 50 ms apart).
TEST(SynthLibraryE2E, TerminationDuringASlowSoundFontLoadEndsARecordingRun) {
  const std::string game = std::string(TW_BUILD_DIR) + "/sample-game";
  if (!std::filesystem::exists(game + "/data/System.dat")) GTEST_SKIP() << "the sample game was not built";
  // The end of a run in order takes a fraction of this, sanitizers included.
  constexpr auto kCloseGuard = std::chrono::seconds(5);
  TempDir dir;
  std::filesystem::copy(game, dir.path(), std::filesystem::copy_options::recursive);
  std::ofstream(dir / "gm.sf2") << "RIFF" << std::string(1200 * 4096 - 4, '\0');
  PlayerProcess p(dir.path(),
                  {"--headless", "--frames", "10", "--audio-out", "out.wav", "data/stg4/w01-1.stg4_816"},
                  {std::string("TW_FLUIDSYNTH_LIBRARY=") + TW_FAKE_FLUIDSYNTH, "TW_FAKE_FLUID=slowload"});
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(e2e::kHangGuardMs);
  while (p.Stderr().find("fake synthesiser: loading") == std::string::npos && p.Running() &&
         std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(p.Running()) << p.Stderr();
  ASSERT_NE(p.Stderr().find("fake synthesiser: loading"), std::string::npos) << p.Stderr();
  p.Signal(SIGTERM);
  EXPECT_EQ(p.Wait(kCloseGuard), 128 + SIGTERM) << p.Stderr();
  EXPECT_EQ(p.Stderr().find("ERROR: AddressSanitizer"), std::string::npos) << p.Stderr();
  // The recording holds what was played until then, a whole file.
  EXPECT_EQ(ReadFile(dir / "out.wav").substr(0, 4), "RIFF");
}

}  // namespace e2e_synth_library_e2e_test
