#pragma once
// Runs the real player as a child process in a folder of its own.
#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <climits>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "host/image_file.h"

namespace e2e {

// How long a wait on a player or on something a player shows may go on with
// nothing happening before the run is taken as hung. Generous: sanitizer
// builds on a busy two-core machine are many times slower than a release
// build, and a slow run must never fail for being slow.
constexpr int kHangGuardMs = 5 * 60 * 1000;

// The end of the player's words for a file it could not read.
inline const std::string kReadFailed = " の読み込みに失敗しました！";

// Colours of the sample game as a screenshot shows them (0xRRGGBB).
constexpr uint32_t kHeroCap = 0xD83131;   // the hero's red cap
constexpr uint32_t kMesText = 0xFFFFFF;   // the message font
constexpr uint32_t kMesFrame = 0xFAECB4;  // the message window's frame

// The pixels of one colour in a picture: their bounding box and count.
struct Box {
  int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1, count = 0;
  bool found() const { return count > 0; }
};
// The pixels of colour `rgb` within rows [y0, y1) and columns [x0, x1)
// (by default, all below the status bar).
Box Find(const host::DecodedImage& img, uint32_t rgb, int y0 = 24, int y1 = 480, int x0 = 0, int x1 = 640);

// A fresh temporary folder, removed with its contents at destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return m_path; }
  std::string operator/(const std::string& name) const { return m_path + "/" + name; }

 private:
  std::string m_path;
};

std::string ReadFile(const std::string& path);
// How often `what` occurs in `text`.
int Count(const std::string& text, const std::string& what);
// Copies the sample game the build wrote into the folder `to`.
void CopySample(const std::string& to);
inline void CopySample(const TempDir& dir) { CopySample(dir.path()); }
// A picture a run wrote; a picture that cannot be read fails the test and
// comes back empty.
host::DecodedImage LoadPicture(const std::string& path);
// The colour (0xRRGGBB) of a picture's pixel.
uint32_t Pixel(const host::DecodedImage& img, int x, int y);
// A local datagram socket bound at `path`, standing in for the editor that
// listens to the player's notices: its descriptor, or -1.
int BindNoticeSocket(const std::string& path);
// The player the runs start: the one built beside the tests, or the one
// TW_E2E_PLAYER names (scripts/test points the address-space runs at a player
// built without a sanitizer, so that they need no e2e suite of their own).
std::string PlayerPath();
// Whether that player carries a sanitizer's runtime, whose reservations no
// address-space limit of a normal run leaves room for.
bool PlayerHasSanitizer();

// One headless run of the player in `dir` with `args` (its input, its stage)
// to the last of `frames`: the picture it showed at each of them. Frame N of
// a run is what a run of N frames ends on, the runs being deterministic, so
// one run serves where a run per picture would start the player each time.
// A picture the run did not write fails the test and is left out (`at`
// throws for it, which ends the test as failed).
std::map<int, host::DecodedImage> PicturesAt(const std::string& dir, const std::vector<std::string>& args,
                                             const std::vector<int>& frames);

// The words that start a command as the first process of a PID namespace
// of its own, as a container starts its main process: with a /proc of its
// own (`ownProc`), or keeping the parent's /proc, as a sandbox does. As root
// or, failing that, as the user mapped to root in a user namespace; empty
// where the system makes neither here.
std::vector<std::string> PidNamespaceLauncher(bool ownProc);
// The first child of process `pid` (the command a launcher forked), once it
// has one within the hang guard; -1 otherwise.
pid_t FirstChild(pid_t pid);

// A limit of the machine the run starts under (RLIMIT_AS, RLIMIT_FSIZE, ...).
struct ResourceLimit {
  int resource;
  unsigned long long bytes;
};

class PlayerProcess {
 public:
  // Starts the player in `dir` with `args`; `env` adds "NAME=value" entries,
  // `limits` are set in the child before the player starts. Without a
  // TW_LOCK_FILE entry the run locks `dir`/player.lock. With a `launcher`
  // the player is started through that command (a namespace of its own, a
  // shell that changes its streams), the player's path and `args` following
  // the launcher's words; Pid() is then the launcher's.
  PlayerProcess(const std::string& dir, const std::vector<std::string>& args,
                const std::vector<std::string>& env = {}, const std::vector<ResourceLimit>& limits = {},
                const std::vector<std::string>& launcher = {});
  ~PlayerProcess();

  // Waits for the run to end: its exit status, or 128 + signal when a signal
  // ended it. A run that keeps presenting frames is waited for however slow
  // it is; one that presents no new frame within kHangGuardMs is taken as
  // hung: it is killed, the test fails naming the run and the frames it
  // reached, and -1 is returned. (Tests of the guard itself shorten it.)
  int Wait(std::chrono::milliseconds stallLimit = std::chrono::milliseconds(kHangGuardMs));
  bool Running();
  // Frames the run has presented so far (it reports them as it goes).
  long Frames() const;
  void Signal(int sig) { kill(m_pid, sig); }
  pid_t Pid() const { return m_pid; }
  std::string Stdout() const { return ReadFile(m_out); }
  std::string Stderr() const { return ReadFile(m_err); }

 private:
  pid_t m_pid = -1;
  int m_status = -2;
  std::string m_out, m_err, m_progress;
  std::string m_what;  // the command line, for the hang report
};

}  // namespace e2e
