#include "host/output_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <system_error>

#include "host/files.h"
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

OutputFile::~OutputFile() { Discard(); }

OutputStatus OutputFile::Fail(int err) {
  m_error = m_path + ": " + (err == EPIPE ? std::string("the reader went away") : std::generic_category().message(err));
  return OutputStatus::kFailed;
}

OutputStatus OutputFile::GiveUp(const OutputWait& wait, const char* ended, const char* stalled) {
  const OutputStatus why = wait.Why();
  m_error = m_path + ": " + (why == OutputStatus::kAbandoned ? ended : stalled);
  return why;
}

OutputStatus OutputFile::OpenReplacement(const std::string& hostPath, int oldMode) {
  std::string target = hostPath;
  if (oldMode >= 0) {
    // A file that may not be written is refused, as writing it in place would be.
    if (::access(hostPath.c_str(), W_OK) != 0) return Fail(errno);
    // Through a link, the file it leads to is replaced and the link stays.
    if (char* real = ::realpath(hostPath.c_str(), nullptr)) {
      target = real;
      std::free(real);
    }
  }
  std::string temp;
  const int fd = CreateTempBeside(target, temp);
  if (fd < 0) return Fail(errno);
  if (oldMode >= 0) ::fchmod(fd, static_cast<mode_t>(oldMode));
  m_fd = fd;
  m_seekable = true;
  m_temp = temp;
  m_final = target;
  return OutputStatus::kDone;
}

OutputStatus OutputFile::Open(const std::string& hostPath, const std::function<void()>& waiting) {
  Discard();
  m_seekable = false;
  m_pipe = false;
  m_path = hostPath;
  m_error.clear();
  if (hostPath.empty()) return Fail(ENOENT);
  struct stat st;
  if (::stat(hostPath.c_str(), &st) != 0) return errno == ENOENT ? OpenReplacement(hostPath, -1) : Fail(errno);
  if (!Writable(st)) {
    m_error = hostPath + ": not a file, a pipe or a character device";
    return OutputStatus::kFailed;
  }
  if (S_ISREG(st.st_mode)) return OpenReplacement(hostPath, static_cast<int>(st.st_mode & 07777));
  // A FIFO or a device is written as it is. Non-blocking: a FIFO without a
  // reader refuses the open (ENXIO) instead of holding the thread in it; it
  // is tried again until a reader comes.
  OutputWait watch(m_ending);
  bool told = false;
  int fd;
  for (;;) {
    fd = ::open(hostPath.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) break;
    const int err = errno;
    // Gone since it was looked at: a new file takes the name.
    if (err == ENOENT) return OpenReplacement(hostPath, -1);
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
  if (S_ISREG(st.st_mode)) {
    // A regular file put under the name since it was looked at: replaced too.
    ::close(fd);
    return OpenReplacement(hostPath, static_cast<int>(st.st_mode & 07777));
  }
  m_fd = fd;
  m_pipe = S_ISFIFO(st.st_mode);
  return OutputStatus::kDone;
}

bool OutputFile::WaitWritable() {
  pollfd p{m_fd, POLLOUT, 0};
  return ::poll(&p, 1, kStepMs) > 0;
}

long long OutputFile::Unread() const {
  int n = 0;
  if (!m_pipe || ::ioctl(m_fd, FIONREAD, &n) != 0) return -1;
  return n;
}

OutputStatus OutputFile::Write(const void* data, size_t size) {
  if (m_fd < 0) return Fail(EBADF);
  const char* at = static_cast<const char*>(data);
  OutputWait watch(m_ending);
  long long unread = -1;  // the pipe's unread bytes at the last look; -1 for none since a write
  while (size > 0) {
    const ssize_t n = ::write(m_fd, at, size);
    if (n > 0) {
      at += n;
      size -= static_cast<size_t>(n);
      watch.Progress();
      unread = -1;
      continue;
    }
    const int err = n < 0 ? errno : EIO;
    if (err != EAGAIN && err != EINTR) return Fail(err);
    // A full pipe: its reader has not taken what was written yet. A pipe
    // frees room a page at a time, so a reader that takes a few bytes at a
    // time can leave no room for many seconds while it reads: the bytes it
    // takes are progress as much as the bytes written.
    const long long now = Unread();
    if (now >= 0 && unread >= 0 && now < unread) watch.Progress();
    unread = now;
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
  const std::string temp = std::move(m_temp);
  m_temp.clear();
  int err = 0;
  if (::close(fd) != 0 && errno != EINTR) err = errno;
  if (err == 0 && !temp.empty() && ::rename(temp.c_str(), m_final.c_str()) != 0) err = errno;
  if (err == 0) return OutputStatus::kDone;
  if (!temp.empty()) ::unlink(temp.c_str());
  return Fail(err);
}

void OutputFile::Discard() {
  if (m_fd < 0) return;
  ::close(m_fd);
  m_fd = -1;
  if (!m_temp.empty()) ::unlink(m_temp.c_str());
  m_temp.clear();
}

OutputOutcome WriteOutputFile(const std::string& hostPath, const void* data, size_t size, EndingCheck ending,
                              const std::function<void()>& waiting) {
  OutputFile out(ending);
  OutputStatus s = out.Open(hostPath, waiting);
  if (s == OutputStatus::kDone) s = out.Write(data, size);
  if (s != OutputStatus::kDone) return out.Outcome(s);  // the unfinished file is discarded with `out`
  return out.Outcome(out.Close());
}

}  // namespace host
