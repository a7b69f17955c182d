#pragma once
// Text and number helpers shared by every layer. Texts are CP932 bytes.
#include <cstdarg>
#include <string>

#define TW_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))

// Texts that pass the work buffer are cut at their first NUL and at this many
// bytes (the buffer is one byte larger, for the terminator).
constexpr int kTextLimit = 5119;

// printf-style into `out` (at most 5,119 bytes); `out` may be one of the
// arguments: the text is finished before `out` changes.
void FormatStr(std::string& out, const char* fmt, ...) TW_PRINTF(2, 3);
std::string& AppendFormat(std::string& out, const char* fmt, ...) TW_PRINTF(2, 3);
// Convenience: the formatted text as a value (same limit).
std::string StrF(const char* fmt, ...) TW_PRINTF(1, 2);
// The formatted text whole, with no limit (log lines, drawn texts); `ap` is
// used up.
std::string VStrFWhole(const char* fmt, va_list ap) TW_PRINTF(1, 0);

// Decimal digits of |value|, 1 to 10 (0 has one digit; the sign is not counted).
int GetDigitNum(int value);
// Decimal text of `value` in a field of `digits` (widened to fit), leading
// zeros turned into blanks unless `bZeroFill`, the sign in front of the field;
// `bPlus` puts '+' before a value >= 0.
void NumToStr(std::string& out, int value, int digits, int bZeroFill, int bPlus);
// Cuts `text` at its first NUL (and at 5,119 bytes); its length in bytes.
int GetStrLen(std::string& text);
// `count` bytes from byte `start` (a negative count: up to the end). A negative
// `start` shortens `count` by as much and starts at 0. Bytes, not characters.
std::string GetSubStr(std::string& text, int start, int count);
// 1 when p[0] is a CP932 lead byte and p[1] a trail byte.
int IsSjisPair(const char* p);
// Characters of a NUL-terminated text: a double-byte character counts one, a
// line feed counts none.
int SjisCharCount(const char* text);
// A value of [a, b] (swapped when b < a) from exactly one draw of the calling
// thread's active random context. Spans wider than 32,768 give their lowest
// 32,768 values.
int RandRange(int a, int b);
