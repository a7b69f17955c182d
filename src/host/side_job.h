#pragma once
// One job run on a thread of its own while its starter goes on, joined by
// whoever needs its result first (or at destruction): work done ahead of its
// first use. Start and Join may come from different threads.
#include <functional>
#include <mutex>
#include <thread>

namespace host {

class SideJob {
 public:
  SideJob() = default;
  ~SideJob() { Join(); }
  SideJob(const SideJob&) = delete;
  SideJob& operator=(const SideJob&) = delete;

  // Starts `job`, unless one started before has not been joined yet: false
  // then, and `job` is dropped. When no thread can be started, `job` runs on
  // the calling thread before Start returns.
  bool Start(std::function<void()> job);
  // Waits for the job started last to end, if any; at once when there is
  // none.
  void Join();

 private:
  std::mutex m_joinMutex;  // held while joining
  std::mutex m_mutex;      // guards m_thread
  std::thread m_thread;
};

}  // namespace host
