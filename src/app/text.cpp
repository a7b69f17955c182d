/*
 * Formats printf-style text through one stack buffer in VFormat, which the three public functions
 * share.
 */
#include "app/text.h"

#include <cstdarg>
#include <cstdio>

namespace {
constexpr int kWorkBuffer = 5120;

std::string VFormat(const char* fmt, va_list ap) {
  char buf[kWorkBuffer];
  int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
  // A negative count means that the formatting failed; the caller gets an empty string.
  if (n < 0) return std::string();
  return std::string(buf);  // cut at the first NUL and at 5,119 bytes
}
}  // namespace

void FormatStr(std::string& out, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  // Formatted in full before `out` changes, so an argument may point into `out`.
  std::string s = VFormat(fmt, ap);
  va_end(ap);
  out = std::move(s);
}

std::string& AppendFormat(std::string& out, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string s = VFormat(fmt, ap);
  va_end(ap);
  out += s;
  return out;
}

std::string StrF(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string s = VFormat(fmt, ap);
  va_end(ap);
  return s;
}
