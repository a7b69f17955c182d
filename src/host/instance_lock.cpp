#include "host/instance_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace host {

std::string InstanceLock::DefaultPath() {
  if (const char* p = std::getenv("TW_LOCK_FILE"); p && *p) return p;
  if (const char* dir = std::getenv("XDG_RUNTIME_DIR"); dir && *dir)
    return std::string(dir) + "/tumblewright.lock";
  return "/tmp/tumblewright-" + std::to_string(getuid()) + ".lock";
}

bool InstanceLock::TryAcquire(const std::string& path) {
  if (m_held) return true;
  if (m_fd < 0) {
    m_path = path.empty() ? DefaultPath() : path;
    m_fd = open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd < 0) return true;  // no lock file possible: run as if alone
  }
  if (flock(m_fd, LOCK_EX | LOCK_NB) != 0) return false;
  m_held = true;
  std::string pid = std::to_string(getpid()) + "\n";
  if (ftruncate(m_fd, 0) == 0) {
    ssize_t n = pwrite(m_fd, pid.data(), pid.size(), 0);
    (void)n;
  }
  return true;
}

int InstanceLock::HolderPid() const {
  if (m_fd < 0) return 0;
  char buf[32] = {};
  ssize_t n = pread(m_fd, buf, sizeof buf - 1, 0);
  if (n <= 0) return 0;
  long pid = std::strtol(buf, nullptr, 10);
  return pid > 0 && pid < 0x7fffffff ? static_cast<int>(pid) : 0;
}

InstanceLock::EndResult InstanceLock::EndHolder(int waitMs) {
  int pid = HolderPid();
  if (pid <= 0 || pid == getpid()) return EndResult::kNoHolder;
  if (kill(pid, SIGTERM) != 0) return errno == ESRCH ? EndResult::kNoHolder : EndResult::kRefused;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    if (TryAcquire(m_path)) return EndResult::kEnded;
    if (std::chrono::steady_clock::now() >= deadline) return EndResult::kStillRunning;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void InstanceLock::Release() {
  if (m_fd >= 0) {
    if (m_held) flock(m_fd, LOCK_UN);
    close(m_fd);
  }
  m_fd = -1;
  m_held = false;
}

}  // namespace host
