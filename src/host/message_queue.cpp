/*
 * Keeps two lines of messages for one owning thread under a single mutex: posted ones are copied
 * in and taken later by Peek, while sent ones are pointers to records on the blocked senders'
 * stacks. ServeSends runs the handler on each record and marks it done. Senders sleep on m_doneCv
 * until then; the owner sleeps on m_cv. Handlers run with the mutex released, so they can call
 * back into the queue. A thread has to bind the queue before its own sends become direct calls.
 */
#include "host/message_queue.h"

#include <chrono>

namespace host {
namespace {
thread_local MessageQueue* tCurrent = nullptr;
}  // namespace

MessageQueue::~MessageQueue() {
  BeginShutdown();
  if (tCurrent == this) tCurrent = nullptr;
}

void MessageQueue::BindToCurrentThread() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_owner = std::this_thread::get_id();
  }
  tCurrent = this;
}

void MessageQueue::Unbind() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_owner == std::this_thread::get_id()) m_owner = std::thread::id();
  }
  if (tCurrent == this) tCurrent = nullptr;
}

bool MessageQueue::IsOwnerThread() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_owner == std::this_thread::get_id();
}

void MessageQueue::SetHandler(Handler handler) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_handler = std::move(handler);
}

void MessageQueue::Post(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_posted.push_back(Message{msg, wParam, lParam});
  }
  m_cv.notify_all();
}

intptr_t MessageQueue::Send(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool* cancelled) {
  if (cancelled) *cancelled = false;
  Message m{msg, wParam, lParam};
  std::unique_lock<std::mutex> lock(m_mutex);
  // Tested before m_shutdown, so the owner's own sends still reach the handler after
  // BeginShutdown.
  if (m_owner == std::this_thread::get_id()) {
    // A send to one's own thread is a plain call.
    Handler handler = m_handler;
    // The mutex is not recursive: a handler that posted while it was held would deadlock.
    lock.unlock();
    if (!handler) return 0;
    return handler(m);
  }
  if (m_shutdown) {
    if (cancelled) *cancelled = true;
    return 0;
  }
  PendingSend pending;
  pending.msg = m;
  // The queue holds a pointer into this stack frame, valid because Send does not return before
  // done is set.
  m_sends.push_back(&pending);
  m_cv.notify_all();
  // Senders share m_doneCv and each notify wakes them all, so each checks its own record.
  m_doneCv.wait(lock, [&] { return pending.done; });
  if (cancelled) *cancelled = pending.cancelled;
  return pending.result;
}

bool MessageQueue::ServeSends() {
  bool any = false;
  std::unique_lock<std::mutex> lock(m_mutex);
  while (!m_sends.empty()) {
    PendingSend* p = m_sends.front();
    // Taken off before the handler runs, so a nested pump cannot serve the same record twice.
    m_sends.pop_front();
    Handler handler = m_handler;
    lock.unlock();
    // The handler may itself pump (a modal loop) and serve further sends.
    // Whatever it throws, the sender gets its answer first.
    intptr_t result = 0;
    try {
      result = handler ? handler(p->msg) : 0;
    } catch (...) {
      lock.lock();
      p->result = 0;
      p->cancelled = true;
      p->done = true;
      m_doneCv.notify_all();
      throw;
    }
    lock.lock();
    p->result = result;
    // Once done is set and the mutex released, the sender may return and its record vanish; p must
    // not be touched after that.
    p->done = true;
    ++m_served;
    any = true;
    m_doneCv.notify_all();
  }
  return any;
}

bool MessageQueue::Peek(Message& out) {
  ServeSends();
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_posted.empty()) return false;
  out = m_posted.front();
  m_posted.pop_front();
  return true;
}

void MessageQueue::Wait(uint32_t timeoutMs) {
  {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                  [&] { return m_wake || m_quit || !m_posted.empty() || !m_sends.empty(); });
    // Wakes do not add up: several before one Wait count as one. m_quit is not cleared here, so
    // later Waits return at once.
    m_wake = false;
  }
  ServeSends();
}

void MessageQueue::Wake() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_wake = true;
  }
  m_cv.notify_all();
}

uint64_t MessageQueue::ServedSends() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_served;
}

bool MessageQueue::HasPosted(uint32_t msg) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  for (const Message& m : m_posted)
    if (m.msg == msg) return true;
  return false;
}

size_t MessageQueue::PostedCount() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_posted.size();
}

void MessageQueue::PostQuit(int code) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The exit code travels in wParam behind earlier posts, while the flag shows at once.
    m_posted.push_back(Message{kMsgQuit, static_cast<uintptr_t>(code), 0});
    m_quit = true;
  }
  m_cv.notify_all();
}

bool MessageQueue::QuitRequested() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_quit;
}

void MessageQueue::BeginShutdown() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_shutdown = true;
  for (PendingSend* p : m_sends) {
    p->result = 0;
    p->cancelled = true;
    p->done = true;
  }
  m_sends.clear();
  m_doneCv.notify_all();
}

bool MessageQueue::ShuttingDown() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_shutdown;
}

void MessageQueue::Reset() {
  std::lock_guard<std::mutex> lock(m_mutex);
  for (PendingSend* p : m_sends) {
    p->cancelled = true;
    p->done = true;
  }
  // The handler, the owner and the served count survive a Reset.
  m_sends.clear();
  m_doneCv.notify_all();
  m_posted.clear();
  m_wake = false;
  m_quit = false;
  m_shutdown = false;
}

MessageQueue* CurrentQueue() { return tCurrent; }

bool CurrentThreadQuitRequested() { return tCurrent && tCurrent->QuitRequested(); }

}  // namespace host
