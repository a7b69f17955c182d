#include "host/input_script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <sstream>

#include "host/termination_signals.h"

namespace host {
namespace {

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

bool InputScript::LoadFile(const std::string& hostPath, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = hostPath + ": " + why;
    return false;
  };
  // A regular file or a pipe (a FIFO, a shell's process substitution); a
  // device such as /dev/zero or a terminal never ends and is refused.
  auto usable = [](const struct stat& st) { return S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode); };
  struct stat st;
  if (::stat(hostPath.c_str(), &st) == 0 && !usable(st)) return fail("not a regular file or a pipe");
  // A FIFO waits here for its writer; a termination request interrupts the
  // wait (the handler does not restart calls), and the caller sees it.
  const int fd = ::open(hostPath.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return fail(errno == EINTR ? "not read: the run was asked to end" : "cannot open");
  std::string text;
  bool ok = ::fstat(fd, &st) == 0 && usable(st);
  const char* why = ok ? "" : "not a regular file or a pipe";
  char buf[65536];
  while (ok) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR && !TerminationRequested()) continue;
      ok = false;
      why = errno == EINTR ? "not read: the run was asked to end" : "cannot be read";
    } else if (text.size() + static_cast<size_t>(n) > kMaxScriptBytes) {
      ok = false;
      why = "larger than any input script (16 MiB)";
    } else {
      text.append(buf, static_cast<size_t>(n));
    }
  }
  ::close(fd);
  if (!ok) return fail(why);
  return Parse(text, error);
}

uint32_t InputScript::KeysAt(int64_t frame) const {
  auto it = std::upper_bound(m_steps.begin(), m_steps.end(), frame,
                             [](int64_t f, const std::pair<int64_t, uint32_t>& step) { return f < step.first; });
  return it == m_steps.begin() ? 0 : std::prev(it)->second;
}

}  // namespace host
