#pragma once
// The play scene run frame by frame through the scene manager on a started
// drawing device, in a scratch folder with the images play loads, on a small
// stage built in code (20 x 15 cells, a floor on row 11, the hero on (2, 10)).
// Input comes from a per-frame script through the frame's poll; frames,
// sounds (with the frame each was played in) and polls are counted. The
// device is Direct3D unless a test asks for a DirectDraw profile.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/app_init.h"
#include "app/key_state.h"
#include "app/main_window.h"
#include "app/menu_cursor.h"
#include "app/scene_mgr.h"
#include "app/shell_hooks.h"
#include "audio/dsound.h"
#include "core/exit_status.h"
#include "core/frame_timing.h"
#include "core/test_play_flag.h"
#include "draw/dd_context.h"
#include "draw/dd_device.h"
#include "draw/dd_fade.h"
#include "draw/dd_services.h"
#include "host/game_path.h"
#include "host/png_file.h"
#include "host/virtual_keys.h"
#include "play/play_draw.h"
#include "play/scene_stage.h"
#include "play/stage_lists.h"
#include "records/option_data.h"
#include "records/ranking_data.h"
#include "records/replay_data.h"
#include "records/save_data.h"
#include "records/stage_data.h"
#include "records/system_data.h"
#include "scenes/scene_factory.h"

struct ScriptedInput {
  uint16_t dir = 0;
  uint16_t button = 0;
};

inline std::vector<int> gRunSounds;
inline std::vector<std::pair<long, int>> gRunSoundFrames;  // (frame, sound)
inline long gRunFrame = 0;
inline long gRunPolls = 0;
// The input of each poll: called with the poll's number (1 on).
inline std::function<ScriptedInput(long)> gRunInput;

class SceneRun : public ::testing::Test {
 protected:
  std::filesystem::path m_old, m_dir;
  cStageData stage;

  static void WriteImage(const std::string& path, int w, int h, uint32_t argb = 0xFF336699u) {
    std::vector<uint32_t> px(static_cast<size_t>(w) * static_cast<size_t>(h), argb);
    ASSERT_TRUE(host::WritePng(path, px.data(), w, h));
  }

  void SetUp() override {
    ResetExitStatus();  // whatever ran before, this run starts without an error
    m_old = std::filesystem::current_path();
    char tmpl[] = "/tmp/tw_end_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    m_dir = tmpl;
    std::filesystem::current_path(m_dir);
    std::filesystem::create_directories("bmp");
    std::filesystem::create_directories("user_data/rpl4");
    std::filesystem::create_directories("data/stg4");
    for (const char* f : {"Block", "Shot", "Item", "Item_Mini", "Mark", "Symbol"})
      WriteImage(std::string("bmp/") + f + ".bmp", 128, 480);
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
    // No palette image: every palette entry black, and black the key colour
    // (the blits' key outlives a device; palette 0 is the view mask's hole).
    std::fill(PalEntry, PalEntry + 256, PALETTEENTRY{});
    std::copy(PalEntry, PalEntry + 256, PalEntry_Org);
    dwTransColor = 0;
    gRunFrame = 0;

    SystemData = cSystemData();
    SaveData = cSaveData();
    SaveData_Rpl = cSaveData();
    SaveData_RplPrev = cSaveData();
    ReplayData.Clear();
    ReplayData_Prev.Clear();
    OptionData = cOptionData();
    RankingData.Reset();
    SoundBuf.clear();
    SoundBuf.resize(17);
    SceneMgr = cSceneMgr();
    SceneMgr.m_nFrameRate = 60;
    SceneMgr.m_nFadeStep = 90;
    MenuCursor.Reset();
    KeyStates.At(0) = cKeyState();
    bTestPlay = 0;
    ResetFrameTiming();
    ResetFrameStats();

    ResetMainWindowState();
    bAppActive = 1;
    MainQueue().BindToCurrentThread();
    MainQueue().SetHandler(MainWndProc);
    gShellHooks = ShellHooks();
    gShellHooks.present = [](int) { return 1; };
    gRunPolls = 0;
    gRunInput = nullptr;
    gShellHooks.pollInput = [] {
      ++gRunPolls;
      ScriptedInput in = gRunInput ? gRunInput(gRunPolls) : ScriptedInput{};
      cKeyState& k = KeyStates.At(0);
      k.m_wDir = in.dir;
      k.m_wButton = in.button;
      k.m_nDirNum = GetDirNum(k);
    };
    gShellHooks.playSound = [](uintptr_t n) {
      gRunSounds.push_back(static_cast<int>(n));
      gRunSoundFrames.emplace_back(gRunFrame, static_cast<int>(n));
    };
    gShellHooks.music = [](uintptr_t, intptr_t) {};
    InstallSceneFactory();
    gRunSounds.clear();
    gRunSoundFrames.clear();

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
    for (uint32_t vk : {uint32_t{host::kVkF1}, uint32_t{host::kVkF1 + 1}, uint32_t{host::kVkF1 + 2}, uint32_t{host::kVkSpace}}) host::SetVirtualKey(vk, false);
    SceneMgr.DeleteScenes();
    gSceneFactory = SceneFactory();
    gShellHooks = ShellHooks();
    gRunInput = nullptr;
    MainQueue().Unbind();
    ResetMainWindowState();
    ResetExitStatus();
    DDRelease();
    DDFreeContexts();
    for (auto& sd : Surfaces) sd.lpAlias = nullptr;
    InitSurfaceTable();
    DDSetErrorBoxHandler(nullptr);
    SetLocalTimeSource(nullptr);
    std::filesystem::current_path(m_old);
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
    host::InvalidatePathCache();
  }

  // Replaces the device by the one of a renderer profile: 0 Direct3D (window,
  // 32 bits), else DirectDraw full screen at that depth with the frame's
  // restore installed.
  void Device(int profile) {
    SceneMgr.DeleteScenes();
    DDRelease();
    DDFreeContexts();
    if (profile == 0) {
      ASSERT_TRUE(DDInit(1, nullptr, 640, 480, 32, 0, 1, 1, 60, 0, Surfaces, SurfaceDefs, kSurfaceCount, 0));
    } else {
      ASSERT_TRUE(DDInit(0, nullptr, 640, 480, profile, 0, 0, 1, 60, 0, Surfaces, SurfaceDefs, kSurfaceCount, 0));
      InstallRendererHooks(true);
      gShellHooks.present = [](int) { return 1; };
      gShellHooks.paceWithGate = nullptr;
    }
    LinkAliasSurfaces();
    FadeAngles = DDFADEANGLES();
  }

  // Starts the play scene on `stage` in play mode `mode` (0 story, 2
  // challenge, 3 stage file, 4 replay) with `lives` lives in play.
  void Start(int mode, int lives) {
    StageData_Org = stage;
    StageData = stage;
    StageData.m_strLoadPath = "data\\stg4\\t01-1.stg4_816";
    SaveData.NewGame();
    SaveData.SetStageFile("t01-1.stg4_816", 0, 0, 0);
    SaveData.m_nLifeStart = lives + 1;
    SaveData.m_nLife = lives;
    SaveData.m_nStageNo = 1;
    SceneMgr.m_nPlayMode = mode;
    SceneMgr.m_nGenre = mode <= 1 ? 0 : mode - 1;
    SceneMgr.m_nPrevScene = kSceneTitle;
    SceneMgr.m_nScene = kSceneStage;
  }
  cSceneStage* Scene() { return lpPlayScene; }
  void Frame() {
    ++gRunFrame;
    SceneMgr.Frame();
  }
  int RunUntilState(int state, int limit) {
    for (int i = 1; i <= limit; ++i) {
      Frame();
      if (Scene() && Scene()->m_nState == state) return i;
    }
    return -1;
  }
  static int Count(int sound) {
    int n = 0;
    for (int s : gRunSounds) n += s == sound;
    return n;
  }
};
