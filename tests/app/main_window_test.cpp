// The window thread's requests and its orderly close while frame threads are
// busy: in a request, in a pause loop, in a stage load.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "app/main_window.h"
#include "app/scene_mgr.h"
#include "app/shell_hooks.h"
#include "audio/dsound.h"
#include "core/thread.h"
#include "core/window_messages.h"
#include "draw/dd_prepare.h"
#include "host/close_request.h"
#include "records/database.h"
#include "records/save_data.h"
#include "records/system_data.h"

namespace app_main_window_test {

using namespace std::chrono_literals;

std::vector<uintptr_t> gSounds;

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMainWindowState();
    gShellHooks = ShellHooks();
    gSounds.clear();
    gShellHooks.playSound = [](uintptr_t n) { gSounds.push_back(n); };
    MainQueue().BindToCurrentThread();
    MainQueue().SetHandler(MainWndProc);
  }
  void TearDown() override {
    thLoadStage.Exit();
    thPause.Exit();
    thRanking.Exit();
    thGame.Exit();
    gShellHooks = ShellHooks();
    MainQueue().Unbind();
    ResetMainWindowState();
  }
  // The top of the window thread's loop, until the quit message; false when
  // none comes within minutes (a hang).
  bool RunLoopUntilQuit() {
    auto end = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (std::chrono::steady_clock::now() < end) {
      host::Message m;
      if (MainQueue().Peek(m)) {
        if (m.msg == WM_QUIT) return true;
        MainWndProc(m);
      } else {
        MainQueue().Wait(1);
      }
    }
    return false;
  }
};

TEST_F(MainWindowTest, SoundRequestsAndFileRequests) {
  RequestDataSound(0);
  RequestDataSound(1);
  RequestSound(3);
  EXPECT_EQ(gSounds, (std::vector<uintptr_t>{17, 3}));

  // Without the dialog layer a file request answers "cancelled".
  nFileDlgResult = 1;
  SendMainWindow(WM_USER + 4, 0, 0);
  EXPECT_EQ(bFileDlgDone.load(), 1);
  EXPECT_EQ(nFileDlgResult.load(), 0);
  // The result is 1 only when the chosen file was handled.
  static std::vector<int> modes;
  gShellHooks.fileDialog = [](int mode, uintptr_t) {
    modes.push_back(mode);
    return mode == 1 ? 1 : 0;
  };
  for (uint32_t msg : {WM_USER + 2, WM_USER + 3, WM_USER + 4}) {
    bFileDlgDone = 0;
    SendMainWindow(msg, 0, 0);
    EXPECT_EQ(bFileDlgDone.load(), 1);
    EXPECT_EQ(nFileDlgResult.load(), msg == WM_USER + 3 ? 1 : 0);
  }
  EXPECT_EQ(modes, (std::vector<int>{0, 1, 2}));
  SendMainWindow(WM_USER + 1, 0, 0);
  EXPECT_EQ(bNameDlgDone.load(), 1);
}

// One sound asked for many times in a frame (a hit on each of many
// characters) costs one round trip to the window thread; every request still
// plays, in the order asked, and a new frame asks the window thread again. A
// number out of the table goes to the window thread every time, which reports
// it and asks for the close each time.
TEST_F(MainWindowTest, RepeatedSoundsOfAFrameCostOneRoundTripEach) {
  gShellHooks.present = [](int) { return 1; };
  struct Frame {
    std::vector<int> asked;  // 17 and up: database sound n - 16
    uint64_t roundTrips;
  };
  const std::vector<Frame> frames = {{{3, 17, 3, 3, 17, 5, 3, 17}, 3}, {{3, 3}, 1}, {{}, 0}, {{5}, 1}};
  std::vector<uintptr_t> expected;
  for (const Frame& f : frames) expected.insert(expected.end(), f.asked.begin(), f.asked.end());
  std::vector<uint64_t> trips;
  std::atomic<bool> done{false};
  std::thread frameThread([&] {
    for (const Frame& f : frames) {
      const uint64_t before = MainQueue().ServedSends();
      for (int n : f.asked) {
        if (n >= 17)
          RequestDataSound(static_cast<short>(n - 16));
        else
          RequestSound(n);
      }
      trips.push_back(MainQueue().ServedSends() - before);
      SceneMgr.Present();
    }
    done = true;
  });
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);  // a hang guard only
  while (!done && std::chrono::steady_clock::now() < until) MainQueue().Wait(1);
  frameThread.join();
  EXPECT_EQ(gSounds, expected);
  ASSERT_EQ(trips.size(), frames.size());
  for (size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(trips[i], frames[i].roundTrips) << "frame " << i;

  // The real sound table: 4 is in it, 40 is not.
  gShellHooks.playSound = nullptr;
  SoundBuf.resize(17);
  const int closes = host::CloseRequestCount();
  uint64_t badTrips = 0;
  std::thread badThread([&] {
    const uint64_t before = MainQueue().ServedSends();
    for (int n : {40, 4, 40, 4, 4}) RequestSound(n);
    badTrips = MainQueue().ServedSends() - before;
    done = false;
  });
  while (done && std::chrono::steady_clock::now() < until) MainQueue().Wait(1);
  badThread.join();
  EXPECT_EQ(badTrips, 3u);
  EXPECT_EQ(host::CloseRequestCount(), closes + 2);
  SoundBuf.clear();
  ResetFrameStats();
}

TEST_F(MainWindowTest, MusicRequestsWriteTheStageMusic) {
  // The music manager is closed (the music switch off): requests change
  // nothing but the save record's stage music.
  SystemData.m_vMusic.assign(4, 0);
  SystemData.m_vMusicLoop.assign(4, 1);
  Database.m_vBgm.resize(3);
  SaveData.m_nBgm = 7;
  int closes = host::CloseRequestCount();
  SendMainWindow(WM_USER + 6, 0, 0);  // kind 0 with row 0: stop
  SendMainWindow(WM_USER + 6, 4, 2);
  EXPECT_EQ(SaveData.m_nBgm, 2);
  SendMainWindow(WM_USER + 6, 4, 0);  // 0 is written too, then the music stops
  EXPECT_EQ(SaveData.m_nBgm, 0);
  SendMainWindow(WM_USER + 6, 9, 1);  // other kinds: nothing
  EXPECT_EQ(SaveData.m_nBgm, 0);
  EXPECT_EQ(host::CloseRequestCount(), closes);
  SendMainWindow(WM_USER + 6, 4, 5);  // a bad row reports and closes
  EXPECT_EQ(SaveData.m_nBgm, 5);
  EXPECT_EQ(host::CloseRequestCount(), closes + 1);
  SystemData.m_vMusic.clear();
  SystemData.m_vMusicLoop.clear();
  Database.m_vBgm.clear();
}

TEST_F(MainWindowTest, EscapePostsTheCloseAndActivationTracksTheFlag) {
  MainWndProc(host::Message{WM_KEYDOWN, VK_ESCAPE, 0});
  EXPECT_TRUE(MainQueue().HasPosted(WM_CLOSE));

  static int restores;
  restores = 0;
  gShellHooks.restoreDevice = [] { ++restores; };
  SetWindowModeFlag(0);  // full screen
  MainWndProc(host::Message{WM_ACTIVATEAPP, 1, 0});
  EXPECT_EQ(bAppActive.load(), 1);
  MainWndProc(host::Message{WM_ACTIVATEAPP, 1, 0});  // already active: no second restore
  SceneMgr.RestoreSurfaces();                        // the frame thread runs it
  EXPECT_EQ(restores, 1);
  MainWndProc(host::Message{WM_ACTIVATEAPP, 0, 0});
  EXPECT_EQ(bAppActive.load(), 0);
}

// The game thread is blocked in a request when the close comes: the request
// is answered as cancelled and the thread joins.
TEST_F(MainWindowTest, CloseDuringARequest) {
  static std::atomic<int> sendReturned;
  static std::atomic<int> waitResult;
  sendReturned = 0;
  waitResult = -1;
  ASSERT_EQ(thGame.Start(
                [](void*) -> unsigned {
                  bFileDlgDone.store(0);
                  SendMainWindow(WM_USER + 4, 0, 0);
                  sendReturned = 1;
                  waitResult = WaitDoneFlag(bFileDlgDone);
                  while (!thGame.QuitRequested()) std::this_thread::sleep_for(1ms);
                  return 1;
                },
                nullptr),
            1);
  thGame.WaitStarted();
  std::this_thread::sleep_for(20ms);  // the send is pending, not served
  EXPECT_EQ(sendReturned.load(), 0);
  MainWndProc(host::Message{WM_CLOSE, 0, 0});
  EXPECT_FALSE(thGame.HasThread());
  EXPECT_EQ(sendReturned.load(), 1);
  EXPECT_EQ(waitResult.load(), 0);
  EXPECT_TRUE(RunLoopUntilQuit());
  // A later request never blocks.
  std::thread late([] { SendMainWindow(WM_USER + 5, 1, 0); });
  late.join();
  EXPECT_TRUE(gSounds.empty());
}

// A pause loop runs on the game thread: the first close ends the loop and
// keeps the window; the play code closes again and that one ends the run.
TEST_F(MainWindowTest, CloseDuringAPauseLoop) {
  static std::atomic<int> frames;
  frames = 0;
  ASSERT_EQ(thGame.Start(
                [](void*) -> unsigned {
                  thPause.RunNested(
                      [](void*) -> unsigned {
                        while (!thPause.QuitRequested()) {
                          ++frames;
                          RequestSound(2);  // requests go on while it waits
                          std::this_thread::sleep_for(1ms);
                        }
                        return 0;
                      },
                      nullptr);
                  if (bPlayClosing.load(std::memory_order_acquire)) PostMainWindow(WM_CLOSE, 0, 0);
                  while (!thGame.QuitRequested()) std::this_thread::sleep_for(1ms);
                  return 1;
                },
                nullptr),
            1);
  while (!thPause.HasThread()) MainQueue().Wait(1);
  while (frames < 3) MainQueue().Wait(1);
  MainWndProc(host::Message{WM_CLOSE, 0, 0});
  EXPECT_TRUE(thGame.HasThread());
  EXPECT_FALSE(MainQueue().HasPosted(WM_QUIT));
  EXPECT_EQ(bPlayClosing.load(), 1);
  EXPECT_TRUE(RunLoopUntilQuit());  // the second close comes from the game thread
  EXPECT_FALSE(thGame.HasThread());
  EXPECT_FALSE(thPause.HasThread());
}

// The stage reader runs while the game thread pumps its own queue.
TEST_F(MainWindowTest, CloseDuringAStageLoad) {
  static std::atomic<int> readerLeft;
  readerLeft = 0;
  ASSERT_EQ(thGame.Start(
                [](void*) -> unsigned {
                  thLoadStage.Start(
                      [](void*) -> unsigned {
                        while (!thLoadStage.QuitRequested()) std::this_thread::sleep_for(1ms);
                        readerLeft = 1;
                        return 0;
                      },
                      nullptr);
                  while (PumpOwnQueue()) {
                    RequestSound(4);
                    std::this_thread::sleep_for(1ms);
                  }
                  thLoadStage.Exit();  // the reader is always joined
                  return 1;
                },
                nullptr),
            1);
  while (!thLoadStage.HasThread()) MainQueue().Wait(1);
  MainQueue().Wait(5);
  PostMainWindow(WM_CLOSE, 0, 0);
  EXPECT_TRUE(RunLoopUntilQuit());
  EXPECT_EQ(readerLeft.load(), 1);
  EXPECT_FALSE(thLoadStage.HasThread());
  EXPECT_FALSE(thGame.HasThread());
}

// The threads of the process, as the system lists them.
size_t ThreadCount() {
  size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

// The display is lost while a scene's pictures are being built ahead (their
// workers held back, as on a machine that gives them no time): stopping the
// frame threads stops and joins the workers too, so the end that follows
// (no destructors run) leaves no thread behind.
TEST_F(MainWindowTest, StoppingTheFrameThreadsJoinsThePictureWorkers) {
  // A thread joined may stay listed for a moment after: both counts are
  // waited for, for at most a generous while.
  auto reaches = [](auto done) {
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (!done() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(1ms);
    return done();
  };
  // ThreadSanitizer starts a thread of its own at the process's first thread
  // start and keeps it: one thread started, joined and gone first puts it
  // there before the count, which then compares only the threads the run
  // starts.
  pid_t first = 0;
  std::thread([&first] { first = ::gettid(); }).join();
  const std::string firstEntry = "/proc/self/task/" + std::to_string(first);
  ASSERT_TRUE(reaches([&] { return !std::filesystem::exists(firstEntry); }));
  const size_t before = ThreadCount();
  DDHoldPicturePreparation(true);
  ASSERT_EQ(thGame.Start(
                [](void*) -> unsigned {
                  DDPreparePictures({{"bmp\\Block.bmp", 1, 1}, {"bmp\\Item.bmp", 1, 1}});
                  while (!thGame.QuitRequested()) std::this_thread::sleep_for(1ms);
                  return 1;
                },
                nullptr),
            1);
  // The game thread and at least one worker.
  ASSERT_TRUE(reaches([&] { return ThreadCount() >= before + 2; }));
  StopFrameThreads();
  EXPECT_TRUE(reaches([&] { return ThreadCount() == before; })) << ThreadCount() << " threads, " << before << " before";
  DDHoldPicturePreparation(false);
}

// --frames counts the frames of a pause loop too, and the run still ends in
// order: the frame thread parks after the last frame until its loop is told
// to leave.
TEST_F(MainWindowTest, FrameLimitEndsARunInsideAPauseLoop) {
  host::SetCloseHandler([] { PostMainWindow(WM_CLOSE, 0, 0); });
  host::Message stale;
  while (MainQueue().Peek(stale)) {
  }
  gShellHooks.present = [](int) { return 1; };
  ResetFrameStats();
  SetFrameLimitCount(3);
  ASSERT_EQ(thGame.Start(
                [](void*) -> unsigned {
                  thPause.RunNested(
                      [](void*) -> unsigned {
                        while (!thPause.QuitRequested()) SceneMgr.Present();
                        return 0;
                      },
                      nullptr);
                  if (bPlayClosing.load(std::memory_order_acquire)) PostMainWindow(WM_CLOSE, 0, 0);
                  while (!thGame.QuitRequested()) SceneMgr.Present();  // parks: nothing more is shown
                  return 1;
                },
                nullptr),
            1);
  EXPECT_TRUE(RunLoopUntilQuit());
  EXPECT_EQ(PresentedFrames(), 3);
  EXPECT_FALSE(thGame.HasThread());
  SetFrameLimitCount(-1);
  ResetFrameStats();
  host::SetCloseHandler(nullptr);
}

TEST_F(MainWindowTest, CloseAfterTheWindowIsGoneGoesNowhere) {
  MainWndProc(host::Message{WM_CLOSE, 0, 0});
  EXPECT_TRUE(RunLoopUntilQuit());
  MainWndProc(host::Message{WM_CLOSE, 0, 0});
  EXPECT_FALSE(MainQueue().HasPosted(WM_QUIT));
}

}  // namespace app_main_window_test
