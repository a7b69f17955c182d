#include "host/side_job.h"

#include <new>
#include <system_error>
#include <utility>

namespace host {

bool SideJob::Start(std::function<void()> job) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_thread.joinable()) return false;
    try {
      m_thread = std::thread(job);
      return true;
    } catch (const std::system_error&) {
      // No thread to be had (too little memory for its stack): the job runs
      // here instead, outside the lock, and is over before its first use.
    } catch (const std::bad_alloc&) {
    }
  }
  job();
  return true;
}

void SideJob::Join() {
  // A second joiner waits until the first has seen the job end.
  std::lock_guard<std::mutex> joining(m_joinMutex);
  std::thread done;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    done = std::move(m_thread);
  }
  if (done.joinable()) done.join();
}

}  // namespace host
