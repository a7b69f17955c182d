#pragma once
// The single running player per user: an flock'd lock file in the user's
// runtime folder that holds the running player's pid. Every game shares it,
// as the system's fixed mutex name did. TW_LOCK_FILE overrides the location
// (parallel test runs each use their own).
#include <string>

namespace host {

class InstanceLock {
 public:
  InstanceLock() = default;
  ~InstanceLock() { Release(); }
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  static std::string DefaultPath();

  // True when this process now holds the lock (and wrote its pid); false
  // when another process holds it. `path` empty: DefaultPath().
  bool TryAcquire(const std::string& path = std::string());
  bool Held() const { return m_held; }

  // The pid written by the holder, or 0 when none can be read.
  int HolderPid() const;

  enum class EndResult { kNoHolder, kEnded, kStillRunning, kRefused };
  // Asks the holder to end (SIGTERM, which it turns into its orderly close),
  // waits up to `waitMs` for it, and retries the lock.
  EndResult EndHolder(int waitMs);

  void Release();

 private:
  std::string m_path;
  int m_fd = -1;
  bool m_held = false;
};

}  // namespace host
