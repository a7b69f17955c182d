// The scene manager's slots, its frame order and the music memo, with fake scenes.
#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/exit_status.h"
#include "app/main_window.h"
#include "app/scene_mgr.h"
#include "app/shell_hooks.h"
#include "core/window_messages.h"
#include "host/close_request.h"
#include "host/clock.h"

namespace app_scene_mgr_test {

std::vector<std::string> gLog;
int gThrowForId = -1;
int gFps = -1;

class FakeScene : public cScene {
 public:
  explicit FakeScene(int id) : m_id(id) { gLog.push_back("new " + std::to_string(id)); }
  ~FakeScene() override { gLog.push_back("delete " + std::to_string(m_id)); }
  void Run() override { gLog.push_back("run " + std::to_string(m_id)); }

 private:
  int m_id;
};

class FakeStage : public cScene {
 public:
  FakeStage() { gLog.push_back("new 4"); }
  ~FakeStage() override { gLog.push_back("delete 4"); }
  void Run() override { gLog.push_back("run 4"); }
};

cScene* Create(int id) {
  if (id == gThrowForId) throw "scene cannot start";
  if (id == kSceneStage) return new FakeStage;
  return new FakeScene(id);
}

class SceneMgrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gLog.clear();
    gThrowForId = -1;
    gFps = -1;
    gSceneFactory.create = Create;
    // The play scene type stays opaque here: only its address is compared.
    gSceneFactory.asPlayScene = [](cScene* s) { return reinterpret_cast<cSceneStage*>(s); };
    gSceneFactory.setPlayFps = [](cSceneStage*, int fps) { gFps = fps; };
    gShellHooks = ShellHooks();
    gShellHooks.pollInput = [] { gLog.push_back("input"); };
    gShellHooks.restoreSurfaces = [] {
      gLog.push_back("restore");
      return 1;
    };
    gShellHooks.present = [](int rate) {
      gLog.push_back("present " + std::to_string(rate));
      return 1;
    };
    SceneMgr = cSceneMgr();
    SceneMgr.m_nFrameRate = 60;
    SetFrameLimitCount(-1);
    ResetMainWindowState();
    MainQueue().BindToCurrentThread();
    MainQueue().SetHandler(MainWndProc);
  }
  void TearDown() override {
    SceneMgr.DeleteScenes();
    gSceneFactory = SceneFactory();
    gShellHooks = ShellHooks();
    MainQueue().Unbind();
    ResetMainWindowState();
    ResetExitStatus();
  }
};

TEST_F(SceneMgrTest, FrameRunsItsStepsInOrder) {
  SceneMgr.m_nScene = kSceneTitle;
  ASSERT_EQ(SceneMgr.Frame(), 1);
  EXPECT_EQ(gLog, (std::vector<std::string>{"restore", "input", "new 0", "run 0", "present 60"}));
}

TEST_F(SceneMgrTest, SwitchDeletesTheOldSceneAndRunsTheNewOneInTheSameFrame) {
  SceneMgr.m_nScene = kSceneTitle;
  SceneMgr.Frame();
  gLog.clear();
  SceneMgr.m_nScene = kSceneWorldMap;
  SceneMgr.Frame();
  EXPECT_EQ(gLog, (std::vector<std::string>{"restore", "input", "delete 0", "new 1", "run 1", "present 60"}));
}

TEST_F(SceneMgrTest, DeletionOrderAndAnIdAboveFiveRunsNothing) {
  SceneMgr.m_pTitle = new FakeScene(0);
  SceneMgr.m_pWorldMap = new FakeScene(1);
  SceneMgr.m_pWorldMenu = new FakeScene(2);
  SceneMgr.m_pStageSelect = new FakeScene(3);
  SceneMgr.m_pStage = new FakeStage;
  lpPlayScene = reinterpret_cast<cSceneStage*>(SceneMgr.m_pStage);
  SceneMgr.m_pOption = new FakeScene(5);
  gLog.clear();
  SceneMgr.m_nScene = 6;
  SceneMgr.Frame();
  EXPECT_EQ(gLog, (std::vector<std::string>{"restore", "input", "delete 0", "delete 2", "delete 1", "delete 3",
                                            "delete 4", "delete 5", "present 60"}));
  EXPECT_EQ(lpPlayScene, nullptr);
}

TEST_F(SceneMgrTest, PlayScenePointerFollowsThePlayScene) {
  SceneMgr.m_nScene = kSceneStage;
  SceneMgr.Frame();
  ASSERT_NE(lpPlayScene, nullptr);
  EXPECT_EQ(reinterpret_cast<cScene*>(lpPlayScene), SceneMgr.m_pStage);
  EXPECT_EQ(gFps, 0);  // the frame-rate field got this frame's count
  SceneMgr.m_nScene = kSceneTitle;
  SceneMgr.Frame();
  EXPECT_EQ(lpPlayScene, nullptr);
  SceneMgr.m_nScene = kSceneStage;
  SceneMgr.Frame();
  ASSERT_NE(lpPlayScene, nullptr);
  SceneMgr.DeleteScenes();
  EXPECT_EQ(lpPlayScene, nullptr);
}

TEST_F(SceneMgrTest, ThrowingConstructorLeavesTheSlotEmptyAndCloses) {
  int closes = host::CloseRequestCount();
  gThrowForId = kSceneOption;
  SceneMgr.m_nScene = kSceneOption;
  EXPECT_EQ(SceneMgr.Frame(), 1);  // the frame goes on, with no scene to run
  EXPECT_EQ(SceneMgr.m_pOption, nullptr);
  EXPECT_EQ(gLog, (std::vector<std::string>{"restore", "input", "present 60"}));
  EXPECT_EQ(host::CloseRequestCount(), closes + 1);
  EXPECT_EQ(ExitStatus(), 1);
}

TEST_F(SceneMgrTest, FailedRestoreAbandonsTheFrame) {
  gShellHooks.restoreSurfaces = [] { return 0; };
  SceneMgr.m_nScene = kSceneTitle;
  EXPECT_EQ(SceneMgr.Frame(), 0);
  EXPECT_TRUE(gLog.empty());
}

TEST_F(SceneMgrTest, FailedPresentAsksTheWindowThreadForARestore) {
  int restores = 0;
  static int* counter;
  counter = &restores;
  gShellHooks.present = [](int) { return 0; };
  gShellHooks.restoreDevice = [] { ++*counter; };
  SceneMgr.m_nScene = kSceneTitle;
  SceneMgr.Frame();   // the send marks the restore pending
  EXPECT_EQ(restores, 0);
  SceneMgr.Frame();   // done before the next frame draws
  EXPECT_EQ(restores, 1);
  SceneMgr.Frame();
  EXPECT_EQ(restores, 2);
}

TEST_F(SceneMgrTest, MusicMemoSkipsOnlyTheSameLoopingMusic) {
  static std::vector<uintptr_t> sent;
  sent.clear();
  gShellHooks.music = [](uintptr_t kind, intptr_t) { sent.push_back(kind); };
  struct Case {
    int id, loop, kind;
    size_t sentAfter;
  } cases[] = {
      {3, 1, 0, 1}, {3, 1, 0, 1},  // same looping music: once
      {3, 0, 0, 2}, {3, 0, 0, 3},  // loop 0 always sends
      {0, 1, 1, 4}, {0, 1, 1, 5},  // id 0 always sends
      {4, 1, 2, 6}, {4, 1, 2, 6},
  };
  for (const Case& c : cases) {
    SceneMgr.RequestMusic(c.id, static_cast<uint8_t>(c.loop), c.kind);
    EXPECT_EQ(sent.size(), c.sentAfter) << c.id << "/" << c.loop;
  }
  SceneMgr.m_nMusicMemo = 0;  // clearing the memo forces the next request
  SceneMgr.RequestMusic(4, 1, 2);
  EXPECT_EQ(sent.size(), 7u);
  EXPECT_EQ(sent.back(), 2u);
}

// A stage played from the command line restarts itself under the same scene
// id: the frames of its new load are an entry, like any scene's, and the
// worst frame once a scene has run a second leaves them out.
TEST_F(SceneMgrTest, RestartedSceneEntryIsNotCountedAsSettled) {
  struct LoadingStage : cScene {
    void Run() override {
      if (m_nState != -1) return;
      m_nState = 0;
      // A load's worth of the frame thread's own work.
      const uint64_t until = host::ThreadCpuNs() + 20'000'000;
      while (host::ThreadCpuNs() < until) {
      }
    }
  };
  auto* stage = new LoadingStage;
  SceneMgr.m_pStage = stage;
  SceneMgr.m_nScene = kSceneStage;
  ResetFrameStats();
  constexpr int kRestart = 100;
  for (int frame = 1; frame <= 200; ++frame) {
    if (frame == kRestart) stage->m_nState = -1;  // the stage ends and starts again
    SceneMgr.Frame();
  }
  const std::string line = FrameStatsLine();
  long settledWorst = 0;
  const size_t at = line.find(" settled_worst_frame ");
  ASSERT_NE(at, std::string::npos) << line;
  ASSERT_EQ(std::sscanf(line.c_str() + at, " settled_worst_frame %ld", &settledWorst), 1) << line;
  EXPECT_TRUE(settledWorst < kRestart || settledWorst >= kRestart + 60) << line;
  ResetFrameStats();
}

// The page faults of the frame thread are counted a frame at a time: a frame
// that first touches fresh memory is the worst one, and with its scene past
// its first second it counts as settled too.
TEST_F(SceneMgrTest, FrameStatisticsNameTheFrameThatFaulted) {
  struct TouchingScene : cScene {
    int frame = 0;
    void Run() override {
      m_nState = 0;  // loaded
      if (++frame != 90) return;
      // 1 MB the process never had, mapped here: an allocator may hand out
      // memory an earlier test already touched (glibc serves large blocks
      // from its heap once a large one was freed), which faults no more.
      // Small pages only, so that it is a fault a page.
      constexpr size_t kSize = size_t{1} << 20;
      void* p = mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (p == MAP_FAILED) return;
      madvise(p, kSize, MADV_NOHUGEPAGE);
      auto* fresh = static_cast<volatile char*>(p);
      for (size_t i = 0; i < kSize; i += 4096) fresh[i] = 1;
      munmap(p, kSize);
    }
  };
  auto* scene = new TouchingScene;
  SceneMgr.m_pTitle = scene;
  SceneMgr.m_nScene = kSceneTitle;
  ResetFrameStats();
  for (int frame = 1; frame <= 120; ++frame) SceneMgr.Frame();
  const std::string line = FrameStatsLine();
  long faults = 0, worst = 0, settled = 0;
  const size_t at = line.find(" faults_max ");
  ASSERT_NE(at, std::string::npos) << line;
  ASSERT_EQ(std::sscanf(line.c_str() + at, " faults_max %ld faults_worst_frame %ld settled_faults_max %ld", &faults,
                        &worst, &settled),
            3)
      << line;
  EXPECT_GE(faults, 128) << line;
  EXPECT_EQ(worst, 90) << line;
  EXPECT_EQ(settled, faults) << line;
  ResetFrameStats();
}

TEST_F(SceneMgrTest, NoSceneLayerKeepsFramesRunning) {
  gSceneFactory = SceneFactory();
  SceneMgr.m_nScene = kSceneTitle;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(SceneMgr.Frame(), 1);
  EXPECT_EQ(SceneMgr.m_pTitle, nullptr);
}

}  // namespace app_scene_mgr_test
