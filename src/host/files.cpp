#include "host/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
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
#include "host/termination_signals.h"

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
// An in-place save keeps the old bytes of the file NAME beside it, until
// the new ones are whole, as "." NAME ".tumblewright-PID-INODE.old": the
// writer's process number and the file's inode number, so that a backup
// outlived by a file that has since been replaced whole is known.
constexpr std::string_view kBackupSuffix = ".old";
// The most digits of a process number or a serial as std::to_string writes them.
constexpr size_t kMaxNumberDigits = 10;
// The most digits of an inode number (64 bits).
constexpr size_t kMaxInodeDigits = 20;

// A number as std::to_string writes it: digits, no leading zero.
bool ReadNumber(std::string_view s, unsigned long long& value, size_t maxDigits = kMaxNumberDigits) {
  if (s.empty() || s.size() > maxDigits || (s[0] == '0' && s.size() > 1)) return false;
  value = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return std::to_string(value) == s;  // no number that overflowed
}

// What a backup's name tells.
struct Backup {
  std::string target;  // the name of the file it belongs to, in the same folder
  pid_t writer = 0;
  unsigned long long inode = 0;
};

// The last part of a path: the name within its folder.
std::string NameIn(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string BackupName(const std::string& target, ino_t inode) {
  const std::string name = NameIn(target);
  const std::string folder = target.substr(0, target.size() - name.size());  // with its slash
  return folder + "." + name + std::string(kTempPrefix) + std::to_string(::getpid()) + "-" +
         std::to_string(static_cast<unsigned long long>(inode)) + std::string(kBackupSuffix);
}

// Reads a backup's name (matched in full); false for any other name.
bool ReadBackupName(std::string_view name, Backup& out) {
  if (!name.starts_with('.') || !name.ends_with(kBackupSuffix)) return false;
  const size_t at = name.rfind(kTempPrefix);
  if (at == std::string_view::npos || at < 2 || name.size() < at + kTempPrefix.size() + kBackupSuffix.size())
    return false;
  const std::string_view numbers =
      name.substr(at + kTempPrefix.size(), name.size() - at - kTempPrefix.size() - kBackupSuffix.size());
  const size_t dash = numbers.find('-');
  unsigned long long pid = 0, inode = 0;
  if (dash == std::string_view::npos || !ReadNumber(numbers.substr(0, dash), pid) || pid == 0 ||
      pid > static_cast<unsigned long long>(INT_MAX) || !ReadNumber(numbers.substr(dash + 1), inode, kMaxInodeDigits))
    return false;
  out.target = std::string(name.substr(1, at - 1));
  out.writer = static_cast<pid_t>(pid);
  out.inode = inode;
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
  Backup backup;
  return TempFileOwner(name, TempNames::kSaves) != 0 || TempFileOwner(name, kDataCopyPrefix, "") != 0 ||
         ReadBackupName(name, backup);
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

// Makes the file open at `to` hold what the file open at `from` holds:
// written over from the start, then cut to its length, flushed to disk
// where `durable`. 0 or an errno.
int CopyFileInto(int from, int to, bool durable) {
  char buf[65536];
  off_t at = 0;
  for (;;) {
    const ssize_t n = ::pread(from, buf, sizeof buf, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) break;
    for (ssize_t done = 0; done < n;) {
      const ssize_t k = ::pwrite(to, buf + done, static_cast<size_t>(n - done), at + done);
      if (k < 0 && errno == EINTR) continue;
      if (k <= 0) return k < 0 ? errno : EIO;
      done += k;
    }
    at += n;
  }
  if (::ftruncate(to, at) != 0) return errno;
  while (durable && ::fsync(to) != 0)
    if (errno != EINTR) return errno;
  return 0;
}

// Puts back the old bytes an in-place save killed before it finished kept
// beside its file (`name` in the folder open at `dir`, whose writer is
// gone): only while nobody holds the backup's lock or the file's (a save of
// it in progress), and only into the file it was made of. A backup whose
// file has gone or was since replaced whole is older than what the name
// holds: it is removed.
void RestoreBackup(int dir, const std::string& name, const Backup& backup) {
  const int kept = ::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (kept < 0) return;
  const ClosedAtEnd closeKept{kept};
  struct stat st;
  if (::fstat(kept, &st) != 0 || !S_ISREG(st.st_mode) || ::flock(kept, LOCK_EX | LOCK_NB) != 0) return;
  // Only a regular file is opened: a device may act on being opened.
  if (::fstatat(dir, backup.target.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) ::unlinkat(dir, name.c_str(), 0);
    return;
  }
  const int file = S_ISREG(st.st_mode) ? ::openat(dir, backup.target.c_str(),
                                                  O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)
                                       : -1;
  if (file < 0) return;
  const ClosedAtEnd closeFile{file};
  if (::fstat(file, &st) != 0 || !S_ISREG(st.st_mode)) return;
  if (static_cast<unsigned long long>(st.st_ino) != backup.inode) {
    ::unlinkat(dir, name.c_str(), 0);
    return;
  }
  if (::flock(file, LOCK_EX | LOCK_NB) != 0 || CopyFileInto(kept, file, true) != 0) return;
  if (::unlinkat(dir, name.c_str(), 0) == 0) ::fsync(dir);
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
  const int at = ::dirfd(dir);
  std::vector<std::string> links;
  while (dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (names == TempNames::kSaves && (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN)) links.push_back(name);
    Backup backup;
    const bool isBackup = ReadBackupName(name, backup);
    pid_t owner = isBackup ? backup.writer : TempFileOwner(name, names);
    if (owner <= 0) continue;
    if (owner == mine ? own == OwnTempFiles::kKept : (::kill(owner, 0) == 0 || errno != ESRCH)) continue;
    if (isBackup) {
      RestoreBackup(at, name, backup);
      continue;
    }
    // A process number is this machine's and this namespace's only: a file
    // whose writer runs elsewhere (another container, another machine on a
    // shared folder) still holds the lock its writer took. Only files
    // nobody holds are taken, whoever owns them (root's save of another
    // user's file gives its temporary file to that user; a group member's
    // in-place save makes its backup in the owner's folder). One this user
    // may not open to look at its lock goes by its process number alone:
    // at worst a writer elsewhere finds its temporary file gone and fails
    // before it touches the file it saves.
    struct stat seen;
    // Only a regular file is opened: a device may act on being opened.
    if (::fstatat(at, name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(seen.st_mode)) continue;
    const int fd = ::openat(at, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
      if (errno == EACCES) ::unlinkat(at, name.c_str(), 0);
      continue;
    }
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
      ::unlinkat(at, name.c_str(), 0);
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
  if (err == 0) err = CopyFileInto(from, to, durable);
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

namespace {

// How long a save waits for another save of the same file (or a sweep that
// puts its backup back) to let go of it, in steps of kLockStepMs: never
// past the grace a termination request gives the run's end.
constexpr int kLockSteps = 100, kLockStepMs = 20;

bool LockWithin(int fd) {
  for (int step = 0; step < kLockSteps; ++step) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    if (TerminationSeen() && MonotonicMs() >= TerminationMomentMs() + kTerminationGraceMs) return false;
    ::poll(nullptr, 0, kLockStepMs);
  }
  return false;
}

// Puts back, into `target`, the backups of it that writers since gone left
// (RestoreBackup): the folder is swept once per run, and another player
// killed while it saved the same file may have left one since. Left there,
// it would be put back over the save about to be made.
void RestoreDeadBackupsOf(const std::string& target) {
  const std::string name = NameIn(target);
  DIR* dir = ::opendir(FolderOf(target).c_str());
  if (!dir) return;
  while (dirent* e = ::readdir(dir)) {
    Backup backup;
    if (!ReadBackupName(e->d_name, backup) || backup.target != name || backup.writer == ::getpid() ||
        ::kill(backup.writer, 0) == 0 || errno != ESRCH)
      continue;
    RestoreBackup(::dirfd(dir), e->d_name, backup);
  }
  ::closedir(dir);
}

// Writes the pieces into the file `target` itself (`old` its stat), as `cp`
// over a file does, so that it stays whose it is with all it carries. Its
// old bytes are kept beside it first, whole and on disk under the backup's
// name (BackupName), and removed once the new ones are whole and on disk:
// a kill or a crash in between leaves the backup, which the next sweep of
// the folder puts back (RemoveStaleTempFiles), so the file is the old save
// or the new, never a cut one. The file is locked meanwhile: one such save
// of it at a time, and no sweep puts a backup back under a save.
bool SaveInPlace(const std::string& target, const struct stat& old, const std::vector<ByteSpan>& pieces) {
  RestoreDeadBackupsOf(target);
  const int fd = OpenRegular(target, O_RDWR, nullptr);
  if (fd < 0) return false;
  const ClosedAtEnd closeFile{fd};
  struct stat st;
  if (::fstat(fd, &st) != 0 || st.st_ino != old.st_ino || st.st_dev != old.st_dev || !LockWithin(fd)) return false;
  std::string temp;
  const int kept = CreateTempBeside(target, temp, S_IRUSR | S_IWUSR);
  if (kept < 0) return false;
  const ClosedAtEnd closeKept{kept};  // its lock keeps every sweep off it until it is removed
  // The backup is its maker's alone (without the ACL a folder gives new
  // files), but where the old file, with no ACL, let its group read it as
  // its owner could: then the group may read the backup too, so that the
  // file's owner, a member of it (a shared folder), can put it back.
  constexpr char kAcl[] = "system.posix_acl_access";
  const bool plain = ::getxattr(target.c_str(), kAcl, nullptr, 0) < 0 && (errno == ENODATA || errno == ENOTSUP);
  const bool groupReads = (old.st_mode & (S_IRUSR | S_IRGRP)) == (S_IRUSR | S_IRGRP);
  struct stat made;
  const bool shared = plain && groupReads && ::fstat(kept, &made) == 0 &&
                      (made.st_gid == old.st_gid || ::fchown(kept, static_cast<uid_t>(-1), old.st_gid) == 0);
  ::fremovexattr(kept, kAcl);
  const std::string backup = BackupName(target, st.st_ino);
  if (::fchmod(kept, shared ? S_IRUSR | S_IWUSR | S_IRGRP : S_IRUSR | S_IWUSR) != 0 ||
      CopyFileInto(fd, kept, true) != 0 || ::rename(temp.c_str(), backup.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  const std::string folder = FolderOf(target);
  SyncFolder(folder);
  // From the start: the copy read the file without moving its offset.
  bool ok = true;
  for (const ByteSpan& piece : pieces) ok = ok && WriteAll(fd, piece.data, piece.size);
  const off_t at = ok ? ::lseek(fd, 0, SEEK_CUR) : -1;
  ok = ok && at >= 0 && ::ftruncate(fd, at) == 0;
  while (ok && ::fsync(fd) != 0)
    if (errno != EINTR) ok = false;
  // The write cleared the set-id bits; only the owner may set them again.
  if (ok && st.st_uid == ::geteuid()) KeepPermissions(fd, old.st_mode);
  // A failed write (a full disk) puts the old bytes back at once; where
  // even that fails, the backup stays for the next run.
  if (!ok && CopyFileInto(kept, fd, true) != 0) return false;
  if (::unlink(backup.c_str()) == 0) SyncFolder(folder);
  return ok;
}

}  // namespace

bool ReplaceFile(const std::string& hostPath, const std::vector<ByteSpan>& pieces) {
  if (hostPath.empty() || hostPath.back() == '/') return false;
  // A save kept elsewhere through a link (a synced folder) is replaced where
  // the link leads. One of /proc's leads to a file open somewhere, which only
  // a write in place could reach.
  std::string target;
  bool proc = false;
  if (FinalName(hostPath, target, proc) != 0 || proc) return false;
  // What a player killed while it saved here left goes first: a backup of
  // an in-place save is put back before a new save of its file, never over
  // it. The names of earlier versions are the program's only in the save's
  // own folder: none of them ever wrote where a link leads.
  const std::string folder = FolderOf(target);
  RemoveStaleTempFiles(folder, folder == FolderOf(hostPath) ? TempNames::kSaves : TempNames::kOutputs,
                       OwnTempFiles::kKept);
  struct stat old;
  const bool there = ::stat(target.c_str(), &old) == 0;
  if (!there && errno != ENOENT) return false;
  // A rename over a folder or a device would put a file in its place.
  if (there && !S_ISREG(old.st_mode)) return false;
  std::string temp;
  bool carried = true;
  const int fd = CreateReplacement(target, there ? &old : nullptr, temp, carried);
  bool ok = false;
  if (fd < 0 && !carried) {
    // A new file cannot look as the old one does: the old one keeps it.
    ok = SaveInPlace(target, old, pieces);
  } else if (fd >= 0) {
    ok = true;
    for (const ByteSpan& piece : pieces) ok = ok && WriteAll(fd, piece.data, piece.size);
    // The writes cleared the set-id bits the replacement was given.
    ok = ok && (!there || KeepPermissions(fd, old.st_mode) == 0);
    if (!ok) {
      ::close(fd);
      ::unlink(temp.c_str());
    }
    ok = ok && CommitTempFile(fd, temp, target) == 0;
  }
  if (!ok) return false;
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
