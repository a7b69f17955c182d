#include "host/output_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <system_error>

#include "host/files.h"
#include "host/replacement.h"
#include "host/termination_signals.h"

namespace host {
namespace {

// How often a wait looks again at the reader and at the end of the run.
constexpr int kStepMs = 20;
// What an output may be: a regular file, a FIFO, or a character device
// (/dev/null, a terminal). Never a folder, a socket or a disk.
bool Writable(const struct stat& st) { return S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode); }

// Whether a rename over the regular file `target` changes nothing but its
// bytes for anyone: no other name of it, nobody else's, in a folder the user
// may change (a rename there is what the user could do by hand), carrying no
// extended attributes or ACL (a new file would not have them), and no mount
// point (a file mounted over the name, which a rename cannot replace).
bool Replaceable(const std::string& target, const struct stat& st) {
  if (!S_ISREG(st.st_mode) || st.st_nlink != 1 || st.st_uid != ::geteuid()) return false;
  const std::string folder = FolderOf(target);
  struct stat dir;
  if (::stat(folder.c_str(), &dir) != 0 || dir.st_dev != st.st_dev) return false;
  struct statx sx;
  if (::statx(AT_FDCWD, target.c_str(), AT_SYMLINK_NOFOLLOW, 0, &sx) == 0 &&
      (sx.stx_attributes_mask & sx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0)
    return false;
  if (::llistxattr(target.c_str(), nullptr, 0) > 0) return false;
  return ::faccessat(AT_FDCWD, folder.c_str(), W_OK, AT_EACCESS) == 0;
}

// The standard stream (1 or 2) that is open on the regular file `st`, or -1.
int StreamOnFile(const struct stat& st) {
  if (!S_ISREG(st.st_mode)) return -1;
  for (int fd = 1; fd <= 2; ++fd) {
    struct stat s;
    if (::fstat(fd, &s) == 0 && s.st_dev == st.st_dev && s.st_ino == st.st_ino) return fd;
  }
  return -1;
}

}  // namespace

void RemoveStaleOutputTempFiles(const std::string& hostPath, OwnTempFiles own) {
  std::string target;
  bool proc = false;
  if (hostPath.empty() || FinalName(hostPath, target, proc) != 0 || proc) return;
  RemoveStaleTempFiles(FolderOf(target), TempNames::kOutputs, own);
}

OutputWait::OutputWait(EndingCheck ending) : m_ending(ending), m_moved(MonotonicMs()) {}

void OutputWait::Progress() { m_moved = MonotonicMs(); }

bool OutputWait::Over() {
  const long long now = MonotonicMs();
  // Counted from the process's one moment, not from when this wait first
  // saw the end: outputs waited on one after another (a recording, then the
  // last screenshot) would each add their own second.
  if (m_ending && m_ending() && now - TerminationMomentMs() >= kTerminationGraceMs) {
    m_ended = true;
    return true;
  }
  // A reader that takes nothing (or never opens) holds no run for ever.
  return now - m_moved >= kStallLimitMs;
}

void OutputWait::Pause() { ::poll(nullptr, 0, kStepMs); }

bool RunEndingBySignal() { return TerminationSeen(); }

OutputFile::~OutputFile() { Discard(); }

OutputStatus OutputFile::Fail(int err) {
  m_error = m_path + ": " + (err == EPIPE ? std::string("the reader went away") : std::generic_category().message(err));
  // Written through its name, the file now holds what was written before the failure.
  if (m_inPlace) m_error += "; the file is left unfinished";
  return OutputStatus::kFailed;
}

OutputStatus OutputFile::GiveUp(const OutputWait& wait, const char* ended, const char* stalled) {
  const OutputStatus why = wait.Why();
  m_error = m_path + ": " + (why == OutputStatus::kAbandoned ? ended : stalled);
  return why;
}

OutputStatus OutputFile::OpenReplacement(const std::string& target, const struct ::stat* old) {
  std::string temp;
  bool carried = true;
  const int fd = CreateReplacement(target, old, temp, carried);
  if (fd < 0 && !carried) {
    // Written in place, the file keeps what a replacement could not be
    // given (a group that is not the user's).
    m_error.clear();
    return OutputStatus::kFailed;
  }
  if (fd < 0 && errno == EEXIST) {
    // Every name tried is there: killed runs' leftovers that no sweep could take.
    m_error = m_path + ": no temporary file can be made in " + FolderOf(target) +
              ": every name tried there (.tumblewright-" + std::to_string(::getpid()) + "-N.part) is taken";
    return OutputStatus::kFailed;
  }
  if (fd < 0) return Fail(errno);
  m_fd = fd;
  m_seekable = true;
  m_temp = temp;
  m_final = target;
  // A crash costs a new name nothing that was there: only a replacement is
  // flushed to disk before it takes the name.
  m_durable = old != nullptr;
  m_oldMode = old ? old->st_mode : 0;
  return OutputStatus::kDone;
}

OutputStatus OutputFile::Open(const std::string& hostPath, const std::function<void()>& waiting) {
  Discard();
  m_seekable = false;
  m_pipe = false;
  m_inPlace = false;
  m_base = 0;
  m_path = hostPath;
  m_error.clear();
  if (hostPath.empty()) return Fail(ENOENT);
  std::string target;
  bool proc = false;
  if (const int err = FinalName(hostPath, target, proc)) return Fail(err);
  // A standard stream closed at start has a stand-in of ours on it now
  // (OpenStandardStreams), which only that stream's names lead to.
  if (const std::string closed = ClosedStandardStream(hostPath); !closed.empty()) {
    m_error = hostPath + ": " + closed;
    return OutputStatus::kFailed;
  }
  struct stat st;
  const bool there = ::stat(target.c_str(), &st) == 0;
  const int statError = there ? 0 : errno;
  if (there) {
    if (const int stream = StreamOnFile(st); stream >= 0) return OpenThroughStream(stream);
  }
  if (proc) return OpenInPlace(hostPath, hostPath, waiting);
  if (!there && statError != ENOENT) return Fail(statError);
  if (!there) return OpenReplacement(target, nullptr);
  if (!Writable(st)) {
    m_error = hostPath + ": not a file, a pipe or a character device";
    return OutputStatus::kFailed;
  }
  if (Replaceable(target, st)) {
    const OutputStatus s = OpenReplacement(target, &st);
    if (s == OutputStatus::kDone || !m_error.empty()) return s;
  }
  return OpenInPlace(hostPath, target, waiting);
}

OutputStatus OutputFile::OpenInPlace(const std::string& hostPath, const std::string& target,
                                     const std::function<void()>& waiting) {
  // Non-blocking: a FIFO without a reader refuses the open (ENXIO) instead of
  // holding the thread in it; it is tried again until a reader comes. Never
  // created or emptied by the open: what it is must be known first.
  OutputWait watch(m_ending);
  bool told = false;
  int fd;
  for (;;) {
    fd = ::open(hostPath.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) break;
    const int err = errno;
    // Gone since it was looked at: a new file takes the name.
    if (err == ENOENT) return OpenReplacement(target, nullptr);
    if (err != ENXIO && err != EINTR) return Fail(err);
    if (watch.Over())
      return GiveUp(watch, "not written: no reader came before the run ended",
                    "not written: no reader came within 5 seconds");
    if (err == EINTR) continue;
    if (!told && waiting) waiting();
    told = true;
    OutputWait::Pause();
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !Writable(st)) {
    ::close(fd);
    m_error = hostPath + ": not a file, a pipe or a character device";
    return OutputStatus::kFailed;
  }
  m_fd = fd;
  m_pipe = S_ISFIFO(st.st_mode);
  if (S_ISREG(st.st_mode)) {
    const int fl = ::fcntl(fd, F_GETFL);
    if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    m_seekable = true;
    if (::ftruncate(fd, 0) != 0) {
      const int err = errno;
      Discard();
      return Fail(err);
    }
    m_inPlace = true;
  }
  return OutputStatus::kDone;
}

OutputStatus OutputFile::OpenThroughStream(int stream) {
  const int fd = ::fcntl(stream, F_DUPFD_CLOEXEC, 3);
  if (fd < 0) return Fail(errno);
  m_fd = fd;
  m_inPlace = true;
  // A recording goes back to its header, where the output began; not in a
  // stream that writes only at its end (`>>`): it is then told as a pipe's.
  const int flags = ::fcntl(fd, F_GETFL);
  const off_t at = ::lseek(fd, 0, SEEK_CUR);
  m_seekable = flags >= 0 && (flags & O_APPEND) == 0 && at >= 0;
  m_base = m_seekable ? static_cast<uint64_t>(at) : 0;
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
      return GiveUp(watch, "left unfinished: the run ended before the reader took it all",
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
    const ssize_t n = ::pwrite(m_fd, at, size, static_cast<off_t>(m_base + offset));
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
  if (!temp.empty()) {
    // The writes cleared the set-id bits a replaced file had.
    if (m_oldMode != 0) {
      if (const int err = KeepPermissions(fd, m_oldMode)) {
        ::close(fd);
        ::unlink(temp.c_str());
        return Fail(err);
      }
    }
    const int err = CommitTempFile(fd, temp, m_final, m_durable);
    return err == 0 ? OutputStatus::kDone : Fail(err);
  }
  if (::close(fd) != 0 && errno != EINTR) return Fail(errno);
  return OutputStatus::kDone;
}

void OutputFile::Discard() {
  if (m_fd < 0) return;
  ::close(m_fd);
  m_fd = -1;
  if (!m_temp.empty()) ::unlink(m_temp.c_str());
  m_temp.clear();
}

OutputStatus OutputFile::Drop(const char* why) {
  const bool cut = m_temp.empty();
  Discard();
  m_error = m_path + (cut ? ": left unfinished: " : ": not written: ") + why;
  return OutputStatus::kDropped;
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
