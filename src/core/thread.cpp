#include "core/thread.h"

#include <cstdio>
#include <exception>
#include <new>
#include <system_error>

#include "core/exit_status.h"
#include "core/log.h"
#include "core/message_box.h"
#include "host/close_request.h"
#include "host/random.h"
#include "host/sysinfo.h"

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
  if (!routine) return 0;
  std::unique_lock<std::mutex> lock(m_mutex);
  if (HasThread() || m_joining) return 0;
  if (m_thread.joinable()) m_thread.join();  // ended and never waited for (not running: quick)
  m_queue.Reset();
  m_quit.store(false, std::memory_order_release);
  m_started = false;
  id = gNextId.fetch_add(1);
  m_running.store(true, std::memory_order_release);
  try {
    m_thread = std::thread([this, routine, arg] {
      m_queue.BindToCurrentThread();
      {
        std::lock_guard<std::mutex> started(m_mutex);
        m_started = true;
      }
      m_cv.notify_all();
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
  } catch (const std::bad_alloc&) {
    m_running.store(false, std::memory_order_release);
    return 0;
  }
  return 1;
}

void cThread::WaitStarted() {
  if (IsNested()) return;
  std::unique_lock<std::mutex> lock(m_mutex);
  m_cv.wait(lock, [&] { return m_started || !HasThread(); });
}

unsigned cThread::RunNested(Routine routine, void* arg) {
  if (HasThread() || !routine) return 0;
  m_quit.store(false, std::memory_order_release);
  m_nested.store(true, std::memory_order_release);
  m_running.store(true, std::memory_order_release);
  struct Done {
    cThread* self;
    ~Done() {
      self->m_running.store(false, std::memory_order_release);
      self->m_nested.store(false, std::memory_order_release);
    }
  } done{this};
  // A waiting loop draws from its own generator, fresh at seed 1 each time,
  // so the length of a wait never shifts the game's sequence.
  host::RandContext ctx;
  host::ScopedRandContext scope(ctx);
  return routine(arg);
}

void cThread::Join() {
  std::unique_lock<std::mutex> lock(m_mutex);
  if (m_thread.joinable()) {
    if (m_thread.get_id() == std::this_thread::get_id()) return;  // never join oneself
    std::thread t = std::move(m_thread);
    m_joining = true;
    lock.unlock();
    t.join();
    lock.lock();
    m_joining = false;
    m_running.store(false, std::memory_order_release);
    m_cv.notify_all();
    return;
  }
  // Another caller may be joining it right now: its end is ours too.
  m_cv.wait(lock, [&] { return !m_joining; });
  if (!IsNested()) m_running.store(false, std::memory_order_release);
}

void cThread::Wait() {
  if (IsNested()) return;
  Join();
}

void cThread::Exit() {
  if (!HasThread()) return;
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
  Join();
  TraceLogf("Exit D");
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

namespace {

// The limit on processes and threads stopped a thread (memory is there: a
// stack could be mapped).
void TellThreadLimit(const char* where) {
  char limit[64] = "";
  if (const uint64_t n = host::ProcessLimit())
    std::snprintf(limit, sizeof limit, " (ulimit -u %llu)", static_cast<unsigned long long>(n));
  ReportLog("%s : cannot start a thread: the limit on processes and threads%s is reached", where, limit);
  std::fprintf(stderr, "tumblewright: cannot start a thread: the limit on processes and threads%s is reached\n",
               limit);
  CloseOnError();
}

// Memory is short here. The report-log line allocates nothing; the box is
// tried (it needs memory: the unwinding may have given some back, and a
// window has no other way to tell the player), and when it finds none, its
// words, prepared at start, go to standard error without an allocation.
void TellOutOfMemory(const char* where) {
  ReportLogOutOfMemory(where);
  OutOfMemory();
}

}  // namespace

void TellThreadStartFailure(const char* where) {
  if (host::ThreadStackCanBeMapped()) TellThreadLimit(where);
  else TellOutOfMemory(where);
}

void HandleThreadException(const char* where) {
  SetErrorExit();
  bool outOfMemory = false;
  bool threadRefused = false;
  try {
    try {
      throw;
    } catch (const char* text) {
      ReportLog("%s : %s", where, text ? text : "");
      ErrorExit("%s", text ? text : "");
    } catch (const std::bad_alloc&) {
      outOfMemory = true;
    } catch (const std::system_error& e) {
      // A thread that cannot start: no memory for its stack, or the limit
      // on processes and threads reached.
      if (e.code() == std::errc::resource_unavailable_try_again) {
        threadRefused = true;
      } else {
        ReportLog("%s : %s", where, e.what());
        host::RequestClose();
      }
    } catch (const std::exception& e) {
      ReportLog("%s : %s", where, e.what());
      host::RequestClose();
    } catch (...) {
      ReportLog("%s : unknown exception", where);
      host::RequestClose();
    }
  } catch (...) {
    outOfMemory = true;  // the report itself found no memory
  }
  if (threadRefused) TellThreadStartFailure(where);
  else if (outOfMemory) TellOutOfMemory(where);
}

bool PumpOwnQueue() {
  host::MessageQueue* q = host::CurrentQueue();
  if (!q) return true;
  host::Message m;
  while (q->Peek(m))
    if (m.msg == host::kMsgQuit) return false;
  return !q->QuitRequested();
}

// No thread is ever suspended; a modal dialog's requester waits in its send.
void SuspendThreads() {}
void ResumeThreads() {}
