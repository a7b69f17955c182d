#include "app/thread.h"

#include <exception>
#include <new>

#include "app/exit_status.h"
#include "app/log.h"
#include "host/close_request.h"
#include "host/random.h"

cThread thGame;
cThread thPause;
cThread thRanking;
cThread thLoadStage;

std::atomic<int> bPlayClosing{0};

namespace {
std::atomic<uint32_t> gNextId{1};
}

cThread::~cThread() { Exit(); }

int cThread::Start(Routine routine, void* arg) {
  if (HasThread() || !routine) return 0;
  if (m_thread.joinable()) m_thread.join();  // an ended thread not yet waited for
  m_queue.Reset();
  m_quit.store(false, std::memory_order_release);
  {
    std::lock_guard<std::mutex> lock(m_startMutex);
    m_started = false;
  }
  id = gNextId.fetch_add(1);
  m_running.store(true, std::memory_order_release);
  try {
    m_thread = std::thread([this, routine, arg] {
      m_queue.BindToCurrentThread();
      {
        std::lock_guard<std::mutex> lock(m_startMutex);
        m_started = true;
      }
      m_startCv.notify_all();
      try {
        routine(arg);
      } catch (...) {
        HandleThreadException("thread");
      }
      m_queue.Unbind();
    });
  } catch (const std::system_error&) {
    m_running.store(false, std::memory_order_release);
    return 0;
  }
  return 1;
}

void cThread::WaitStarted() {
  if (!HasThread() || IsNested()) return;
  std::unique_lock<std::mutex> lock(m_startMutex);
  m_startCv.wait(lock, [&] { return m_started; });
}

unsigned cThread::RunNested(Routine routine, void* arg) {
  if (HasThread() || !routine) return 0;
  m_quit.store(false, std::memory_order_release);
  m_nested.store(true, std::memory_order_release);
  m_running.store(true, std::memory_order_release);
  unsigned result = 0;
  {
    // A waiting loop draws from its own generator, fresh at seed 1 each time,
    // so the length of a wait never shifts the game's sequence.
    host::RandContext ctx;
    host::ScopedRandContext scope(ctx);
    try {
      result = routine(arg);
    } catch (...) {
      m_running.store(false, std::memory_order_release);
      m_nested.store(false, std::memory_order_release);
      throw;
    }
  }
  m_running.store(false, std::memory_order_release);
  m_nested.store(false, std::memory_order_release);
  return result;
}

void cThread::Wait() {
  if (IsNested()) return;
  if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
  if (!m_thread.joinable()) m_running.store(false, std::memory_order_release);
}

void cThread::Exit() {
  if (!HasThread() && !m_thread.joinable()) return;
  TraceLogf("Exit A");
  m_quit.store(true, std::memory_order_release);
  if (IsNested()) {
    // The loop runs on another thread's stack; it leaves on its quit flag and
    // that thread's own Exit joins it.
    TraceLogf("Exit B");
    return;
  }
  m_queue.PostQuit(0);
  TraceLogf("Exit B");
  TraceLogf("Exit C");
  if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
  TraceLogf("Exit D");
  if (!m_thread.joinable()) m_running.store(false, std::memory_order_release);
  TraceLogf("Exit E");
}

bool cThread::QuitRequested() const {
  if (m_quit.load(std::memory_order_acquire)) return true;
  if (IsNested()) {
    // Read on the thread the loop runs on, whose queue it polls as its own.
    host::MessageQueue* q = host::CurrentQueue();
    return q && q->QuitRequested();
  }
  return m_queue.QuitRequested();
}

void HandleThreadException(const char* where) {
  try {
    throw;
  } catch (const char* text) {
    ReportLog("%s", text ? text : "");
  } catch (const std::bad_alloc&) {
    ReportLog("%s : out of memory", where);
  } catch (const std::exception& e) {
    ReportLog("%s : %s", where, e.what());
  } catch (...) {
    ReportLog("%s : unknown exception", where);
  }
  SetErrorExit();
  host::RequestClose();
}

// No thread is ever suspended; a modal dialog's requester waits in its send.
void SuspendThreads() {}
void ResumeThreads() {}
