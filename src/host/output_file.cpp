#include "host/output_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <system_error>

#include "host/message_queue.h"
#include "host/termination_signals.h"

namespace host {
namespace {

// How often a wait looks again at the reader and at the end of the run.
constexpr int kStepMs = 20;
// Once the run is ending, how long a wait may go on without a byte moving
// before it is given up. A reader that keeps reading resets it.
constexpr std::chrono::milliseconds kGrace(1000);

// What an output may be: a regular file, a FIFO, or a character device
// (/dev/null, a terminal). Never a folder, a socket or a disk.
bool Writable(const struct stat& st) { return S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode); }

long long NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
             .count() +
         1;  // never 0
}

}  // namespace

OutputWait::OutputWait(EndingCheck ending) : m_ending(ending), m_moved(NowMs()) {}

void OutputWait::Progress() {
  m_since = 0;
  m_moved = NowMs();
}

bool OutputWait::Over() {
  const long long now = NowMs();
  if (m_ending && m_ending()) {
    if (m_since == 0) m_since = now;
    if (now - m_since >= kGrace.count()) {
      m_ended = true;
      return true;
    }
  }
  // A reader that takes nothing (or never opens) holds no run for ever.
  return now - m_moved >= kStallLimitMs;
}

void OutputWait::Pause() { ::poll(nullptr, 0, kStepMs); }

bool RunEndingBySignal() { return TerminationSeen(); }
bool RunEndingForThisThread() { return TerminationSeen() || CurrentThreadQuitRequested(); }

OutputFile::~OutputFile() {
  if (m_fd >= 0) ::close(m_fd);
}

OutputStatus OutputFile::Fail(int err) {
  m_error = m_path + ": " + (err == EPIPE ? std::string("the reader went away") : std::generic_category().message(err));
  return OutputStatus::kFailed;
}

OutputStatus OutputFile::GiveUp(const OutputWait& wait, const char* ended, const char* stalled) {
  const OutputStatus why = wait.Why();
  m_error = m_path + ": " + (why == OutputStatus::kAbandoned ? ended : stalled);
  return why;
}

OutputStatus OutputFile::Open(const std::string& hostPath, const std::function<void()>& waiting) {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  m_seekable = false;
  m_path = hostPath;
  m_error.clear();
  if (hostPath.empty()) return Fail(ENOENT);
  struct stat st;
  if (::stat(hostPath.c_str(), &st) == 0 && !Writable(st)) {
    m_error = hostPath + ": not a file, a pipe or a character device";
    return OutputStatus::kFailed;
  }
  // Non-blocking: a FIFO without a reader refuses the open (ENXIO) instead
  // of holding the thread in it; it is tried again until a reader comes.
  OutputWait watch(m_ending);
  bool told = false;
  int fd;
  for (;;) {
    fd = ::open(hostPath.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd >= 0) break;
    const int err = errno;
    if (err != ENXIO && err != EINTR) return Fail(err);
    if (watch.Over())
      return GiveUp(watch, "not written: no reader came before the run ended",
                    "not written: no reader came within 5 seconds");
    if (err == EINTR) continue;
    if (!told && waiting) waiting();
    told = true;
    OutputWait::Pause();
  }
  if (::fstat(fd, &st) != 0 || !Writable(st)) {
    ::close(fd);
    m_error = hostPath + ": not a file, a pipe or a character device";
    return OutputStatus::kFailed;
  }
  // Emptied only once known to be a regular file.
  if (S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0) {
    const int err = errno;
    ::close(fd);
    return Fail(err);
  }
  m_fd = fd;
  m_seekable = S_ISREG(st.st_mode);
  return OutputStatus::kDone;
}

bool OutputFile::WaitWritable() {
  pollfd p{m_fd, POLLOUT, 0};
  return ::poll(&p, 1, kStepMs) > 0;
}

OutputStatus OutputFile::Write(const void* data, size_t size) {
  if (m_fd < 0) return Fail(EBADF);
  const char* at = static_cast<const char*>(data);
  OutputWait watch(m_ending);
  while (size > 0) {
    const ssize_t n = ::write(m_fd, at, size);
    if (n > 0) {
      at += n;
      size -= static_cast<size_t>(n);
      watch.Progress();
      continue;
    }
    const int err = n < 0 ? errno : EIO;
    if (err != EAGAIN && err != EINTR) return Fail(err);
    // A full pipe: its reader has not taken what was written yet.
    if (watch.Over())
      return GiveUp(watch, "left unfinished: the reader stopped reading and the run ended",
                    "left unfinished: the reader took nothing for 5 seconds");
    if (err == EAGAIN) WaitWritable();
  }
  return OutputStatus::kDone;
}

OutputStatus OutputFile::WriteAt(uint64_t offset, const void* data, size_t size) {
  if (m_fd < 0) return Fail(EBADF);
  if (!m_seekable) return Fail(ESPIPE);
  const char* at = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::pwrite(m_fd, at, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Fail(n < 0 ? errno : EIO);
    at += n;
    offset += static_cast<uint64_t>(n);
    size -= static_cast<size_t>(n);
  }
  return OutputStatus::kDone;
}

OutputStatus OutputFile::Close() {
  if (m_fd < 0) return OutputStatus::kDone;
  const int fd = m_fd;
  m_fd = -1;
  if (::close(fd) != 0 && errno != EINTR) return Fail(errno);
  return OutputStatus::kDone;
}

OutputOutcome WriteOutputFile(const std::string& hostPath, const void* data, size_t size, EndingCheck ending,
                              const std::function<void()>& waiting) {
  OutputFile out(ending);
  OutputStatus s = out.Open(hostPath, waiting);
  if (s == OutputStatus::kDone) s = out.Write(data, size);
  if (s != OutputStatus::kDone) return out.Outcome(s);
  return out.Outcome(out.Close());
}

}  // namespace host
