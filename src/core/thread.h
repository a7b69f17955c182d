#pragma once
// A worker thread with its own message queue, and the thin objects of the
// waiting loops that run nested on the thread that runs frames.
//
// Threads stop cooperatively: Exit raises the quit flag (and posts the quit
// message) that every loop and every wait of the thread polls, then joins.
// Nothing is ever suspended or killed.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "host/message_queue.h"

class cThread {
 public:
  using Routine = unsigned (*)(void* arg);

  cThread() = default;
  ~cThread();
  cThread(const cThread&) = delete;
  cThread& operator=(const cThread&) = delete;

  // Starts `routine` on a new thread; 1 on success, 0 when none was created.
  int Start(Routine routine, void* arg);
  // The start barrier: returns once the new thread runs its routine (at once
  // when no thread is running). Call only after a successful Start.
  void WaitStarted();
  // Runs `routine` on the calling thread as this object's loop: the waiting
  // loops of pause and ranking run so, with a fresh random context at seed 1.
  // The object counts as "has a thread" meanwhile. Returns the routine's result.
  unsigned RunNested(Routine routine, void* arg);

  // Waits until the thread has ended (a join); returns at once when idle.
  void Wait();
  // Suspension does not exist; kept for the call sites, always succeeds.
  int Suspend() { return 1; }
  int Resume() { return 1; }
  // Asks the thread to quit and joins it. Nothing happens when idle. A nested
  // loop is only asked to leave; its own thread's Exit joins it.
  void Exit();

  bool HasThread() const { return m_running.load(std::memory_order_acquire); }
  bool IsNested() const { return m_nested.load(std::memory_order_acquire); }
  // The quit flag this thread's loops and waits poll (for a nested loop, its
  // own flag or that of the thread it runs on).
  bool QuitRequested() const;
  host::MessageQueue& Queue() { return m_queue; }

  uint32_t id = 0;  // a small number naming the thread in logs

 private:
  host::MessageQueue m_queue;
  std::thread m_thread;
  std::atomic<bool> m_running{false};
  std::atomic<bool> m_nested{false};
  std::atomic<bool> m_quit{false};
  // Joins the thread, or waits while another caller joins it.
  void Join();

  std::mutex m_mutex;  // guards m_thread, m_started and m_joining
  std::condition_variable m_cv;
  bool m_started = false;
  bool m_joining = false;
};

extern cThread thGame;
extern cThread thPause;
extern cThread thRanking;
extern cThread thLoadStage;

// The closing flag of the play scene, raised by WM_CLOSE while a pause loop
// runs; the pause loop and the play code read it (set with release, read
// with acquire).
extern std::atomic<int> bPlayClosing;

// Turns an exception that escaped a thread's entry into a report-log line and
// the orderly close.
void HandleThreadException(const char* where);

// A thread that could not start, told by its cause: the limit on processes
// and threads (ulimit -u) in words on standard error and in the report log,
// or the out-of-memory failure when its stack could not be had; either way
// the orderly close with exit status 1. `where` names the thread in the log.
void TellThreadStartFailure(const char* where);

// A thread that waits on another (the stage reader's caller) keeps its own
// queue drained with this: false once its quit message arrived or its quit
// flag is up, true otherwise. Other messages are dropped, as the frame
// threads have no windows.
bool PumpOwnQueue();

void SuspendThreads();
void ResumeThreads();
