#pragma once
// Files and folders on the machine, by host path: whole reads, replacement
// without a half-written state, folders and the current folder.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "host/pixel_alloc.h"

namespace host {

// Every file of the game and of the user is opened through these. A name may
// hold anything: a FIFO would make a plain open wait for a writer for ever,
// and a device may act on being opened. So a name that is there and is not a
// regular file is refused before it is opened, and the open itself never
// waits (the check is repeated on what was opened, for a name replaced in
// between).
enum class OpenFailure {
  kNone,
  kMissing,     // no such name
  kNotRegular,  // a folder, FIFO, device or socket under the name
  kFailed,      // there, but it cannot be opened (permissions, a loop of links)
};

// A regular file opened for reading (blocking reads): its descriptor, or -1
// and the reason.
int OpenRegularFile(const std::string& hostPath, OpenFailure* why = nullptr);

// The same as a stdio stream, with fopen's modes ("rb", "rb+", "wb", "ab",
// ...): "w" creates or empties a regular file, "a" appends to one. A mode
// that writes also takes a character device (/dev/null), which never waits.
// Null when the file cannot be had or the name is none of these.
std::FILE* OpenRegularFileStream(const std::string& hostPath, const char* mode, OpenFailure* why = nullptr);

// Reads a regular file of at most `maxBytes` into `out`. False when it cannot
// be read; `missing` then tells whether there is no such file (a folder or a
// device under the name counts as none) rather than a file that is there but
// cannot be opened or read, or is too large. A long read asks `ending`
// (when given) every few MB whether to go on, and fails when it says the run
// is ending.
bool ReadWholeFile(const std::string& hostPath, std::vector<uint8_t>& out, long long maxBytes, bool& missing,
                   bool (*ending)() = nullptr);
// The same into a buffer of the pixel allocator: a large file read and
// dropped at once (a picture to decode) reuses memory rather than mapping
// fresh pages.
using PooledBytes = std::vector<uint8_t, UnclearedPixelAlloc<uint8_t>>;
bool ReadWholeFile(const std::string& hostPath, PooledBytes& out, long long maxBytes, bool& missing);
// The first and the last `n` bytes of a regular file (all of a shorter one,
// twice) and its size, without reading what lies between. False as
// ReadWholeFile.
bool ReadFileEnds(const std::string& hostPath, size_t n, std::vector<uint8_t>& head, std::vector<uint8_t>& tail,
                  long long& size, bool& missing);
// The same up to kMaxWholeFileBytes, without telling why it failed.
inline constexpr long long kMaxWholeFileBytes = 1LL << 30;
bool ReadWholeFile(const std::string& hostPath, std::vector<uint8_t>& out);

// Appends the bytes to an existing regular file (never creating one); false
// when it cannot be opened or written. Allocates nothing, so that it can
// report that memory ran out.
bool AppendToRegularFile(const std::string& hostPath, const void* data, size_t size);

// One piece of the bytes a replacement writes.
struct ByteSpan {
  const void* data;
  size_t size;
};

// Replaces `hostPath` with the pieces, one after another (a save): written
// to a hidden temporary file in the same folder, flushed to disk and renamed
// over the target, so that a failure or a crash at any point leaves the old
// file as it was (but for a file the system will not rename over, a mount
// point, which is written in place). What the user set on the file stays
// (see host/replacement.h): a symbolic link is followed to the file it
// names, which is replaced beside it while the link stays (a dangling link
// names the file to create; a link the kernel would not follow, or one of
// /proc's, is refused), and the new file takes the old one's permissions,
// owner and group, access ACL and user extended attributes. A file a new
// one cannot look like (another user's, where root does not save; a group
// the user may not give; an ACL that cannot be set here) is written in
// place instead, as `cp` over a file writes it, with its old bytes kept
// beside it until the new ones are whole: a kill or a crash leaves the old
// save or the new, never a cut one (the next run's sweep of the folder puts
// the old bytes back). A file with a second hard link is split from it by
// the rename: the name given holds the new bytes, the other name keeps the
// old ones. Refused (false) where the file may not be written by the user
// or is no regular file, and in a folder the user may not write, even for
// a file the user may write: no temporary file or backup can be made
// beside it. False also when the file could not be replaced (the temporary
// file is removed). The stale temporary files of killed runs in the file's
// folder go, once per run, before the save.
bool ReplaceFile(const std::string& hostPath, const std::vector<ByteSpan>& pieces);

// A new hidden temporary file beside `hostPath` (in its folder, so that a
// rename can put it in place), named as ReplaceFile names its own: the
// descriptor, open for reading and writing, and its name in `temp`; or -1
// with errno set. Names that are taken (a killed run's leftovers that no
// sweep could take) are stepped past, up to a bound far beyond any number of
// them a folder gathers (then -1 with errno EEXIST). `mode` as open() takes
// it.
int CreateTempBeside(const std::string& hostPath, std::string& temp, mode_t mode = 0666);
// Puts a temporary file from CreateTempBeside in place of `target`: closed
// (`fd` is closed whatever happens; a delayed write error shows there), then
// renamed over `target`. `durable` where a crash could cost bytes that were
// there before (a replaced file, a save): the file is flushed to disk first
// and the folder's entry after; a brand-new name needs neither. Where the
// file system refuses the rename (a mount point: EBUSY, EXDEV) the bytes are
// written into `target` in place instead, as shell redirection writes them.
// 0, or the errno of the step that failed, with the temporary file removed
// and `target` as it was (a failed write in place leaves it cut).
int CommitTempFile(int fd, const std::string& temp, const std::string& target, bool durable = true);
// Which names a sweep of stale temporary files takes.
enum class TempNames {
  kOutputs,  // only those this version makes
  kSaves,    // also those earlier versions made where saves live; and the
             // folders the links there lead to are swept too (kOutputs)
};
// Whether a sweep takes the temporary files named with this process's own
// number.
enum class OwnTempFiles {
  kKept,       // during the run: one may be a write of this process in progress
  kLeftovers,  // at start, before this process made any: they are a killed run's
               // that had the same number (in a container every run is PID 1)
};
// Removes the temporary files of processes that no longer run (a player
// killed while it wrote a save or an output) from `folder`, whoever owns
// them, wherever this user may remove them; those of a running
// process may be a write in progress and stay, and this process's own stay
// or go as `own` says. Only a file whose lock nobody holds is taken (a lock
// belongs to an open file: one this process holds is not free either), or
// one this user may not open to look at its lock. The
// backup of an in-place save such a process left (see ReplaceFile) is put
// back into its file the same way, where this user may read it and write
// the file. A folder is read at most once per run: later calls for it do
// nothing.
void RemoveStaleTempFiles(const std::string& folder, TempNames names, OwnTempFiles own);
// The folder part of a host path: "." for a bare name, "/" for one at the root.
std::string FolderOf(const std::string& hostPath);

// Renames `from` to `to` unless `to` exists; the folder's entry is made
// durable. kExists when `to` is taken and kNoSource when there is no `from`
// (nothing changed either way), kFailed on any other failure.
enum class RenameResult { kDone, kExists, kNoSource, kFailed };
RenameResult RenameNoReplace(const std::string& from, const std::string& to);

// Puts a stand-in of the program's own on each of standard input, output
// and error that is closed, as careful programs put something there first:
// otherwise the next file opened takes its number, and what is meant for
// standard output (a message) lands in that file. The stand-in behaves as
// the closed stream: reading it finds its end, writing it fails (EPIPE).
// Called first, before any file is opened or any thread starts.
void OpenStandardStreams();
// Whether standard stream `fd` (0, 1 or 2) was closed when the program began.
bool StandardStreamWasClosed(int fd);
// Why `hostPath` is no file to read or write when it leads to a standard
// stream closed at start (its stand-in, known by device and inode, whatever
// the name's spelling or the links on the way): "standard output is
// closed", and so on. Empty where it leads to none.
std::string ClosedStandardStream(const std::string& hostPath);

bool IsFolder(const std::string& hostPath);
// Makes one folder; an existing one is fine.
void MakeFolder(const std::string& hostPath);
// Copies the tree `from` to a new hidden sibling of `to`, then renames it to
// `to`. On any failure the sibling is removed and `to` is left absent.
bool CopyTreeInto(const std::string& from, const std::string& to);
// Whether `name` is one the player makes for itself among the user's files,
// matched in full: the temporary file of a save or an output, of this
// version or an earlier one, an in-place save's backup, and the copy
// CopyTreeInto makes.
bool IsPlayerTempName(std::string_view name);

// The current folder ("" when it cannot be had), and moving into another.
std::string CurrentFolder();
bool ChangeFolder(const std::string& hostPath);

}  // namespace host
