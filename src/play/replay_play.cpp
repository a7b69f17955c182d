/*
 * One replay is held parsed in gLoaded. LoadReplayForPlayback fills it from the globals the file
 * was read into, and RestoreReplay copies it back over them for each new run of the playback.
 * Saving starts on the frame thread: CheckReplaySaveKeys sends a message to the main window and
 * blocks on bFileDlgDone, while SaveAttemptReplay reports a failure back through gSaveFailed.
 */
#include "play/replay_play.h"

#include <atomic>
#include <memory>
#include <mutex>

#include "app/app_init.h"
#include "app/main_window.h"
#include "app/scene_mgr.h"
#include "core/window_messages.h"
#include "flow/flow_env.h"
#include "host/virtual_keys.h"
#include "play/scene_stage.h"
#include "records/replay_data.h"
#include "records/save_data.h"
#include "records/stage_data.h"
#include "records/stage_file.h"
#include "records/system_data.h"

namespace {

// Counted in calls of CheckReplaySaveKeys: with the key held on an empty recording, the refusal
// sound comes once and then again 60 calls later.
constexpr int kRefusalCoolDown = 60;

// The replay of the title's choice, as read.
struct LoadedReplay {
  std::unique_ptr<cStageData> stage;
  std::unique_ptr<cSaveData> save;  // null for a file without the game state
  cReplayData rec;
  int version = 0;
};

std::mutex gLoadedMutex;  // the window thread loads, the frame thread restores
LoadedReplay gLoaded;
std::atomic<int> gSaveFailed{0};
int gRefusalCoolDown = 0;  // frame thread

bool Replaying() { return SceneMgr.m_nPlayMode == 4; }

}  // namespace

int LoadReplayForPlayback(const std::string& path) {
  if (!LoadReplayFile(ReplayData, path.c_str(), StageData, &StageData_Org, SaveData, &ProjectEnv)) {
    ReportReadError(path.c_str());
    return 0;
  }
  std::lock_guard<std::mutex> lock(gLoadedMutex);
  gLoaded.stage = std::make_unique<cStageData>(StageData);
  gLoaded.version = static_cast<int>(ReplayData.m_nFileVersion);
  // Below version 173 save stays null, and RestoreReplay then leaves SaveData as it is.
  gLoaded.save = gLoaded.version >= 173 ? std::make_unique<cSaveData>(SaveData) : nullptr;
  gLoaded.rec = ReplayData;
  gLoaded.rec.m_nFileVersion = ReplayData.m_nFileVersion;
  FlowEnv().nReplayVersion = gLoaded.version;
  return 1;
}

int LoadedReplayVersion() {
  std::lock_guard<std::mutex> lock(gLoadedMutex);
  return gLoaded.stage ? gLoaded.version : 0;
}

void ForgetLoadedReplay() {
  std::lock_guard<std::mutex> lock(gLoadedMutex);
  gLoaded = LoadedReplay{};
}

int SaveAttemptReplay(const std::string& path, int previous) {
  cReplayData& rec = previous ? ReplayData_Prev : ReplayData;
  cSaveData& save = previous ? SaveData_RplPrev : SaveData_Rpl;
  if (SaveReplayFile(rec, path.c_str(), StageData, StageData_Org, save)) return 1;
  gSaveFailed.store(1, std::memory_order_release);
  return 0;
}

int cSceneStage::RestoreReplay() {
  std::lock_guard<std::mutex> lock(gLoadedMutex);
  if (!gLoaded.stage) return 0;
  // The copied stage brings the load path it was kept with, so the current one is set aside and
  // put back; Leave starts the stage file again from that path.
  const std::string loadPath = StageData.m_strLoadPath;
  StageData = *gLoaded.stage;
  StageData.m_strLoadPath = loadPath;
  StageData_Org.CopyRestorable(StageData);
  ReplayData = gLoaded.rec;
  ReplayData.m_nFileVersion = gLoaded.rec.m_nFileVersion;
  ReplayData.Rewind();
  if (gLoaded.save) SaveData = *gLoaded.save;
  FlowEnv().nReplayVersion = gLoaded.version;
  return 1;
}

int cSceneStage::CheckReplaySaveKeys() {
  if (Replaying() || !SystemData.m_bReplay) return 0;
  if (gRefusalCoolDown > 0) --gRefusalCoolDown;
  int previous = 0;
  if (host::VirtualKeyDown(host::kVkF1)) previous = 0;
  else if (host::VirtualKeyDown(host::kVkF1 + 1)) previous = 1;
  else return 0;
  const cReplayData& rec = previous ? ReplayData_Prev : ReplayData;
  if (rec.Empty()) {
    if (gRefusalCoolDown <= 0) {
      RequestSound(3);
      gRefusalCoolDown = kRefusalCoolDown;
    }
    return 0;
  }
  RequestSound(1);
  gSaveFailed.store(0, std::memory_order_release);
  // Both flags are cleared before the request: cleared after it, they could wipe out the answer
  // and leave the wait without an end.
  bFileDlgDone.store(0, std::memory_order_release);
  SendMainWindow(WM_USER + 4, static_cast<uintptr_t>(previous), 0);
  WaitDoneFlag(bFileDlgDone);
  // A failed write leaves the run as it was: the refusal sound, no close.
  if (gSaveFailed.exchange(0, std::memory_order_acq_rel)) RequestSound(3);
  // Also 1 after a failed write: StatePlay, StatePause and StateContinue then end their frame
  // without drawing.
  return 1;
}
