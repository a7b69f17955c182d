#pragma once
// A file put in place of another by rename, as saves (host::ReplaceFile) and
// outputs (host::OutputFile) both put theirs: where a write through a name
// lands, and a temporary file that looks as the old one did. A rename puts a
// new file under the name, so what the user set on the old one (its
// permissions, owner and group, ACL and attributes, a symbolic link that
// keeps it elsewhere) is carried over here, or the rename would drop it.
#include <sys/stat.h>

#include <cstddef>
#include <string>

namespace host {

// The name a write through `hostPath` lands on: links in its last part are
// followed, as open() follows them, to a name that is no link, which need not
// exist yet (a dangling link names the file to create). A link the kernel
// would not follow (KernelFollowsLink) is refused with EACCES, as the kernel
// refuses it. `proc` when a link is one of /proc's (/dev/stdout,
// /proc/self/fd/N): it leads to a file that is open somewhere, which can only
// be written in place; `out` is then that link. 0 or an errno.
int FinalName(const std::string& hostPath, std::string& out, bool& proc);

// Whether the kernel follows a link owned by `linkOwner` in a folder of
// `folderMode` owned by `folderOwner`, for the user `euid`: where links are
// protected (fs.protected_symlinks), a link in a sticky folder that anyone
// may write (/tmp) leads only its own user and the folder's owner, so that
// nobody can lead another user's write to a file of their choice. Links are
// followed by hand here, so the rule is kept by hand.
bool KernelFollowsLink(mode_t folderMode, uid_t folderOwner, uid_t linkOwner, uid_t euid, bool protectedSymlinks);

// A temporary file beside `target` (CreateTempBeside) that is to take its
// name (CommitTempFile): for a name that is not there, `old` null; in place
// of the file there, `old` its stat. A file the user may not write is
// refused, as writing it would be (-1, errno EACCES). Otherwise the
// temporary file is made as careful editors and `cp -p` make a copy: it
// takes the old file's user extended attributes and access ACL, its owner
// (only root can give a file away) and group, then its permissions, last,
// since a change of hands clears the set-id bits. A file that cannot carry
// all of these (another user's, a group the user may not give, an ACL that
// names a user the system cannot map here) is no replacement: it is
// removed, -1 with `carried` false, and the caller writes the old file in
// place, as `cp` over a file does. Until it has its permissions, the file
// is its maker's alone. -1 with errno set (and `carried` true) when the
// file cannot be made; errno EEXIST when every temporary name was taken.
int CreateReplacement(const std::string& target, const struct stat* old, std::string& temp, bool& carried);

// Gives the replacement `fd` of a file of `oldMode` its permissions again
// after its last write: a write by anyone but root clears the set-id bits.
// 0 or an errno.
int KeepPermissions(int fd, mode_t oldMode);

}  // namespace host
