#include "host/replacement.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string_view>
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

namespace {

// The access ACL in its extended attribute form.
constexpr char kAclAttribute[] = "system.posix_acl_access";
// The attributes of the file's owner; the others are the system's (an ACL, a
// security label, a file's capabilities), not a copy's to carry.
constexpr std::string_view kUserAttributes = "user.";

// Reads what `read` (an xattr call on `path`, links not followed, that fills
// a buffer or tells its size) gives into `out`: 0 or an errno.
template <class Read>
int ReadSized(Read read, std::vector<char>& out) {
  // The value may grow between the call that sizes it and the one that reads it.
  for (int tries = 0; tries < 4; ++tries) {
    const ssize_t size = read(nullptr, 0);
    if (size < 0) return errno;
    out.resize(static_cast<size_t>(size) + 1);
    const ssize_t got = read(out.data(), out.size());
    if (got >= 0) {
      out.resize(static_cast<size_t>(got));
      return 0;
    }
    if (errno != ERANGE) return errno;
  }
  return ERANGE;
}

int ReadAttribute(const std::string& path, const char* name, std::vector<char>& value) {
  return ReadSized([&](char* to, size_t n) { return ::lgetxattr(path.c_str(), name, to, n); }, value);
}

// Copies the user extended attributes of the file `from` onto `to`: false
// when one could not be.
bool CopyUserAttributes(const std::string& from, int to) {
  std::vector<char> names;
  const int err = ReadSized([&](char* into, size_t n) { return ::llistxattr(from.c_str(), into, n); }, names);
  if (err == ENOTSUP) return true;  // a file system that keeps none
  if (err != 0) return false;
  bool all = true;
  std::vector<char> value;
  for (size_t at = 0; at < names.size();) {
    const char* begin = names.data() + at;
    const size_t length = ::strnlen(begin, names.size() - at);
    const std::string name(begin, length);
    at += length + 1;
    if (!name.starts_with(kUserAttributes)) continue;
    all = ReadAttribute(from, name.c_str(), value) == 0 &&
          ::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) == 0 && all;
  }
  return all;
}

// Gives the new file `fd` the access ACL of `from`, or takes away one the
// new file was given (a folder's default ACL): true when the two then agree.
bool CopyAcl(const std::string& from, int fd) {
  std::vector<char> acl;
  const int err = ReadAttribute(from, kAclAttribute, acl);
  if (err == ENODATA || err == ENOTSUP)
    return ::fremovexattr(fd, kAclAttribute) == 0 || errno == ENODATA || errno == ENOTSUP;
  return err == 0 && ::fsetxattr(fd, kAclAttribute, acl.data(), acl.size(), 0) == 0;
}

}  // namespace

int CreateReplacement(const std::string& target, const struct stat* old, std::string& temp, bool& carried) {
  carried = true;
  if (old && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return -1;
  // A replacement is readable by its maker alone until it has the old
  // file's permissions: until then it may still be another group's, or
  // carry no ACL yet, and a descriptor opened on it now would keep reading
  // whatever is written later.
  const int fd = CreateTempBeside(target, temp, old ? S_IRUSR | S_IWUSR : 0666);
  if (fd < 0 || !old) return fd;
  // Writable by its maker whatever the umask (0277 would make it 0400): a
  // user attribute is set only on a file its maker may write.
  bool all = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
  // The attributes and the ACL while the file is surely the maker's: only
  // its owner may set them (or root).
  all = all && CopyUserAttributes(target, fd);
  all = all && CopyAcl(target, fd);
  struct stat now;
  all = all && ::fstat(fd, &now) == 0;
  // Root may give the file back to its owner; a user, a group of their own.
  if (all && (now.st_uid != old->st_uid || now.st_gid != old->st_gid))
    all = ::fchown(fd, old->st_uid, old->st_gid) == 0;
  // Last: a change of hands clears the set-id bits.
  all = all && ::fchmod(fd, old->st_mode & 07777) == 0;
  if (!all) {
    ::close(fd);
    ::unlink(temp.c_str());
    carried = false;
    errno = 0;
    return -1;
  }
  return fd;
}

int KeepPermissions(int fd, mode_t oldMode) {
  struct stat now;
  if (::fstat(fd, &now) != 0) return errno;
  // Only where the write changed them: a chmod by a user outside the file's
  // group would clear a set-group-ID bit the write left.
  if ((now.st_mode & 07777) == (oldMode & 07777)) return 0;
  return ::fchmod(fd, oldMode & 07777) == 0 ? 0 : errno;
}

}  // namespace host
