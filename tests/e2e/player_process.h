#pragma once
// Runs the real player as a child process in a folder of its own.
#include <signal.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace e2e {

// A fresh temporary folder, removed with its contents at destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return m_path; }
  std::string operator/(const std::string& name) const { return m_path + "/" + name; }

 private:
  std::string m_path;
};

std::string ReadFile(const std::string& path);
// A local datagram socket bound at `path`, standing in for the editor that
// listens to the player's notices: its descriptor, or -1.
int BindNoticeSocket(const std::string& path);
std::string PlayerPath();

class PlayerProcess {
 public:
  // Starts the player in `dir` with `args`; `env` adds "NAME=value" entries.
  // Without a TW_LOCK_FILE entry the run locks `dir`/player.lock.
  PlayerProcess(const std::string& dir, const std::vector<std::string>& args,
                const std::vector<std::string>& env = {});
  ~PlayerProcess();

  // The exit status, or -1 when it did not end within `timeoutMs` (it is
  // then killed), or 128 + signal when a signal ended it.
  int Wait(int timeoutMs);
  bool Running();
  void Signal(int sig) { kill(m_pid, sig); }
  pid_t Pid() const { return m_pid; }
  std::string Stdout() const { return ReadFile(m_out); }
  std::string Stderr() const { return ReadFile(m_err); }

 private:
  pid_t m_pid = -1;
  int m_status = -2;
  std::string m_out, m_err;
};

}  // namespace e2e
