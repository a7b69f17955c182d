#pragma once
// A file the command line asks a run to write (a screenshot, a recording).
// It may be a regular file, a character device such as /dev/null, or a FIFO
// whose reader comes later, reads slowly, stops reading or goes away. So
// nothing here blocks: a FIFO without a reader is waited for, a full pipe is
// waited on, and either wait is given up when it has made no progress for a
// few seconds (a reader that keeps reading, however slowly, is progress), or
// about a second after the run was asked to end, whatever the reader does.
// A reader that goes away is a failed write.
//
// Regular files are written as shell redirection and careful editors write
// them. A symbolic link is followed to the file it names, as open() follows
// it (a link the kernel would not follow is refused), and stays a link. A
// name that does not exist yet (also the one a dangling link names) is
// created whole: a hidden temporary file in its folder, renamed into place
// when closed whole, removed otherwise. A new name is not flushed to disk
// before it takes the name: a crash soon after can leave it empty, which
// costs nothing that was there. An existing file is replaced the same way,
// flushed to disk first and with the old file's permissions and group (see
// host/replacement.h), only where the rename changes nothing else anyone
// sees: a regular file with one link, owned by the user, in a folder the
// user may write, with no extended attributes or ACL, no mount point, and a
// group the user may give. Any other (a file with other names, of another
// owner, in a folder the user may not write, or reached through /dev/stdout
// or /proc/self/fd/N) is written in place: opened through its name, emptied,
// written; a failure there leaves it cut, and the words say so. A file the
// user may not write is refused either way. A standard stream that was
// closed when the program began is no output. A regular file that standard
// output or error is open on (a shell's `>file`, by any name that leads
// there) is written through that stream, from where the stream stands:
// what the run writes there besides (the frame report, its words) follows
// or precedes the output whole, as through a pipe, instead of two writers
// writing over each other from the file's start.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "host/files.h"

namespace host {

enum class OutputStatus {
  kDone,
  kFailed,     // cannot be opened or written (a missing folder, a full disk, a reader gone)
  kAbandoned,  // a wait given up because the run was ending
  kStalled,    // a wait given up because nothing moved for kStallLimitMs: a failed output
  kDropped,    // not finished because the run ended in an error: a failed output
};

// How long a wait on an output may go without a byte moving (or without a
// reader opening a FIFO) before the output is given up, whatever the run does.
constexpr int kStallLimitMs = 5000;

struct OutputOutcome {
  OutputStatus status = OutputStatus::kDone;
  std::string error;  // why, in words, when not done
};

// Whether the run is ending for the thread that writes. The default is a
// termination request (SIGTERM, SIGINT); a frame thread adds its own quit
// (host::RunEnding in host/close_request.h).
using EndingCheck = bool (*)();
bool RunEndingBySignal();

// Tells when a wait on an output is over: nothing has moved for
// kStallLimitMs, or the run is ending and about a second has passed since it
// was asked to end (host::TerminationMomentMs: one moment for every wait of
// the process, so that all of them together end by it). Progress never
// lengthens the second: a reader that trickles holds no run that was asked to
// end. Pause between looks.
class OutputWait {
 public:
  explicit OutputWait(EndingCheck ending);
  void Progress();
  bool Over();
  // Why the wait was over: the run's end (kAbandoned) or a stall (kStalled).
  OutputStatus Why() const { return m_ended ? OutputStatus::kAbandoned : OutputStatus::kStalled; }
  static void Pause();

 private:
  EndingCheck m_ending;
  long long m_moved;  // monotonic milliseconds of the start or the last progress
  bool m_ended = false;
};

class OutputFile {
 public:
  explicit OutputFile(EndingCheck ending = RunEndingBySignal) : m_ending(ending) {}
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  // Starts a new file or a regular file's replacement, or opens what is there
  // to be written in place (see above); a folder, socket or block device is
  // refused. `waiting` is called once when a FIFO has no reader yet and the
  // open waits for one.
  OutputStatus Open(const std::string& hostPath, const std::function<void()>& waiting = {});
  OutputStatus Write(const void* data, size_t size);
  // Whether WriteAt can go back into the file (not for a pipe or a device).
  bool Seekable() const { return m_seekable; }
  OutputStatus WriteAt(uint64_t offset, const void* data, size_t size);
  // Closes what was written whole: a new file or a replacement takes the
  // name only once nothing failed (a replacement is flushed to disk first, a
  // new file is not); a delayed write error shows here.
  OutputStatus Close();
  // Closes an output that was not finished: a new file or a replacement is
  // dropped, so the name is left as it was; a file written in place, a pipe
  // or a device keeps what it was given. Also what the destructor does with
  // an output still open.
  void Discard();
  // Discards the open output of a run that ended in an error (`why`):
  // kDropped, with words that say whether the name was left as it was or cut.
  OutputStatus Drop(const char* why);
  bool IsOpen() const { return m_fd >= 0; }
  // The name the output was opened by, as given.
  const std::string& Name() const { return m_path; }

  // Why the last step that was not done failed or was given up, naming the file.
  const std::string& Error() const { return m_error; }
  OutputOutcome Outcome(OutputStatus status) const { return {status, status == OutputStatus::kDone ? "" : m_error}; }

 private:
  OutputStatus Fail(int err);
  // The wait is over: `ended` and `stalled` say why, in words after the name.
  OutputStatus GiveUp(const OutputWait& wait, const char* ended, const char* stalled);
  // A temporary file that takes the name `target` when closed: for a name
  // that is not there (`old` null), or in place of the regular file `old`,
  // with its permissions and group (a file the user may not write is
  // refused there). kFailed with m_error empty when the replacement cannot
  // carry all the old file did: the file is then written in place.
  OutputStatus OpenReplacement(const std::string& target, const struct ::stat* old);
  // Opens `hostPath` as it is, to be written in place; `target` is where a
  // name that went away in between is created.
  OutputStatus OpenInPlace(const std::string& hostPath, const std::string& target,
                           const std::function<void()>& waiting);
  // Writes through standard stream `stream` (1 or 2), open on a regular file.
  OutputStatus OpenThroughStream(int stream);
  // Waits up to a moment for the descriptor to take more bytes.
  bool WaitWritable();
  // The bytes written into the pipe that its reader has not taken yet, or -1
  // when the output is no pipe or cannot tell.
  long long Unread() const;

  EndingCheck m_ending;
  int m_fd = -1;
  bool m_seekable = false;
  bool m_pipe = false;
  bool m_inPlace = false;  // a regular file written where it is: a failure leaves it cut
  uint64_t m_base = 0;     // where the output begins in the file (a standard stream's place)
  std::string m_path;
  std::string m_temp;   // the temporary file being written, for a new name or a replacement
  std::string m_final;  // the name it takes when finished
  bool m_durable = false;  // flushed to disk before it takes the name: it replaces a file
  mode_t m_oldMode = 0;     // the permissions of the file a replacement replaces; 0 for a new name
  std::string m_error;
};

// Removes what killed runs left beside the output `hostPath`, where a write
// to it lands (see RemoveStaleTempFiles, and `own` there): called once at
// start for each output the command line names, so that no frame waits on
// reading a folder.
void RemoveStaleOutputTempFiles(const std::string& hostPath, OwnTempFiles own);

// The bytes as the whole of `hostPath`, in one go.
OutputOutcome WriteOutputFile(const std::string& hostPath, const void* data, size_t size,
                              EndingCheck ending = RunEndingBySignal, const std::function<void()>& waiting = {});

}  // namespace host
