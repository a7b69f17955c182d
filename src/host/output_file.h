#pragma once
// A file the command line asks a run to write (a screenshot, a recording).
// It may be a regular file, a character device such as /dev/null, or a FIFO
// whose reader comes later, reads slowly, stops reading or goes away. So
// nothing here blocks: a FIFO without a reader is waited for, a full pipe is
// waited on, and either wait is given up when it has made no progress for a
// few seconds, or for a moment once the run is ending (a reader that keeps
// reading, however slowly, still gets the whole file). A reader that goes
// away is a failed write.
//
// A regular file is written as a hidden temporary file beside it and renamed
// into place when it is closed whole, so that an output that cannot be
// finished (a full disk, the file-size limit) leaves no cut file: the name
// keeps what it held before, or stays absent.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace host {

enum class OutputStatus {
  kDone,
  kFailed,     // cannot be opened or written (a missing folder, a full disk, a reader gone)
  kAbandoned,  // a wait given up because the run was ending
  kStalled,    // a wait given up because nothing moved for kStallLimitMs: a failed output
};

// How long a wait on an output may go without a byte moving (or without a
// reader opening a FIFO) before the output is given up, whatever the run does.
constexpr int kStallLimitMs = 5000;

struct OutputOutcome {
  OutputStatus status = OutputStatus::kDone;
  std::string error;  // why, in words, when not done
};

// Whether the run is ending for the thread that writes. The default is a
// termination request (SIGTERM, SIGINT); a frame thread adds its own quit.
using EndingCheck = bool (*)();
bool RunEndingBySignal();
bool RunEndingForThisThread();

// Tells when a wait on an output is over: nothing has moved for
// kStallLimitMs, or the run is ending and nothing has moved for a short
// while. Pause between looks.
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
  long long m_moved;      // steady-clock milliseconds of the start or the last progress
  long long m_since = 0;  // steady-clock milliseconds when the ending was first seen, 0 for not yet
  bool m_ended = false;
};

class OutputFile {
 public:
  explicit OutputFile(EndingCheck ending = RunEndingBySignal) : m_ending(ending) {}
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  // Starts a regular file's replacement, or takes a FIFO or a character
  // device as it is; a folder, socket or block device is refused. `waiting`
  // is called once when a FIFO has no reader yet and the open waits for one.
  OutputStatus Open(const std::string& hostPath, const std::function<void()>& waiting = {});
  OutputStatus Write(const void* data, size_t size);
  // Whether WriteAt can go back into the file (not for a pipe or a device).
  bool Seekable() const { return m_seekable; }
  OutputStatus WriteAt(uint64_t offset, const void* data, size_t size);
  // Closes what was written whole: a regular file's delayed write error shows
  // here, and it takes the name only once nothing failed.
  OutputStatus Close();
  // Closes an output that was not finished: a regular file's replacement is
  // dropped, so the name is left as it was. Also what the destructor does
  // with an output still open.
  void Discard();
  bool IsOpen() const { return m_fd >= 0; }

  // Why the last step that was not done failed or was given up, naming the file.
  const std::string& Error() const { return m_error; }
  OutputOutcome Outcome(OutputStatus status) const { return {status, status == OutputStatus::kDone ? "" : m_error}; }

 private:
  OutputStatus Fail(int err);
  // The wait is over: `ended` and `stalled` say why, in words after the name.
  OutputStatus GiveUp(const OutputWait& wait, const char* ended, const char* stalled);
  // Opens the temporary file that replaces the regular file `hostPath` when
  // closed (or takes the name when it is absent: `oldMode` -1). The file
  // keeps the permissions it had.
  OutputStatus OpenReplacement(const std::string& hostPath, int oldMode);
  // Waits up to a moment for the descriptor to take more bytes.
  bool WaitWritable();
  // The bytes written into the pipe that its reader has not taken yet, or -1
  // when the output is no pipe or cannot tell.
  long long Unread() const;

  EndingCheck m_ending;
  int m_fd = -1;
  bool m_seekable = false;
  bool m_pipe = false;
  std::string m_path;
  std::string m_temp;   // the replacement being written, for a regular file
  std::string m_final;  // the name it takes when finished
  std::string m_error;
};

// The bytes as the whole of `hostPath`, in one go.
OutputOutcome WriteOutputFile(const std::string& hostPath, const void* data, size_t size,
                              EndingCheck ending = RunEndingBySignal, const std::function<void()>& waiting = {});

}  // namespace host
