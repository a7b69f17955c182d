// Outputs that cannot be written whole (past the file-size limit, ulimit -f:
// a failed write, never the signal that ends a process; a run that ends in
// an error; a run killed while it writes), or never made (a frame the run
// never shows). The run says so and ends with status 1, and leaves no cut
// file where it could avoid one: a name that was free stays free, a file
// that was there keeps what it held, and no temporary file stays beside
// them.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/minimal_project.h"
#include "host/image_decode.h"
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
// temporary file beside the name, and one killed while it saves leaves its
// own where saves live, or where a save's link leads. The next run removes
// them all as it starts, and the names earlier versions gave theirs where
// saves live; beside an output or where a link leads it takes nothing else,
// not even a file of the user's that looks like an earlier version's (whose
// process number could be any number). Whoever owns a killed run's file, a
// run as root takes it.
TEST(UnfinishedOutputE2E, TheTemporaryFileOfAKilledRunIsRemovedByTheNext) {
  TempDir dir;
  fixture::WriteMinimalProject(dir.path());
  const std::string out = dir / "out";
  const std::string saves = dir / "user_data/story";
  std::filesystem::create_directory(out);
  std::filesystem::create_directories(saves);
  std::string killedPid;
  {
    PlayerProcess killed(dir.path(), {"--headless", "--frames", "100000", "--audio-out", out + "/out.wav"});
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(e2e::kHangGuardMs);
    while (killed.Running() && killed.Frames() < 30 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_GE(killed.Frames(), 30) << killed.Stderr();
    killed.Signal(SIGKILL);
    EXPECT_EQ(killed.Wait(), 128 + SIGKILL);
    killedPid = std::to_string(killed.Pid());
  }
  const std::set<std::string> left = Names(out);
  ASSERT_EQ(left.size(), 1u) << "the killed run's recording";
  EXPECT_EQ(left.begin()->rfind(".tumblewright-" + killedPid + "-", 0), 0u) << *left.begin();
  const std::set<std::string> users = {".tw-2024-12.part", ".tw-" + killedPid + "-7.part",
                                       ".tw-save-" + killedPid + "-7.part"};
  for (const std::string& name : users) std::ofstream(out + "/" + name) << "the user's notes";
  for (const std::string& name : {".tumblewright-" + killedPid + "-1.part", ".tw-" + killedPid + "-2.part",
                                  ".tw-save-" + killedPid + "-3.part"})
    std::ofstream(saves + "/" + name) << "a save cut short";
  std::ofstream(saves + "/Story01.dat") << "a save";
  // A save kept in a synced folder through a link.
  const std::string synced = dir / "synced";
  std::filesystem::create_directory(synced);
  std::ofstream(synced + "/Story02.dat") << "a save";
  std::filesystem::create_symlink("../../synced/Story02.dat", saves + "/Story02.dat");
  std::ofstream(synced + "/.tumblewright-" + killedPid + "-4.part") << "a save cut short";
  for (const std::string& name : users) std::ofstream(synced + "/" + name) << "the user's notes";
  // Root's save of another user's file gives its temporary file to that
  // user before the rename: one cut there is that user's, beside their save.
  if (::geteuid() == 0) {
    constexpr uid_t kUser = 65534;
    for (const std::string& file : {saves + "/.tumblewright-" + killedPid + "-5.part", saves + "/Story01.dat",
                                    synced + "/.tumblewright-" + killedPid + "-6.part", synced + "/Story02.dat"}) {
      std::ofstream(file, std::ios::app) << "";
      ASSERT_EQ(::chown(file.c_str(), kUser, kUser), 0) << file;
      ASSERT_EQ(::chmod(file.c_str(), 0600), 0) << file;
    }
  }
  PlayerProcess p(dir.path(),
                  {"--headless", "--frames", "3", "--audio-out", out + "/out.wav", "--screenshot", out + "/s.png"});
  EXPECT_EQ(p.Wait(), 0) << p.Stderr();
  std::set<std::string> want = users;
  want.insert({"out.wav", "s.png"});
  EXPECT_EQ(Names(out), want);
  for (const std::string& name : users) EXPECT_EQ(ReadFile(out + "/" + name), "the user's notes") << name;
  EXPECT_EQ(Names(saves), (std::set<std::string>{"Story01.dat", "Story02.dat"}));
  want = users;
  want.insert("Story02.dat");
  EXPECT_EQ(Names(synced), want);
}

// In a container the player is PID 1 in every run, so the files of runs
// killed there are named with the next run's own number. The next run takes
// them as it starts (nothing of its own exists yet), beside its outputs,
// where saves live and where a save's link leads, and writes its output
// there however many gathered. The run is made PID 1 here in a
// process-number namespace of its own.
TEST(UnfinishedOutputE2E, ARunAsPidOneRemovesTheFilesOfKilledPidOnes) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a forked child of a threaded test process ends in the thread sanitizer's own report";
#endif
  constexpr int kNoNamespace = 77;
  TempDir dir;
  fixture::WriteMinimalProject(dir.path());
  const std::string out = dir / "out";
  const std::string saves = dir / "user_data/story";
  std::filesystem::create_directory(out);
  std::filesystem::create_directories(saves);
  const std::string synced = dir / "synced";
  std::filesystem::create_directory(synced);
  std::filesystem::create_symlink(synced + "/Story03.dat", saves + "/Story03.dat");  // not made yet
  for (int n = 0; n < 20; ++n) {
    const std::string name = "/.tumblewright-1-" + std::to_string(n) + ".part";
    std::ofstream(out + name) << "a picture cut short";
    std::ofstream(saves + name) << "a save cut short";
    std::ofstream(synced + name) << "a save cut short";
  }
  const pid_t helper = ::fork();
  ASSERT_GE(helper, 0);
  if (helper == 0) {
    // The first child made after this is PID 1 of a new namespace.
    if (::unshare(CLONE_NEWPID) != 0) ::_exit(kNoNamespace);
    PlayerProcess p(dir.path(), {"--headless", "--frames", "3", "--screenshot", out + "/s.png"});
    const int status = p.Wait();
    std::ofstream(dir / "player-stderr.txt") << p.Stderr();
    ::_exit(status < 0 ? 99 : status);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(helper, &status, 0), helper);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == kNoNamespace) GTEST_SKIP() << "no process-number namespace may be made here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << ReadFile(dir / "player-stderr.txt");
  EXPECT_EQ(Names(out), std::set<std::string>{"s.png"});
  EXPECT_EQ(Names(saves), std::set<std::string>{"Story03.dat"});
  EXPECT_EQ(Names(synced), std::set<std::string>{});
}

// However many files an output's folder holds, the run reads it once (to
// remove what killed runs left), never once per output: counted as the
// folder's opens, which the kernel reports as they happen.
TEST(UnfinishedOutputE2E, AnOutputsFolderIsReadOnceInARun) {
  constexpr int kShots = 40;
  TempDir dir;
  fixture::WriteMinimalProject(dir.path());
  const std::string out = dir / "out";
  std::filesystem::create_directory(out);
  for (int i = 0; i < 1000; ++i) std::ofstream(out + "/old-" + std::to_string(i) + ".png");
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, out.c_str(), IN_OPEN), 0);
  std::vector<std::string> args = {"--headless", "--frames", std::to_string(kShots + 2)};
  for (int i = 1; i <= kShots; ++i) {
    args.insert(args.end(), {"--screenshot-at", std::to_string(i), out + "/" + std::to_string(i) + ".png"});
  }
  PlayerProcess p(dir.path(), args);
  EXPECT_EQ(p.Wait(), 0) << p.Stderr();
  int opens = 0;
  alignas(inotify_event) char buf[64 * 1024];
  for (ssize_t n; (n = ::read(watch, buf, sizeof buf)) > 0;) {
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
      if (e->len == 0 && (e->mask & IN_ISDIR)) ++opens;  // the folder itself, not a file in it
      at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
    }
  }
  ::close(watch);
  EXPECT_LE(opens, 1);
  for (int i = 1; i <= kShots; ++i) EXPECT_TRUE(std::filesystem::exists(out + "/" + std::to_string(i) + ".png")) << i;
  EXPECT_EQ(Names(out).size(), 1000u + kShots);
}

// An output to standard output when the run began with it closed (">&-")
// cannot be made: the run says so and ends with status 1, as a shell's own
// redirection to a closed stream fails.
TEST(UnfinishedOutputE2E, AnOutputToAClosedStandardOutputFails) {
  TempDir dir;
  fixture::WriteMinimalProject(dir.path());
  const std::string lock = "TW_LOCK_FILE=" + (dir / "player.lock");
  std::vector<char*> env = {const_cast<char*>(lock.c_str())};
  for (char** e = environ; *e; ++e) env.push_back(*e);
  env.push_back(nullptr);
  for (const char* option : {"--screenshot", "--audio-out"}) {
    SCOPED_TRACE(option);
    const std::string err = dir / (std::string(option + 2) + ".err");
    const std::string player = e2e::PlayerPath();
    std::vector<std::string> args = {player, "--project", dir.path(), "--headless", "--frames", "3", option,
                                     "/dev/stdout"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, 1);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    ASSERT_EQ(::posix_spawn(&pid, player.c_str(), &actions, nullptr, argv.data(), env.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(e2e::kHangGuardMs);
    while (::waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > until) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        FAIL() << "the run hung";
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const std::string said = ReadFile(err);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << " " << said;
    EXPECT_NE(said.find("cannot write /dev/stdout: standard output is closed"), std::string::npos) << said;
  }
}

// A standard stream closed at start is known by what stands on it, not by a
// process number: in a PID namespace that keeps its parent's /proc (as a
// sandbox makes one), where /proc numbers the player otherwise than the
// player numbers itself, every name that leads to it is refused in the same
// words, and an open standard output is written whole through the same
// names. The frame report fails there as any write to a closed stream
// fails, and says so, in any namespace. A closed standard input named as the
// input script (where the stand-in would read as a script with no keys) is
// refused in the same words, with the status of a script that cannot be read.
TEST(UnfinishedOutputE2E, AClosedStandardStreamIsKnownInEveryPidNamespace) {
  const std::vector<std::string> ns = e2e::PidNamespaceLauncher(false);
  TempDir dir;
  fixture::WriteMinimalProject(dir.path());
  ASSERT_EQ(::symlink("/dev/stdout", (dir / "to-stdout").c_str()), 0);
  ASSERT_EQ(::symlink("/dev/stdin", (dir / "to-stdin").c_str()), 0);
  const std::string closedOut = "cannot write %: standard output is closed";
  const std::string closedIn = "tumblewright: %: standard input is closed";
  const struct {
    bool inNamespace;
    const char* closes;  // the shell's redirection that closes a stream, or ""
    std::vector<std::string> args;
    int status;
    std::string said;  // on standard error, % standing for the output's name
  } cases[] = {
      {true, "1>&-", {"--screenshot", "/dev/stdout"}, 1, closedOut},
      {true, "1>&-", {"--screenshot", "/proc/self/fd/1"}, 1, closedOut},
      {true, "1>&-", {"--screenshot", "//dev/stdout"}, 1, closedOut},
      {true, "1>&-", {"--screenshot", dir / "to-stdout"}, 1, closedOut},
      {true, "1>&-", {"--audio-out", "/dev/stdout"}, 1, closedOut},
      // Standard error closed: nothing can be said, but the status tells.
      {true, "2>&-", {"--screenshot", "/dev/stderr"}, 1, ""},
      {true, "", {"--screenshot", "/dev/stdout"}, 0, ""},
      {true, "1>&-", {"--fps-report"}, 1, "cannot write the frame report: standard output is closed"},
      {false, "1>&-", {"--fps-report"}, 1, "cannot write the frame report: standard output is closed"},
      {true, "0<&-", {"--input", "/dev/stdin"}, 2, closedIn},
      {true, "0<&-", {"--input", "/proc/self/fd/0"}, 2, closedIn},
      {true, "0<&-", {"--input", dir / "to-stdin"}, 2, closedIn},
      {false, "0<&-", {"--input", "/dev/stdin"}, 2, closedIn},
  };
  bool skipped = false;
  for (const auto& c : cases) {
    const std::string& name = c.args.back();
    SCOPED_TRACE(name + (c.inNamespace ? ", in a PID namespace, " : ", ") + (*c.closes ? c.closes : "open"));
    if (c.inNamespace && ns.empty()) {
      skipped = true;
      continue;
    }
    std::vector<std::string> launcher = c.inNamespace ? ns : std::vector<std::string>{};
    launcher.insert(launcher.end(), {"/bin/bash", "-c", std::string("exec ") + c.closes + "; exec \"$0\" \"$@\""});
    std::vector<std::string> args = {"--headless", "--frames", "3"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    PlayerProcess p(dir.path(), args, {}, {}, launcher);
    EXPECT_EQ(p.Wait(), c.status) << p.Stderr();
    std::string said = c.said;
    if (const size_t at = said.find('%'); at != std::string::npos) said.replace(at, 1, name);
    if (!said.empty()) {
      EXPECT_NE(p.Stderr().find(said), std::string::npos) << p.Stderr();
    }
    // Open, the stream holds the picture whole.
    if (!*c.closes) {
      const std::string out = p.Stdout();
      EXPECT_EQ(out.substr(0, 8), "\x89PNG\r\n\x1a\n");
      EXPECT_NE(out.find("IEND"), std::string::npos);
    }
  }
  if (skipped) GTEST_SKIP() << "no PID namespace can be made here (neither root nor user namespaces)";
}

// The bytes of the PNG at the start of `bytes`, up to the end of its IEND
// chunk; empty when it holds no whole PNG there.
std::string PngAtStart(const std::string& bytes) {
  if (bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return {};
  for (size_t at = 8; at + 12 <= bytes.size();) {
    const auto b = [&bytes](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])); };
    const uint32_t length = b(at) << 24 | b(at + 1) << 16 | b(at + 2) << 8 | b(at + 3);
    const size_t end = at + 12 + length;
    if (end > bytes.size()) return {};
    if (bytes.compare(at + 4, 4, "IEND") == 0) return bytes.substr(0, end);
    at = end;
  }
  return {};
}

// An output named for the file that standard output is open on (a shell's
// `>file`, reached as /dev/stdout, /proc/self/fd/1 or by the file's own
// name) is written through the stream, where the stream stands: the frame
// report follows it whole, as through a pipe, where a second writer from
// the file's start would leave the report over the picture's head. What the
// stream held before stays before it (`>>`, or what the shell wrote first),
// and a recording's sizes are where its header is.
TEST(UnfinishedOutputE2E, AnOutputIntoStandardOutputsFileIsFollowedByTheReport) {
  TempDir dir;
  fixture::WriteMinimalProject(dir.path());
  constexpr uint32_t kWavData = 3 * 735 * 4;  // 3 frames of 735 stereo 16-bit samples
  const struct {
    const char* option;
    const char* name;
    const char* shell;   // sets up standard output, then the player runs
    const char* before;  // what the file holds before the output
  } cases[] = {
      {"--screenshot", "/dev/stdout", "exec >out.txt", ""},
      {"--screenshot", "/proc/self/fd/1", "exec >out.txt", ""},
      {"--screenshot", "out.txt", "exec >out.txt", ""},
      {"--screenshot", "/dev/stdout", "echo before >out.txt; exec >>out.txt", "before\n"},
      {"--audio-out", "/dev/stdout", "exec >out.txt; echo before", "before\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.option) + " " + c.name + " after: " + c.shell);
    std::remove((dir / "out.txt").c_str());
    PlayerProcess p(dir.path(), {"--headless", "--frames", "3", "--fps-report", c.option, c.name}, {}, {},
                    {"/bin/bash", "-c", std::string(c.shell) + "; exec \"$0\" \"$@\""});
    ASSERT_EQ(p.Wait(), 0) << p.Stderr();
    const std::string all = ReadFile(dir / "out.txt");
    ASSERT_EQ(all.substr(0, std::strlen(c.before)), c.before) << all.substr(0, 64);
    const std::string rest = all.substr(std::strlen(c.before));
    size_t length = 0;
    if (std::string(c.option) == "--screenshot") {
      const std::string png = PngAtStart(rest);
      ASSERT_FALSE(png.empty()) << rest.substr(0, 64);
      host::DecodedImage img;
      ASSERT_TRUE(host::DecodeImage(reinterpret_cast<const uint8_t*>(png.data()), png.size(), img));
      EXPECT_EQ(img.width, 640);
      EXPECT_EQ(img.height, 480);
      length = png.size();
    } else {
      ASSERT_GE(rest.size(), 44u + kWavData) << rest.substr(0, 64);
      const auto u32 = [&rest](size_t at) {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(rest[at + i]);
        return v;
      };
      EXPECT_EQ(rest.substr(0, 4), "RIFF");
      EXPECT_EQ(u32(4), 36 + kWavData);
      EXPECT_EQ(rest.substr(36, 4), "data");
      EXPECT_EQ(u32(40), kWavData);
      length = 44 + kWavData;
    }
    const std::string report = rest.substr(length);
    EXPECT_EQ(report.rfind("frames 3 mean_ms ", 0), 0u) << report;
    EXPECT_EQ(report.find('\n'), report.size() - 1) << report;
  }
}

// A run that ends in an error (here a damaged Block.bmp, read as the stage
// given at start begins) publishes none of the outputs it was still to
// finish (a frame's screenshot included), and says so: a free name stays free, a file that was there keeps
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
    const std::string wav = out + "/out.wav", shot = out + "/shot.png", at = out + "/at.png";
    if (c.there) {
      std::ofstream(wav, std::ios::binary) << kOld;
      std::ofstream(shot, std::ios::binary) << kOld;
      std::ofstream(at, std::ios::binary) << kOld;
    }
    if (c.linked) std::filesystem::create_hard_link(wav, out + "/second-name.wav");
    const std::set<std::string> before = Names(out);
    PlayerProcess p(dir / "game", {"--headless", "--frames", "120", "--audio-out", wav, "--screenshot", shot,
                                   "--screenshot-at", "119", at, "data/stg4/w01-1.stg4_816"});
    EXPECT_EQ(p.Wait(), 1) << p.Stderr();
    const std::string said = p.Stderr();
    EXPECT_NE(said.find("bmp/Block.bmp"), std::string::npos) << said;
    EXPECT_NE(said.find(shot + ": not written: the run ended in an error"), std::string::npos) << said;
    // A frame the run did not come to, as the frames it came to are told.
    EXPECT_NE(said.find(at + ": not written: the run ended in an error"), std::string::npos) << said;
    EXPECT_NE(said.find(wav + (c.linked ? ": left unfinished" : ": not written") + ": the run ended in an error"),
              std::string::npos)
        << said;
    EXPECT_EQ(Names(out), before);
    if (c.there) {
      EXPECT_TRUE(ReadFile(shot) == kOld) << "the screenshot's old bytes are lost";
      EXPECT_TRUE(ReadFile(at) == kOld) << "the frame's screenshot's old bytes are lost";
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

// A screenshot of a frame the run never shows is an output asked for and not
// made: named with the frame, status 1, and no file, while a frame the run
// showed is written. A run asked to end before the frame names it too, and
// the recording the signal cut, and then ends by the signal.
TEST(UnfinishedOutputE2E, AShotOfAFrameNeverShownIsNamed) {
  const struct {
    const char* name;
    const char* frames;
    bool terminate;  // a termination request once a few frames are shown
    int status;
    const char* said;  // after the name
  } cases[] = {
      {"past the last frame", "5", false, 1, ": frame 50 was never shown; not written"},
      {"after a termination", "100000", true, 128 + SIGTERM, ": not written: the run ended before frame 50 was shown"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    fixture::WriteMinimalProject(dir.path());
    const std::string never = dir / "never.png", shown = dir / "shown.png";
    // A frame the terminated run cannot reach before the request: it waits
    // on the reader of a FIFO at frame 3.
    const std::string hold = dir / "hold";
    std::vector<std::string> args = {"--headless", "--frames", c.frames, "--screenshot-at", "50", never,
                                     "--screenshot-at", "2", shown};
    const std::string wav = dir / "rec.wav";
    if (c.terminate) {
      ASSERT_EQ(::mkfifo(hold.c_str(), 0644), 0);
      args.insert(args.end(), {"--screenshot-at", "3", hold, "--audio-out", wav});
    }
    PlayerProcess p(dir.path(), args);
    if (c.terminate) {
      const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(e2e::kHangGuardMs);
      while (p.Running() && p.Stderr().find("waiting for a reader of " + hold) == std::string::npos &&
             std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      p.Signal(SIGTERM);
    }
    EXPECT_EQ(p.Wait(), c.status) << p.Stderr();
    EXPECT_NE(p.Stderr().find(never + c.said), std::string::npos) << p.Stderr();
    EXPECT_FALSE(std::filesystem::exists(never));
    EXPECT_TRUE(std::filesystem::exists(shown));
    EXPECT_EQ(p.Stderr().find(shown + ":"), std::string::npos) << p.Stderr();
    if (c.terminate) {
      // What was recorded keeps its name, and the cut is said.
      EXPECT_EQ(ReadFile(wav).substr(0, 4), "RIFF");
      EXPECT_NE(p.Stderr().find(wav + ": cut short: the run was asked to end"), std::string::npos) << p.Stderr();
    }
    EXPECT_EQ(p.Stderr().find("ERROR: AddressSanitizer"), std::string::npos) << p.Stderr();
  }
}

}  // namespace e2e_unfinished_output_e2e_test
