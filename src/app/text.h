#pragma once
// Text and number helpers shared by every layer. Texts are CP932 bytes.
#include <string>

#define TW_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))

// printf-style into `out` through a 5,120-byte work buffer (at most 5,119 bytes);
// `out` may be one of the arguments.
void FormatStr(std::string& out, const char* fmt, ...) TW_PRINTF(2, 3);
std::string& AppendFormat(std::string& out, const char* fmt, ...) TW_PRINTF(2, 3);
// Convenience: the formatted text as a value (same limit).
std::string StrF(const char* fmt, ...) TW_PRINTF(1, 2);

int GetDigitNum(int value);
void NumToStr(std::string& out, int value, int digits, int bZeroFill, int bPlus);
int GetStrLen(std::string& text);
std::string GetSubStr(std::string& text, int start, int count);
int IsSjisPair(const char* p);
int SjisCharCount(const char* text);
int RandRange(int a, int b);
