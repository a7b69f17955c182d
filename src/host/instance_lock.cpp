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

namespace {

// A record lock over the whole file beside the flock: the kernel reports the
// process that holds it (F_GETLK), so the pid to signal is never one read
// from the file, which a player that died or has not yet written it leaves
// stale.
struct flock WholeFile(short type) {
  struct flock l;
  std::memset(&l, 0, sizeof l);
  l.l_type = type;
  l.l_whence = SEEK_SET;
  return l;
}

}  // namespace

bool InstanceLock::TryAcquire(const std::string& path) {
  if (m_held) return true;
  if (m_fd < 0) {
    m_path = path.empty() ? DefaultPath() : path;
    m_fd = open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd < 0) return true;  // no lock file possible: run as if alone
  }
  if (flock(m_fd, LOCK_EX | LOCK_NB) != 0) return false;
  m_held = true;
  struct flock l = WholeFile(F_WRLCK);
  (void)fcntl(m_fd, F_SETLK, &l);
  std::string pid = std::to_string(getpid()) + "\n";
  if (ftruncate(m_fd, 0) == 0) {
    ssize_t n = pwrite(m_fd, pid.data(), pid.size(), 0);
    (void)n;
  }
  return true;
}

int InstanceLock::HolderPid() const {
  if (m_fd < 0) return 0;
  struct flock l = WholeFile(F_WRLCK);
  if (fcntl(m_fd, F_GETLK, &l) != 0 || l.l_type == F_UNLCK) return 0;
  return l.l_pid > 0 && l.l_pid != getpid() ? static_cast<int>(l.l_pid) : 0;
}

InstanceLock::EndResult InstanceLock::EndHolder(int waitMs, const std::function<bool()>& cancel) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  int signalled = 0;
  for (;;) {
    if (TryAcquire(m_path)) return EndResult::kEnded;
    // A holder between its flock and its record lock shows no pid yet: it is
    // asked on a later round.
    int pid = HolderPid();
    if (pid > 0 && pid != signalled) {
      if (kill(pid, SIGTERM) != 0 && errno != ESRCH) return EndResult::kRefused;
      signalled = pid;
    }
    if (cancel && cancel()) return EndResult::kCancelled;
    if (std::chrono::steady_clock::now() >= deadline) return EndResult::kStillRunning;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void InstanceLock::Release() {
  if (m_fd >= 0) {
    if (m_held) {
      // An empty file names no holder once this one is gone.
      int rc = ftruncate(m_fd, 0);
      (void)rc;
      struct flock l = WholeFile(F_UNLCK);
      (void)fcntl(m_fd, F_SETLK, &l);
      flock(m_fd, LOCK_UN);
    }
    close(m_fd);
  }
  m_fd = -1;
  m_held = false;
}

}  // namespace host
