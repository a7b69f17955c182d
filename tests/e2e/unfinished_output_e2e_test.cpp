// Outputs that cannot be written whole (past the file-size limit, ulimit -f:
// a failed write, never the signal that ends a process; a run that ends in
// an error; a run killed while it writes). The run says so and ends with
// status 1, and leaves no cut file where it could avoid one: a name that was
// free stays free, a file that was there keeps what it held, and no
// temporary file stays beside them.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/minimal_project.h"
#include "player_process.h"

namespace e2e_unfinished_output_e2e_test {

using e2e::PlayerProcess;
using e2e::ReadFile;
using e2e::TempDir;

std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

TEST(UnfinishedOutputE2E, AnOutputPastTheFileSizeLimitLeavesNoCutFile) {
  constexpr unsigned long long kLimit = 4096;
  // What a file under an output's name held before the run: smaller than the
  // limit, so that writing it in place could cut it.
  const std::string kOld = "what the file held before the run";
  const struct {
    const char* name;
    std::vector<std::string> args;     // relative names are in the folder "out"
    std::vector<std::string> outputs;  // the outputs asked for
    bool there;                        // whether the outputs were files before the run
  } cases[] = {
      // Two pictures of 640 x 480 taken during the run, each larger than the limit.
      {"--screenshot-at, new files",
       {"--frames", "6", "--screenshot-at", "2", "a.png", "--screenshot-at", "4", "b.png"},
       {"a.png", "b.png"},
       false},
      {"--screenshot-at, old files",
       {"--frames", "6", "--screenshot-at", "2", "a.png", "--screenshot-at", "4", "b.png"},
       {"a.png", "b.png"},
       true},
      // The last picture, at the end of the run.
      {"--screenshot, old file", {"--frames", "3", "--screenshot", "shot.png"}, {"shot.png"}, true},
      // Two frames of the recording (2,940 bytes each) pass the limit.
      {"--audio-out, new file", {"--frames", "10", "--audio-out", "out.wav"}, {"out.wav"}, false},
      {"--audio-out, old file", {"--frames", "10", "--audio-out", "out.wav"}, {"out.wav"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    fixture::WriteMinimalProject(dir.path());
    const std::string out = dir / "out";
    std::filesystem::create_directory(out);
    if (c.there) {
      for (const std::string& o : c.outputs) std::ofstream(out + "/" + o, std::ios::binary) << kOld;
    }
    const std::set<std::string> before = Names(out);
    std::vector<std::string> args = {"--headless"};
    for (const std::string& a : c.args) args.push_back(a.find('.') != std::string::npos ? out + "/" + a : a);
    PlayerProcess p(dir.path(), args, {}, {{RLIMIT_FSIZE, kLimit}});
    EXPECT_EQ(p.Wait(), 1) << p.Stderr();
    for (const std::string& o : c.outputs) {
      SCOPED_TRACE(o);
      EXPECT_NE(p.Stderr().find("cannot write " + out + "/" + o + ": File too large"), std::string::npos)
          << p.Stderr();
      if (c.there) {
        const std::string now = ReadFile(out + "/" + o);
        EXPECT_TRUE(now == kOld) << now.size() << " bytes, not the old file";
      }
    }
    // Nothing new in the folder: no cut output, no temporary file.
    EXPECT_EQ(Names(out), before);
    EXPECT_EQ(p.Stderr().find("ERROR: AddressSanitizer"), std::string::npos) << p.Stderr();
  }
}

// A player killed (kill -9) while it records leaves the recording's hidden
// temporary file beside the name. The next run that writes an output there
// removes it, and one named as earlier versions named theirs, and leaves
// only its own recording.
TEST(UnfinishedOutputE2E, TheTemporaryFileOfAKilledRunIsRemovedByTheNext) {
  TempDir dir;
  fixture::WriteMinimalProject(dir.path());
  const std::string out = dir / "out";
  std::filesystem::create_directory(out);
  {
    PlayerProcess killed(dir.path(), {"--headless", "--frames", "100000", "--audio-out", out + "/out.wav"});
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(e2e::kHangGuardMs);
    while (killed.Running() && killed.Frames() < 30 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_GE(killed.Frames(), 30) << killed.Stderr();
    killed.Signal(SIGKILL);
    EXPECT_EQ(killed.Wait(), 128 + SIGKILL);
    std::ofstream(out + "/.tw-save-" + std::to_string(killed.Pid()) + "-7.part") << "left by an earlier version";
  }
  const std::set<std::string> left = Names(out);
  ASSERT_EQ(left.size(), 2u) << "the killed run's recording and the earlier version's file";
  for (const std::string& name : left) EXPECT_EQ(name.rfind(".tw-", 0), 0u) << name;
  PlayerProcess p(dir.path(), {"--headless", "--frames", "3", "--audio-out", out + "/out.wav"});
  EXPECT_EQ(p.Wait(), 0) << p.Stderr();
  EXPECT_EQ(Names(out), std::set<std::string>{"out.wav"});
}

// A run that ends in an error (here a damaged Block.bmp, read as the stage
// given at start begins) publishes none of the outputs it was still to
// finish, and says so: a free name stays free, a file that was there keeps
// its bytes. A file written in place (one with a second name) is left as far
// as it was written, and said to be. Exit status 1 either way.
TEST(UnfinishedOutputE2E, ARunThatEndsInAnErrorPublishesNoOutput) {
  const std::string game = std::string(TW_BUILD_DIR) + "/sample-game";
  if (!std::filesystem::exists(game + "/data/System.dat")) GTEST_SKIP() << "the sample game was not built";
  const std::string kOld = "what the file held before the run";
  const struct {
    const char* name;
    bool there;   // the outputs are files before the run
    bool linked;  // the recording's file has a second name
  } cases[] = {
      {"new names", false, false},
      {"old files", true, false},
      {"a recording with a second name", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::filesystem::copy(game, dir / "game", std::filesystem::copy_options::recursive);
    std::ofstream(dir / "game/bmp/Block.bmp", std::ios::binary) << "BM and nothing a picture holds";
    const std::string out = dir / "out";
    std::filesystem::create_directory(out);
    const std::string wav = out + "/out.wav", shot = out + "/shot.png";
    if (c.there) {
      std::ofstream(wav, std::ios::binary) << kOld;
      std::ofstream(shot, std::ios::binary) << kOld;
    }
    if (c.linked) std::filesystem::create_hard_link(wav, out + "/second-name.wav");
    const std::set<std::string> before = Names(out);
    PlayerProcess p(dir / "game", {"--headless", "--frames", "120", "--audio-out", wav, "--screenshot", shot,
                                   "data/stg4/w01-1.stg4_816"});
    EXPECT_EQ(p.Wait(), 1) << p.Stderr();
    const std::string said = p.Stderr();
    EXPECT_NE(said.find("bmp/Block.bmp"), std::string::npos) << said;
    EXPECT_NE(said.find(shot + ": not written: the run ended in an error"), std::string::npos) << said;
    EXPECT_NE(said.find(wav + (c.linked ? ": left unfinished" : ": not written") + ": the run ended in an error"),
              std::string::npos)
        << said;
    EXPECT_EQ(Names(out), before);
    if (c.there) {
      EXPECT_TRUE(ReadFile(shot) == kOld) << "the screenshot's old bytes are lost";
    }
    if (c.there && !c.linked) {
      EXPECT_TRUE(ReadFile(wav) == kOld) << "the recording's old bytes are lost";
    }
    if (c.linked) {
      // The same file under both names, holding what the run recorded.
      EXPECT_EQ(ReadFile(wav).substr(0, 4), "RIFF");
      EXPECT_TRUE(ReadFile(out + "/second-name.wav") == ReadFile(wav));
    }
    EXPECT_EQ(said.find("ERROR: AddressSanitizer"), std::string::npos) << said;
  }
}

}  // namespace e2e_unfinished_output_e2e_test
