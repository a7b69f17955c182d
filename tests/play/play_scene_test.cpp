// The play scene run frame by frame through the scene manager on a started
// drawing device, in a scratch folder with the images play loads, on a small
// stage built in code: the banners, the stage build's order, the time limit
// and its warning, the life lost once per death, and the values of the
// counters, the hit schedule, the camera axes and the status bar.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/key_state.h"
#include "app/main_window.h"
#include "app/menu_cursor.h"
#include "app/scene_mgr.h"
#include "app/shell_hooks.h"
#include "audio/dsound.h"
#include "core/exit_status.h"
#include "core/frame_timing.h"
#include "core/log.h"
#include "core/text.h"
#include "core/test_play_flag.h"
#include "draw/dd_context.h"
#include "draw/dd_device.h"
#include "draw/dd_fade.h"
#include "draw/dd_services.h"
#include "host/game_path.h"
#include "host/png_file.h"
#include "play/play_draw.h"
#include "play/scene_stage.h"
#include "play/stage_lists.h"
#include "records/option_data.h"
#include "records/save_data.h"
#include "records/stage_data.h"
#include "records/stage_file.h"
#include "records/system_data.h"
#include "scenes/scene_factory.h"
#include "ja_text.h"

namespace {

std::vector<int> gSounds;
std::vector<std::string> gTraces;
int gFrame = 0;
std::vector<std::pair<int, int>> gSoundFrames;  // (frame, sound)

void WriteImage(const std::string& path, int w, int h) {
  std::vector<uint32_t> px(static_cast<size_t>(w) * static_cast<size_t>(h), 0xFF336699u);
  ASSERT_TRUE(host::WritePng(path, px.data(), w, h));
}

class PlaySceneTest : public ::testing::Test {
 protected:
  std::filesystem::path m_old, m_dir;

  void SetUp() override {
    m_old = std::filesystem::current_path();
    char tmpl[] = "/tmp/tw_play_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    m_dir = tmpl;
    std::filesystem::current_path(m_dir);
    std::filesystem::create_directories("bmp");
    for (const char* f : {"Block", "Shot", "Item", "Item_Mini", "Mark", "Symbol"}) WriteImage(std::string("bmp/") + f + ".bmp", 128, 480);
    WriteImage("bmp/Character1.bmp", 640, 480);
    for (const char* f : {"Window", "Accessory"}) WriteImage(std::string("bmp/") + f + ".bmp", 128, 192);
    WriteImage("bmp/StatusWindow.bmp", 640, 40);
    WriteImage("bmp/Title.bmp", 640, 480);
    WriteImage("bmp/Word.bmp", 256, 256);
    host::InvalidatePathCache();
    DDSetErrorBoxHandler([](const std::string&) {});
    ASSERT_TRUE(DDInit(1, nullptr, 640, 480, 32, 0, 1, 1, 60, 0, Surfaces, SurfaceDefs, kSurfaceCount, 0));
    LinkAliasSurfaces();
    FadeAngles = DDFADEANGLES();

    SystemData = cSystemData();
    SaveData = cSaveData();
    OptionData = cOptionData();
    SoundBuf.clear();
    SoundBuf.resize(17);
    SceneMgr = cSceneMgr();
    SceneMgr.m_nFrameRate = 60;
    SceneMgr.m_nFadeStep = 90;
    MenuCursor.Reset();
    KeyStates.At(0) = cKeyState();
    bTestPlay = 0;
    ResetFrameTiming();

    ResetMainWindowState();
    MainQueue().BindToCurrentThread();
    MainQueue().SetHandler(MainWndProc);
    gShellHooks = ShellHooks();
    gShellHooks.present = [](int) { return 1; };
    gShellHooks.pollInput = [] {};
    gShellHooks.playSound = [](uintptr_t n) {
      gSounds.push_back(static_cast<int>(n));
      gSoundFrames.emplace_back(gFrame, static_cast<int>(n));
    };
    gShellHooks.music = [](uintptr_t, intptr_t) {};
    InstallSceneFactory();
    gSounds.clear();
    gSoundFrames.clear();
    gTraces.clear();
    gFrame = 0;
    SetTraceSink([](const char* t) { gTraces.emplace_back(t); });

    // 20 x 15 cells, a floor on row 11, the hero on (2, 10).
    cStageData s;
    s.SetDefaults();
    s.m_nWidth = 20;
    s.m_nHeight = 15;
    s.m_nViewExtraX = 20 * 32;
    s.m_nViewExtraY = 15 * 32;
    s.m_nFps = 60;
    s.m_nHitLevel = 1;
    s.m_bIntroBanner = 0;
    s.m_bIntroBanner2 = 0;
    cCharaDef hero;
    hero.Reset();
    hero.m_nGraphicNo = 1;
    hero.m_nControl = 0;
    hero.m_nX = 2;
    hero.m_nY = 10;
    hero.m_nMaxHP = 10;
    s.m_vPlacedCharas.push_back(hero);
    for (int x = 0; x < 20; ++x) {
      cBlockDef b;
      b.Reset();
      b.m_nGraphicNo = 1;
      b.m_nHitKind = 1;
      b.m_nX = static_cast<int16_t>(x);
      b.m_nY = 11;
      s.m_vPlacedBlocks.push_back(b);
    }
    stage = s;
  }

  void TearDown() override {
    SetTraceSink(nullptr);
    SceneMgr.DeleteScenes();
    gSceneFactory = SceneFactory();
    gShellHooks = ShellHooks();
    MainQueue().Unbind();
    ResetMainWindowState();
    ResetExitStatus();
    DDRelease();
    DDFreeContexts();
    for (auto& sd : Surfaces) sd.lpAlias = nullptr;
    InitSurfaceTable();
    DDSetErrorBoxHandler(nullptr);
    std::filesystem::current_path(m_old);
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
    host::InvalidatePathCache();
  }

  // Starts the play scene on `stage` in mode `genre` (0 story, 2 stage file)
  // with `lives` lives in play.
  void Start(int genre, int lives) {
    StageData_Org = stage;
    StageData = stage;
    SaveData.NewGame();
    SaveData.m_nLifeStart = lives + 1;
    SaveData.m_nLife = lives;
    SaveData.m_nStageNo = 1;
    SceneMgr.m_nGenre = genre;
    SceneMgr.m_nPlayMode = genre == 0 ? 0 : 3;
    SceneMgr.m_nPrevScene = kSceneTitle;
    SceneMgr.m_nScene = kSceneStage;
  }
  cSceneStage* Scene() { return lpPlayScene; }
  void Frame() {
    ++gFrame;
    SceneMgr.Frame();
  }
  // Frames until the scene's state is `state`; the count, or -1.
  int RunUntilState(int state, int limit) {
    for (int i = 1; i <= limit; ++i) {
      Frame();
      if (Scene() && Scene()->m_nState == state) return i;
    }
    return -1;
  }

  cStageData stage;
};

TEST_F(PlaySceneTest, BannersEndTheIntroOnTheirLastCall) {
  struct Case {
    int banner1, banner2, calls;
  };
  for (const Case& c : {Case{0, 0, 1}, Case{1, 0, 80}, Case{0, 1, 80}, Case{1, 1, 159}}) {
    stage.m_bIntroBanner = c.banner1;
    stage.m_bIntroBanner2 = c.banner2;
    Start(2, 3);
    ASSERT_GT(RunUntilState(1, 20), 0);
    EXPECT_EQ(RunUntilState(2, 400), c.calls) << c.banner1 << c.banner2;
    SceneMgr.DeleteScenes();
  }
}

TEST_F(PlaySceneTest, StageBuildTracesItsStepsInOrder) {
  Start(2, 3);
  Frame();
  const std::vector<std::string> want = {"In SetStage bLoadStage = 0", "A", "B", "10", "11", "12", "C", "D",
                                         "Out SetStage"};
  EXPECT_EQ(gTraces, want);
  ASSERT_NE(Scene(), nullptr);
  EXPECT_FALSE(Players.empty());
  // W 20: pitch 64; the floor row 11 starts at cell 10 + (21 << 6).
  EXPECT_EQ(MapBlocks.size(), static_cast<size_t>(35 * 64));
  EXPECT_EQ(MapBlocks.At(10 + (21 << 6)).m_nGraphicNo, 1);
  EXPECT_EQ(Scene()->m_nTimeLimit, 999);
  EXPECT_EQ(Scene()->m_bNoTimeLimit, 1);
}

// A map size the stage reader refuses, reaching the stage build some other
// way, is not built: the box blames the file by name and the run ends as an
// error (no overflow on the way).
TEST_F(PlaySceneTest, MapTheStageCannotHoldEndsTheRunAsAnError) {
  for (const auto& [w, h] : {std::pair{20, INT32_MAX}, std::pair{-1, 15}, std::pair{1001, 15}}) {
    std::vector<std::string> boxes;
    SetStageErrorBoxSink([&](const std::string& t) { boxes.push_back(t); });
    stage.m_nWidth = w;
    stage.m_nHeight = h;
    stage.m_strLoadPath = "data\\stg4\\bad.stg4_816";
    Start(2, 3);
    Frame();
    SetStageErrorBoxSink(nullptr);
    ASSERT_EQ(boxes.size(), 1u) << w << " x " << h;
    EXPECT_EQ(boxes[0], StrF(ja::StageFileDamaged, "data\\stg4\\bad.stg4_816"));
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
  Start(2, 3);
  ASSERT_GT(RunUntilState(2, 20), 0);
  const int start = gFrame;
  gSoundFrames.clear();
  for (int i = 0; i < 180; ++i) Frame();
  std::vector<std::pair<int, int>> got;
  for (auto [f, s] : gSoundFrames)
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
  Start(2, 0);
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

}  // namespace
