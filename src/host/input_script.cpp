#include "host/input_script.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <sstream>

#include "host/files.h"
#include "host/termination_signals.h"

namespace host {
namespace {

// How long a wait for a FIFO's writer lasts before the loop looks again
// whether the run is ending: a termination is seen within a moment.
constexpr int kWriterPollMs = 100;

int KeyIndex(const std::string& name) {
  static const char* const kNames[kScriptKeyCount] = {"left", "right", "up", "down", "b1", "b2",
                                                      "b3",   "b4",    "b5", "b6",   "b7", "b8",
                                                      "space", "f1",   "f2", "f3",   "escape", "enter"};
  for (int i = 0; i < kScriptKeyCount; ++i) {
    if (name == kNames[i]) return i;
  }
  return -1;
}

}  // namespace

bool InputScript::Parse(const std::string& text, std::string* error) {
  m_steps.clear();
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  auto fail = [&](const std::string& why) {
    if (error) *error = "line " + std::to_string(lineNo) + ": " + why;
    m_steps.clear();
    return false;
  };
  while (std::getline(in, line)) {
    ++lineNo;
    if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string word;
    if (!(words >> word)) continue;
    if (word.empty() || word.size() > 12 || word.find_first_not_of("0123456789") != std::string::npos) {
      return fail("a line starts with its frame number");
    }
    int64_t frame = std::stoll(word);
    if (!m_steps.empty() && frame < m_steps.back().first) return fail("frames never go back");
    uint32_t keys = 0;
    while (words >> word) {
      int k = KeyIndex(word);
      if (k < 0) return fail("unknown key \"" + word + "\"");
      keys |= 1u << k;
    }
    if (!m_steps.empty() && frame == m_steps.back().first) m_steps.back().second = keys;
    else m_steps.emplace_back(frame, keys);
  }
  return true;
}

bool InputScript::LoadFile(const std::string& hostPath, std::string* error, const std::function<void()>& waiting) {
  auto fail = [&](const std::string& why) {
    if (error) *error = hostPath + ": " + why;
    return false;
  };
  // A standard stream closed at start holds a stand-in of ours (an empty
  // pipe), which would read as a script that holds no keys.
  if (const std::string closed = ClosedStandardStream(hostPath); !closed.empty()) return fail(closed);
  // A regular file or a pipe (a FIFO, a shell's process substitution); a
  // device such as /dev/zero or a terminal never ends and is refused.
  auto usable = [](const struct stat& st) { return S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode); };
  struct stat st;
  if (::stat(hostPath.c_str(), &st) == 0 && !usable(st)) return fail("not a regular file or a pipe");
  // The open never waits: a FIFO's writer is waited for below, where the
  // caller is told and a termination request is seen.
  const int fd = ::open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return fail("cannot open");
  std::string text;
  bool ok = ::fstat(fd, &st) == 0 && usable(st);
  const char* why = ok ? "" : "not a regular file or a pipe";
  const bool fifo = ok && S_ISFIFO(st.st_mode);
  // An empty pipe reads as its end while no writer has it open, and as
  // EAGAIN while one does: the end counts once a writer has been there.
  bool writerSeen = false, told = false;
  char buf[65536];
  while (ok) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      writerSeen = true;
      if (text.size() + static_cast<size_t>(n) > kMaxScriptBytes) {
        ok = false;
        why = "larger than any input script (16 MiB)";
      } else {
        text.append(buf, static_cast<size_t>(n));
      }
      continue;
    }
    if (n == 0) {
      if (!fifo || writerSeen) break;
      if (!told && waiting) waiting();
      told = true;
    } else if (errno == EAGAIN) {
      writerSeen = true;
    } else if (errno != EINTR) {
      ok = false;
      why = "cannot be read";
      break;
    }
    if (TerminationRequested()) {
      ok = false;
      why = "not read: the run was asked to end";
      break;
    }
    // Until the writer's bytes or its end come, or a moment passes. A
    // writer that came and went without a byte shows as a hang-up.
    struct pollfd p = {fd, POLLIN, 0};
    if (::poll(&p, 1, kWriterPollMs) > 0 && (p.revents & POLLHUP)) writerSeen = true;
  }
  ::close(fd);
  if (!ok) return fail(why);
  // The line at fault, in the file that holds it.
  if (Parse(text, error)) return true;
  if (error) *error = hostPath + ": " + *error;
  return false;
}

uint32_t InputScript::KeysAt(int64_t frame) const {
  auto it = std::upper_bound(m_steps.begin(), m_steps.end(), frame,
                             [](int64_t f, const std::pair<int64_t, uint32_t>& step) { return f < step.first; });
  return it == m_steps.begin() ? 0 : std::prev(it)->second;
}

}  // namespace host
