#pragma once
// The scene manager: the six scene slots, the current and next scene ids, the
// title-menu choices, the frame rate, the music memo, and the frame loop of
// the game thread.
#include <cstdint>
#include <new>
#include <string>

#include "core/exit_status.h"
#include "core/log.h"
#include "core/message_box.h"
#include "app/scene.h"

class cSceneStage;

// Runs scene code that may fail: a thrown text (const char*) shows the error
// box, running out of memory the out-of-memory box, and either way the program
// ends in error. A plain `char*` handler would miss a thrown string literal.
template <class F>
void RunSceneCode(F&& code) {
  try {
    code();
  } catch (const char* text) {
    ErrorExit("%s", text);
  } catch (const std::bad_alloc&) {
    ReportLogOutOfMemory("scene");
    OutOfMemory();
    SetErrorExit();
  }
}

// Scene ids.
enum : int {
  kSceneTitle = 0,
  kSceneWorldMap = 1,
  kSceneWorldMenu = 2,
  kSceneStageSelect = 3,
  kSceneStage = 4,
  kSceneOption = 5,
};

// How scenes come into being; the scenes layer installs it. `create` may
// throw a text (const char*). `asPlayScene` gives the play scene behind the
// object made for id 4, and `setPlayFps` writes its frame-rate field.
struct SceneFactory {
  cScene* (*create)(int id) = nullptr;
  // 0 for an id whose scene the program cannot make yet: the manager then
  // stays on the title (a fresh one) and reports the id. Null: every id.
  int (*available)(int id) = nullptr;
  cSceneStage* (*asPlayScene)(cScene* scene) = nullptr;
  void (*setPlayFps)(cSceneStage* scene, int fps) = nullptr;
};

class cSceneMgr {
 public:
  int Frame();
  void SetScene(int id);
  void DeleteScenes();
  int RestoreSurfaces();
  void PollInput();
  void Present();
  void RequestMusic(int id, uint8_t loop, int kind);

  // The object of scene `id` (0-5), or null.
  cScene* Scene(int id) const;

  cScene* m_pTitle = nullptr;
  cScene* m_pWorldMap = nullptr;
  cScene* m_pWorldMenu = nullptr;
  cScene* m_pStageSelect = nullptr;
  cScene* m_pOption = nullptr;
  cScene* m_pStage = nullptr;
  int m_nScene = 0;
  int m_nNextScene = 0;
  int m_nPrevScene = 0;
  int m_nPlayMode = 0;
  int m_nGenre = 0;
  int m_nSelectRow = 0;
  int m_nSelectTop = 0;
  int m_bRanking = 0;
  int m_nFrameRate = 0;
  int m_nFadeStep = 0;
  int m_nMusicMemo = 0;      // id of the last music request; 0 forces the next one
  int m_nMusicMemoLoop = 0;  // its loop flag

 private:
  cScene** Slot(int id);
};

extern cSceneMgr SceneMgr;
extern cSceneStage* lpPlayScene;
extern SceneFactory gSceneFactory;

// The routine of thGame.
unsigned GameLoop(void* arg);
// Sleep(1) until the frame gate opens (only where the drawing layer does not
// pace the frames itself).
void WaitFrame();

// The frame-rate text of ShowFps: its 16-frame ring of work times.
class cFpsText {
 public:
  // Puts one work time into the ring and gives the text "FPS%2d(%2d)".
  std::string Update(int fps, uint32_t workMs);
  uint32_t Average() const { return m_nAverage; }

 private:
  uint32_t m_ring[16] = {};
  int m_nIndex = 0;
  uint32_t m_nAverage = 0;
};

// Run limits and statistics of the command line (--frames, --fps-report).
void SetFrameLimitCount(long frames);  // < 0: no limit
long PresentedFrames();
void ResetFrameStats();
std::string FrameStatsLine();

// Drawing-layer work asked of the frame thread by the window thread; run
// before the next frame is drawn.
void MarkDeviceRestorePending();
// The window lost the display (a full-screen window minimised, the renderer's
// device reset): at the top of the next frame the device loses its surfaces,
// and the restores of that frame bring them back. Any thread.
void MarkDeviceLost();
