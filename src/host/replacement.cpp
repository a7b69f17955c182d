#include "host/replacement.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <vector>

#include "host/files.h"

namespace host {
namespace {

// Links followed before a name is taken for a loop, as the kernel counts them.
constexpr int kMaxLinks = 40;

// Whether the system protects links (fs.protected_symlinks); so it is taken
// where the setting cannot be read.
bool ProtectedSymlinks() {
  char setting = '1';
  if (std::FILE* f = std::fopen("/proc/sys/fs/protected_symlinks", "re")) {
    if (std::fread(&setting, 1, 1, f) != 1) setting = '1';
    std::fclose(f);
  }
  return setting != '0';
}

// Whether the kernel would follow the link `link` (lstat) in `folder` for
// this user.
bool MayFollow(const std::string& folder, const struct stat& link) {
  const bool guarded = ProtectedSymlinks();
  if (!guarded) return true;
  struct stat dir;
  if (::stat(folder.c_str(), &dir) != 0) return false;
  return KernelFollowsLink(dir.st_mode, dir.st_uid, link.st_uid, ::geteuid(), guarded);
}

}  // namespace

bool KernelFollowsLink(mode_t folderMode, uid_t folderOwner, uid_t linkOwner, uid_t euid, bool protectedSymlinks) {
  const bool shared = (folderMode & S_ISVTX) && (folderMode & S_IWOTH);
  return !protectedSymlinks || !shared || linkOwner == euid || linkOwner == folderOwner;
}

int FinalName(const std::string& hostPath, std::string& out, bool& proc) {
  std::string name = hostPath;
  proc = false;
  for (int hops = 0; hops <= kMaxLinks; ++hops) {
    struct stat st;
    if (::lstat(name.c_str(), &st) != 0) {
      if (errno != ENOENT) return errno;
      out = name;
      return 0;
    }
    if (!S_ISLNK(st.st_mode)) {
      out = name;
      return 0;
    }
    const std::string folder = FolderOf(name);
    struct statfs fs;
    if (::statfs(folder.c_str(), &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC) {
      proc = true;
      out = name;
      return 0;
    }
    if (!MayFollow(folder, st)) return EACCES;
    // A link of /proc or of some file systems tells no size: the longest a path may be.
    std::vector<char> link(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
    const ssize_t n = ::readlink(name.c_str(), link.data(), link.size());
    if (n < 0) return errno;
    if (n == 0 || static_cast<size_t>(n) == link.size()) return ENOENT;  // changed while it was read
    const std::string to(link.data(), static_cast<size_t>(n));
    name = to[0] == '/' ? to : (folder == "/" ? "/" : folder + "/") + to;
  }
  return ELOOP;
}

int CreateReplacement(const std::string& target, const struct stat* old, std::string& temp, bool* groupKept) {
  if (groupKept) *groupKept = true;
  if (old && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return -1;
  const int fd = CreateTempBeside(target, temp);
  if (fd < 0 || !old) return fd;
  struct stat now;
  const bool sameGroup = ::fstat(fd, &now) == 0 && now.st_gid == old->st_gid;
  mode_t mode = old->st_mode & 07777;
  if (!sameGroup && ::fchown(fd, static_cast<uid_t>(-1), old->st_gid) != 0) {
    if (groupKept) *groupKept = false;
    mode &= ~static_cast<mode_t>(S_ISUID | S_ISGID);
  }
  // Last: a change of group clears the set-id bits.
  ::fchmod(fd, mode);
  return fd;
}

}  // namespace host
