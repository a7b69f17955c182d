// Start-up over a project folder: every file it cannot use gives the system's
// message and an orderly end.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/minimal_project.h"
#include "fixtures/png_chunks.h"
#include "fixtures/png_claiming_size.h"
#include "host/image_decode.h"
#include "player_process.h"

namespace e2e_startup_e2e_test {

using e2e::PlayerProcess;
using e2e::ReadFile;
using e2e::TempDir;

void Truncate(const std::string& path, size_t size) {
  std::string bytes = ReadFile(path);
  ASSERT_GT(bytes.size(), size) << path;
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes.substr(0, size);
}

TEST(StartupE2E, EachUnusableFileGivesItsMessage) {
  struct Case {
    const char* name;
    void (*damage)(const TempDir& d);
    const char* text;  // in the report log or a box; empty: nothing to look for
    int status;
  } cases[] = {
      {"no data folder", [](const TempDir& d) { std::filesystem::remove_all(d / "data"); },
       "「data」フォルダの作成に失敗…\r\n「default」フォルダに問題がある可能性があります。", 1},
      {"database file missing", [](const TempDir& d) { std::remove((d / "data/database/Sound.dat").c_str()); },
       "データベースの読み込みに失敗…", 1},
      {"database file damaged", [](const TempDir& d) { Truncate(d / "data/database/Anime.dat", 6); },
       "データベースの読み込みに失敗…", 1},
      {"System.dat missing", [](const TempDir& d) { std::remove((d / "data/System.dat").c_str()); },
       "data/System.dat の読み込みに失敗…", 1},
      {"System.ini without its end line",
       [](const TempDir& d) { std::ofstream(d / "System.ini") << "Direct3D=1\nWindowMode=1\n"; },
       "System.ini の読み込みに失敗しました！", 0},
      {"16 bits in a 32-bit window",
       [](const TempDir& d) { std::ofstream(d / "System.ini") << "Direct3D=1\nWindowMode=1\nBpp=16\nExit\n"; },
       "画面モードが不正です！\nウインドウモードではSystem.iniの設定と画面の色の設定を合わせて下さい！", 1},
      {"24 bits", [](const TempDir& d) { std::ofstream(d / "System.ini") << "Direct3D=1\nBpp=24\nExit\n"; },
       "画面モードが不正です！\nSystem.iniと画面の設定を見直して下さい！", 1},
      {"palette image missing", [](const TempDir& d) { std::remove((d / "bmp/plt/Palette.bmp").c_str()); },
       "bmp/plt/Palette.bmp の読み込みに失敗！", 1},
      {"palette image empty", [](const TempDir& d) { std::ofstream(d / "bmp/plt/Palette.bmp", std::ios::trunc); },
       "bmp/plt/Palette.bmp の読み込みに失敗！", 1},
      {"folder in place of the palette image",
       [](const TempDir& d) {
         std::remove((d / "bmp/plt/Palette.bmp").c_str());
         std::filesystem::create_directory(d / "bmp/plt/Palette.bmp");
       },
       "bmp/plt/Palette.bmp の読み込みに失敗！", 1},
      {"system image missing", [](const TempDir& d) { std::remove((d / "bmp/Debug.bmp").c_str()); },
       "LoadImage Err bmp/Debug.bmp", 1},
      {"system image too large",
       [](const TempDir& d) {
         std::ofstream(d / "bmp/Debug.bmp", std::ios::binary | std::ios::trunc) << fixture::PngClaimingSize(8192, 8192);
       },
       "画像 bmp/Debug.bmp が大きすぎます（8192 × 8192 ピクセル）。", 1},
      {"world map missing", [](const TempDir& d) { std::remove((d / "data/WorldMap.dat").c_str()); },
       "data/WorldMap.dat のロードに失敗！", 1},
      {"common palette damaged", [](const TempDir& d) { Truncate(d / "data/CommonPalette.cplt4", 10); },
       "data/CommonPalette.cplt4 のロードに失敗！", 1},
  };
  for (const Case& c : cases) {
    TempDir dir;
    fixture::WriteMinimalProject(dir.path());
    c.damage(dir);
    PlayerProcess p(dir.path(), {"--headless", "--frames", "3"});
    EXPECT_EQ(p.Wait(), c.status) << c.name << "\n" << p.Stderr();
    std::string said = ReadFile(dir / "Report_Game.txt") + p.Stderr();
    EXPECT_NE(said.find(c.text), std::string::npos) << c.name << "\n" << said;
    EXPECT_EQ(said.find("ERROR: AddressSanitizer"), std::string::npos) << c.name;
  }
}

// A picture that becomes shorter while it is read fails with the reader's
// own words in the report log and the error box, not only its name. The
// system picture is a PNG of many tiny chunks, cut short while the player
// holds still in its reading (TW_STOP_READING_PICTURE stops it once it has
// the picture's size and first bytes), so that the cut comes mid-read
// however fast the player or busy the machine.
TEST(StartupE2E, APictureThatShrinksWhileReadIsToldWithItsReason) {
  TempDir dir;
  fixture::WriteMinimalProject(dir.path());
  const std::string picture = dir / "bmp/Debug.bmp";
  std::vector<uint32_t> px(32 * 32, 0xFF336699u);
  std::vector<uint8_t> png;
  ASSERT_TRUE(host::EncodePng(px.data(), 32, 32, png));
  const std::vector<uint8_t> tiny = fixture::PngChunk("tEXt", {'a', 0});
  {
    std::ofstream f(picture, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(png.data()), 33);  // the signature and IHDR
    for (int i = 0; i < 20000; ++i) f.write(reinterpret_cast<const char*>(tiny.data()), 14);
    f.write(reinterpret_cast<const char*>(png.data() + 33), static_cast<std::streamsize>(png.size() - 33));
  }
  PlayerProcess p(dir.path(), {"--headless", "--frames", "3"}, {"TW_STOP_READING_PICTURE=bmp/Debug.bmp"});
  // Each time the player stops in the picture (once, unless it reads the
  // picture again), the picture is cut the first time, and the run goes on.
  bool cut = false;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(e2e::kHangGuardMs);
  for (;;) {
    siginfo_t info{};
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(p.Pid()), &info, WSTOPPED | WEXITED | WNOHANG | WNOWAIT), 0);
    if (info.si_pid != 0 && info.si_code != CLD_STOPPED) break;  // ended: Wait takes its status
    if (info.si_pid != 0) {
      if (!cut) {
        ASSERT_EQ(::truncate(picture.c_str(), 4096), 0);
        cut = true;
      }
      // Taken, so that the next look sees only a later stop.
      ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(p.Pid()), &info, WSTOPPED | WNOHANG), 0);
      p.Signal(SIGCONT);
    }
    ASSERT_LT(std::chrono::steady_clock::now(), until) << "the run neither stopped in the picture nor ended";
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(cut) << "the player never stopped in the picture";
  EXPECT_EQ(p.Wait(), 1) << p.Stderr();
  const std::string reason = "cannot read file: it became shorter while it was read";
  const std::string report = ReadFile(dir / "Report_Game.txt");
  EXPECT_NE(report.find("LoadImage Err bmp/Debug.bmp: " + reason), std::string::npos) << report;
  EXPECT_NE(p.Stderr().find("bmp/Debug.bmp の読み込みに失敗！\n(" + reason + ")"), std::string::npos) << p.Stderr();
}

// A termination asked for while start-up converts a long sound effect (a
// legal 30 MB WAV, whose whole load takes over ten times as long as a run of
// the sample) ends the run soon, in order and without an error, and then by
// the signal. "Soon" is measured beside the same run without the long sound,
// and scales with it, so that a slow build or a busy machine does not count
// against it. The start-up given up leaves no screenshot: what it would show
// lacks what the loads were to bring.
TEST(StartupE2E, TerminationDuringALongSoundLoadEndsTheRunSoon) {
  TempDir dir;
  e2e::CopySample(dir);
  // The time from SIGTERM, sent as the run opens the sound, to the run's
  // end. Waiting for the open rather than for a while makes sure the signal
  // meets the load, not the start of a process that has not reached its
  // handlers yet (on a loaded machine that can take longer than a second).
  std::string stderrOfLast;
  auto endAfterTermination = [&dir, &stderrOfLast](const char* what) {
    const std::string sound = dir / "wave/sys00.wav";
    const int watch = inotify_init1(IN_CLOEXEC);
    EXPECT_GE(watch, 0);
    EXPECT_GE(inotify_add_watch(watch, sound.c_str(), IN_OPEN), 0);
    std::remove((dir / "shot.png").c_str());
    PlayerProcess p(dir.path(), {"--headless", "--frames", "100000", "--screenshot", "shot.png"});
    pollfd pfd{watch, POLLIN, 0};
    EXPECT_EQ(poll(&pfd, 1, e2e::kHangGuardMs), 1) << what << ": the sound was never opened";
    close(watch);
    EXPECT_TRUE(p.Running()) << what << "\n" << p.Stderr();
    p.Signal(SIGTERM);
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_EQ(p.Wait(), 128 + SIGTERM) << what << "\n" << p.Stderr();
    const auto took = std::chrono::steady_clock::now() - asked;
    stderrOfLast = p.Stderr();
    return took;
  };
  const auto plain = endAfterTermination("the sample game");
  {
    constexpr uint32_t kBytes = 30u << 20;
    std::vector<uint8_t> wav(44 + kBytes);
    auto put32 = [&wav](size_t at, uint32_t v) {
      for (int i = 0; i < 4; ++i) wav[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    std::memcpy(&wav[0], "RIFF", 4);
    put32(4, 36 + kBytes);
    std::memcpy(&wav[8], "WAVEfmt ", 8);
    put32(16, 16);
    put32(20, 1 | 1 << 16);  // PCM, one channel
    put32(24, 8000);
    put32(28, 8000);
    put32(32, 1 | 8 << 16);  // a byte a frame, 8 bits
    std::memcpy(&wav[36], "data", 4);
    put32(40, kBytes);
    for (uint32_t i = 0; i < kBytes; ++i) wav[44 + i] = static_cast<uint8_t>(128 + (i % 64) - 32);
    std::ofstream f(dir / "wave/sys00.wav", std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
  }
  std::remove((dir / "Report_Game.txt").c_str());
  const auto longSound = endAfterTermination("a 30 MB sound effect");
  EXPECT_LT(longSound, 2 * plain + std::chrono::seconds(2));
  EXPECT_FALSE(std::filesystem::exists(dir / "shot.png"));
  EXPECT_NE(stderrOfLast.find("shot.png: not written: the run was asked to end during its start-up"),
            std::string::npos)
      << stderrOfLast;
  const std::string report = ReadFile(dir / "Report_Game.txt");
  EXPECT_EQ(report.find("wave/sys00.wav"), std::string::npos) << report;
}

TEST(StartupE2E, FullScreenRunsNeitherReadNorWriteTheWindowFile) {
  TempDir dir;
  fixture::WriteMinimalProject(dir.path(), "Direct3D=1\nWindowMode=0\nExit\n");
  PlayerProcess p(dir.path(), {"--headless", "--frames", "3"});
  EXPECT_EQ(p.Wait(), 0) << p.Stderr();
  EXPECT_FALSE(std::filesystem::exists(dir / "user_data/Window.dat"));
}

TEST(StartupE2E, MissingStageNamedAtStartLeavesTheTitle) {
  TempDir dir;
  fixture::WriteMinimalProject(dir.path());
  PlayerProcess p(dir.path(), {"--headless", "--frames", "3", "data/stg4/none.stg4"});
  EXPECT_EQ(p.Wait(), 0) << p.Stderr();
  EXPECT_NE(ReadFile(dir / "Report_Game.txt").find("「data/stg4/none.stg4」の読み込みに失敗しました！"),
            std::string::npos);
}

// A headless run has no window on the user's screen: it neither writes a
// position of its stand-in screen over the user's (3000, 2000 would come back
// clamped to that screen) nor makes a file where there was none. Windowed
// runs on a desktop keep theirs (DesktopE2E).
TEST(StartupE2E, HeadlessRunsLeaveTheWindowFileAlone) {
  TempDir dir;
  fixture::WriteMinimalProject(dir.path());
  PlayerProcess fresh(dir.path(), {"--headless", "--frames", "3"});
  ASSERT_EQ(fresh.Wait(), 0) << fresh.Stderr();
  EXPECT_FALSE(std::filesystem::exists(dir / "user_data/Window.dat"));

  const std::string users("\x30\x03\0\0\x05\0\0\0\xb8\x0b\0\0\xd0\x07\0\0\x80\x02\0\0\xe0\x01\0\0\0\0\0\0\0\0\0\0", 32);
  std::ofstream(dir / "user_data/Window.dat", std::ios::binary) << users;
  PlayerProcess p(dir.path(), {"--headless", "--frames", "3"});
  ASSERT_EQ(p.Wait(), 0) << p.Stderr();
  EXPECT_EQ(ReadFile(dir / "user_data/Window.dat"), users);
}

TEST(StartupE2E, FailedStartSendsTheEditorOneEndNotice) {
  TempDir dir;
  fixture::WriteMinimalProject(dir.path());
  std::remove((dir / "data/System.dat").c_str());
  std::string sockPath = dir / "editor.sock";
  int fd = e2e::BindNoticeSocket(sockPath);
  ASSERT_GE(fd, 0);
  PlayerProcess p(dir.path(), {"--headless", "--editor", "--editor-socket", "editor.sock"});
  EXPECT_EQ(p.Wait(), 1);
  std::vector<std::string> got;
  unsigned char buf[16];
  ssize_t n;
  while ((n = recv(fd, buf, sizeof buf, MSG_DONTWAIT)) > 0) got.emplace_back(reinterpret_cast<char*>(buf), n);
  close(fd);
  std::string start("\x01\0\0\0\x01\0\0\0", 8), failed(8, '\0');
  EXPECT_EQ(got, (std::vector<std::string>{start, failed}));
}

// An editor that stopped reading its notices (its socket's queue full, as
// earlier runs left it) holds no run: the player says it waits for it, and a
// termination request ends the run in order; without one, the notice is
// dropped after a few seconds with a line in the report log, and the game
// plays to its last frame.
TEST(StartupE2E, AnEditorThatStoppedReadingHoldsNoRun) {
  for (const bool asked : {true, false}) {
    SCOPED_TRACE(asked ? "asked to end" : "not asked to end");
    TempDir dir;
    fixture::WriteMinimalProject(dir.path());
    const std::string sockPath = dir / "editor.sock";
    const int editor = e2e::BindNoticeSocket(sockPath);
    ASSERT_GE(editor, 0);
    const int earlier = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(earlier, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", sockPath.c_str());
    for (int i = 0; i < 100000; ++i) {
      if (sendto(earlier, "notice!!", 8, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 8) break;
    }
    ASSERT_EQ(errno, EAGAIN);
    PlayerProcess p(dir.path(), {"--headless", "--editor", "--editor-socket", "editor.sock", "--frames", "3"});
    if (asked) {
      const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
      while (p.Stderr().find("waiting for the editor") == std::string::npos && p.Running() &&
             std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      ASSERT_NE(p.Stderr().find("waiting for the editor to take its notice (" + sockPath + ")"), std::string::npos)
          << p.Stderr();
      p.Signal(SIGTERM);
      EXPECT_EQ(p.Wait(), 128 + SIGTERM) << p.Stderr();
    } else {
      // The start notice and the end notice are each given up.
      EXPECT_EQ(p.Wait(std::chrono::minutes(2)), 0) << p.Stderr();
      EXPECT_EQ(p.Frames(), 3);
      const std::string report = ReadFile(dir / "Report_Game.txt");
      EXPECT_NE(report.find("Editor : notice 1 (1) dropped"), std::string::npos) << report;
      EXPECT_NE(report.find("Editor : notice 0 (1) dropped"), std::string::npos) << report;
    }
    close(earlier);
    close(editor);
  }
}

// An input script plays, or the run ends at once with status 2 and a line
// naming it: one that is no script, and one that never ends (a device, or a
// pipe whose writer keeps writing), read to a bound instead of to memory's end.
TEST(StartupE2E, InputScriptPlaysOrIsRefused) {
  struct Case {
    const char* name;
    const char* text;  // written as input.txt, or null
    const char* file;  // the script named, "FIFO" for a FIFO fed without end
    int status;
    const char* said;
  } cases[] = {
      {"good", "# hold right, then let go\n0 right b1\n10\n", "input.txt", 0, ""},
      {"an unknown key", "0 left\n5 nokey\n", "input.txt", 2, "nokey"},
      {"an endless device", nullptr, "/dev/zero", 2, "/dev/zero: not a regular file or a pipe"},
      {"a folder", nullptr, ".", 2, "not a regular file or a pipe"},
      {"an endless pipe", nullptr, "FIFO", 2, "larger than any input script"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    fixture::WriteMinimalProject(dir.path());
    if (c.text) std::ofstream(dir / "input.txt") << c.text;
    std::string file = c.file;
    std::thread feeder;
    std::atomic<bool> ended{false};
    if (file == "FIFO") {
      file = dir / "pipe";
      ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
      feeder = std::thread([file, &ended] {
        // The player's end going away ends the feed; the signal that would
        // bring stays with this thread, blocked.
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
        int fd = -1;
        while (fd < 0 && !ended) {
          fd = ::open(file.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);  // no reader yet: ENXIO
          if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (fd < 0) return;
        ::fcntl(fd, F_SETFL, 0);
        std::string lines;
        for (int i = 0; i < 4096; ++i) lines += "0 left\n";
        while (::write(fd, lines.data(), lines.size()) > 0) {
        }
        ::close(fd);
      });
    }
    PlayerProcess p(dir.path(), {"--headless", "--frames", "20", "--input", file});
    EXPECT_EQ(p.Wait(), c.status) << p.Stderr();
    ended = true;
    if (feeder.joinable()) feeder.join();
    EXPECT_NE(p.Stderr().find(c.said), std::string::npos) << p.Stderr();
  }
}

// The display report reaches the report log in a real run, from the drawing
// layer that started.
TEST(StartupE2E, DisplayReportNamesTheModeAndDepth) {
  struct Case {
    const char* ini;
    const char* lines;
  } cases[] = {
      {"Direct3D=1\nWindowMode=1\nExit\n", "Mode : Window\r\nBpp : 32\r\n"},
      {"Direct3D=1\nWindowMode=0\nBpp=16\nExit\n", "Mode : Fullscreen\r\nBpp : 16\r\n"},
      {"Direct3D=0\nWindowMode=1\nExit\n", "Mode : Window\r\nBpp : 32\r\nVRAM Total : 0.000MB\r\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    fixture::WriteMinimalProject(dir.path(), c.ini);
    PlayerProcess p(dir.path(), {"--headless", "--frames", "3"});
    ASSERT_EQ(p.Wait(), 0) << c.ini << p.Stderr();
    std::string report = ReadFile(dir / "Report_Game.txt");
    EXPECT_NE(report.find(c.lines), std::string::npos) << c.ini << report;
  }
}

// The script's escape acts as the real key: the program closes in order
// long before the frame limit.
TEST(StartupE2E, ScriptedEscapeClosesTheProgram) {
  TempDir dir;
  fixture::WriteMinimalProject(dir.path());
  std::ofstream(dir / "esc.txt") << "5 escape\n6\n";
  PlayerProcess p(dir.path(), {"--headless", "--frames", "100000", "--input", "esc.txt"});
  EXPECT_EQ(p.Wait(), 0) << p.Stderr();
}

// A relative stage file on the command line is found from the folder the
// player was started in, as every other file option is, not from --project.
TEST(StartupE2E, RelativeStageFileIsTakenFromTheStartFolder) {
  TempDir dir;
  std::filesystem::copy(std::string(TW_BUILD_DIR) + "/sample-game", dir / "game",
                        std::filesystem::copy_options::recursive);
  PlayerProcess p(dir.path(), {"--headless", "--frames", "5", "--project", "game", "game/data/stg4/w01-1.stg4_816"});
  ASSERT_EQ(p.Wait(), 0) << p.Stderr();
  std::string report = ReadFile(dir / "game/Report_Game.txt");
  EXPECT_EQ(report.find("の読み込みに失敗しました！"), std::string::npos) << report;
}

// A stage file that is not there is an error naming the path as it was
// written (the run goes on at the title), not a silent title screen.
TEST(StartupE2E, MissingStageFileIsAnErrorNamingThePath) {
  TempDir dir;
  std::filesystem::copy(std::string(TW_BUILD_DIR) + "/sample-game", dir / "game",
                        std::filesystem::copy_options::recursive);
  PlayerProcess p(dir.path(), {"--headless", "--frames", "5", "--project", "game", "game/data/stg4/nosuch.stg4"});
  ASSERT_EQ(p.Wait(), 0) << p.Stderr();
  const std::string line = "「" + (dir / "game/data/stg4/nosuch.stg4") + "」の読み込みに失敗しました！";
  EXPECT_NE(p.Stderr().find(line), std::string::npos) << p.Stderr();
  // The log names it inside the game's folder, with '/' as paths read here.
  EXPECT_NE(ReadFile(dir / "game/Report_Game.txt").find("「data/stg4/nosuch.stg4」の読み込みに失敗しました！"),
            std::string::npos);
}

// A name longer than the setting holds is told as missing too, in the same
// words in the log as on the screen.
TEST(StartupE2E, AStageNameTooLongIsToldInItsOwnLetters) {
  TempDir dir;
  std::filesystem::copy(std::string(TW_BUILD_DIR) + "/sample-game", dir / "game",
                        std::filesystem::copy_options::recursive);
  std::string folder;
  for (int i = 0; i < 80; ++i) folder += "あ";
  const std::string stage = "game/data/" + folder + "/" + folder + "/x.stg4";
  PlayerProcess p(dir.path(), {"--headless", "--frames", "3", "--project", "game", stage});
  ASSERT_EQ(p.Wait(), 0) << p.Stderr();
  const std::string line = "「" + (dir / stage) + "」の読み込みに失敗しました！";
  EXPECT_NE(p.Stderr().find(line), std::string::npos) << p.Stderr();
  EXPECT_NE(ReadFile(dir / "game/Report_Game.txt").find(line), std::string::npos);
}

// The libraries the dynamic loader opened for a run, from its own account of
// them (LD_DEBUG=files written into `dir`).
std::string LoadedLibraries(const TempDir& dir, const std::vector<std::string>& args) {
  const std::string log = dir / "loader";
  PlayerProcess p(dir.path(), args, {"LD_DEBUG=files", "LD_DEBUG_OUTPUT=" + log});
  EXPECT_EQ(p.Wait(), 0) << p.Stderr();
  std::string all;
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    if (e.path().filename().string().rfind("loader.", 0) == 0) all += ReadFile(e.path().string());
  return all;
}

// The synthesiser's library (and all it brings) is opened only when MIDI
// music can be heard: a headless run without --audio-out starts to its title
// without it, while one that writes its audio has it.
TEST(StartupE2E, TheSynthesiserLibraryIsOpenedOnlyWhenMusicCanBeHeard) {
  struct Case {
    std::vector<std::string> args;
    bool synth;
  };
  const Case cases[] = {
      {{"--project", "game", "--headless", "--frames", "2"}, false},
      {{"--project", "game", "--headless", "--frames", "2", "--audio-out", "out.wav"}, true},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::filesystem::copy(std::string(TW_BUILD_DIR) + "/sample-game", dir / "game",
                          std::filesystem::copy_options::recursive);
    const std::string loaded = LoadedLibraries(dir, c.args);
    ASSERT_NE(loaded.find("libSDL2"), std::string::npos) << "no loader account of the run";
    EXPECT_EQ(loaded.find("libfluidsynth") != std::string::npos, c.synth) << c.args.back();
  }
}

// A device or a folder named as the stage file is no stage: the run ends
// with status 1 in the words of a stage file that cannot be read, as a FIFO
// under a stage's name does, never in silence.
TEST(StartupE2E, ADeviceOrAFolderAsTheStageFileIsAFailedReadInWords) {
  TempDir dir;
  std::filesystem::copy(std::string(TW_BUILD_DIR) + "/sample-game", dir / "game",
                        std::filesystem::copy_options::recursive);
  std::filesystem::create_directory(dir / "folder");
  // Each as the project folder (game) sees it, the words naming it so.
  for (const std::string& stage : {std::string("/dev/zero"), std::string("/dev/null"), dir / "folder"}) {
    SCOPED_TRACE(stage);
    PlayerProcess p(dir.path(), {"--headless", "--frames", "3", "--project", "game", stage});
    EXPECT_EQ(p.Wait(), 1) << p.Stderr();
    const std::string err = p.Stderr();
    const size_t at = err.find("ステージファイル ");
    ASSERT_NE(at, std::string::npos) << err;
    const std::string tail = stage.substr(stage.rfind('/')) + e2e::kReadFailed;
    EXPECT_NE(err.find(tail, at), std::string::npos) << err;
    EXPECT_EQ(err.find("ERROR: AddressSanitizer"), std::string::npos) << err;
  }
}

}  // namespace e2e_startup_e2e_test
