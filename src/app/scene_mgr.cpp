#include "app/scene_mgr.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <new>
#include <thread>
#include <vector>

#include "app/app_options.h"
#include "core/exit_status.h"
#include "core/frame_timing.h"
#include "core/log.h"
#include "app/main_window.h"
#include "app/run_outputs.h"
#include "core/message_box.h"
#include "app/shell_hooks.h"
#include "core/thread.h"
#include "core/window_messages.h"
#include "host/audio_device.h"
#include "host/clock.h"
#include "host/close_request.h"
#include "host/frame_mailbox.h"
#include "host/frame_progress.h"
#include "host/message_queue.h"
#include "host/sleep.h"

cSceneMgr SceneMgr;
cSceneStage* lpPlayScene = nullptr;
SceneFactory gSceneFactory;
ShellHooks gShellHooks;

namespace {

std::atomic<bool> gDeviceRestorePending{false};
std::atomic<bool> gDeviceLossPending{false};
bool gNoFactoryLogged = false;
cFpsText gFpsText;

// --frames and --fps-report.
std::atomic<long> gFrameLimit{-1};
std::atomic<long> gPresented{0};
bool gLimitCloseSent = false;

// Frame work times in 10-microsecond buckets up to 1 s, so the statistics
// need no memory that grows with the run. In static storage: its pages are
// the system's zeros, mapped one by one as buckets are first counted, and
// the frame thread never clears fresh memory for them.
constexpr int kBuckets = 100000;
struct Histogram {
  uint32_t counts[kBuckets + 1];
  int used;  // buckets below it may be non-zero

  void Count(double ms) {
    const int b = std::min(static_cast<int>(ms * 100.0), kBuckets);
    counts[b]++;
    used = std::max(used, b + 1);
  }
  void Clear() {
    std::fill(counts, counts + used, 0u);
    used = 0;
  }
  // The time under which the share p of `count` frames fell.
  double Percentile(long count, double p) const {
    if (count == 0) return 0.0;
    const long want = static_cast<long>(p * static_cast<double>(count - 1)) + 1;
    long seen = 0;
    for (int i = 0; i < used; ++i) {
      seen += counts[i];
      if (seen >= want) return static_cast<double>(i) / 100.0;
    }
    return static_cast<double>(kBuckets) / 100.0;
  }
};
Histogram gHistogram;
double gWorkSumMs = 0;
double gWorkMaxMs = 0;
long gWorkCount = 0;
// The frame with the most work (1 = the first presented) and the scene that
// ran it, so that a hitch can be found again.
long gWorstFrame = 0;
int gWorstScene = -1;
// The same once a scene has run for a second: what play itself costs, its
// entry and first frames left out.
double gSettledMaxMs = 0;
long gSettledWorstFrame = 0;
int gSettledScene = -1;
long gSceneFirstFrame = 0;
// The most minor page faults the frame thread took in one frame, and where;
// the same once its scene has run a second. A fault is the first touch of
// fresh memory, which a load should have taken for the frames after it.
uint64_t gLastFaults = 0;
long gFaultsMax = 0;
long gFaultsWorstFrame = 0;
long gSettledFaultsMax = 0;
// A scene was entered (its load ran) since the last present: a stage that
// restarts itself is entered again under the same scene id.
bool gSceneEntered = false;
// The same for the wall time of the frames: from one hand-over of a picture
// to the next, less the pacing waits. A frame that waits for another thread,
// or for the processor on a busy machine, shows here and not in its work.
Histogram gWallHistogram;
long gWallCount = 0;
double gWallMaxMs = 0;
long gWallWorstFrame = 0;
int gWallWorstScene = -1;
// The scene whose code ran in the frame being drawn; frames of the waiting
// loops nested in it count as its own.
int gRunningScene = -1;
// The frame thread's processor time at the last present, less what it spent
// in the pacing waits; and the whole process's time over the run.
bool gHaveLastPresent = false;
uint64_t gLastCpuNs = 0;
uint64_t gLastSleepCpuNs = 0;
std::chrono::steady_clock::time_point gLastPresentTime;
uint64_t gLastSleepWallNs = 0;
uint64_t gLastPersonWaitNs = 0;
uint64_t gFirstProcessCpuNs = 0;
uint64_t gLastProcessCpuNs = 0;
// Wall time from the program's load (static initialisation) to its first
// present: what a player waits for the first picture.
const std::chrono::steady_clock::time_point gLoadTime = std::chrono::steady_clock::now();
double gStartupMs = -1;

// A frame's own work is the processor time its thread used from one present
// to the next, without the waits: a loaded machine makes it neither longer
// nor shorter. Its wall time is measured beside it, over a span that holds
// the processor time's: the next frame's starts before the clocks are read and
// this one's ends after, so that a frame never shows less wall time than work.
void RecordWork() {
  const auto nextStart = std::chrono::steady_clock::now();
  const uint64_t cpu = host::ThreadCpuNs(), sleepCpu = host::ThreadSleepCpuNs(), process = host::ProcessCpuNs();
  const uint64_t sleepWall = host::ThreadSleepWallNs(), faults = host::ThreadMinorFaults();
  const uint64_t personWait = ThreadPersonWaitNs();
  const auto now = std::chrono::steady_clock::now();
  if (!gHaveLastPresent) gFirstProcessCpuNs = process;
  if (gStartupMs < 0) gStartupMs = std::chrono::duration<double, std::milli>(now - gLoadTime).count();
  const long frame = gPresented.load(std::memory_order_acquire) + 1;
  if (gRunningScene != gSettledScene || gSceneEntered) {
    gSettledScene = gRunningScene;
    gSceneFirstFrame = frame;
    gSceneEntered = false;
  }
  if (gHaveLastPresent && cpu >= gLastCpuNs && sleepCpu >= gLastSleepCpuNs) {
    uint64_t work = cpu - gLastCpuNs, waits = sleepCpu - gLastSleepCpuNs;
    double ms = static_cast<double>(work > waits ? work - waits : 0) / 1e6;
    gHistogram.Count(ms);
    gWorkSumMs += ms;
    if (ms > gWorkMaxMs || gWorstFrame == 0) {
      gWorkMaxMs = ms;
      gWorstFrame = frame;
      gWorstScene = gRunningScene;
    }
    if (frame - gSceneFirstFrame >= std::max(SceneMgr.m_nFrameRate, 1) && ms > gSettledMaxMs) {
      gSettledMaxMs = ms;
      gSettledWorstFrame = frame;
    }
    ++gWorkCount;
  }
  if (gHaveLastPresent && faults >= gLastFaults) {
    const long taken = static_cast<long>(faults - gLastFaults);
    if (taken > gFaultsMax || gFaultsWorstFrame == 0) {
      gFaultsMax = taken;
      gFaultsWorstFrame = frame;
    }
    if (frame - gSceneFirstFrame >= std::max(SceneMgr.m_nFrameRate, 1))
      gSettledFaultsMax = std::max(gSettledFaultsMax, taken);
  }
  if (gHaveLastPresent && sleepWall >= gLastSleepWallNs && personWait >= gLastPersonWaitNs) {
    // A dialog or box open meanwhile is a person's time, not the frame's.
    const double elapsed = std::chrono::duration<double, std::milli>(now - gLastPresentTime).count();
    const double waits = static_cast<double>((sleepWall - gLastSleepWallNs) + (personWait - gLastPersonWaitNs));
    const double ms = std::max(elapsed - waits / 1e6, 0.0);
    gWallHistogram.Count(ms);
    if (ms > gWallMaxMs || gWallWorstFrame == 0) {
      gWallMaxMs = ms;
      gWallWorstFrame = frame;
      gWallWorstScene = gRunningScene;
    }
    ++gWallCount;
  }
  gHaveLastPresent = true;
  gLastCpuNs = cpu;
  gLastSleepCpuNs = sleepCpu;
  gLastProcessCpuNs = process;
  gLastPresentTime = nextStart;
  gLastSleepWallNs = sleepWall;
  gLastPersonWaitNs = personWait;
  gLastFaults = faults;
}

const char* SceneName(int id) {
  switch (id) {
    case kSceneTitle: return "title";
    case kSceneWorldMap: return "world_map";
    case kSceneWorldMenu: return "world_menu";
    case kSceneStageSelect: return "stage_select";
    case kSceneStage: return "stage";
    case kSceneOption: return "option";
    default: return "none";
  }
}

bool FrameLimitReached() {
  long limit = gFrameLimit.load(std::memory_order_acquire);
  return limit >= 0 && gPresented.load(std::memory_order_acquire) >= limit;
}

// After the last frame of a --frames run the frame thread asks for the close
// once and waits until the shutdown tells the loop it runs in to leave.
void EndAfterLastFrame() {
  if (!gLimitCloseSent) {
    gLimitCloseSent = true;
    host::RequestClose();
  }
  while (!host::CurrentThreadQuitRequested() && !(thPause.IsNested() && thPause.QuitRequested()) &&
         !(thRanking.IsNested() && thRanking.QuitRequested()))
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// --screenshot-at: the frame just presented, for each shot asked of it. A
// wait on a pipe for one also ends on this thread's quit, so that the
// shutdown's join is never held by it.
void WriteDueScreenshots(long presented) {
  for (const auto& [frame, file] : gAppOptions.screenshotsAt) {
    if (frame == presented) SaveShownFrame(file, host::RunEnding);
  }
}

// Until the drawing layer presents, the frame is paced here and shown black.
void StandInPresent(int frameRate) {
  while (!FrameLimit(static_cast<unsigned>(std::max(frameRate, 0)))) {
    if (host::CurrentThreadQuitRequested()) return;
    host::SleepMs(1);
  }
  static const std::vector<uint32_t> black(static_cast<size_t>(host::kFrameWidth) * host::kFrameHeight, 0);
  host::PublishFrame(black.data(), host::kFrameWidth);
}

}  // namespace

cScene** cSceneMgr::Slot(int id) {
  switch (id) {
    case kSceneTitle: return &m_pTitle;
    case kSceneWorldMap: return &m_pWorldMap;
    case kSceneWorldMenu: return &m_pWorldMenu;
    case kSceneStageSelect: return &m_pStageSelect;
    case kSceneStage: return &m_pStage;
    case kSceneOption: return &m_pOption;
    default: return nullptr;
  }
}

cScene* cSceneMgr::Scene(int id) const {
  switch (id) {
    case kSceneTitle: return m_pTitle;
    case kSceneWorldMap: return m_pWorldMap;
    case kSceneWorldMenu: return m_pWorldMenu;
    case kSceneStageSelect: return m_pStageSelect;
    case kSceneStage: return m_pStage;
    case kSceneOption: return m_pOption;
    default: return nullptr;
  }
}

void cSceneMgr::SetScene(int id) {
  static const int kDeleteOrder[] = {kSceneTitle, kSceneWorldMenu, kSceneWorldMap,
                                     kSceneStageSelect, kSceneStage, kSceneOption};
  if (gSceneFactory.available && Slot(id) && !*Slot(id) && !gSceneFactory.available(id)) {
    ReportLog("Scene %d : not available, back to the title", id);
    // The scene that asked has finished its fade-out: the title starts anew.
    if (cScene* title = m_pTitle) {
      m_pTitle = nullptr;
      delete title;
    }
    id = kSceneTitle;
    m_nScene = kSceneTitle;
  }
  for (int other : kDeleteOrder) {
    if (other == id) continue;
    cScene** slot = Slot(other);
    if (!*slot) continue;
    cScene* scene = *slot;
    *slot = nullptr;
    // The play scene's pointer never outlives the object.
    if (other == kSceneStage) lpPlayScene = nullptr;
    delete scene;
  }
  cScene** slot = Slot(id);
  if (!slot || *slot) return;
  if (!gSceneFactory.create) {
    if (!gNoFactoryLogged) {
      gNoFactoryLogged = true;
      ReportLog("Scene %d : no scene to create", id);
    }
    return;
  }
  cScene* scene = gSceneFactory.create(id);  // a thrown text leaves the slot empty
  *slot = scene;
  if (id == kSceneStage && scene && gSceneFactory.asPlayScene) lpPlayScene = gSceneFactory.asPlayScene(scene);
}

void cSceneMgr::DeleteScenes() {
  cScene** slots[] = {&m_pTitle, &m_pWorldMap, &m_pWorldMenu, &m_pStageSelect, &m_pOption, &m_pStage};
  for (cScene** slot : slots) {
    cScene* scene = *slot;
    *slot = nullptr;
    if (slot == &m_pStage) lpPlayScene = nullptr;
    delete scene;
  }
}

int cSceneMgr::RestoreSurfaces() {
  // A display lost to a window event takes the device's surfaces with it
  // here, on the thread that owns them; the restores below bring them back.
  if (gDeviceLossPending.exchange(false, std::memory_order_acq_rel) && gShellHooks.loseDevice)
    gShellHooks.loseDevice();
  // A device restore asked for by the window thread runs here, on the thread
  // that owns the surfaces, before anything is drawn again.
  if (gDeviceRestorePending.exchange(false, std::memory_order_acq_rel) && gShellHooks.restoreDevice)
    gShellHooks.restoreDevice();
  if (gShellHooks.restoreSurfaces) return gShellHooks.restoreSurfaces();
  return 1;
}

void cSceneMgr::PollInput() {
  if (gShellHooks.pollInput) gShellHooks.pollInput();
}

void cSceneMgr::Present() {
  // After the last frame of a --frames run nothing more is shown.
  if (FrameLimitReached()) {
    EndAfterLastFrame();
    return;
  }
  if (gShellHooks.present) {
    if (!gShellHooks.present(m_nFrameRate)) SendMainWindow(WM_USER + 100, 0, 0);
  } else {
    StandInPresent(m_nFrameRate);
  }
  RecordWork();
  // Without a sound device the mixer advances one frame's worth per frame.
  host::AudioPumpFrame();
  const long presented = gPresented.fetch_add(1, std::memory_order_acq_rel) + 1;
  host::PublishFrameProgress(presented);
  WriteDueScreenshots(presented);
  if (FrameLimitReached()) EndAfterLastFrame();
}

void cSceneMgr::RequestMusic(int id, uint8_t loop, int kind) {
  if (id != 0 && loop != 0 && id == m_nMusicMemo && m_nMusicMemoLoop != 0) return;
  m_nMusicMemo = id;
  m_nMusicMemoLoop = loop;
  SendMainWindow(WM_USER + 6, static_cast<uintptr_t>(kind), 0);
}

int cSceneMgr::Frame() {
  WaitFrame();
  StartFrameTime();
  if (!RestoreSurfaces()) return 0;
  PollInput();
  RunSceneCode([this] { SetScene(m_nScene); });
  gRunningScene = m_nScene;
  if (cScene* scene = Scene(m_nScene)) {
    if (scene->m_nState == -1) gSceneEntered = true;  // its load runs in this frame
    scene->Run();
  }
  int fps = GetFps(1);
  uint32_t work = GetFrameTime(1);
  if (lpPlayScene && gSceneFactory.setPlayFps) gSceneFactory.setPlayFps(lpPlayScene, fps);
  int showFps = gShellHooks.showFps ? gShellHooks.showFps() : 0;
  if (showFps) {
    std::string text = gFpsText.Update(fps, work);
    if (gShellHooks.drawFpsText) gShellHooks.drawFpsText(showFps, text.c_str());
  }
  Present();
  return 1;
}

void WaitFrame() {
  if (!gShellHooks.paceWithGate || !gShellHooks.paceWithGate()) return;
  while (!FrameGate(static_cast<unsigned>(std::max(SceneMgr.m_nFrameRate, 0)))) {
    if (host::CurrentThreadQuitRequested()) return;
    host::SleepMs(1);
  }
}

unsigned GameLoop(void*) {
  host::MessageQueue* queue = host::CurrentQueue();
  for (;;) {
    host::Message m;
    if (queue && queue->Peek(m)) {
      if (m.msg == WM_QUIT) {
        TraceLogf("GameLoop WM_QUIT!");
        return 1;
      }
      continue;  // the game thread has no windows: everything else is dropped
    }
    if (!bAppActive.load(std::memory_order_acquire)) {
      host::SleepMs(1);
      continue;
    }
    if (!SceneMgr.Frame()) {
      ErrorExit("the pictures lost with the display cannot be restored");
      return 1;
    }
  }
}

std::string cFpsText::Update(int fps, uint32_t workMs) {
  m_ring[m_nIndex++] = workMs;
  if (m_nIndex >= 16) {
    m_nIndex = 0;
    uint32_t sum = 0;
    for (uint32_t v : m_ring) sum += v;
    m_nAverage = sum >> 4;
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "FPS%2d(%2d)", fps, static_cast<int>(m_nAverage));
  return buf;
}

void SetFrameLimitCount(long frames) { gFrameLimit.store(frames, std::memory_order_release); }
long PresentedFrames() { return gPresented.load(std::memory_order_acquire); }

void ResetFrameStats() {
  gPresented.store(0);
  gLimitCloseSent = false;
  gHistogram.Clear();
  gWorkSumMs = gWorkMaxMs = 0;
  gWorkCount = 0;
  gWorstFrame = 0;
  gWorstScene = -1;
  gSettledMaxMs = 0;
  gSettledWorstFrame = 0;
  gSettledScene = -1;
  gSceneFirstFrame = 0;
  gSceneEntered = false;
  gWallHistogram.Clear();
  gWallCount = 0;
  gWallMaxMs = 0;
  gWallWorstFrame = 0;
  gWallWorstScene = -1;
  gHaveLastPresent = false;
  gFaultsMax = 0;
  gFaultsWorstFrame = 0;
  gSettledFaultsMax = 0;
}

std::string FrameStatsLine() {
  auto percentile = [&](double p) { return gHistogram.Percentile(gWorkCount, p); };
  double mean = gWorkCount ? gWorkSumMs / static_cast<double>(gWorkCount) : 0.0;
  double process = gWorkCount ? static_cast<double>(gLastProcessCpuNs - gFirstProcessCpuNs) / 1e6 /
                                    static_cast<double>(gWorkCount)
                              : 0.0;
  char buf[768];
  std::snprintf(buf, sizeof buf,
                "frames %ld mean_ms %.3f p50_ms %.3f p99_ms %.3f max_ms %.3f process_cpu_ms %.3f startup_ms %.1f "
                "worst_frame %ld worst_scene %s wall_p50_ms %.3f wall_max_ms %.3f wall_worst_frame %ld "
                "wall_worst_scene %s settled_max_ms %.3f settled_worst_frame %ld faults_max %ld faults_worst_frame %ld "
                "settled_faults_max %ld",
                PresentedFrames(), mean, percentile(0.5), percentile(0.99), gWorkMaxMs, process,
                gStartupMs < 0 ? 0.0 : gStartupMs, gWorstFrame, SceneName(gWorstScene),
                gWallHistogram.Percentile(gWallCount, 0.5), gWallMaxMs, gWallWorstFrame,
                SceneName(gWallWorstScene), gSettledMaxMs, gSettledWorstFrame, gFaultsMax, gFaultsWorstFrame,
                gSettledFaultsMax);
  return buf;
}

void MarkDeviceRestorePending() { gDeviceRestorePending.store(true, std::memory_order_release); }
void MarkDeviceLost() { gDeviceLossPending.store(true, std::memory_order_release); }
