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
// since a change of hands clears the set-id bits. What cannot be carried
// over never leaves the new file granting more than the old one did:
// - the set-user-ID and set-group-ID bits stay only where owner and group
//   both do, as the system clears them when a file changes hands;
// - a group that cannot be given (a user may give a file only a group of
//   their own) gets the old file's bits for others, as its members were
//   others to the old file;
// - an ACL that cannot be copied leaves the group what the ACL's entry for
//   the owning group let it do: the group bits of a file with an ACL are
//   the ACL's mask, the most any named user or group could do.
// Until it has its permissions, the file is its maker's alone. `exact`
// (when given) tells whether everything was carried over: a caller that
// would rather write in place than lose anything looks at it. -1 with errno
// set when the file cannot be made; errno EEXIST when every temporary name
// was taken.
int CreateReplacement(const std::string& target, const struct stat* old, std::string& temp, bool* exact = nullptr);

// The permissions (07777) of a replacement of a file of `oldMode` whose
// owner and group were kept or not: `aclGroup` is the rwx bits (0-7) of the
// owning group's entry of an ACL that could not be copied, -1 where the ACL
// was copied or there was none.
mode_t ReplacementMode(mode_t oldMode, bool ownerKept, bool groupKept, int aclGroup);

// The rwx bits (0-7) of the owning group's entry (GROUP_OBJ) of an access
// ACL in its extended attribute form (system.posix_acl_access); -1 when the
// bytes are no such ACL.
int AclGroupEntry(const void* acl, size_t size);

}  // namespace host
