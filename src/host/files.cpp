#include "host/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string_view>
#include <system_error>

#include "host/game_path.h"
#include "host/replacement.h"

namespace host {

namespace {

bool WriteAll(int fd, const void* p, size_t n) {
  const char* c = static_cast<const char*>(p);
  while (n > 0) {
    ssize_t k = ::write(fd, c, n);
    if (k < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    c += k;
    n -= static_cast<size_t>(k);
  }
  return true;
}

std::atomic<unsigned> gTempSerial{0};
std::atomic<unsigned> gCopySerial{0};

}  // namespace

namespace {

void SetWhy(OpenFailure* why, OpenFailure what) {
  if (why) *why = what;
}

// What may be opened: a regular file; for an output also a character device
// such as /dev/null, which never waits for a partner as a FIFO does.
bool Openable(const struct stat& st, bool output) { return S_ISREG(st.st_mode) || (output && S_ISCHR(st.st_mode)); }

// Opens with `flags` (plus non-blocking, no controlling terminal, closed on
// exec) only what is openable, and leaves it blocking again.
int OpenRegular(const std::string& hostPath, int flags, OpenFailure* why) {
  const bool output = (flags & O_ACCMODE) != O_RDONLY;
  SetWhy(why, OpenFailure::kFailed);
  if (hostPath.empty()) {
    SetWhy(why, OpenFailure::kMissing);
    return -1;
  }
  struct stat st;
  if (::stat(hostPath.c_str(), &st) == 0 && !Openable(st, output)) {
    SetWhy(why, OpenFailure::kNotRegular);
    return -1;
  }
  int fd;
  do {
    fd = ::open(hostPath.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    // Only an absent name is no file: one that is there but refuses to open
    // (permissions, a loop of links) must not be taken for a free place.
    // A FIFO that appeared since the check and has no reader refuses a
    // non-blocking writer (ENXIO).
    SetWhy(why, errno == ENOENT || errno == ENOTDIR ? OpenFailure::kMissing
                : errno == ENXIO                    ? OpenFailure::kNotRegular
                                                    : OpenFailure::kFailed);
    return -1;
  }
  if (::fstat(fd, &st) != 0 || !Openable(st, output)) {
    ::close(fd);
    SetWhy(why, OpenFailure::kNotRegular);
    return -1;
  }
  const int fl = ::fcntl(fd, F_GETFL);
  if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  SetWhy(why, OpenFailure::kNone);
  return fd;
}

}  // namespace

int OpenRegularFile(const std::string& hostPath, OpenFailure* why) { return OpenRegular(hostPath, O_RDONLY, why); }

bool AppendToRegularFile(const std::string& hostPath, const void* data, size_t size) {
  const int fd = OpenRegular(hostPath, O_WRONLY | O_APPEND, nullptr);
  if (fd < 0) return false;
  const bool written = WriteAll(fd, data, size);
  return ::close(fd) == 0 && written;
}

std::FILE* OpenRegularFileStream(const std::string& hostPath, const char* mode, OpenFailure* why) {
  SetWhy(why, OpenFailure::kFailed);
  if (!mode || !*mode) return nullptr;
  const bool update = std::strchr(mode, '+') != nullptr;
  int flags = 0;
  switch (mode[0]) {
    case 'r': flags = update ? O_RDWR : O_RDONLY; break;
    case 'w': flags = (update ? O_RDWR : O_WRONLY) | O_CREAT; break;
    case 'a': flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; break;
    default: return nullptr;
  }
  const int fd = OpenRegular(hostPath, flags, why);
  if (fd < 0) return nullptr;
  // Emptied only now that it is known to be a regular file (a device is not).
  struct stat st;
  if (mode[0] == 'w' && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0) {
    ::close(fd);
    SetWhy(why, OpenFailure::kFailed);
    return nullptr;
  }
  std::FILE* f = ::fdopen(fd, mode);
  if (!f) {
    ::close(fd);
    SetWhy(why, OpenFailure::kFailed);
  }
  return f;
}

bool ReadWholeFile(const std::string& hostPath, std::vector<uint8_t>& out) {
  bool missing = false;
  out.clear();
  return ReadWholeFile(hostPath, out, kMaxWholeFileBytes, missing);
}

namespace {

// Closes a descriptor however the read ends: a buffer that cannot grow
// throws std::bad_alloc halfway.
struct ClosedAtEnd {
  int fd;
  ~ClosedAtEnd() { ::close(fd); }
};

// How much a whole read takes between looks at whether the run is ending.
constexpr size_t kBytesPerEndingCheck = 4u << 20;

template <class Bytes>
bool ReadWholeFileInto(const std::string& hostPath, Bytes& out, long long maxBytes, bool& missing,
                       bool (*ending)() = nullptr) {
  missing = false;
  OpenFailure why = OpenFailure::kNone;
  int fd = OpenRegularFile(hostPath, &why);
  if (fd < 0) {
    // A folder, FIFO or device under the name counts as no file.
    missing = why == OpenFailure::kMissing || why == OpenFailure::kNotRegular;
    return false;
  }
  const ClosedAtEnd closer{fd};
  struct stat st;
  if (::fstat(fd, &st) != 0 || st.st_size > maxBytes) {
    missing = true;  // larger than any file of its kind: none of its kind is there
    return false;
  }
  out.clear();
  out.reserve(static_cast<size_t>(std::min<long long>(st.st_size, maxBytes)));
  uint8_t buf[65536];
  size_t sinceCheck = 0;
  for (;;) {
    if (ending && sinceCheck >= kBytesPerEndingCheck) {
      if (ending()) return false;
      sinceCheck = 0;
    }
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) break;
    if (static_cast<long long>(out.size()) + n > maxBytes) return false;
    out.insert(out.end(), buf, buf + n);
    sinceCheck += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool ReadWholeFile(const std::string& hostPath, std::vector<uint8_t>& out, long long maxBytes, bool& missing,
                   bool (*ending)()) {
  return ReadWholeFileInto(hostPath, out, maxBytes, missing, ending);
}

bool ReadWholeFile(const std::string& hostPath, PooledBytes& out, long long maxBytes, bool& missing) {
  return ReadWholeFileInto(hostPath, out, maxBytes, missing);
}

bool ReadFileEnds(const std::string& hostPath, size_t n, std::vector<uint8_t>& head, std::vector<uint8_t>& tail,
                  long long& size, bool& missing) {
  missing = false;
  head.clear();
  tail.clear();
  OpenFailure why = OpenFailure::kNone;
  const int fd = OpenRegularFile(hostPath, &why);
  if (fd < 0) {
    missing = why == OpenFailure::kMissing || why == OpenFailure::kNotRegular;
    return false;
  }
  const ClosedAtEnd closer{fd};
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0;
  size = ok ? static_cast<long long>(st.st_size) : 0;
  const size_t take = static_cast<size_t>(std::min<long long>(size, static_cast<long long>(n)));
  auto readAt = [&](std::vector<uint8_t>& to, long long at) {
    to.resize(take);
    size_t got = 0;
    while (ok && got < take) {
      const ssize_t r = ::pread(fd, to.data() + got, take - got, static_cast<off_t>(at + static_cast<long long>(got)));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) ok = false;
      else got += static_cast<size_t>(r);
    }
  };
  readAt(head, 0);
  readAt(tail, size - static_cast<long long>(take));
  return ok;
}

namespace {

// Saves and outputs share one pattern, ".tumblewright-PID-N.part": a prefix
// that names the program in full, so that no file of the user's is taken for
// one. Earlier versions named theirs ".tw-PID-N.part" and ".tw-save-PID-N.part";
// those are swept only where saves live, a folder of the program's own, since
// beside an output they could be the user's files.
constexpr std::string_view kTempPrefix = ".tumblewright-";
constexpr std::string_view kOldTempPrefixes[] = {".tw-", ".tw-save-"};
constexpr std::string_view kTempSuffix = ".part";
// CopyTreeInto's copy before it takes its name: PREFIX PID "-" N.
constexpr std::string_view kDataCopyPrefix = ".tw-data-";
// The most digits of a process number or a serial as std::to_string writes them.
constexpr size_t kMaxNumberDigits = 10;

// A number as std::to_string writes it: digits, no leading zero.
bool ReadNumber(std::string_view s, unsigned long long& value) {
  if (s.empty() || s.size() > kMaxNumberDigits || (s[0] == '0' && s.size() > 1)) return false;
  value = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return true;
}

// The process that made the temporary file `name` (PREFIX PID "-" N SUFFIX,
// matched in full); 0 when the name is not of the pattern.
pid_t TempFileOwner(std::string_view name, std::string_view prefix, std::string_view suffix = kTempSuffix) {
  if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix))
    return 0;
  const std::string_view middle = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  const size_t dash = middle.find('-');
  unsigned long long pid = 0, serial = 0;
  if (dash == std::string_view::npos || !ReadNumber(middle.substr(0, dash), pid) ||
      !ReadNumber(middle.substr(dash + 1), serial) || pid > static_cast<unsigned long long>(INT_MAX) ||
      pid == 0 || serial > UINT_MAX)
    return 0;
  return static_cast<pid_t>(pid);
}

pid_t TempFileOwner(std::string_view name, TempNames names) {
  if (const pid_t pid = TempFileOwner(name, kTempPrefix)) return pid;
  if (names != TempNames::kSaves) return 0;
  for (std::string_view old : kOldTempPrefixes)
    if (const pid_t pid = TempFileOwner(name, old)) return pid;
  return 0;
}

}  // namespace

bool IsPlayerTempName(std::string_view name) {
  return TempFileOwner(name, TempNames::kSaves) != 0 || TempFileOwner(name, kDataCopyPrefix, "") != 0;
}

namespace {

void SyncFolder(const std::string& folder) {
  const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

// The folders swept in this run, by their full names without links (one
// folder may be named many ways). Never destroyed: a sweep may run while the
// program ends.
std::mutex& SweptLock() {
  static std::mutex* m = new std::mutex;
  return *m;
}
std::set<std::string>& Swept() {
  static auto* s = new std::set<std::string>;
  return *s;
}

}  // namespace

std::string FolderOf(const std::string& hostPath) {
  const size_t slash = hostPath.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : hostPath.substr(0, slash);
}

void RemoveStaleTempFiles(const std::string& folder, TempNames names, OwnTempFiles own) {
  const std::unique_ptr<char, void (*)(void*)> full(::realpath(folder.c_str(), nullptr), std::free);
  if (!full) return;
  {
    const std::lock_guard<std::mutex> hold(SweptLock());
    if (!Swept().insert(full.get()).second) return;
  }
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  // At start a file of this process's own number can only be a killed run's
  // that had the number before; whether a process of that number runs tells
  // nothing then (this one does), so its lock alone decides.
  const pid_t mine = ::getpid();
  std::vector<std::string> links;
  while (dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (names == TempNames::kSaves && (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN)) links.push_back(name);
    pid_t owner = TempFileOwner(name, names);
    if (owner <= 0) continue;
    if (owner == mine ? own == OwnTempFiles::kKept : (::kill(owner, 0) == 0 || errno != ESRCH)) continue;
    // A process number is this machine's and this namespace's only: a file
    // whose writer runs elsewhere (another container, another machine on a
    // shared folder) still holds the lock its writer took. Only the user's
    // own files, and only those nobody holds, are taken.
    const std::string path = folder + "/" + name;
    struct stat seen;
    // Only a regular file is opened: a device may act on being opened.
    if (::lstat(path.c_str(), &seen) != 0 || !S_ISREG(seen.st_mode) || seen.st_uid != ::geteuid()) continue;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0)
      ::unlink(path.c_str());
    ::close(fd);
  }
  ::closedir(dir);
  // A save kept elsewhere through a link (a synced folder) is written where
  // the link leads, and a save killed there left its temporary file there.
  // The names of earlier versions are the program's only in the saves' own
  // folder: none of them ever wrote where a link leads.
  for (const std::string& name : links) {
    std::string target;
    bool proc = false;
    struct stat st;
    if (FinalName(folder + "/" + name, target, proc) != 0 || proc || target == folder + "/" + name) continue;
    if (::stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) continue;  // a folder's link is no save's
    RemoveStaleTempFiles(FolderOf(target), TempNames::kOutputs, own);
  }
}

namespace {
// The most names CreateTempBeside tries.
constexpr int kMaxTempNames = 1 << 16;
}  // namespace

int CreateTempBeside(const std::string& target, std::string& temp, mode_t mode) {
  if (target.empty() || target.back() == '/') {
    errno = EISDIR;
    return -1;
  }
  size_t slash = target.rfind('/');
  std::string prefix = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  // Hidden, in the same folder (rename is atomic only within one file system),
  // and named so that no scan of stage, replay or data files picks it up.
  // Taken names are stepped past: a killed run's leftovers that stay (another
  // user's, or where no lock can be taken) gather with every run of the same
  // number (in a container, every run), from serial 0 on. The bound only
  // keeps a file system that always answers "exists" from holding the loop.
  int fd = -1;
  for (int attempt = 0; attempt < kMaxTempNames && fd < 0; ++attempt) {
    temp = prefix;
    temp += kTempPrefix;
    temp += std::to_string(::getpid()) + "-" + std::to_string(gTempSerial.fetch_add(1));
    temp += kTempSuffix;
    fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0 && errno != EEXIST) return -1;
  }
  // Held until the file takes its name or is removed: a sweep of another
  // process leaves a locked file alone (where the file system has no locks,
  // the sweep has only the process number to go by).
  if (fd >= 0) ::flock(fd, LOCK_EX | LOCK_NB);
  return fd;
}

namespace {

// Writes the whole of the file open at `from` into `target` in place, as
// shell redirection would: opened through its name, emptied, written. 0 or
// an errno.
int CopyInPlace(int from, const std::string& target, bool durable) {
  errno = 0;
  const int to = OpenRegular(target, O_WRONLY, nullptr);
  if (to < 0) return errno != 0 ? errno : EIO;
  int err = ::ftruncate(to, 0) == 0 ? 0 : errno;
  char buf[65536];
  for (off_t at = 0; err == 0;) {
    const ssize_t n = ::pread(from, buf, sizeof buf, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) err = errno;
    if (n <= 0) break;
    if (!WriteAll(to, buf, static_cast<size_t>(n))) err = errno;
    at += n;
  }
  while (err == 0 && durable && ::fsync(to) != 0)
    if (errno != EINTR) err = errno;
  if (::close(to) != 0 && errno != EINTR && err == 0) err = errno;
  return err;
}

}  // namespace

int CommitTempFile(int fd, const std::string& temp, const std::string& target, bool durable) {
  int err = 0;
  while (durable && ::fsync(fd) != 0) {
    if (errno != EINTR) {
      err = errno;
      break;
    }
  }
  // Closed before the rename, so that an error the close shows (a file
  // system that writes back only then) leaves the target as it was; a second
  // descriptor keeps the lock, and with it every sweep off the file, until
  // it has its name.
  const int held = err == 0 ? ::fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
  if (::close(fd) != 0 && errno != EINTR && err == 0) err = errno;
  bool copied = false;
  if (err == 0 && ::rename(temp.c_str(), target.c_str()) != 0) {
    err = errno;
    // A mount point, or a name that leads to another file system: the bytes
    // go where the name is, in place.
    if ((err == EBUSY || err == EXDEV) && held >= 0) {
      err = CopyInPlace(held, target, durable);
      copied = true;
    }
  }
  if (err != 0 || copied) ::unlink(temp.c_str());
  if (held >= 0) ::close(held);
  if (err != 0) return err;
  // Makes the rename itself durable; a failure here no longer endangers the file.
  if (durable && !copied) SyncFolder(FolderOf(target));
  return 0;
}

bool ReplaceFile(const std::string& hostPath, const std::vector<ByteSpan>& pieces) {
  if (hostPath.empty() || hostPath.back() == '/') return false;
  // A save kept elsewhere through a link (a synced folder) is replaced where
  // the link leads. One of /proc's leads to a file open somewhere, which only
  // a write in place could reach.
  std::string target;
  bool proc = false;
  if (FinalName(hostPath, target, proc) != 0 || proc) return false;
  struct stat old;
  const bool there = ::stat(target.c_str(), &old) == 0;
  if (!there && errno != ENOENT) return false;
  // A rename over a folder or a device would put a file in its place.
  if (there && !S_ISREG(old.st_mode)) return false;
  std::string temp;
  // What the replacement cannot carry over leaves it granting less, never
  // more; the save goes on all the same: it is never written in place.
  const int fd = CreateReplacement(target, there ? &old : nullptr, temp);
  if (fd < 0) return false;
  bool ok = true;
  for (const ByteSpan& piece : pieces) ok = ok && WriteAll(fd, piece.data, piece.size);
  if (!ok) {
    ::close(fd);
    ::unlink(temp.c_str());
    return false;
  }
  if (CommitTempFile(fd, temp, target) != 0) return false;
  // A player killed while it saved here left its temporary file. The names
  // of earlier versions are the program's only in the save's own folder:
  // none of them ever wrote where a link leads.
  const std::string folder = FolderOf(target);
  RemoveStaleTempFiles(folder, folder == FolderOf(hostPath) ? TempNames::kSaves : TempNames::kOutputs,
                       OwnTempFiles::kKept);
  InvalidatePathCache(hostPath);
  if (target != hostPath) InvalidatePathCache(target);
  return true;
}

RenameResult RenameNoReplace(const std::string& from, const std::string& to) {
  if (from.empty() || to.empty()) return RenameResult::kFailed;
  // Atomic where the file system can; elsewhere a check just before the rename
  // (only this process writes the user's files, under the instance lock).
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno == EEXIST) return RenameResult::kExists;
    if (errno == ENOENT) return RenameResult::kNoSource;
    if (errno != EINVAL && errno != ENOSYS) return RenameResult::kFailed;
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0) return RenameResult::kExists;
    if (::rename(from.c_str(), to.c_str()) != 0) return errno == ENOENT ? RenameResult::kNoSource : RenameResult::kFailed;
  }
  SyncFolder(FolderOf(to));
  InvalidatePathCache(to);
  return RenameResult::kDone;
}

namespace {
// What stands on each of standard input, output and error that was closed
// at start (its device and inode); none where the stream was open. Written
// once, before any other thread starts.
struct StandIn {
  bool closed = false;
  dev_t dev = 0;
  ino_t ino = 0;
};
StandIn gStandIns[3];
}  // namespace

void OpenStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    gStandIns[fd].closed = true;
    // One end of a pipe whose other end is closed at once: a read finds its
    // end, a write fails (EPIPE), as on the closed stream. No name but this
    // stream's own leads to it (unlike /dev/null, which every name of the
    // device leads to), so an output is known to be the closed stream by
    // what it is, in every PID namespace and whatever /proc shows.
    int ends[2];
    if (::pipe(ends) != 0) {
      // Still no file of ours on its number, though what is written there
      // is then lost without a word.
      const int null = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
      if (null >= 0 && null != fd) ::close(null);
      continue;
    }
    const int mine = fd == 0 ? ends[0] : ends[1];
    const int other = fd == 0 ? ends[1] : ends[0];
    ::close(other);
    // The lowest free numbers are taken: the closed stream's is among them.
    if (mine != fd) {
      ::dup2(mine, fd);
      ::close(mine);
    }
    struct stat st;
    if (::fstat(fd, &st) == 0) {
      gStandIns[fd].dev = st.st_dev;
      gStandIns[fd].ino = st.st_ino;
    }
  }
}

bool StandardStreamWasClosed(int fd) { return fd >= 0 && fd <= 2 && gStandIns[fd].closed; }

std::string ClosedStandardStream(const std::string& hostPath) {
  static const char* const kClosed[] = {"standard input is closed", "standard output is closed",
                                        "standard error is closed"};
  struct stat st;
  if (hostPath.empty() || ::stat(hostPath.c_str(), &st) != 0) return {};
  for (int fd = 0; fd <= 2; ++fd) {
    const StandIn& s = gStandIns[fd];
    if (s.closed && s.ino != 0 && st.st_dev == s.dev && st.st_ino == s.ino) return kClosed[fd];
  }
  return {};
}

bool IsFolder(const std::string& hostPath) {
  struct stat st;
  return !hostPath.empty() && ::stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void MakeFolder(const std::string& hostPath) {
  if (!hostPath.empty()) ::mkdir(hostPath.c_str(), 0777);
}

bool CopyTreeInto(const std::string& from, const std::string& to) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path target(to);
  fs::path parent = target.parent_path();
  std::string temp = (parent.empty() ? std::string() : parent.string() + "/") + std::string(kDataCopyPrefix) +
                     std::to_string(::getpid()) + "-" + std::to_string(gCopySerial.fetch_add(1));
  fs::remove_all(temp, ec);
  fs::copy(from, temp, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
  if (!ec) fs::rename(temp, target, ec);
  if (ec) {
    std::error_code ignore;
    fs::remove_all(temp, ignore);
  }
  InvalidatePathCache();
  return !ec;
}

std::string CurrentFolder() {
  std::vector<char> buf(4096);
  return ::getcwd(buf.data(), buf.size()) ? std::string(buf.data()) : std::string();
}

bool ChangeFolder(const std::string& hostPath) { return ::chdir(hostPath.c_str()) == 0; }

}  // namespace host
