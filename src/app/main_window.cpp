#include "app/main_window.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/containers.h"
#include "core/log.h"
#include "core/message_box.h"
#include "app/app_options.h"
#include "app/dialog.h"
#include "app/msg_box_dlg.h"
#include "app/music_request.h"
#include "audio/bgm.h"
#include "audio/dsound.h"
#include "app/scene_mgr.h"
#include "app/shell_hooks.h"
#include "core/thread.h"
#include "core/window_messages.h"
#include "draw/dd_prepare.h"
#include "host/close_request.h"
#include "host/editor_notice.h"
#include "host/message_box.h"
#include "host/output_file.h"
#include "host/sleep.h"
#include "host/window.h"
#include "ja_text.h"
#include "records/stage_file.h"

std::atomic<int> bEditorBoot{0};
std::atomic<int> bGameRun{0};
std::atomic<int> bAppActive{0};
std::atomic<int> bNameDlgDone{0};
std::atomic<int> bFileDlgDone{0};
std::atomic<int> nFileDlgResult{0};

namespace {
host::MessageQueue gMainQueue;
host::Window* gWindow = nullptr;  // window thread only
bool gWindowGone = false;         // window thread only: WM_DESTROY has run
int gWindowMode = 1;

// A dialog request: the drawing layer's dialog mode and the thread
// suspension of the system have nothing to do here, since the dialogs are
// drawn over the presented frame and the requester waits in its send.
int RunFileRequest(int mode, uintptr_t wParam) {
  int handled = gShellHooks.fileDialog ? gShellHooks.fileDialog(mode, wParam) : 0;
  nFileDlgResult.store(handled ? 1 : 0, std::memory_order_release);
  bFileDlgDone.store(1, std::memory_order_release);
  return 0;
}

// The window thread's answer to a sound request; true when the number was in
// the table, so that a repeat of the request is answered the same way.
bool PlayRequestedSound(uintptr_t n) {
  if (!gShellHooks.playSound) return PlaySoundNumber(static_cast<int>(n));
  gShellHooks.playSound(n);
  return true;
}

// The sounds a thread has had played by request in the frame under way. A
// repeated request of one of them cannot be answered differently: its number
// passed the table's check, and playing it is the same call on the same
// locked sound table whichever thread makes it. So the requester plays it
// itself, in its place among its requests, instead of waiting once more for
// the window thread (a frame of many hits asks for one sound hundreds of
// times).
struct SoundsOfFrame {
  long frame = -1;
  unsigned epoch = 0;
  std::vector<uintptr_t> numbers;
};
thread_local SoundsOfFrame tSoundsOfFrame;
std::atomic<unsigned> gSoundEpoch{0};  // a new one forgets every thread's list

void RequestSoundNumber(uintptr_t n) {
  SoundsOfFrame& s = tSoundsOfFrame;
  const long frame = PresentedFrames();
  const unsigned epoch = gSoundEpoch.load(std::memory_order_acquire);
  if (s.frame != frame || s.epoch != epoch) {
    s.frame = frame;
    s.epoch = epoch;
    s.numbers.clear();
  }
  const bool repeat = std::find(s.numbers.begin(), s.numbers.end(), n) != s.numbers.end();
  // During shutdown every request is answered as cancelled, repeats too.
  if (repeat && !gMainQueue.ShuttingDown()) {
    PlayRequestedSound(n);
    return;
  }
  bool cancelled = false;
  if (gMainQueue.Send(WM_USER + 5, n, 0, &cancelled) == 1 && !cancelled) s.numbers.push_back(n);
}

void OnClose() {
  if (gWindowGone) return;  // a close that arrives after the window is gone goes nowhere
  // A close caused by a bad index says so before the program ends.
  const std::string badIndex = TakeBadIndexReport();
  if (!badIndex.empty()) ErrBox(badIndex.c_str());
  // A minimised window keeps the position saved before.
  if (gWindowMode && bGameRun.load(std::memory_order_acquire) && gShellHooks.saveWindowPosition &&
      !(gWindow && gWindow->IsMinimized()))
    gShellHooks.saveWindowPosition();
  if (thPause.HasThread()) {
    // A waiting loop runs: it leaves first, and the play code closes again.
    TraceLogf("WM_CLOSE thPause.m_hThread");
    bPlayClosing.store(1, std::memory_order_release);
    thPause.Exit();
    return;
  }
  TraceLog(ja::CloseSucceeded);
  Bgm.Stop();
  StopFrameThreads();
  MainWndProc(host::Message{WM_DESTROY, 0, 0});
}

void OnDestroy() {
  TraceLogf("WM_DESTROY");
  gWindowGone = true;
  NotifyEditorEnd(1);
  if (gWindow) gWindow->Destroy();
  gMainQueue.PostQuit(0);
}

}  // namespace

void StopFrameThreads() {
  // From here every request of a frame thread is answered as cancelled, so
  // no thread stays blocked in a send while it is joined.
  gMainQueue.BeginShutdown();
  host::BeginMessageBoxShutdown();
  CancelStageLoad();
  thLoadStage.Exit();
  thPause.Exit();
  thRanking.Exit();
  TraceLogf("thPause.Exit()");
  thGame.Exit();
  TraceLogf("thGame.Exit()");
  // The picture workers a scene's choice started end with the threads that
  // started them: the end after a lost display leaves no thread unjoined.
  DDDropPreparedPictures();
}

host::MessageQueue& MainQueue() { return gMainQueue; }
host::Window* MainWindow() { return gWindow; }
void SetMainWindow(host::Window* window) {
  gWindow = window;
  gWindowGone = false;
}
bool MainWindowExists() { return gWindow && gWindow->Exists(); }
void SetWindowModeFlag(int windowMode) { gWindowMode = windowMode; }

void PostMainWindow(uint32_t msg, uintptr_t wParam, intptr_t lParam) { gMainQueue.Post(msg, wParam, lParam); }

intptr_t SendMainWindow(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
  return SendMainWindowWaitingForPerson(msg, wParam, lParam);
}

namespace {
thread_local uint64_t tPersonWaitNs = 0;
}  // namespace

intptr_t SendMainWindowWaitingForPerson(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool* cancelled) {
  // On the window thread the send is a direct call: its modal loops hold up
  // no frame of its own.
  if (gMainQueue.IsOwnerThread()) return gMainQueue.Send(msg, wParam, lParam, cancelled);
  const uint64_t before = ModalWallNs();
  const intptr_t result = gMainQueue.Send(msg, wParam, lParam, cancelled);
  tPersonWaitNs += ModalWallNs() - before;
  return result;
}

uint64_t ThreadPersonWaitNs() { return tPersonWaitNs; }

intptr_t MainWndProc(const host::Message& m) {
  switch (m.msg) {
    case WM_USER + 1:
      if (gShellHooks.nameDialog) gShellHooks.nameDialog();
      bNameDlgDone.store(1, std::memory_order_release);
      return 0;
    case WM_USER + 2:
      return RunFileRequest(0, m.wParam);
    case WM_USER + 3:
      return RunFileRequest(1, m.wParam);
    case WM_USER + 4:
      return RunFileRequest(2, m.wParam);
    case WM_USER + 5:
      return PlayRequestedSound(m.wParam) ? 1 : 0;
    case WM_USER + 6:
      if (gShellHooks.music)
        gShellHooks.music(m.wParam, m.lParam);
      else
        ServeMusicRequest(m.wParam, m.lParam);
      return 0;
    case WM_USER + 100:
      MarkDeviceRestorePending();
      return 0;
    case kMsgShowBox: {
      const auto* request = reinterpret_cast<const host::BoxRequest*>(m.wParam);
      auto* answer = reinterpret_cast<host::BoxAnswer*>(m.lParam);
      *answer = ShowBoxOnWindowThread(*request);
      return 0;
    }
    case WM_CLOSE:
      OnClose();
      return 0;
    case WM_DESTROY:
      OnDestroy();
      return 0;
    case WM_KEYDOWN:
      if (m.wParam == VK_ESCAPE) PostMainWindow(WM_CLOSE, 0, 0);
      return 0;
    case WM_ACTIVATEAPP:
      if (m.wParam && !bAppActive.load(std::memory_order_acquire) && !gWindowMode)
        SendMainWindow(WM_USER + 100, 0, 0);
      bAppActive.store(m.wParam ? 1 : 0, std::memory_order_release);
      return 0;
    case WM_PAINT:
      if (gWindow && bGameRun.load(std::memory_order_acquire)) gWindow->Represent();
      return 0;
    default:
      return 0;
  }
}

host::BoxAnswer ShowBoxOnWindowThread(const host::BoxRequest& request) {
  if (MainWindowExists() && !gWindowGone) return RunMessageDialog(request);
  return host::AnswerOnStandardError(request);
}

void RequestSound(int n) { RequestSoundNumber(static_cast<uintptr_t>(n)); }

void RequestDataSound(short n) {
  if (n != 0) RequestSoundNumber(static_cast<uintptr_t>(n + 16));
}

int WaitDoneFlag(const std::atomic<int>& flag) {
  while (!flag.load(std::memory_order_acquire)) {
    if (host::CurrentThreadQuitRequested() || gMainQueue.ShuttingDown()) return 0;
    host::SleepMs(1);
  }
  return 1;
}

// An editor that has stopped reading its notices is waited for; said once,
// so that the wait is not taken for a hang.
void TellWaitingForEditor() {
  std::fprintf(stderr, "tumblewright: waiting for the editor to take its notice (%s)\n",
               gAppOptions.editorSocket.c_str());
}

namespace {
// A notice the editor did not take in time is dropped; the run goes on.
void SendEditorNoticeOrLog(int32_t kind, int32_t value) {
  if (host::SendEditorNotice(kind, value, TellWaitingForEditor) == host::EditorNoticeResult::kDropped)
    ReportLog("Editor : notice %d (%d) dropped: the editor took nothing for %d seconds", kind, value,
              host::kStallLimitMs / 1000);
}
}  // namespace

void NotifyEditorStart() {
  if (bEditorBoot.load(std::memory_order_acquire)) SendEditorNoticeOrLog(1, 1);
}

void NotifyEditorEnd(int code) {
  if (bEditorBoot.load(std::memory_order_acquire)) SendEditorNoticeOrLog(0, code);
}

void ResetMainWindowState() {
  gMainQueue.Reset();
  gSoundEpoch.fetch_add(1, std::memory_order_acq_rel);
  gWindow = nullptr;
  gWindowGone = false;
  gWindowMode = 1;
  bEditorBoot = 0;
  bGameRun = 0;
  bAppActive = 0;
  bNameDlgDone = 0;
  bFileDlgDone = 0;
  nFileDlgResult = 0;
  bPlayClosing = 0;
}
