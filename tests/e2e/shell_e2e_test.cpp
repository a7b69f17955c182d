// The real player, headless: an orderly end on every way out.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "fixtures/minimal_project.h"
#include "host/instance_lock.h"
#include "player_process.h"

namespace e2e_shell_e2e_test {

using e2e::PlayerProcess;
using e2e::ReadFile;
using e2e::TempDir;

// Waits until the lock file names a pid: the player then runs its start-up.
bool WaitForLockHolder(const std::string& lockFile, int timeoutMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    if (ReadFile(lockFile).find('\n') != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(ShellE2E, HeadlessRunEndsInOrder) {
  TempDir dir;
  fixture::WriteMinimalProject(dir.path());
  PlayerProcess p(dir.path(), {"--headless", "--frames", "120", "--fps-report", "--screenshot", "shot.png"});
  ASSERT_EQ(p.Wait(), 0) << p.Stderr();
  std::string report = ReadFile(dir / "Report_Game.txt");
  EXPECT_EQ(report.rfind("App : ver 816\r\n", 0), 0u) << report;
  EXPECT_EQ(p.Stdout().rfind("frames 120 mean_ms ", 0), 0u) << p.Stdout();
  // The frame figures are processor time: the thread's own work, and the
  // whole process's beside it, which can only be as large or larger.
  // The start-up is the wall time to the first picture.
  double mean = 0, p50 = 0, p99 = 0, max = 0, process = 0, startup = 0;
  ASSERT_EQ(std::sscanf(p.Stdout().c_str(),
                        "frames 120 mean_ms %lf p50_ms %lf p99_ms %lf max_ms %lf process_cpu_ms %lf startup_ms %lf",
                        &mean, &p50, &p99, &max, &process, &startup),
            6)
      << p.Stdout();
  EXPECT_GT(mean, 0.0);
  EXPECT_LE(p99, max);
  EXPECT_GE(process, mean);
  EXPECT_GT(startup, 0.0);
  // The worst frame is named by its number and its scene, so that a hitch
  // can be found: the run never leaves the title, and the first frame has no
  // frame before it to measure from.
  long worst = 0;
  char scene[32] = {};
  const size_t at = p.Stdout().find(" worst_frame ");
  ASSERT_NE(at, std::string::npos) << p.Stdout();
  ASSERT_EQ(std::sscanf(p.Stdout().c_str() + at, " worst_frame %ld worst_scene %31s", &worst, scene), 2) << p.Stdout();
  EXPECT_GE(worst, 2);
  EXPECT_LE(worst, 120);
  EXPECT_STREQ(scene, "title");
  // Beside the work, the wall time of the frames from one hand-over of a
  // picture to the next: a frame takes at least as long as it works.
  double wallP50 = 0, wallMax = 0;
  long wallWorst = 0;
  char wallScene[32] = {};
  const size_t wallAt = p.Stdout().find(" wall_p50_ms ");
  ASSERT_NE(wallAt, std::string::npos) << p.Stdout();
  ASSERT_EQ(std::sscanf(p.Stdout().c_str() + wallAt, " wall_p50_ms %lf wall_max_ms %lf wall_worst_frame %ld "
                        "wall_worst_scene %31s", &wallP50, &wallMax, &wallWorst, wallScene),
            4)
      << p.Stdout();
  EXPECT_GT(wallP50, 0.0);
  EXPECT_LE(wallP50, wallMax);
  EXPECT_GE(wallMax + 0.01, max);
  EXPECT_GE(wallWorst, 2);
  EXPECT_LE(wallWorst, 120);
  EXPECT_STREQ(wallScene, "title");
  // And the worst work once the scene has run a second: the title's first 60
  // frames are left out.
  double settledMax = 0;
  long settledWorst = 0;
  const size_t settledAt = p.Stdout().find(" settled_max_ms ");
  ASSERT_NE(settledAt, std::string::npos) << p.Stdout();
  ASSERT_EQ(std::sscanf(p.Stdout().c_str() + settledAt, " settled_max_ms %lf settled_worst_frame %ld", &settledMax,
                        &settledWorst),
            2)
      << p.Stdout();
  EXPECT_GT(settledMax, 0.0);
  EXPECT_LE(settledMax, max);
  EXPECT_GE(settledWorst, 61);
  EXPECT_LE(settledWorst, 120);
  std::string png = ReadFile(dir / "shot.png");
  ASSERT_GE(png.size(), 8u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
}

TEST(ShellE2E, CommandLine) {
  TempDir dir;
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* inStdout;
    const char* inStderr;
  } cases[] = {
      {{"--version"}, 0, "816", ""},
      {{"--help"}, 0, "--headless", ""},
      {{"--help"}, 0, "FRAME KEY KEY ...", ""},  // the input script's format
      {{"--bogus"}, 2, "", "usage:"},
      {{"--frames"}, 2, "", "usage:"},
      {{"--frames", "x"}, 2, "", "usage:"},
      {{"a.stg4", "b.stg4"}, 2, "", "usage:"},
      {{"--audio-out", "a.wav"}, 2, "", "usage:"},
      {{"--project", "/nonexistent/folder"}, 2, "", "project"},
  };
  for (const Case& c : cases) {
    PlayerProcess p(dir.path(), c.args);
    EXPECT_EQ(p.Wait(), c.status) << c.args[0];
    EXPECT_NE(p.Stdout().find(c.inStdout), std::string::npos) << c.args[0];
    EXPECT_NE(p.Stderr().find(c.inStderr), std::string::npos) << c.args[0];
  }
}

TEST(ShellE2E, ProjectFolderIsTheRunFolder) {
  TempDir dir;
  TempDir project;
  fixture::WriteMinimalProject(project.path());
  PlayerProcess p(dir.path(), {"--project", project.path(), "--headless", "--frames", "3", "--screenshot", "s.png"});
  ASSERT_EQ(p.Wait(), 0) << p.Stderr();
  EXPECT_NE(ReadFile(project / "Report_Game.txt").find("App : ver 816"), std::string::npos);
  EXPECT_FALSE(ReadFile(dir / "s.png").empty());  // output files stay where the caller named them
}

TEST(ShellE2E, ReportLogThatCannotBeCreatedEndsTheRun) {
  TempDir dir;
  ASSERT_EQ(mkdir((dir / "Report_Game.txt").c_str(), 0755), 0);  // a folder where the log should go
  PlayerProcess p(dir.path(), {"--headless", "--frames", "5"});
  EXPECT_EQ(p.Wait(), 1);
  EXPECT_NE(p.Stderr().find("Report_Game.txt"), std::string::npos) << p.Stderr();
  EXPECT_TRUE(ReadFile(dir / "player.lock").empty());  // it ended before taking the single instance
}

// Each of the three ends the run in order (the recording takes its name,
// no temporary file stays, the cut is said), and then ends the process by
// the signal itself, so that its caller knows what ended it.
TEST(ShellE2E, TerminationSignalsEndInOrderThenByTheSignal) {
  for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    TempDir dir;
    fixture::WriteMinimalProject(dir.path());
    PlayerProcess p(dir.path(), {"--headless", "--audio-out", "rec.wav"});
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(e2e::kHangGuardMs);
    while (p.Running() && p.Frames() < 10 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(p.Running()) << p.Stderr();
    p.Signal(sig);
    EXPECT_EQ(p.Wait(), 128 + sig) << p.Stderr();
    EXPECT_EQ(ReadFile(dir / "rec.wav").substr(0, 4), "RIFF");
    EXPECT_NE(p.Stderr().find(dir / "rec.wav: cut short: the run was asked to end"), std::string::npos)
        << p.Stderr();
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      EXPECT_NE(e.path().filename().string().rfind(".tumblewright-", 0), 0u) << e.path();
  }
}

// Waits until the run has shown `frames` frames; false when it ended first.
bool WaitForFrames(PlayerProcess& p, long frames) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(e2e::kHangGuardMs);
  while (p.Running() && p.Frames() < frames && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return p.Running() && p.Frames() >= frames;
}

// As the first process of a PID namespace (a container's main process) the
// signal that the orderly end raises again is one the kernel drops: the run
// ends in the same order, and its status is the one a shell gives a run the
// signal ended.
TEST(ShellE2E, AsTheFirstProcessOfAPidNamespaceASignalEndsWithItsStatus) {
  const std::vector<std::string> ns = e2e::PidNamespaceLauncher(true);
  if (ns.empty()) GTEST_SKIP() << "no PID namespace can be made here (neither root nor user namespaces)";
  for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    TempDir dir;
    fixture::WriteMinimalProject(dir.path());
    PlayerProcess p(dir.path(), {"--headless", "--frames", "100000", "--audio-out", "rec.wav"}, {}, {}, ns);
    ASSERT_TRUE(WaitForFrames(p, 10)) << p.Stderr();
    const pid_t player = e2e::FirstChild(p.Pid());
    ASSERT_GT(player, 0);
    // The player itself, as PID 1 of its namespace.
    const std::string status = ReadFile("/proc/" + std::to_string(player) + "/status");
    ASSERT_NE(status.find("NSpid:\t" + std::to_string(player) + "\t1\n"), std::string::npos) << status;
    ::kill(player, sig);
    // The launcher ends as its command did: by the same status.
    EXPECT_EQ(p.Wait(), 128 + sig) << p.Stderr();
    EXPECT_NE(p.Stderr().find(dir / "rec.wav: cut short: the run was asked to end"), std::string::npos)
        << p.Stderr();
    EXPECT_EQ(ReadFile(dir / "rec.wav").substr(0, 4), "RIFF");
  }
}

// A blocked standard stream (a full pipe that nobody reads, as a terminal
// stopped with Ctrl-S) holds no run asked to end: what is still to be
// written there (the frame report, the closing words) is given up at the
// deadline that bounds the outputs, said once on standard error where that
// is not the blocked stream, and the run ends by the signal. Without a
// bound it would wait for a reader for ever.
TEST(ShellE2E, ABlockedStandardStreamHoldsNoRunAskedToEnd) {
  const struct {
    const char* name;
    int fd;  // the stream on the full pipe
    std::vector<std::string> args;
    const char* said;  // on standard error, where that is not the pipe
  } cases[] = {
      {"the frame report", 1, {"--fps-report"},
       "tumblewright: standard output: left unfinished: the run ended before the reader took it all\n"},
      {"the closing words", 2, {"--audio-out", "rec.wav"}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    fixture::WriteMinimalProject(dir.path());
    const std::string fifo = dir / "full";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const int filler = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(filler, 0);
    ASSERT_GT(::fcntl(filler, F_SETPIPE_SZ, 4096), 0);
    const std::string page(4096, 'x');
    while (::write(filler, page.data(), page.size()) > 0) {
    }
    ASSERT_EQ(errno, EAGAIN);
    ::close(filler);
    std::vector<std::string> args = {"--headless", "--frames", "100000"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const std::string redirect = std::to_string(c.fd) + ">'" + fifo + "'";
    PlayerProcess p(dir.path(), args, {}, {}, {"/bin/bash", "-c", "exec \"$0\" \"$@\" " + redirect});
    ASSERT_TRUE(WaitForFrames(p, 10)) << p.Stderr();
    p.Signal(SIGTERM);
    // No frame comes after the signal: the guard counts from it.
    EXPECT_EQ(p.Wait(std::chrono::seconds(60)), 128 + SIGTERM) << p.Stderr();
    if (c.said) {
      EXPECT_NE(p.Stderr().find(c.said), std::string::npos) << p.Stderr();
      EXPECT_EQ(e2e::Count(p.Stderr(), "standard output"), 1) << p.Stderr();
    }
    ::close(reader);
  }
}

// A run of --frames whose last frame was recorded before the signal came
// (it came while that frame's screenshot waited for a reader of its FIFO)
// keeps a whole recording, and does not call it cut: 30 frames at 60 a
// second of 44,100 stereo 16-bit samples a second, behind a 44-byte header.
TEST(ShellE2E, ASignalAfterTheLastFrameCutsNoRecording) {
  TempDir dir;
  fixture::WriteMinimalProject(dir.path());
  const std::string hold = dir / "hold";
  ASSERT_EQ(::mkfifo(hold.c_str(), 0644), 0);
  PlayerProcess p(dir.path(),
                  {"--headless", "--frames", "30", "--audio-out", "rec.wav", "--screenshot-at", "30", hold});
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(e2e::kHangGuardMs);
  while (p.Running() && p.Stderr().find("waiting for a reader of " + hold) == std::string::npos &&
         std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(p.Running()) << p.Stderr();
  p.Signal(SIGTERM);
  EXPECT_EQ(p.Wait(), 128 + SIGTERM) << p.Stderr();
  EXPECT_NE(p.Stderr().find(hold + ": not written: no reader came before the run ended"), std::string::npos)
      << p.Stderr();
  EXPECT_EQ(p.Stderr().find("rec.wav"), std::string::npos) << p.Stderr();
  EXPECT_EQ(ReadFile(dir / "rec.wav").size(), 44u + 30 * 735 * 4);
}

// Ctrl-C in a terminal signals the whole foreground group: the shell that
// runs a script of runs and the run. A shell goes on with its script when
// the run exits normally (it takes the signal as handled); the run ends by
// the signal, so the script stops at the first run.
TEST(ShellE2E, CtrlCStopsAScriptOfRuns) {
  TempDir dir;
  fixture::WriteMinimalProject(dir.path());
  const std::string player = e2e::PlayerPath();
  const std::string run = "'" + player + "' --headless --frames 100000";
  const std::string script = "export TW_LOCK_FILE='" + (dir / "player.lock") + "'; cd '" + dir.path() + "' && " +
                             run + "; " + run + "; echo after";
  const std::string out = dir / "script.out";
  const pid_t shell = fork();
  ASSERT_GE(shell, 0);
  if (shell == 0) {
    setpgid(0, 0);  // a group of its own, as a terminal's foreground job
    for (const int s : {SIGINT, SIGTERM, SIGHUP}) signal(s, SIG_DFL);
    const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || dup2(fd, 1) < 0 || dup2(fd, 2) < 0) _exit(126);
    execl("/bin/bash", "bash", "-c", script.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  setpgid(shell, shell);
  ASSERT_TRUE(WaitForLockHolder(dir / "player.lock", e2e::kHangGuardMs)) << ReadFile(out);
  kill(-shell, SIGINT);
  int status = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(e2e::kHangGuardMs);
  pid_t ended = 0;
  while ((ended = waitpid(shell, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (ended == 0) {
    kill(-shell, SIGKILL);
    waitpid(shell, &status, 0);
    FAIL() << "the script went on: " << ReadFile(out);
  }
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status << "\n" << ReadFile(out);
  EXPECT_EQ(ReadFile(out).find("after"), std::string::npos) << ReadFile(out);
}

// A termination request that comes before the shell starts (here while a
// complaint about the command line waits on a full pipe of standard error,
// whose reader takes nothing) ends the process by the signal too: the
// caller asked for the end, and a script must not go on.
TEST(ShellE2E, SigtermBeforeTheShellStartsEndsByTheSignal) {
  TempDir dir;
  int pipeEnds[2];
  ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
  ASSERT_GT(fcntl(pipeEnds[1], F_SETPIPE_SZ, 4096), 0);
  // Full: the complaint (the usage text, over a kilobyte) cannot go in.
  const int flags = fcntl(pipeEnds[1], F_GETFL);
  ASSERT_EQ(fcntl(pipeEnds[1], F_SETFL, flags | O_NONBLOCK), 0);
  const std::string page(4096, 'x');
  while (write(pipeEnds[1], page.data(), page.size()) > 0) {
  }
  ASSERT_EQ(errno, EAGAIN);
  ASSERT_EQ(fcntl(pipeEnds[1], F_SETFL, flags), 0);
  const std::string player = e2e::PlayerPath();
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(pipeEnds[1], 2);
    signal(SIGTERM, SIG_DFL);
    execl(player.c_str(), player.c_str(), "--no-such-option", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipeEnds[1]);
  // Until the player waits for the pipe to take its write: in the write
  // itself, or in a poll for room.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(e2e::kHangGuardMs);
  const std::string wchan = "/proc/" + std::to_string(pid) + "/wchan";
  auto waiting = [&] {
    const std::string in = ReadFile(wchan);
    return in.find("pipe_write") != std::string::npos || in.find("poll") != std::string::npos;
  };
  while (!waiting() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(waiting()) << ReadFile(wchan);
  kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  close(pipeEnds[0]);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
}

TEST(ShellE2E, SecondInstanceAsksAndRestarts) {
  TempDir dir;
  TempDir dir2;
  fixture::WriteMinimalProject(dir.path());
  fixture::WriteMinimalProject(dir2.path());
  std::string lock = "TW_LOCK_FILE=" + (dir / "lock");
  PlayerProcess first(dir.path(), {"--headless"}, {lock});
  ASSERT_TRUE(WaitForLockHolder(dir / "lock", e2e::kHangGuardMs));

  PlayerProcess no(dir2.path(), {"--headless", "--frames", "5"}, {lock, "TW_BOX_ANSWERS=no"});
  EXPECT_EQ(no.Wait(), 1);  // refused by the lock, and says so
  EXPECT_NE(no.Stderr().find("another player is running"), std::string::npos) << no.Stderr();
  EXPECT_NE(no.Stderr().find("二重起動"), std::string::npos) << no.Stderr();
  EXPECT_NE(no.Stderr().find("Running this program now. Restart?"), std::string::npos);
  EXPECT_TRUE(first.Running());

  // In an English game the question is English alone.
  TempDir en;
  fixture::WriteMinimalProject(en.path(), "Direct3D=1\nWindowMode=1\nEnglish=1\nExit\n");
  PlayerProcess noEn(en.path(), {"--headless", "--frames", "5"}, {lock, "TW_BOX_ANSWERS=no"});
  EXPECT_EQ(noEn.Wait(), 1);
  EXPECT_NE(noEn.Stderr().find("Running this program now. Restart?"), std::string::npos) << noEn.Stderr();
  EXPECT_EQ(noEn.Stderr().find("既に起動しています"), std::string::npos) << noEn.Stderr();
  EXPECT_EQ(noEn.Stderr().find("二重起動"), std::string::npos) << noEn.Stderr();
  EXPECT_TRUE(first.Running());

  PlayerProcess yes(dir2.path(), {"--headless", "--frames", "5"}, {lock, "TW_BOX_ANSWERS=yes"});
  EXPECT_EQ(first.Wait(), 128 + SIGTERM);  // ended in order by the restart's signal
  EXPECT_EQ(yes.Wait(), 0) << yes.Stderr();
  EXPECT_NE(ReadFile(dir2 / "Report_Game.txt").find("App : ver 816"), std::string::npos);
}

TEST(ShellE2E, EditorNotices) {
  TempDir dir;
  fixture::WriteMinimalProject(dir.path());
  std::string sockPath = dir / "editor.sock";
  int fd = e2e::BindNoticeSocket(sockPath);
  ASSERT_GE(fd, 0);
  timeval tv{10, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);

  PlayerProcess p(dir.path(), {"--headless", "--editor", "--editor-socket", "editor.sock", "--frames", "5"});
  ASSERT_EQ(p.Wait(), 0) << p.Stderr();
  auto le32 = [](const unsigned char* b) {
    return static_cast<int32_t>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24);
  };
  std::vector<std::pair<int32_t, int32_t>> got;
  for (int i = 0; i < 2; ++i) {
    unsigned char buf[16];
    ssize_t n = recv(fd, buf, sizeof buf, 0);
    ASSERT_EQ(n, 8);
    got.emplace_back(le32(buf), le32(buf + 4));
  }
  EXPECT_EQ(got, (std::vector<std::pair<int32_t, int32_t>>{{1, 1}, {0, 1}}));
  unsigned char extra[16];
  EXPECT_LT(recv(fd, extra, sizeof extra, MSG_DONTWAIT), 0);  // nothing more
  close(fd);
}

// A holder that takes longer than a moment to end, and a lock file naming a
// stale pid: the restart signals only the process the kernel says holds the
// lock, keeps waiting until it has ended, and then runs holding the lock.
TEST(ShellE2E, RestartWaitsForASlowHolderAndSignalsOnlyIt) {
  TempDir dir;
  fixture::WriteMinimalProject(dir.path());
  const std::string lockPath = dir / "lock";
  pid_t innocent = fork();
  if (innocent == 0) {
    sleep(120);
    _exit(0);
  }
  ASSERT_GT(innocent, 0);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t holder = fork();
  if (holder == 0) {
    static volatile sig_atomic_t asked = 0;
    signal(SIGTERM, [](int) { asked = 1; });
    host::InstanceLock lock;
    if (!lock.TryAcquire(lockPath)) _exit(3);
    // The file now names another process, as a stale or unwritten file would.
    // The descriptor stays open: closing one would drop this process's lock.
    int fd = open(lockPath.c_str(), O_WRONLY | O_TRUNC);
    std::string text = std::to_string(innocent) + "\n";
    if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) _exit(5);
    if (write(ready[1], "r", 1) != 1) _exit(4);
    for (int i = 0; !asked && i < 60000; ++i) usleep(1000);
    usleep(1500 * 1000);  // a slow orderly end
    _exit(0);
  }
  ASSERT_GT(holder, 0);
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  close(ready[0]);
  close(ready[1]);

  PlayerProcess p(dir.path(), {"--headless", "--frames", "600"}, {"TW_LOCK_FILE=" + lockPath, "TW_BOX_ANSWERS=yes"});
  int status = 0;
  ASSERT_EQ(waitpid(holder, &status, 0), holder);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  // The new player takes the lock once the holder has gone.
  bool named = false;
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(e2e::kHangGuardMs);
  while (!named && std::chrono::steady_clock::now() < end) {
    std::string text = ReadFile(lockPath);
    named = !text.empty() && text != std::to_string(innocent) + "\n";
    if (!named) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(named) << ReadFile(lockPath);
  EXPECT_TRUE(p.Running());
  EXPECT_EQ(waitpid(innocent, &status, WNOHANG), 0) << "the pid named in the file was signalled";
  kill(innocent, SIGKILL);
  waitpid(innocent, &status, 0);
  EXPECT_EQ(p.Wait(), 0) << p.Stderr();
}

}  // namespace e2e_shell_e2e_test
