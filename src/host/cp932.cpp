#include "host/cp932.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

namespace host {
namespace {

// iconv handles carry state and are not thread-safe: one pair per thread.
struct Converters {
  iconv_t toUtf8 = iconv_open("UTF-8", "CP932");
  iconv_t toCp932 = iconv_open("CP932", "UTF-8");
  ~Converters() {
    if (toUtf8 != (iconv_t)-1) iconv_close(toUtf8);
    if (toCp932 != (iconv_t)-1) iconv_close(toCp932);
  }
};

Converters& ThreadConverters() {
  thread_local Converters c;
  return c;
}

// Converts as much as iconv accepts; on an undecodable sequence calls `bad`
// with the position and lets it decide how many input bytes to skip (0 = stop).
template <typename OnBad>
bool Run(iconv_t cd, std::string_view in, std::string& out, OnBad bad) {
  out.clear();
  if (cd == (iconv_t)-1) return false;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* src = const_cast<char*>(in.data());
  size_t left = in.size();
  char buf[1024];
  while (left > 0) {
    char* dst = buf;
    size_t room = sizeof buf;
    size_t r = iconv(cd, &src, &left, &dst, &room);
    out.append(buf, dst - buf);
    if (r != (size_t)-1) continue;
    if (errno == E2BIG) continue;
    size_t skip = bad(out, src, left);
    if (skip == 0) return false;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    src += skip;
    left -= skip;
  }
  return true;
}

}  // namespace

std::string Cp932ToUtf8(std::string_view cp932) {
  std::string out;
  Run(ThreadConverters().toUtf8, cp932, out, [](std::string& o, const char* p, size_t left) -> size_t {
    o += "\xEF\xBF\xBD";
    unsigned char c = static_cast<unsigned char>(*p);
    // A lead byte followed by a valid trail byte that the table lacks is one
    // unknown character; anything else loses one byte.
    if (left >= 2 && IsSjisLead(c) && IsSjisTrail(static_cast<unsigned char>(p[1]))) return 2;
    return 1;
  });
  return out;
}

bool Utf8ToCp932(std::string_view utf8, std::string& out) {
  std::string converted;
  bool ok = Run(ThreadConverters().toCp932, utf8, converted, [](std::string&, const char*, size_t) -> size_t { return 0; });
  out.clear();
  if (!ok) return false;
  std::string back;
  if (!Run(ThreadConverters().toUtf8, converted, back, [](std::string&, const char*, size_t) -> size_t { return 0; }) ||
      back != utf8) {
    return false;
  }
  out = std::move(converted);
  return true;
}

std::vector<std::string> SplitSjisPath(std::string_view path) {
  std::vector<std::string> parts;
  std::string cur;
  for (size_t i = 0; i < path.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(path[i]);
    if (i + 1 < path.size() && IsSjisLead(c) && IsSjisTrail(static_cast<unsigned char>(path[i + 1]))) {
      cur += path[i];
      cur += path[++i];
    } else if (c == '\\' || c == '/') {
      parts.push_back(std::move(cur));
      cur.clear();
    } else {
      cur += path[i];
    }
  }
  parts.push_back(std::move(cur));
  return parts;
}

}  // namespace host
