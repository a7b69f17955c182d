#pragma once
// The single running player per user: an flock'd lock file in the user's
// runtime folder that holds the running player's pid. Every game shares it,
// as the system's fixed mutex name did. TW_LOCK_FILE overrides the location
// (parallel test runs each use their own).
#include <functional>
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

  // The pid of the process holding the lock as the kernel knows it (never a
  // number read from the file, which may be stale), or 0 when no other
  // process holds it.
  int HolderPid() const;

  enum class EndResult { kEnded, kStillRunning, kRefused, kCancelled };
  // Asks the holder to end (SIGTERM, which it turns into its orderly close)
  // and waits for the lock, up to `waitMs`, while `cancel` (may be empty)
  // stays false. A holder that changes while waiting is asked too.
  EndResult EndHolder(int waitMs, const std::function<bool()>& cancel = {});

  void Release();

 private:
  std::string m_path;
  int m_fd = -1;
  bool m_held = false;
};

}  // namespace host
