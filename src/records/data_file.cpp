// Opening and writing whole data files.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>

#include "host/game_path.h"
#include "records/record.h"

namespace {

// Each thread keeps the result of its own last open: files are read on the
// game thread, the window thread and the stage loader.
thread_local cOpenResult tLastOpen;

// Larger files are not data files of this system; refusing them keeps memory bounded.
constexpr long long kMaxDataFileBytes = 256LL * 1024 * 1024;

bool ReadWholeFile(const std::string& hostPath, std::vector<uint8_t>& out, bool& bMissing) {
  bMissing = false;
  int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    bMissing = true;
    return false;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxDataFileBytes) {
    ::close(fd);
    // A folder or a device under the name counts as no file.
    bMissing = true;
    return false;
  }
  out.clear();
  out.reserve(static_cast<size_t>(st.st_size));
  uint8_t buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    if (static_cast<long long>(out.size()) + n > kMaxDataFileBytes) {
      ::close(fd);
      return false;
    }
    out.insert(out.end(), buf, buf + n);
  }
  ::close(fd);
  return true;
}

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

}  // namespace

bool OpenDataFile(const char* path, cDataFile& out) {
  const char* gamePath = (path && *path) ? path : "err";
  std::string hostPath = host::ResolvePath(gamePath);
  std::vector<uint8_t> bytes;
  bool bMissing = true;
  if (hostPath.empty() || !ReadWholeFile(hostPath, bytes, bMissing)) {
    if (bMissing) {
      // As the system: the too-new flag keeps its value when there is no file.
      tLastOpen.bMissing = true;
    } else {
      tLastOpen = cOpenResult{};
      tLastOpen.bDamaged = true;
    }
    return false;
  }
  tLastOpen = cOpenResult{};
  if (bytes.size() < 4) {
    tLastOpen.bDamaged = true;
    return false;
  }
  uint32_t nVersion = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                      (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
  // Unsigned: a version with the top bit set is newer than every version.
  if (nVersion > nFileVersion) {
    tLastOpen.bTooNew = true;
    return false;
  }
  out.nVersion = nVersion;
  out.bytes.assign(bytes.begin() + 4, bytes.end());
  return true;
}

const cOpenResult& LastOpenResult() { return tLastOpen; }

void MarkLastOpenDamaged() { tLastOpen.bDamaged = true; }

cReader MakeReader(const cDataFile& f, const cLoadEnv* env) {
  return cReader(f.bytes.data(), f.bytes.size(), f.nVersion, true, env);
}

bool WriteDataFile(const char* path, const cWriter& w) {
  const char* gamePath = (path && *path) ? path : "err";
  std::string target = host::ResolvePath(gamePath);
  if (target.empty() || target.back() == '/') return false;
  size_t slash = target.rfind('/');
  std::string folder = slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : target.substr(0, slash));
  std::string prefix = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);

  // Hidden, in the same folder (rename is atomic only within one file system),
  // and named so that no scan of stage, replay or data files picks it up.
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temp = prefix + ".tw-save-" + std::to_string(::getpid()) + "-" + std::to_string(gTempSerial.fetch_add(1)) + ".part";
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;

  uint8_t ver[4] = {static_cast<uint8_t>(nFileVersion & 0xFF), static_cast<uint8_t>((nFileVersion >> 8) & 0xFF),
                    static_cast<uint8_t>((nFileVersion >> 16) & 0xFF), static_cast<uint8_t>((nFileVersion >> 24) & 0xFF)};
  bool ok = WriteAll(fd, ver, 4) && WriteAll(fd, w.Data().data(), w.Data().size());
  ok = ok && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  // Make the rename itself durable; a failure here no longer endangers the file.
  int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  host::InvalidatePathCache(target);
  return true;
}
