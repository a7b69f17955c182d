// The player on a real X server, as a user on a desktop meets it: the
// display going away, a window destroyed from outside, no display at all.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "fixtures/minimal_project.h"
#include "player_process.h"
#include "x_desktop.h"

namespace e2e_desktop_e2e_test {

using e2e::PlayerProcess;
using e2e::ReadFile;
using e2e::TempDir;
using e2e::XDesktop;

// Generous: a guard against a hang, and sanitizer builds on a busy machine
// run the player many times slower.

// A player on the test's own server. Software rendering keeps GL drivers
// (and their threads) out of sanitizer builds; leaks are checked by the
// headless runs, not against the X libraries.
std::vector<std::string> DesktopEnv(const XDesktop& x, const char* audioDriver = "dummy") {
  return {x.DisplayEnv(), "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=x11", std::string("SDL_AUDIODRIVER=") + audioDriver,
          "SDL_RENDER_DRIVER=software", "ASAN_OPTIONS=detect_leaks=0"};
}

#define START_X(x)                                 \
  XDesktop x;                                      \
  if (!x.Start()) GTEST_SKIP() << x.Error();

TEST(DesktopE2E, LosingTheDisplayEndsInOrder) {
  enum class Loss { KillClient, KillServer, DestroyWindow };
  for (Loss loss : {Loss::KillClient, Loss::KillServer, Loss::DestroyWindow}) {
    SCOPED_TRACE(static_cast<int>(loss));
    START_X(x);
    TempDir dir;
    fixture::WriteMinimalProject(dir.path());
    PlayerProcess p(dir.path(), {"--frames", "100000", "--screenshot", "shot.png", "--fps-report"}, DesktopEnv(x));
    unsigned long window = x.FindWindow(p.Pid(), e2e::kHangGuardMs);
    ASSERT_NE(window, 0u) << p.Stderr();
    // Let the game thread run frames for a while.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(p.Running()) << p.Stderr();
    const char* line = "the connection to the display was lost";
    switch (loss) {
      case Loss::KillClient: x.KillClient(window); break;
      case Loss::KillServer: x.KillServer(); break;
      case Loss::DestroyWindow:
        x.DestroyWindow(window);
        line = "the window was destroyed";
        break;
    }
    EXPECT_EQ(p.Wait(), 1) << p.Stderr();
    std::string report = ReadFile(dir / "Report_Game.txt");
    EXPECT_NE(report.find(line), std::string::npos) << report;
    EXPECT_EQ(p.Stderr().find("free()"), std::string::npos) << p.Stderr();
    // The files written before the loss are whole.
    EXPECT_FALSE(ReadFile(dir / "data/System.dat").empty());
    // The screenshot asked for is named, and none is written.
    EXPECT_NE(p.Stderr().find("shot.png: not written: the run ended in an error"), std::string::npos)
        << p.Stderr();
    EXPECT_FALSE(std::filesystem::exists(dir / "shot.png"));
    // The frame report asked for is printed.
    EXPECT_EQ(p.Stdout().rfind("frames ", 0), 0u) << p.Stdout() << p.Stderr();
  }
}

// Another X client destroys the window at each moment of a run: before it
// is shown, as it shows, at the first frame, amid the frames. The run
// notices, names what it does not make, and ends with status 1, or by the
// signal when SIGTERM follows the destroy; Xlib's own handler never speaks.
TEST(DesktopE2E, WindowDestroyedFromOutsideAtAnyMomentEndsInOrder) {
  enum class Moment { BeforeShown, WhenShown, FirstFrame, AmidFrames };
  // A hang guard only: a run ends within about a second of the destroy.
  constexpr auto kEndGuard = std::chrono::seconds(60);
  for (Moment moment : {Moment::BeforeShown, Moment::WhenShown, Moment::FirstFrame, Moment::AmidFrames}) {
    for (bool terminate : {false, true}) {
      SCOPED_TRACE(testing::Message() << "moment " << static_cast<int>(moment) << (terminate ? ", SIGTERM" : ""));
      START_X(x);
      TempDir dir;
      fixture::WriteMinimalProject(dir.path());
      x.WatchNewWindows();
      PlayerProcess p(dir.path(), {"--frames", "100000", "--screenshot", "shot.png", "--fps-report"}, DesktopEnv(x));
      auto waitFrames = [&p](long n) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(e2e::kHangGuardMs);
        while (p.Frames() < n && p.Running() && std::chrono::steady_clock::now() < end)
          std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return p.Frames() >= n;
      };
      switch (moment) {
        case Moment::BeforeShown: {
          // SDL may replace its first window by another before the game
          // window is settled: whichever is there goes.
          int destroyed = -1;
          while (destroyed < 0) {
            const unsigned long window = x.NewWindow(p.Pid(), e2e::kHangGuardMs);
            ASSERT_NE(window, 0u) << p.Stderr();
            destroyed = x.DestroyUnshownWindow(window);
          }
          EXPECT_EQ(destroyed, 1) << "the window was shown before the destroy";
          break;
        }
        case Moment::WhenShown: {
          const unsigned long window = x.MappedWindow(p.Pid(), e2e::kHangGuardMs);
          ASSERT_NE(window, 0u) << p.Stderr();
          x.DestroyWindow(window);
          break;
        }
        case Moment::FirstFrame:
        case Moment::AmidFrames: {
          ASSERT_TRUE(waitFrames(moment == Moment::FirstFrame ? 1 : 60)) << p.Stderr();
          const unsigned long window = x.FindWindow(p.Pid(), e2e::kHangGuardMs);
          ASSERT_NE(window, 0u) << p.Stderr();
          x.DestroyWindow(window);
          break;
        }
      }
      if (terminate) p.Signal(SIGTERM);
      const int status = p.Wait(kEndGuard);
      const std::string err = p.Stderr();
      if (terminate) {
        // The signal may come after the run's end.
        EXPECT_TRUE(status == 128 + SIGTERM || status == 1) << status << err;
      } else {
        EXPECT_EQ(status, 1) << err;
        EXPECT_NE(ReadFile(dir / "Report_Game.txt").find("the window was destroyed"), std::string::npos) << err;
      }
      EXPECT_NE(err.find("shot.png: not written"), std::string::npos) << err;
      EXPECT_EQ(err.find("X Error"), std::string::npos) << err;
      EXPECT_FALSE(std::filesystem::exists(dir / "shot.png"));
      // The frame report is printed, or named as not written.
      EXPECT_TRUE(p.Stdout().rfind("frames ", 0) == 0 || err.find("frame report") != std::string::npos)
          << p.Stdout() << err;
    }
  }
}

// A window manager that takes the window's map request and never maps it:
// the show holds the run for a bounded while only, and SIGTERM is answered
// whether it comes during that while or after it. (A window never mapped
// never gets the focus, so the game does not run frames of its own.)
TEST(DesktopE2E, WindowNeverMappedHoldsNothing) {
  for (int delayMs : {0, 3000}) {
    SCOPED_TRACE(testing::Message() << "SIGTERM after " << delayMs << " ms");
    START_X(x);
    TempDir dir;
    fixture::WriteMinimalProject(dir.path());
    x.WatchNewWindowsNeverMapping();
    PlayerProcess p(dir.path(), {"--frames", "100000"}, DesktopEnv(x));
    ASSERT_NE(x.MapRequestedWindow(p.Pid(), e2e::kHangGuardMs), 0u) << p.Stderr();
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    p.Signal(SIGTERM);
    // A hang guard only.
    EXPECT_EQ(p.Wait(std::chrono::seconds(60)), 128 + SIGTERM) << p.Stderr();
    EXPECT_EQ(p.Stderr().find("X Error"), std::string::npos) << p.Stderr();
  }
}

// Waits until the window shows at least `least` pixels of the colour.
bool WaitForColour(XDesktop& x, unsigned long window, unsigned rgb, int least, int timeoutMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    if (x.CountColour(window, rgb) >= least) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

constexpr unsigned kDialogFace = 0xD4D0C8;

TEST(DesktopE2E, StartUpErrorIsDrawnInTheWindowAndAnswered) {
  START_X(x);
  TempDir dir;
  fixture::WriteMinimalProject(dir.path());
  std::remove((dir / "data/WorldMap.dat").c_str());
  PlayerProcess p(dir.path(), {}, DesktopEnv(x));
  unsigned long window = x.FindWindow(p.Pid(), e2e::kHangGuardMs);
  ASSERT_NE(window, 0u) << p.Stderr();
  // The box is one of the program's dialogs, drawn into the game window,
  // and it waits for its answer.
  ASSERT_TRUE(WaitForColour(x, window, kDialogFace, 2000, e2e::kHangGuardMs)) << p.Stderr();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(p.Running());
  x.TapKey(window, "Return");
  EXPECT_EQ(p.Wait(), 1) << p.Stderr();
  // Nothing went to a box of another toolkit or to standard error.
  EXPECT_EQ(p.Stderr().find("WorldMap.dat"), std::string::npos) << p.Stderr();
  EXPECT_NE(ReadFile(dir / "Report_Game.txt").find("WorldMap.dat"), std::string::npos);
}

TEST(DesktopE2E, TerminationEndsAnOpenBox) {
  START_X(x);
  TempDir dir;
  fixture::WriteMinimalProject(dir.path());
  std::remove((dir / "data/WorldMap.dat").c_str());
  PlayerProcess p(dir.path(), {}, DesktopEnv(x));
  unsigned long window = x.FindWindow(p.Pid(), e2e::kHangGuardMs);
  ASSERT_NE(window, 0u) << p.Stderr();
  ASSERT_TRUE(WaitForColour(x, window, kDialogFace, 2000, e2e::kHangGuardMs)) << p.Stderr();
  p.Signal(SIGTERM);
  // The box ends with its default answer, the failed start ends the run,
  // and the signal the process.
  EXPECT_EQ(p.Wait(), 128 + SIGTERM) << p.Stderr();
}

// Where the window's client area settles after the window manager placed it.
bool SettledOrigin(XDesktop& x, unsigned long window, int* ox, int* oy) {
  int lastX = -100000, lastY = -100000, same = 0;
  for (int i = 0; i < 200 && same < 5; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    int cx = 0, cy = 0;
    if (!x.ClientOrigin(window, &cx, &cy)) return false;
    same = cx == lastX && cy == lastY ? same + 1 : 0;
    lastX = cx;
    lastY = cy;
  }
  *ox = lastX;
  *oy = lastY;
  return same >= 5;
}

TEST(DesktopE2E, WindowStaysWhereItWasUnderAWindowManager) {
  START_X(x);
  ASSERT_TRUE(x.StartWindowManager()) << x.Error();
  TempDir dir;
  fixture::WriteMinimalProject(dir.path());
  int firstX = 0, firstY = 0;
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    PlayerProcess p(dir.path(), {}, DesktopEnv(x));
    unsigned long window = x.FindWindow(p.Pid(), e2e::kHangGuardMs);
    ASSERT_NE(window, 0u) << p.Stderr();
    int cx = 0, cy = 0;
    ASSERT_TRUE(SettledOrigin(x, window, &cx, &cy));
    if (run == 0) {
      firstX = cx;
      firstY = cy;
    } else {
      EXPECT_EQ(cx, firstX);
      EXPECT_EQ(cy, firstY);
    }
    p.Signal(SIGTERM);
    ASSERT_EQ(p.Wait(), 128 + SIGTERM) << p.Stderr();
  }
}

TEST(DesktopE2E, StartDialogWindowHasTheGameTitleAndAFixedSize) {
  START_X(x);
  TempDir dir;
  std::filesystem::copy(std::string(TW_BUILD_DIR) + "/sample-game", dir.path(),
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  { std::ofstream(dir / "System.ini", std::ios::binary) << "Direct3D=2\nWindowMode=2\nExit\n"; }
  std::error_code ec;
  std::filesystem::remove(dir / "user_data/Boot.dat", ec);
  PlayerProcess p(dir.path(), {}, DesktopEnv(x));
  unsigned long window = x.FindWindow(p.Pid(), e2e::kHangGuardMs);
  ASSERT_NE(window, 0u) << p.Stderr();
  ASSERT_TRUE(WaitForColour(x, window, kDialogFace, 2000, e2e::kHangGuardMs)) << p.Stderr();
  EXPECT_EQ(x.Title(window), "Meadow Run");
  EXPECT_TRUE(x.FixedSize(window));
  p.Signal(SIGTERM);  // closing the dialog ends the start, in order
  EXPECT_EQ(p.Wait(), 128 + SIGTERM) << p.Stderr();
}

// No sound device: the run goes on silent, says so once in the report log,
// and the sound library prints nothing of its own.
TEST(DesktopE2E, NoSoundDeviceIsOneReportLine) {
  START_X(x);
  TempDir dir;
  fixture::WriteMinimalProject(dir.path());
  std::vector<std::string> env = DesktopEnv(x, "alsa");
  env.push_back("AUDIODEV=tw_no_such_device");
  PlayerProcess p(dir.path(), {"--frames", "30"}, env);
  ASSERT_EQ(p.Wait(), 0) << p.Stderr();
  EXPECT_EQ(p.Stderr().find("ALSA"), std::string::npos) << p.Stderr();
  std::string report = ReadFile(dir / "Report_Game.txt");
  size_t at = report.find("Sound : no sound device");
  EXPECT_NE(at, std::string::npos) << report;
  EXPECT_EQ(report.find("Sound : no sound device", at + 1), std::string::npos);
}

// Full screen covers the whole display, also where no window manager takes
// the window there (a bare X server).
TEST(DesktopE2E, FullScreenCoversTheDisplay) {
  START_X(x);
  TempDir dir;
  fixture::WriteMinimalProject(dir.path(), "Direct3D=1\nWindowMode=0\nExit\n");
  PlayerProcess p(dir.path(), {"--frames", "100000"}, DesktopEnv(x));
  unsigned long window = x.FindWindow(p.Pid(), e2e::kHangGuardMs);
  ASSERT_NE(window, 0u) << p.Stderr();
  int w = 0, h = 0;
  for (int i = 0; i < 200 && !(w == 1024 && h == 768); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    x.Size(window, &w, &h);
  }
  EXPECT_EQ(w, 1024);  // the server's screen
  EXPECT_EQ(h, 768);
  p.Signal(SIGTERM);
  EXPECT_EQ(p.Wait(), 128 + SIGTERM) << p.Stderr();
}

// Before the game window exists the player's boxes come in a small window of
// their own, in the game's language: the second start's question, and a game
// folder the player cannot write into.
TEST(DesktopE2E, BoxesBeforeTheGameWindowHaveAWindowOfTheirOwn) {
  START_X(x);
  TempDir dir;
  fixture::WriteMinimalProject(dir.path());
  const std::string lock = "TW_LOCK_FILE=" + (dir / "lock");
  std::vector<std::string> env = DesktopEnv(x);
  env.push_back(lock);
  PlayerProcess first(dir.path(), {}, env);
  ASSERT_NE(x.FindWindow(first.Pid(), e2e::kHangGuardMs), 0u) << first.Stderr();

  struct Case {
    const char* ini;
    bool unwritable;
    const char* caption;
    const char* key;
  } cases[] = {
      {"Direct3D=1\nWindowMode=1\nExit\n", false, "二重起動", "Escape"},
      {"Direct3D=1\nWindowMode=1\nEnglish=1\nExit\n", false, "Already running", "Escape"},
      {"Direct3D=1\nWindowMode=1\nExit\n", true, "エラー", "Return"},
      {"Direct3D=1\nWindowMode=1\nEnglish=1\nExit\n", true, "Error", "Return"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    TempDir other;
    fixture::WriteMinimalProject(other.path(), c.ini);
    // A folder where the report log should go stands for a folder the
    // player cannot write into (the tests may run with every right).
    if (c.unwritable) {
      ASSERT_TRUE(std::filesystem::create_directory(other / "Report_Game.txt"));
    }
    PlayerProcess second(other.path(), {}, env);
    unsigned long window = x.FindWindow(second.Pid(), e2e::kHangGuardMs);
    ASSERT_NE(window, 0u) << second.Stderr();
    ASSERT_TRUE(WaitForColour(x, window, kDialogFace, 2000, e2e::kHangGuardMs)) << second.Stderr();
    EXPECT_EQ(x.Title(window), c.caption);
    int w = 0, h = 0;
    ASSERT_TRUE(x.Size(window, &w, &h));
    EXPECT_LT(w, 640);  // just the box
    EXPECT_LT(h, 480);
    EXPECT_TRUE(second.Running());  // waiting for its answer
    x.TapKey(window, c.key);
    EXPECT_EQ(second.Wait(), 1) << second.Stderr();
  }
  EXPECT_TRUE(first.Running());  // "No": the first player goes on
  first.Signal(SIGTERM);
  EXPECT_EQ(first.Wait(), 128 + SIGTERM) << first.Stderr();
}

TEST(DesktopE2E, NoDisplayIsAClearErrorAtOnce) {
  TempDir dir;
  fixture::WriteMinimalProject(dir.path());
  PlayerProcess p(dir.path(), {"--frames", "10"}, {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="});
  EXPECT_EQ(p.Wait(), 1);
  EXPECT_NE(p.Stderr().find("no display: set DISPLAY or WAYLAND_DISPLAY, or use --headless"), std::string::npos)
      << p.Stderr();
}

// Free play of the first stage, walking right; F1 on frame 300 opens the
// chooser that saves the attempt, and nobody answers it. Returns once the
// chooser has stayed on screen for a second, with the game's frames stopped
// at the one that opened it.
bool OpenF1ChooserWithNobodyThere(XDesktop& x, PlayerProcess& p) {
  unsigned long window = x.FindWindow(p.Pid(), e2e::kHangGuardMs);
  if (window == 0) return false;
  for (int i = 0; i < 120; ++i) {
    if (!WaitForColour(x, window, kDialogFace, 2000, e2e::kHangGuardMs)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    if (p.Frames() >= 300 && x.CountColour(window, kDialogFace) >= 2000) return true;
  }
  return false;
}

void WriteF1Run(const TempDir& dir) {
  std::filesystem::copy(std::string(TW_BUILD_DIR) + "/sample-game", dir.path(),
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  std::ofstream(dir / "f1.txt") << "20 down\n21\n24 down\n25\n28 down\n29\n32 b1\n33\n200 right\n300 right f1\n301 right\n";
  std::ofstream(dir / "answers") << "type w01-1.stg4_816\nkey enter\n";
}

// What the chooser left in the replay folder (temporary files included).
std::vector<std::string> ReplayFolder(const TempDir& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir / "user_data/rpl4", ec))
    out.push_back(e.path().filename().string());
  return out;
}

// One SIGTERM while the chooser waits for a person: the chooser returns as
// cancelled, the frame loop sees the request and the run ends as it does for
// Escape, writing nothing, within a few seconds of the signal (a guard:
// in order it takes a fraction of this, sanitizers included).
TEST(DesktopE2E, TerminationEndsTheF1ChooserInOrder) {
  constexpr auto kCloseGuard = std::chrono::seconds(5);
  START_X(x);
  ASSERT_TRUE(x.StartWindowManager()) << x.Error();
  TempDir dir;
  WriteF1Run(dir);
  std::vector<std::string> env = DesktopEnv(x);
  env.push_back("TW_DIALOG_SCRIPT=" + (dir / "answers"));
  PlayerProcess p(dir.path(), {"--input", dir / "f1.txt"}, env);
  ASSERT_TRUE(OpenF1ChooserWithNobodyThere(x, p)) << p.Stderr();
  p.Signal(SIGTERM);
  EXPECT_EQ(p.Wait(kCloseGuard), 128 + SIGTERM) << p.Stderr();
  EXPECT_TRUE(ReplayFolder(dir).empty());
}

// The frame that opened the chooser waited for a person: that wait is no
// frame's wall time in the frame report.
TEST(DesktopE2E, FrameReportLeavesOutThePersonsWait) {
  START_X(x);
  TempDir dir;
  WriteF1Run(dir);
  std::vector<std::string> env = DesktopEnv(x);
  env.push_back("TW_DIALOG_SCRIPT=" + (dir / "answers"));
  PlayerProcess p(dir.path(), {"--input", dir / "f1.txt", "--frames", "330", "--fps-report"}, env);
  ASSERT_TRUE(OpenF1ChooserWithNobodyThere(x, p)) << p.Stderr();
  // The person takes at least this long to answer (Escape: no file).
  constexpr int kPersonMs = 6000;
  std::this_thread::sleep_for(std::chrono::milliseconds(kPersonMs));
  x.TapKey(x.FindWindow(p.Pid(), e2e::kHangGuardMs), "Escape");
  ASSERT_EQ(p.Wait(), 0) << p.Stderr();
  EXPECT_TRUE(ReplayFolder(dir).empty());
  const std::string out = p.Stdout();
  const size_t at = out.find(" wall_max_ms ");
  ASSERT_NE(at, std::string::npos) << out;
  double wallMax = 0;
  ASSERT_EQ(std::sscanf(out.c_str() + at, " wall_max_ms %lf", &wallMax), 1) << out;
  EXPECT_LT(wallMax, kPersonMs) << out;
}

// F3 on the clear screen with the ranking set to ask for the name: in a
// window the name dialog waits for its answer before the ranking is
// written. (Headless runs without scripted answers cancel it at once and
// register the preset name.)
TEST(DesktopE2E, RankingByF3AsksForTheNameInTheWindow) {
  START_X(x);
  TempDir dir;
  std::filesystem::copy(std::string(TW_BUILD_DIR) + "/sample-game", dir.path(),
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  // Title: "Free play" (three rows down), the short walk chosen in the file
  // dialog; right to its flag; F3 on the clear screen.
  std::ofstream(dir / "rank.txt") << "20 down\n21\n24 down\n25\n28 down\n29\n32 b1\n33\n200 right\n260\n400 f3\n401\n";
  std::ofstream(dir / "answers") << "type goal.stg4_816\nkey enter\n";
  std::vector<std::string> env = DesktopEnv(x);
  env.push_back("TW_DIALOG_SCRIPT=" + (dir / "answers"));
  PlayerProcess p(dir.path(), {"--input", dir / "rank.txt"}, env);
  unsigned long window = x.FindWindow(p.Pid(), e2e::kHangGuardMs);
  ASSERT_NE(window, 0u) << p.Stderr();
  // The file dialog comes and goes first; the name dialog stays.
  bool staying = false;
  for (int i = 0; i < 120 && !staying; ++i) {
    ASSERT_TRUE(WaitForColour(x, window, kDialogFace, 2000, e2e::kHangGuardMs)) << p.Stderr();
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    staying = x.CountColour(window, kDialogFace) >= 2000;
  }
  ASSERT_TRUE(staying);
  EXPECT_FALSE(std::filesystem::exists(dir / "user_data/free/goal.rkg"));
  x.TapKey(window, "Return");  // the preset name
  for (int i = 0; i < 400 && !std::filesystem::exists(dir / "user_data/free/goal.rkg"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(std::filesystem::exists(dir / "user_data/free/goal.rkg"));
  p.Signal(SIGTERM);
  EXPECT_EQ(p.Wait(), 128 + SIGTERM) << p.Stderr();
}

}  // namespace e2e_desktop_e2e_test
