#pragma once
// The main window: the window thread's queue and message handler, where the
// frame thread's requests are served, and the flags shared with requesters.
// Flags are written with release and read with acquire, so what a dialog
// wrote is visible once its flag is seen.
#include <atomic>
#include <cstdint>

#include "host/message_box.h"
#include "host/message_queue.h"

namespace host {
class Window;
}

extern std::atomic<int> bEditorBoot;
extern std::atomic<int> bGameRun;
extern std::atomic<int> bAppActive;
extern std::atomic<int> bNameDlgDone;
extern std::atomic<int> bFileDlgDone;
extern std::atomic<int> nFileDlgResult;

// The window thread's queue.
host::MessageQueue& MainQueue();
// The SDL window (null until created, and again after WM_DESTROY).
host::Window* MainWindow();
void SetMainWindow(host::Window* window);
bool MainWindowExists();
// WindowMode of System.ini as the window thread needs it (the start-up
// loader sets it): nonzero when the game runs in a window.
void SetWindowModeFlag(int windowMode);

void PostMainWindow(uint32_t msg, uintptr_t wParam, intptr_t lParam);
intptr_t SendMainWindow(uint32_t msg, uintptr_t wParam, intptr_t lParam);
// A send to the window thread that may wait for a person (a dialog or a
// box): the time a modal loop ran meanwhile is added to the calling thread's
// person wait.
intptr_t SendMainWindowWaitingForPerson(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool* cancelled = nullptr);
// The wall time the calling thread has waited for a person in its sends, in
// nanoseconds: the frame statistics leave it out of a frame's wall time.
uint64_t ThreadPersonWaitNs();

// Answers every pending request of the frame threads as cancelled, then asks
// the loader, the waiting loops and the game thread to quit and joins them,
// and the picture workers they started (the close, and the end after the
// display was lost).
void StopFrameThreads();

// The window procedure: every message of the window thread goes through it.
intptr_t MainWndProc(const host::Message& m);

// A message box asked for on the window thread: drawn as a dialog while the
// window exists, else printed on standard error with the scripted answer.
host::BoxAnswer ShowBoxOnWindowThread(const host::BoxRequest& request);

void RequestSound(int n);
void RequestDataSound(short n);

// The requester's wait for a done flag: 1 once it is set, 0 when the calling
// thread is asked to quit first.
int WaitDoneFlag(const std::atomic<int>& flag);

void NotifyEditorStart();
void NotifyEditorEnd(int code);

// Back to the state before the window existed (tests).
void ResetMainWindowState();
