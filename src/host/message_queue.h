#pragma once
// A thread's message queue: the stand-in for the window system's posted and
// sent messages. Every thread that receives messages owns one.
//
// - Post queues a message and returns at once.
// - Send blocks the sender until the owner has handled the message with its
//   handler and returns the handler's result. The owner serves sent messages
//   in every Peek, Wait and ServeSends, so modal loops and nested pumps answer
//   them too. A send from the owner thread itself is a direct call.
// - After BeginShutdown every pending and every new send is answered at once
//   as "cancelled" (result 0), so nothing blocks on a queue that is going away.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace host {

// The message numbers the queues themselves know about.
constexpr uint32_t kMsgQuit = 0x0012;

struct Message {
  uint32_t msg = 0;
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
};

class MessageQueue {
 public:
  using Handler = std::function<intptr_t(const Message&)>;

  MessageQueue() = default;
  MessageQueue(const MessageQueue&) = delete;
  MessageQueue& operator=(const MessageQueue&) = delete;
  ~MessageQueue();

  // The calling thread becomes the owner (the thread that serves sends) and
  // this queue becomes that thread's CurrentQueue().
  void BindToCurrentThread();
  // The owner thread gives the queue up (CurrentQueue() of it becomes null).
  void Unbind();
  bool IsOwnerThread() const;

  // How sent messages are handled (on the owner thread).
  void SetHandler(Handler handler);

  void Post(uint32_t msg, uintptr_t wParam = 0, intptr_t lParam = 0);
  // `cancelled` (optional) tells whether the message was answered unhandled.
  intptr_t Send(uint32_t msg, uintptr_t wParam = 0, intptr_t lParam = 0, bool* cancelled = nullptr);

  // Owner: serves pending sends, then takes the oldest posted message.
  bool Peek(Message& out);
  // Owner: serves pending sends; true when any was served.
  bool ServeSends();
  // Owner: sleeps until a post, a send, a Wake or a quit arrives, or until the
  // timeout passes; then serves pending sends.
  void Wait(uint32_t timeoutMs);
  // Wakes a Wait (used for handed-over frames and signals).
  void Wake();

  // Sends of other threads answered by the handler so far (round trips).
  uint64_t ServedSends() const;

  bool HasPosted(uint32_t msg) const;
  size_t PostedCount() const;

  // Posts the quit message and raises the quit flag that every loop and every
  // wait of the owner polls.
  void PostQuit(int code = 0);
  bool QuitRequested() const;

  // From now on sends are answered as cancelled, the pending ones included.
  void BeginShutdown();
  bool ShuttingDown() const;

  // Back to a fresh state (tests, and a queue object reused for a new thread).
  void Reset();

 private:
  struct PendingSend {
    Message msg;
    intptr_t result = 0;
    bool done = false;
    bool cancelled = false;
  };

  mutable std::mutex m_mutex;
  std::condition_variable m_cv;      // the owner waits on it
  std::condition_variable m_doneCv;  // senders wait on it
  std::deque<Message> m_posted;
  std::deque<PendingSend*> m_sends;
  Handler m_handler;
  std::thread::id m_owner;
  bool m_wake = false;
  bool m_quit = false;
  bool m_shutdown = false;
  uint64_t m_served = 0;
};

// The calling thread's queue (bound with BindToCurrentThread), or null.
MessageQueue* CurrentQueue();

// True when the calling thread's queue has been asked to quit.
bool CurrentThreadQuitRequested();

}  // namespace host
