#include "host/replacement.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "host/byte_order.h"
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
// `aclGroup` is set to what the owning group may do where an ACL of `from`
// could not be given (see ReplacementMode), -1 otherwise.
bool CopyAcl(const std::string& from, const struct stat& old, int fd, int& aclGroup) {
  aclGroup = -1;
  std::vector<char> acl;
  const int err = ReadAttribute(from, kAclAttribute, acl);
  if (err == ENODATA || err == ENOTSUP)
    return ::fremovexattr(fd, kAclAttribute) == 0 || errno == ENODATA || errno == ENOTSUP;
  if (err == 0 && ::fsetxattr(fd, kAclAttribute, acl.data(), acl.size(), 0) == 0) return true;
  ::fremovexattr(fd, kAclAttribute);  // nor one of the folder's
  // An ACL that cannot be read gives no entry to go by: the group gets what others had.
  aclGroup = err == 0 ? AclGroupEntry(acl.data(), acl.size()) : -1;
  if (aclGroup < 0) aclGroup = static_cast<int>(old.st_mode & S_IRWXO);
  return false;
}

}  // namespace

int AclGroupEntry(const void* acl, size_t size) {
  constexpr uint32_t kVersion = 2;
  constexpr size_t kHeader = 4, kEntry = 8;
  constexpr uint16_t kGroupObj = 0x04;
  const auto* bytes = static_cast<const uint8_t*>(acl);
  if (!bytes || size < kHeader || (size - kHeader) % kEntry != 0 || Le32(bytes) != kVersion) return -1;
  int group = -1;
  for (size_t at = kHeader; at < size; at += kEntry) {
    if (Le16(bytes + at) != kGroupObj) continue;
    if (group >= 0) return -1;  // one owning group, or no ACL the kernel made
    group = Le16(bytes + at + 2) & 07;
  }
  return group;
}

mode_t ReplacementMode(mode_t oldMode, bool ownerKept, bool groupKept, int aclGroup) {
  mode_t mode = oldMode & 07777;
  if (!ownerKept || !groupKept) mode &= ~static_cast<mode_t>(S_ISUID | S_ISGID);
  mode_t group = (mode & S_IRWXG) >> 3;
  // The members of a group the file could not keep were others to the old file.
  if (!groupKept) {
    group = mode & S_IRWXO;
  } else if (aclGroup >= 0) {
    group &= static_cast<mode_t>(aclGroup);
  }
  return (mode & ~static_cast<mode_t>(S_IRWXG)) | group << 3;
}

int CreateReplacement(const std::string& target, const struct stat* old, std::string& temp, bool* exact) {
  if (exact) *exact = true;
  if (old && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return -1;
  // A replacement is readable by its maker alone until it has the old
  // file's permissions: until then it may still be another group's, or
  // carry no ACL yet, and a descriptor opened on it now would keep reading
  // whatever is written later.
  const int fd = CreateTempBeside(target, temp, old ? S_IRUSR | S_IWUSR : 0666);
  if (fd < 0 || !old) return fd;
  // The attributes and the ACL while the file is surely the maker's: only
  // its owner may set them (or root).
  bool all = CopyUserAttributes(target, fd);
  int aclGroup = -1;
  all = CopyAcl(target, *old, fd, aclGroup) && all;
  struct stat now;
  bool ownerKept = false, groupKept = false;
  if (::fstat(fd, &now) == 0) {
    ownerKept = now.st_uid == old->st_uid;
    groupKept = now.st_gid == old->st_gid;
  }
  if (!ownerKept || !groupKept) {
    // Root may give the file back to its owner; a user, a group of their own.
    if (::fchown(fd, old->st_uid, old->st_gid) == 0) {
      ownerKept = groupKept = true;
    } else if (!groupKept && ::fchown(fd, static_cast<uid_t>(-1), old->st_gid) == 0) {
      groupKept = true;
    }
  }
  // Last: a change of hands clears the set-id bits.
  const mode_t mode = ReplacementMode(old->st_mode, ownerKept, groupKept, aclGroup);
  all = ::fchmod(fd, mode) == 0 && all;
  if (exact) *exact = all && ownerKept && groupKept && mode == (old->st_mode & 07777);
  return fd;
}

}  // namespace host
