#include "play/pause_loop.h"

#include <utility>

#include "app/key_state.h"
#include "app/main_window.h"
#include "app/scene_mgr.h"
#include "core/exit_status.h"
#include "core/message_box.h"
#include "core/thread.h"
#include "core/window_messages.h"
#include "draw/dd_surface.h"
#include "host/sleep.h"
#include "play/play_hooks.h"
#include "play/scene_stage.h"
#include "records/save_data.h"
#include "records/system_data.h"

namespace {

constexpr int kRankX = 184;
constexpr int kRankY = 64;

// The loops take their frame's input through the scene manager's poll, which
// fills the global records: a private set is swapped in for the poll.
void PollInto(cVector<cKeyState>& keys) {
  std::swap(KeyStates, keys);
  SceneMgr.PollInput();
  std::swap(KeyStates, keys);
}

// Frame start of a loop: the frame gate and the surfaces. False while the
// application is inactive (the pass is skipped after a short sleep).
bool BeginLoopFrame() {
  if (!bAppActive.load(std::memory_order_acquire)) {
    host::SleepMs(1);
    return false;
  }
  WaitFrame();
  if (!SceneMgr.RestoreSurfaces()) ErrorExit("the pictures lost with the display cannot be restored");
  return true;
}

}  // namespace

bool PlayQuitRequested(cSceneStage& scene) {
  if (bPlayClosing.load(std::memory_order_acquire) || (thPause.HasThread() && thPause.QuitRequested()) ||
      (thRanking.HasThread() && thRanking.QuitRequested()))
    scene.m_bQuit = 1;
  return scene.m_bQuit != 0;
}

void cSceneStage::SetPauseWait(int nMode, int bButtonWait, int nFrames, int bNoGuard) {
  m_PauseWait.m_nMode = nMode;
  m_PauseWait.m_nButtonWait = bButtonWait;
  m_PauseWait.m_nFrames = nFrames;
  m_PauseWait.m_nSpare = 0;
  m_PauseWait.m_nGuard = (bButtonWait && nMode == 1 && !bNoGuard) ? 10 : 0;
}

unsigned PauseThreadMain(void* arg) {
  cSceneStage& scene = *static_cast<cSceneStage*>(arg);
  if (PlayQuitRequested(scene)) return 0;
  cVector<cKeyState> keys(KeyStates.size());
  for (size_t i = 0; i < keys.size(); ++i) keys.At(i) = KeyStates.At(i);
  cKeyState& k = keys.At(0);
  k.ClearHistory();
  k.ResetEvents();
  k.ClearDir();
  k.ClearButtons();
  cPauseWait& wait = scene.m_PauseWait;
  while (!PlayQuitRequested(scene)) {
    if (!BeginLoopFrame()) continue;
    PollInto(keys);
    k.RecordHistory();
    k.KeyTrigger(0);
    if (scene.CheckReplaySaveKeys()) continue;
    if (wait.m_nGuard > 0) {
      --wait.m_nGuard;
    } else if (wait.m_nButtonWait) {
      // A press must be new: one already down on the previous pass (or on the
      // first pass, which the cleared history reports as held) does not count.
      if (!(k.GetHistory(1, 1) & 1) && (k.m_wButton & 1)) {
        RequestSound(wait.m_nMode == 1 ? 12 : 1);
        scene.m_bKeyConsumed = 1;
        break;
      }
    } else if (wait.m_nFrames <= 0) {
      break;  // tested before the count goes down: the most negative time ends too
    } else {
      --wait.m_nFrames;
    }
    scene.Draw(0, 1, 0, 1);
    SceneMgr.Present();
  }
  return 1;
}

unsigned RankingThreadMain(void* arg) {
  cSceneStage& scene = *static_cast<cSceneStage*>(arg);
  const int mode = SceneMgr.m_nGenre;
  SaveData.StepRankingKind(mode, 0);
  while (!PlayQuitRequested(scene)) {
    if (!BeginLoopFrame()) continue;
    SceneMgr.PollInput();
    cKeyState& k = KeyStates.At(0);
    k.KeyTrigger(0);
    k.KeyRepeat();
    if (k.m_wButton & 1) {
      RequestSound(1);
      break;
    }
    if ((k.m_wButton & 8) && SystemData.CountRankingKinds(mode) >= 2) {
      RequestSound(6);
      SaveData.StepRankingKind(mode, 1);
    }
    scene.Draw(0, 1, 0, 1);
    const int kind = SaveData.m_nRankKind;
    const int place = kind >= 0 && kind < static_cast<int>(scene.m_vRankPlace.size()) ? scene.m_vRankPlace[kind] : -1;
    if (gPlayHooks.drawRankingTable) gPlayHooks.drawRankingTable(&BackBuffer, kRankX, kRankY, kind, place);
    SceneMgr.Present();
  }
  return 1;
}

namespace {

int RunLoop(cThread& thread, cThread::Routine routine, cSceneStage& scene) {
  if (PlayQuitRequested(scene)) {
    PostMainWindow(WM_CLOSE, 0, 0);
    return 0;
  }
  thread.RunNested(routine, &scene);
  // A close taken while the loop ran was only passed on to the loop: the
  // window thread closes once the loop has left.
  if (PlayQuitRequested(scene)) {
    PostMainWindow(WM_CLOSE, 0, 0);
    return 0;
  }
  return 1;
}

}  // namespace

int WaitPause(cSceneStage& scene) { return RunLoop(thPause, PauseThreadMain, scene); }
int WaitRanking(cSceneStage& scene) { return RunLoop(thRanking, RankingThreadMain, scene); }
