#include "host/side_job.h"

#include <utility>

namespace host {

bool SideJob::Start(std::function<void()> job) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_thread.joinable()) return false;
  m_thread = std::thread(std::move(job));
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
