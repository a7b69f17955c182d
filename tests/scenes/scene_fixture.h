#pragma once
// The menu scenes run frame by frame through the scene manager, on a started
// drawing device in a scratch project folder, with the window thread's
// requests answered on the test's own thread and the text drawing recorded.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/exit_status.h"
#include "app/key_state.h"
#include "app/main_window.h"
#include "app/menu_cursor.h"
#include "app/scene_mgr.h"
#include "app/shell_hooks.h"
#include "core/test_play_flag.h"
#include "audio/dsound.h"
#include "draw/dd_context.h"
#include "draw/dd_device.h"
#include "draw/dd_fade.h"
#include "draw/dd_services.h"
#include "host/game_path.h"
#include "records/option_data.h"
#include "records/ranking_data.h"
#include "records/save_data.h"
#include "records/save_slots.h"
#include "records/system_data.h"
#include "records/world_map.h"
#include "scenes/scene_draw.h"
#include "scenes/scene_factory.h"
#include "scenes/scene_surfaces.h"
#include "scenes/scene_title.h"

namespace scenetest {

// One drawing call of the scenes' text layer.
struct Drawn {
  std::string what;  // "text", "window", "box"
  int font = 0;
  bool onBack = false;
  int x = 0, y = 0, w = 0, h = 0;
  std::string text;
  int icons = 0;  // the icon switch when the text was drawn
};

struct Record {
  std::vector<Drawn> drawn;
  std::vector<int> sounds;
  std::vector<uintptr_t> music;
  int fileDialogs = 0;
  int fileDialogAnswer = 0;
  int nameDialogs = 0;
  int icons = 0;
  int fadeIns = 0;
  int fadeOuts = 0;
  uint16_t nextDir = 0;
  uint16_t nextButtons = 0;
};
inline Record gRec;

inline void InstallRecorder() {
  SceneDrawOps& ops = SceneDraw();
  static SceneDrawOps base;
  base = ops;
  ops.drawText = [](int font, DDSURFACEDATA* t, int x, int y, const char* text) {
    gRec.drawn.push_back({"text", font, t == &BackBuffer, x, y, 0, 0, text, gRec.icons});
  };
  ops.drawWindow = [](int font, DDSURFACEDATA* t, int x, int y, int w, int h) {
    gRec.drawn.push_back({"window", font, t == &BackBuffer, x, y, w, h, "", gRec.icons});
  };
  ops.textBox = [](int font, DDSURFACEDATA* t, int x, int y, int w, int h, const char* text) {
    gRec.drawn.push_back({"box", font, t == &BackBuffer, x, y, w, h, text, gRec.icons});
  };
  ops.getIcons = [] { return gRec.icons; };
  ops.setIcons = [](int on) { gRec.icons = on; };
  // The fades keep their own stepping; the calls are counted.
  ops.fadeIn = [](double step) {
    ++gRec.fadeIns;
    return base.fadeIn(step);
  };
  ops.fadeOut = [](double step) {
    ++gRec.fadeOuts;
    return base.fadeOut(step);
  };
}

class SceneTest : public ::testing::Test {
 protected:
  std::filesystem::path m_old;
  std::filesystem::path m_dir;
  std::vector<std::string> m_boxes;

  void SetUp() override {
    m_old = std::filesystem::current_path();
    char tmpl[] = "/tmp/tw_scene_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    m_dir = tmpl;
    std::filesystem::current_path(m_dir);
    std::filesystem::create_directories("user_data/story");
    host::InvalidatePathCache();
    DDSetErrorBoxHandler([this](const std::string& t) { m_boxes.push_back(t); });
    ASSERT_TRUE(DDInit(1, nullptr, 640, 480, 32, 0, 1, 1, 60, 0, Surfaces, SurfaceDefs, kSurfaceCount, 0));
    LinkAliasSurfaces();

    gRec = Record();
    FadeAngles = DDFADEANGLES();
    ResetSceneDraw();
    InstallRecorder();
    SystemData = cSystemData();
    SaveData = cSaveData();
    OptionData = cOptionData();
    RankingData = cRankingData();
    WorldMapData = cWorldMapData();
    // The sound table as start-up leaves it without an audio device.
    SoundBuf.clear();
    SoundBuf.resize(17);
    SaveSlots.clear();
    SaveSlots.resize(kSaveSlots);
    SceneMgr = cSceneMgr();
    SceneMgr.m_nFrameRate = 60;
    SceneMgr.m_nFadeStep = 10;
    MenuCursor.Reset();
    KeyStates.At(0) = cKeyState();
    bTestPlay = 0;

    ResetMainWindowState();
    MainQueue().BindToCurrentThread();
    MainQueue().SetHandler(MainWndProc);
    gShellHooks = ShellHooks();
    gShellHooks.present = [](int) { return 1; };
    gShellHooks.pollInput = [] {
      cKeyState& k = KeyStates.At(0);
      k.m_wDir = gRec.nextDir;
      k.m_wButton = gRec.nextButtons;
      gRec.nextDir = gRec.nextButtons = 0;
    };
    gShellHooks.playSound = [](uintptr_t n) { gRec.sounds.push_back(static_cast<int>(n)); };
    gShellHooks.music = [](uintptr_t kind, intptr_t) { gRec.music.push_back(kind); };
    gShellHooks.fileDialog = [](int, uintptr_t) {
      ++gRec.fileDialogs;
      return gRec.fileDialogAnswer;
    };
    gShellHooks.nameDialog = [] { ++gRec.nameDialogs; };
    InstallSceneFactory();
  }

  void TearDown() override {
    SceneMgr.DeleteScenes();
    ReleaseSurfMenu();
    gSceneFactory = SceneFactory();
    gShellHooks = ShellHooks();
    SetStageFileLoader(nullptr);
    MainQueue().Unbind();
    ResetMainWindowState();
    ResetExitStatus();
    ResetSceneDraw();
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

  // One frame of the game thread with these keys held (released again after).
  void Frame(uint16_t dir = 0, uint16_t buttons = 0) {
    gRec.nextDir = dir;
    gRec.nextButtons = buttons;
    SceneMgr.Frame();
  }
  // Frames without input until the scene reaches `state` (at most `limit`).
  int RunUntilState(int state, int limit = 40) {
    for (int i = 1; i <= limit; ++i) {
      Frame();
      cScene* s = SceneMgr.Scene(SceneMgr.m_nScene);
      if (s && s->m_nState == state) return i;
    }
    return -1;
  }
  // A push of one key: pressed for one frame, released in the next.
  void Tap(uint16_t dir, uint16_t buttons = 0) {
    Frame(dir, buttons);
    Frame();
  }
  cScene* Current() { return SceneMgr.Scene(SceneMgr.m_nScene); }

  // The texts drawn since the record was last cleared, with `font`.
  std::vector<Drawn> Texts(int font) const {
    std::vector<Drawn> out;
    for (const Drawn& d : gRec.drawn)
      if (d.what == "text" && d.font == font) out.push_back(d);
    return out;
  }
};

}  // namespace scenetest
