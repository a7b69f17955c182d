// The play scene run frame by frame through the scene manager on a started
// drawing device, in a scratch folder with the images play loads, on a small
// stage built in code: the banners, the stage build's order, the time limit
// and its warning, the life lost once per death, and the values of the
// counters, the hit schedule, the camera axes and the status bar.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/log.h"
#include "core/text.h"
#include "host/pixel_alloc.h"
#include "records/stage_file.h"
#include "ja_text.h"
#include "scene_run_fixture.h"

namespace play_play_scene_test {

std::vector<std::string> gTraces;

class PlaySceneTest : public SceneRun {
 protected:
  void SetUp() override {
    // The buffers the device makes come fresh from the system, not from
    // what an earlier test freed.
    host::DropKeptPixelBlocks();
    SceneRun::SetUp();
    gTraces.clear();
    SetTraceSink([](const char* t) { gTraces.emplace_back(t); });
  }
  void TearDown() override {
    SetTraceSink(nullptr);
    SceneRun::TearDown();
  }
};

TEST_F(PlaySceneTest, BannersEndTheIntroOnTheirLastCall) {
  struct Case {
    int banner1, banner2, calls;
  };
  for (const Case& c : {Case{0, 0, 1}, Case{1, 0, 80}, Case{0, 1, 80}, Case{1, 1, 159}}) {
    stage.m_bIntroBanner = c.banner1;
    stage.m_bIntroBanner2 = c.banner2;
    Start(3, 3);
    ASSERT_GT(RunUntilState(1, 20), 0);
    EXPECT_EQ(RunUntilState(2, 400), c.calls) << c.banner1 << c.banner2;
    SceneMgr.DeleteScenes();
  }
}

// Whether every page of a surface's picture is in memory.
bool PagesIn(const DDSURFACEDATA& sd) {
  const cTexture* t = (sd.lpAlias ? *sd.lpAlias : sd).Texture();
  if (!t) return false;
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t begin = reinterpret_cast<uintptr_t>(t->Row32(0)) & ~(page - 1);
  const uintptr_t end = reinterpret_cast<uintptr_t>(t->Row32(t->Height() - 1) + t->Width());
  std::vector<unsigned char> in((end - begin + page - 1) / page);
  if (mincore(reinterpret_cast<void*>(begin), end - begin, in.data()) != 0) return false;
  return std::all_of(in.begin(), in.end(), [](unsigned char c) { return (c & 1) != 0; });
}

// The buffers that the first screen effect draws into are mapped in the
// background once the stage is loaded, not on the frame that enters nor page
// by page in the frame the effect starts (the first frame draws no effect).
TEST_F(PlaySceneTest, TheStageLoadMapsTheBuffersOfTheScreenEffects) {
  ASSERT_FALSE(PagesIn(VirBackBuffer));  // fresh from the device's start
  Start(3, 3);
  Frame();
  ASSERT_NE(Scene(), nullptr);
  EXPECT_EQ(Scene()->m_ScrFx.m_nNumber, 0);
  auto mapped = [] { return PagesIn(VirBackBuffer) && PagesIn(Surfaces[67]) && PagesIn(Surfaces[68]); };
  // A hang guard, not a timing.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!mapped() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(PagesIn(VirBackBuffer));
  EXPECT_TRUE(PagesIn(Surfaces[67]));
  EXPECT_TRUE(PagesIn(Surfaces[68]));
}

TEST_F(PlaySceneTest, StageBuildTracesItsStepsInOrder) {
  Start(3, 3);
  Frame();
  const std::vector<std::string> want = {"In SetStage bLoadStage = 0", "A", "B", "10", "11", "12", "C", "D",
                                         "Out SetStage"};
  EXPECT_EQ(gTraces, want);
  ASSERT_NE(Scene(), nullptr);
  EXPECT_FALSE(Players.empty());
  // W 20: pitch 64; the floor row 11 starts at cell 10 + (21 << 6).
  EXPECT_EQ(MapBlocks.size(), static_cast<size_t>(35 * 64));
  EXPECT_EQ(MapBlocks[10 + (21 << 6)].m_nGraphicNo, 1);
  EXPECT_EQ(Scene()->m_nTimeLimit, 999);
  EXPECT_EQ(Scene()->m_bNoTimeLimit, 1);
}

// A map holds what its cells need: its rows are padded to a power of two
// (32767 x 64 takes 84 rows of 65,536 cells, 5.5 M cells for 2.1 M of the
// stage's own), so an empty cell holds no block, only its slot; the stage's
// placed blocks and the hero's floor have blocks of their own.
TEST_F(PlaySceneTest, TheLargestMapsHoldABlockOnlyWhereOneIsPut) {
  for (const auto& [w, h] : {std::pair{32767, 64}, std::pair{2048, 1024}, std::pair{2029, 1000}}) {
    stage.m_nWidth = w;
    stage.m_nHeight = h;
    Start(3, 3);
    Frame();
    ASSERT_NE(Scene(), nullptr) << w << " x " << h;
    int shift = 0;
    const size_t cells = static_cast<size_t>(h + 20) * static_cast<size_t>(MapPitchFor(w, shift));
    ASSERT_EQ(MapBlocks.size(), cells);
    EXPECT_EQ(MapBlocks[10 + (21 << shift)].m_nGraphicNo, 1);  // the fixture's floor row
    // 4 bytes a cell, and blocks made 1024 at a time for the few put.
    const size_t blocks = stage.m_vPlacedBlocks.size() + 8;
    const size_t most = cells * sizeof(uint32_t) + (blocks + 1023) / 1024 * 1024 * sizeof(cMapBlock);
    EXPECT_LE(MapBlocks.HeldBytes(), most) << w << " x " << h;
    SceneMgr.DeleteScenes();
  }
}

// A map size the stage reader refuses, reaching the stage build some other
// way, is not built: the box blames the file by name and the run ends as an
// error (no overflow on the way).
TEST_F(PlaySceneTest, MapTheStageCannotHoldEndsTheRunAsAnError) {
  for (const auto& [w, h] : {std::pair{20, INT32_MAX}, std::pair{-1, 15}, std::pair{70000, 15}}) {
    std::vector<std::string> boxes;
    SetStageErrorBoxSink([&](const std::string& t) { boxes.push_back(t); });
    stage.m_nWidth = w;
    stage.m_nHeight = h;
    Start(2, 3);  // the fixture names its stage data\stg4\t01-1.stg4_816
    Frame();
    SetStageErrorBoxSink(nullptr);
    ASSERT_EQ(boxes.size(), 1u) << w << " x " << h;
    EXPECT_EQ(boxes[0], StrF(ja::StageFileDamaged, "data/stg4/t01-1.stg4_816"));
    EXPECT_EQ(ExitStatus(), 1);
    SceneMgr.DeleteScenes();
    ResetExitStatus();
  }
}

// 3 seconds with a warning from 5: sound 13 on the 60th and 120th frame of
// play, and on the 180th the hero dies (sound 8) without a picture.
TEST_F(PlaySceneTest, TimeLimitWarnsEverySecondThenKills) {
  stage.m_bTimeLimit = 1;
  stage.m_nTimeLimit = 3;
  stage.m_nTimeWarn = 5;
  Start(3, 3);
  ASSERT_GT(RunUntilState(2, 20), 0);
  const long start = gRunFrame;
  gRunSoundFrames.clear();
  for (int i = 0; i < 180; ++i) Frame();
  std::vector<std::pair<int, int>> got;
  for (auto [f, s] : gRunSoundFrames)
    if (s == 13 || s == 8) got.emplace_back(f - start, s);
  const std::vector<std::pair<int, int>> want = {{60, 13}, {120, 13}, {180, 8}};
  EXPECT_EQ(got, want);
  EXPECT_EQ(Scene()->m_nTimeLimit, 0);
  EXPECT_EQ(Players.front().m_bDead, 1);
}

// The story's continue menu keeps drawing the dead hero: its death display
// stays over, and still only one life is taken.
TEST_F(PlaySceneTest, OneDeathCostsOneLife) {
  stage.m_bTimeLimit = 1;
  stage.m_nTimeLimit = 1;
  SystemData.m_bStoryContinue = 1;
  Start(0, 3);
  ASSERT_GT(RunUntilState(2, 20), 0);
  const int lives = SaveData.m_nLife;
  ASSERT_GT(RunUntilState(5, 200), 0);
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_EQ(Scene()->m_nState, 5);
  EXPECT_EQ(SaveData.m_nLife, lives - 1);
}

TEST_F(PlaySceneTest, LastLifeEndsInGameOver) {
  stage.m_bTimeLimit = 1;
  stage.m_nTimeLimit = 1;
  Start(3, 0);
  ASSERT_GT(RunUntilState(2, 20), 0);
  EXPECT_GT(RunUntilState(6, 200), 0);
  EXPECT_EQ(SaveData.m_nLife, 0);
}

TEST(PlaySceneValues, UseLife) {
  struct Case {
    int testPlay, lives, result, after;
  };
  for (const Case& c : {Case{1, 0, 1, 0}, Case{0, kUnlimitedLives, 1, kUnlimitedLives}, Case{0, 3, 1, 2},
                        Case{0, 0, 0, 0}}) {
    bTestPlay = c.testPlay;
    cSaveData save;
    save.m_nLife = c.lives;
    EXPECT_EQ(cSceneStage::UseLife(save), c.result) << c.lives;
    EXPECT_EQ(save.m_nLife, c.after);
  }
  bTestPlay = 0;
}

TEST(PlaySceneValues, PlayTimeInHundredths) {
  cSceneStage scene;
  int at[61] = {};
  for (int f = 1; f <= 60; ++f) {
    scene.CountPlayTime();
    at[f] = scene.m_nPlayTime;
  }
  EXPECT_EQ(at[1], 1);
  EXPECT_EQ(at[2], 3);
  EXPECT_EQ(at[3], 5);
  EXPECT_EQ(at[60], 100);
  scene.m_nPlayFrames = 359999;
  scene.CountPlayTime();
  EXPECT_EQ(scene.m_nPlayTime, 599999);
  scene.CountPlayTime();
  EXPECT_EQ(scene.m_nPlayFrames, 360000);  // frames stop with the time
}

TEST(PlaySceneValues, HitSchedule) {
  struct Case {
    int n, m;
    std::vector<int> want;
  };
  for (const Case& c : {Case{3, 2, {1, 1, 0}}, Case{10, 3, {1, 0, 0, 1, 0, 0, 1, 0, 0, 0}},
                        Case{6, 4, {1, 1, 0, 1, 1, 0}}, Case{5, 3, {1, 1, 0, 1, 0}}, Case{4, 0, {1, 1, 1, 1}},
                        Case{3, 3, {1, 1, 1}}, Case{3, 7, {1, 1, 1}}, Case{3, -2, {1, 1, 1}}})
    EXPECT_EQ(cSceneStage::BuildHitSchedule(c.n, c.m), c.want) << c.n << "," << c.m;
}

TEST(PlaySceneValues, CameraAxis) {
  const int level = StageData.m_nHitLevel;
  StageData.SetHitLevel(2);
  cScrollAxis a;
  a.m_nView = 640;
  a.m_nOrigin = 320;
  a.m_nEnd = 1600;
  a.SetAutoScroll(1, 10);
  EXPECT_DOUBLE_EQ(a.m_dSpeed, 0.5);
  a.SetLimits(2, 29, 1, 1);
  EXPECT_EQ(a.m_nMin, 384);
  EXPECT_EQ(a.m_nMax, 1280);
  a.m_dPos = 1280 - 640;
  a.Clamp();
  EXPECT_EQ(a.m_bAtLimit, 1);
  a.m_dPos = 639;
  a.Clamp();
  EXPECT_EQ(a.m_bAtLimit, 0);
  a.SetLimits(0, 0, 0, 0);
  EXPECT_EQ(a.m_nMin, 320);
  EXPECT_EQ(a.m_nMax, 1600);
  StageData.SetHitLevel(level);
}

TEST(PlaySceneValues, StatusBarLayoutAndGauge) {
  cVector<cStatusItem> items(5);
  for (cStatusItem& it : items) {
    it.m_bShow = 1;
    it.m_bIcon = 1;
    it.m_nWidth = 0;
  }
  int xs[5], widths[5];
  ASSERT_EQ(HudLayout(items, xs, widths), 5);
  EXPECT_EQ(std::vector<int>(widths, widths + 5), (std::vector<int>{16, 16, 66, 66, 16}));
  EXPECT_EQ(std::vector<int>(xs, xs + 5), (std::vector<int>{76, 168, 260, 402, 544}));
  for (cStatusItem& it : items) it.m_bShow = 0;
  EXPECT_EQ(HudLayout(items, xs, widths), 0);

  const cSystemData saved = SystemData;
  SystemData.m_vStatusItems.resize(5);
  SystemData.m_vStatusItems.At(2).m_nWarnLevel = 30;
  SystemData.m_vStatusItems.At(2).m_bWarnPercent = 1;
  EXPECT_EQ(GaugeAtOrBelow(2, 3, 10), 1);
  EXPECT_EQ(GaugeAtOrBelow(2, 4, 10), 0);
  EXPECT_EQ(GaugeAtOrBelow(2, 0, 0), 0);
  SystemData.m_vStatusItems.At(2).m_bWarnPercent = 0;
  EXPECT_EQ(GaugeAtOrBelow(2, 30, 100), 1);
  EXPECT_EQ(GaugeAtOrBelow(2, 31, 100), 0);
  SystemData = saved;
}

}  // namespace play_play_scene_test
