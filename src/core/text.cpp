/*
 * Formats, measures and cuts CP932 texts as bytes, writes numbers and draws random integers.
 * FormatStr, AppendFormat and StrF share a formatter with a fixed stack buffer, while VStrFWhole
 * measures first and allocates to fit. GetStrLen and GetSubStr may shorten the caller's own
 * string, which is why they take it by non-const reference.
 */
#include "core/text.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "host/cp932.h"
#include "host/random.h"

namespace {

std::string VFormat(const char* fmt, va_list ap) {
  char buf[kTextLimit + 1];
  int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
  if (n < 0) return std::string();
  return std::string(buf);  // cut at the first NUL and at 5,119 bytes
}

// The text as it comes out of the work buffer.
void ThroughBuffer(std::string& text) {
  size_t nul = text.find('\0');
  size_t len = nul == std::string::npos ? text.size() : nul;
  if (len > static_cast<size_t>(kTextLimit)) len = kTextLimit;
  text.resize(len);
}

}  // namespace

// The measuring pass runs on a copy because a va_list cannot be walked twice. The extra byte is
// for the terminator and is dropped at the end; a NUL produced by %c stays in the text, unlike in
// VFormat.
std::string VStrFWhole(const char* fmt, va_list ap) {
  va_list copy;
  va_copy(copy, ap);
  int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  if (n < 0) return std::string();
  std::string s(static_cast<size_t>(n) + 1, '\0');
  std::vsnprintf(s.data(), s.size(), fmt, ap);
  s.resize(static_cast<size_t>(n));
  return s;
}

void FormatStr(std::string& out, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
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

int GetDigitNum(int value) {
  // Truncating division keeps INT_MIN's quotients in range.
  int n = 1;
  while ((value /= 10) != 0) ++n;
  return n;
}

// Value -42 in 5 digits gives "00042", then "   42" when blanks are wanted, then "-   42": the
// sign comes on top of the field width.
void NumToStr(std::string& out, int value, int digits, int bZeroFill, int bPlus) {
  int n = GetDigitNum(value);
  if (digits <= 0 || digits < n) digits = n;
  // The magnitude in 64 bits: negating INT_MIN in 32 bits overflows.
  int64_t m = value < 0 ? -static_cast<int64_t>(value) : value;
  std::string s;
  s.reserve(static_cast<size_t>(digits) + 2);
  for (int i = 0; i < digits; ++i) {
    s.insert(s.begin(), static_cast<char>('0' + m % 10));
    m /= 10;
  }
  if (!bZeroFill) {
    // Stops before the last digit, so the value 0 still shows "0".
    for (size_t i = 0; i + 1 < s.size() && s[i] == '0'; ++i) s[i] = ' ';
  }
  if (value < 0) s.insert(s.begin(), '-');
  if (bPlus && value >= 0) s.insert(s.begin(), '+');
  if (s.size() > static_cast<size_t>(kTextLimit)) s.resize(kTextLimit);
  out = std::move(s);
}

int GetStrLen(std::string& text) {
  ThroughBuffer(text);
  return static_cast<int>(text.size());
}

std::string GetSubStr(std::string& text, int start, int count) {
  // 64 bits: start + count may leave the int range.
  int64_t s = start;
  int64_t c = count;
  // Start -2 with count 5 becomes start 0 with count 3.
  if (s < 0) {
    c += s;
    s = 0;
  } else {
    ThroughBuffer(text);
    if (s > static_cast<int64_t>(text.size())) return std::string();
  }
  // Reached with a negative start, for example -3 with count 3, this returns before text has been
  // cut.
  if (c == 0) return std::string();
  ThroughBuffer(text);
  int64_t len = static_cast<int64_t>(text.size());
  if (s >= len) return std::string();
  if (c < 0 || s + c > len) c = len - s;
  return text.substr(static_cast<size_t>(s), static_cast<size_t>(c));
}

// p[1] is read only after a lead byte, so p may stand on the terminator.
int IsSjisPair(const char* p) {
  return host::IsSjisLead(static_cast<unsigned char>(p[0])) &&
                 host::IsSjisTrail(static_cast<unsigned char>(p[1]))
             ? 1
             : 0;
}

int SjisCharCount(const char* text) {
  int n = 0;
  size_t i = 0;
  while (text[i] != '\0') {
    // A lead byte just before the terminator is no pair and counts as one character, so the scan
    // cannot jump past the end.
    if (IsSjisPair(text + i)) {
      ++n;
      i += 2;
    } else {
      if (text[i] != '\n') ++n;
      ++i;
    }
  }
  return n;
}

// For a = 3, b = 1 and a draw of 7, the ends are swapped, the span is 3 and the result is 1 + 7 %
// 3 = 2.
int RandRange(int a, int b) {
  if (b < a) {
    int t = a;
    a = b;
    b = t;
  }
  int r = host::Rand();  // exactly one draw per call, whatever the span
  int64_t span = static_cast<int64_t>(b) - a + 1;  // up to 2^32: 64 bits
  return static_cast<int>(a + r % span);
}
