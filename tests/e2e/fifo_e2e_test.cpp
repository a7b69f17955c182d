// Names that are not regular files. A FIFO in place of a file the player
// reads would make a plain open wait for a writer for ever: the player takes
// it as the file it cannot use, with that file's usual message, and ends in
// order. A FIFO given for an output may be meant (a reader comes later), so
// the player waits there, and a termination request ends that wait in order.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/minimal_project.h"
#include "player_process.h"

namespace {

using e2e::PlayerProcess;
using e2e::ReadFile;
using e2e::TempDir;

bool IsFifo(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

void PutFifo(const std::string& path) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::filesystem::remove(path);
  ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << path;
}

// Whether a thread of `pid` waits in the open of a FIFO for its other end.
bool WaitsForFifoPartner(pid_t pid) {
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    if (ReadFile(task.path().string() + "/wchan") == "wait_for_partner") return true;
  }
  return false;
}

bool HaveSampleGame() { return std::filesystem::exists(std::string(TW_BUILD_DIR) + "/sample-game/data/System.dat"); }

void CopySample(const TempDir& dir) {
  std::filesystem::copy(std::string(TW_BUILD_DIR) + "/sample-game", dir.path(),
                        std::filesystem::copy_options::recursive);
}

// Each run would wait for ever before; a hang guard, generous for a slow
// machine, but short of the five minutes a run that shows frames is given.
constexpr std::chrono::seconds kGuard(120);

TEST(FifoE2E, AFifoInPlaceOfAFileIsRefusedAsThatFile) {
  struct Case {
    const char* fifo;  // host path in the project
    bool sample;       // the sample game (stages, music, saves) or the minimal project
    std::vector<std::string> args;
    const char* input;    // an input script, or null
    const char* answers;  // the file dialog's answers, or null
    const char* said;     // in the report log or on standard error; empty: nothing to look for
    int status;
  } cases[] = {
      // Read at start-up; a FIFO is no file, as a missing one.
      {"user_data/Option.dat", false, {}, nullptr, nullptr, "", 0},
      {"user_data/Window.dat", false, {}, nullptr, nullptr, "", 0},
      {"user_data/KeyConfig.dat", false, {}, nullptr, nullptr, "", 0},
      {"System.ini", false, {}, nullptr, nullptr, "System.ini の読み込みに失敗しました！", 0},
      {"data/System.dat", false, {}, nullptr, nullptr, "data\\System.dat の読み込みに失敗…", 1},
      {"bmp/Title.bmp", false, {}, nullptr, nullptr, "bmp\\Title.bmp の読み込みに失敗！", 1},
      {"Report_Game.txt", false, {}, nullptr, nullptr, "cannot create the report log", 1},
      // The title's music (read whether or not anyone hears it).
      {"bgm/Title.ogg", true, {}, nullptr, nullptr, "", 0},
      // A stage named at start is there but cannot be read: the stage
      // loader's message, as for a folder under its name.
      {"data/stg4/w01-1.stg4_816", true, {"data/stg4/w01-1.stg4_816"}, nullptr, nullptr,
       "ステージファイル data\\stg4\\w01-1.stg4_816 の読み込みに失敗しました！", 1},
      // The title's list of saves (Continue), read when it opens.
      {"user_data/story/Story01.dat", true, {}, "20 down\n21\n24 b1\n25\n", nullptr, "", 0},
      // The stage's ranking, read as a stage chosen by file starts.
      {"user_data/free/goal.rkg", true, {}, "20 down\n21\n24 down\n25\n28 down\n29\n32 b1\n33\n",
       "type goal.stg4_816\nkey enter\n", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fifo);
    if (c.sample && !HaveSampleGame()) continue;
    TempDir dir;
    if (c.sample) CopySample(dir);
    else fixture::WriteMinimalProject(dir.path());
    PutFifo(dir / c.fifo);
    std::vector<std::string> args = {"--headless", "--frames", c.input ? "45" : "3"};
    if (c.input) {
      std::ofstream(dir / "input.txt") << c.input;
      args.insert(args.end(), {"--input", dir / "input.txt"});
    }
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::vector<std::string> env;
    if (c.answers) {
      std::ofstream(dir / "answers") << c.answers;
      env.push_back("TW_DIALOG_SCRIPT=" + (dir / "answers"));
    }
    PlayerProcess p(dir.path(), args, env);
    EXPECT_EQ(p.Wait(kGuard), c.status) << p.Stderr();
    // (Never read through a FIFO here: the test would wait for a writer.)
    const std::string log = dir / "Report_Game.txt";
    const std::string said = (IsFifo(log) ? std::string() : ReadFile(log)) + p.Stderr();
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    EXPECT_EQ(said.find("ERROR: AddressSanitizer"), std::string::npos);
    // Nothing was written over it, nor set aside.
    EXPECT_TRUE(IsFifo(dir / c.fifo));
    EXPECT_FALSE(std::filesystem::exists(dir / (std::string(c.fifo) + ".set-aside")));
  }
}

// Outputs named on the command line may be FIFOs whose reader comes later:
// the input script is read before anything starts, the recording is opened
// before the project loads. A termination request while the player waits
// there ends the run in order, with status 0.
TEST(FifoE2E, TerminationEndsAWaitOnAFifoInOrder) {
  for (const char* option : {"--input", "--audio-out"}) {
    SCOPED_TRACE(option);
    TempDir dir;
    fixture::WriteMinimalProject(dir.path());
    PutFifo(dir / "pipe");
    PlayerProcess p(dir.path(), {"--headless", "--frames", "3", option, dir / "pipe"});
    const auto until = std::chrono::steady_clock::now() + kGuard;
    while (!WaitsForFifoPartner(p.Pid()) && p.Running() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(p.Running()) << p.Stderr();
    ASSERT_TRUE(WaitsForFifoPartner(p.Pid())) << "the player never waited on the FIFO";
    p.Signal(SIGTERM);
    EXPECT_EQ(p.Wait(kGuard), 0) << p.Stderr();
    EXPECT_EQ(p.Stderr().find("ERROR: AddressSanitizer"), std::string::npos) << p.Stderr();
  }
}

}  // namespace
