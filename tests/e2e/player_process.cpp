/*
 * Launches the player in a child process, follows it until it ends or stalls, and reads back the
 * files it leaves. The `PlayerProcess` constructor prepares arguments, environment and output
 * paths before it forks; the child then redirects its streams, sets limits and executes the
 * program. Afterwards the parent knows the run only through its pid and those files: `Wait()`
 * polls `Running()` for the exit and `Frames()` for progress. `m_status` stays -2 until the child
 * has been reaped, and the destructor relies on that.
 */
#include "player_process.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>

extern char** environ;

namespace e2e {

TempDir::TempDir() {
  // A writable array, because `mkdtemp` replaces the X's in place.
  char tmpl[] = "/tmp/tw-e2e-XXXXXX";
  char* p = mkdtemp(tmpl);
  m_path = p ? p : "/tmp";
}

TempDir::~TempDir() {
  std::error_code ec;
  // The bare "/tmp" is the fallback from a failed `mkdtemp`, not a folder of our own, so it must
  // survive. The `error_code` overload reports a failed removal without throwing out of the
  // destructor.
  if (m_path != "/tmp") std::filesystem::remove_all(m_path, ec);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  // A file that cannot be opened yields an empty string. `Frames()` and `FirstChild()` count on
  // this while they poll for files that may not exist yet.
  s << in.rdbuf();
  return s.str();
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  // The search resumes one character on, so overlapping matches count: "aa" occurs twice in "aaa".
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

void CopySample(const std::string& to) {
  std::filesystem::copy(std::string(TW_BUILD_DIR) + "/sample-game", to, std::filesystem::copy_options::recursive);
}

host::DecodedImage LoadPicture(const std::string& path) {
  host::DecodedImage img;
  EXPECT_TRUE(host::LoadImageFile(path, img)) << path;
  return img;
}

uint32_t Pixel(const host::DecodedImage& img, int x, int y) {
  // Rows lie one after another: in a picture 640 wide, (1, 1) is index 641. The mask drops the top
  // byte, leaving 0xRRGGBB. The caller must keep x and y inside the picture.
  return img.pixels[static_cast<size_t>(y) * static_cast<size_t>(img.width) + static_cast<size_t>(x)] & 0xFFFFFFu;
}

Box Find(const host::DecodedImage& img, uint32_t rgb, int y0, int y1, int x0, int x1) {
  Box b;
  for (int y = y0; y < y1 && y < img.height; ++y)
    for (int x = x0; x < x1 && x < img.width; ++x)
      if (Pixel(img, x, y) == rgb) {
        // Both edges are inclusive: matches at x 10 to 12 give left 10 and right 12, a width of 3.
        // With no match the box keeps its starting values, so check `found()` before using the
        // edges.
        b.left = std::min(b.left, x), b.right = std::max(b.right, x);
        b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
        ++b.count;
      }
  return b;
}

int BindNoticeSocket(const std::string& path) {
  int fd = socket(AF_UNIX, SOCK_DGRAM, 0);
  if (fd < 0) return -1;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // Copying one byte less than the array holds leaves the last zero of the cleared struct as
  // terminator.
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

namespace {
const char* GivenPlayer() {
  const char* given = std::getenv("TW_E2E_PLAYER");
  // A variable set to nothing counts as not set.
  return given && *given ? given : nullptr;
}
}  // namespace

std::string PlayerPath() {
  return GivenPlayer() ? std::string(GivenPlayer()) : std::string(TW_BUILD_DIR) + "/tumblewright";
}

bool PlayerHasSanitizer() {
  if (!GivenPlayer()) {
    // The player beside the tests is built with their flags.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#else
    return false;
#endif
  }
  // Another build's player: a sanitizer's runtime entry is among the names
  // it is linked with, whether the runtime is a shared library or not.
  static const bool has = [] {
    // Read once per test process, since `has` is static; later calls reuse the answer.
    const std::string image = ReadFile(PlayerPath());
    return image.find("__asan_init") != std::string::npos || image.find("__tsan_init") != std::string::npos;
  }();
  return has;
}

std::vector<std::string> PidNamespaceLauncher(bool ownProc) {
  // The plain form is tried first, the user namespace only if that fails.
  for (const bool asUser : {false, true}) {
    std::vector<std::string> words = {"unshare"};
    if (asUser) words.insert(words.end(), {"--user", "--map-root-user"});
    words.insert(words.end(), {"--fork", "--pid"});
    if (ownProc) words.push_back("--mount-proc");
    std::string probe;
    for (const std::string& w : words) probe += w + " ";
    probe += "true >/dev/null 2>&1";
    // The probe runs `true` under the same words, for example "unshare --fork --pid true", so
    // status 0 shows that the namespaces can really be made here.
    if (std::system(probe.c_str()) == 0) return words;
  }
  return {};
}

pid_t FirstChild(pid_t pid) {
  const std::string children = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children";
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHangGuardMs);
  while (std::chrono::steady_clock::now() < until) {
    // The file lists child pids separated by spaces and `atol` takes the first; an empty or
    // missing file gives 0 and another try.
    const long child = std::atol(ReadFile(children).c_str());
    if (child > 0) return static_cast<pid_t>(child);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return -1;
}

PlayerProcess::PlayerProcess(const std::string& dir, const std::vector<std::string>& args,
                             const std::vector<std::string>& env, const std::vector<ResourceLimit>& limits,
                             const std::vector<std::string>& launcher) {
  // Numbers the runs of this test process, so two players in one folder write stdout.1 and
  // stdout.2 instead of overwriting each other.
  static int serial = 0;
  ++serial;
  m_out = dir + "/stdout." + std::to_string(serial);
  m_err = dir + "/stderr." + std::to_string(serial);
  m_progress = dir + "/frames." + std::to_string(serial);
  // The caller's variables come first, so they win over the inherited ones.
  // Every run gets a lock file of its own unless the test names one: the
  // default lock is shared by every player on the machine.
  std::vector<std::string> envStore(env);
  bool hasLock = false;
  for (const std::string& e : env) hasLock = hasLock || e.rfind("TW_LOCK_FILE=", 0) == 0;
  if (!hasLock) envStore.push_back("TW_LOCK_FILE=" + dir + "/player.lock");
  envStore.push_back("TW_PROGRESS_FILE=" + m_progress);
  for (char** e = environ; *e; ++e) envStore.push_back(*e);
  std::vector<char*> envp;
  // These pointers lead into the strings of `envStore`, which must not grow or change from here to
  // the exec. The same holds for `argStore` below.
  for (std::string& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> argStore(launcher);
  argStore.push_back(PlayerPath());
  for (const std::string& a : args) argStore.push_back(a);
  m_what = "tumblewright";
  for (const std::string& a : args) m_what += " " + a;
  m_what += " (in " + dir + ")";
  std::vector<char*> argv;
  for (std::string& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);

  m_pid = fork();
  if (m_pid == 0) {
    // The child leaves by `_exit`, so the test runner's exit handlers and buffered output are not
    // run a second time. `Wait()` reports 127 for a failed folder change or exec, 126 for a
    // refused limit.
    if (chdir(dir.c_str()) != 0) _exit(127);
    int out = open(m_out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(m_err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(err, 2);
    // As a terminal starts it, whatever this test runner inherited (a
    // shell's background job ignores SIGINT): the runs are signalled.
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) signal(sig, SIG_DFL);
    for (const ResourceLimit& l : limits) {
      // Soft and hard limit are equal, and both carry over the exec.
      const rlimit rl{static_cast<rlim_t>(l.bytes), static_cast<rlim_t>(l.bytes)};
      if (setrlimit(l.resource, &rl) != 0) _exit(126);
    }
    // The player is started by its path, whereas a launcher word such as "unshare" has to be
    // looked up in PATH.
    if (launcher.empty()) execve(argv[0], argv.data(), envp.data());
    else execvpe(argv[0], argv.data(), envp.data());
    _exit(127);
  }
}

PlayerProcess::~PlayerProcess() {
  // Only a child not yet reaped is signalled: once reaped, its pid may belong to another process.
  // The wait after the kill leaves no zombie.
  if (m_status == -2 && m_pid > 0) {
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
  }
}

bool PlayerProcess::Running() {
  // A child can be reaped only once, so later calls answer from the stored status.
  if (m_status != -2) return false;
  int st = 0;
  pid_t r = waitpid(m_pid, &st, WNOHANG);
  if (r == 0) return true;
  // Exit code 1 gives 1; death by SIGKILL (9) gives 137.
  m_status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  return false;
}

long PlayerProcess::Frames() const {
  std::string text = ReadFile(m_progress);
  return text.empty() ? 0 : std::atol(text.c_str());
}

int PlayerProcess::Wait(std::chrono::milliseconds stallLimit) {
  using Clock = std::chrono::steady_clock;
  long frames = Frames();
  Clock::time_point lastProgress = Clock::now();
  while (Running()) {
    const long now = Frames();
    // Any change of the count restarts the clock, so the limit applies to the gap between frames,
    // not to the whole run.
    if (now != frames) {
      frames = now;
      lastProgress = Clock::now();
    } else if (Clock::now() - lastProgress >= stallLimit) {
      kill(m_pid, SIGKILL);
      // Reaped here and the status set, so that neither `Running()` nor the destructor touches
      // this pid again.
      waitpid(m_pid, nullptr, 0);
      m_status = -1;
      ADD_FAILURE() << "player run hung: no new frame for " << stallLimit.count() / 1000 << " s after " << frames
                    << " frames: " << m_what;
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return m_status;
}

std::map<int, host::DecodedImage> PicturesAt(const std::string& dir, const std::vector<std::string>& args,
                                             const std::vector<int>& frames) {
  // The run must reach the highest frame asked for: {320, 700} gives one run of 700 frames with
  // two `--screenshot-at` entries.
  int last = 0;
  for (int f : frames) last = std::max(last, f);
  std::vector<std::string> all = {"--headless", "--frames", std::to_string(last)};
  auto file = [&dir](int f) { return dir + "/picture-" + std::to_string(f) + ".png"; };
  for (int f : frames) {
    // A picture left by an earlier call in the same folder would otherwise pass for one this run
    // failed to write.
    std::filesystem::remove(file(f));
    all.insert(all.end(), {"--screenshot-at", std::to_string(f), file(f)});
  }
  all.insert(all.end(), args.begin(), args.end());
  PlayerProcess p(dir, all);
  EXPECT_EQ(p.Wait(), 0) << p.Stderr();
  std::map<int, host::DecodedImage> out;
  for (int f : frames) {
    host::DecodedImage img;
    if (host::LoadImageFile(file(f), img))
      out.emplace(f, std::move(img));
    else
      ADD_FAILURE() << "no picture of frame " << f;
  }
  return out;
}

}  // namespace e2e
