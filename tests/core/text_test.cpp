/*
 * Checks the text helpers and the ranged random draw against tables of inputs and expected
 * results. The formatting helpers write into a string passed by reference, so cases hand them
 * stale text, or text that is also an argument. Text ends at the first NUL, and results stop at
 * 5119 bytes. Random draws advance whichever generator context is in scope.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "core/text.h"
#include "host/random.h"

namespace core_text_test {

TEST(Text, DigitCount) {
  struct Case { int value, digits; } cases[] = {
      {0, 1}, {-45, 2}, {9, 1}, {10, 2}, {2147483647, 10}, {INT_MIN, 10}};
  for (const auto& c : cases) EXPECT_EQ(GetDigitNum(c.value), c.digits) << c.value;
}

TEST(Text, NumberText) {
  // The width counts digits only and the sign precedes the padding, so -7 at width 3 takes four
  // characters. A number wider than its width is not cut.
  struct Case { int value, digits, zero, plus; const char* text; } cases[] = {
      {7, 3, 0, 0, "  7"},    {7, 3, 1, 0, "007"},     {-7, 3, 0, 0, "-  7"},
      {-7, 3, 1, 0, "-007"},  {0, 0, 0, 0, "0"},       {0, 3, 0, 0, "  0"},
      {12345, 2, 1, 0, "12345"}, {5, 1, 0, 1, "+5"},   {0, 2, 0, 1, "+ 0"},
      {105, 5, 0, 0, "  105"}, {INT_MIN, 0, 0, 0, "-2147483648"},
      {INT_MAX, 0, 0, 1, "+2147483647"}, {-3, 0, 0, 1, "-3"},
  };
  for (const auto& c : cases) {
    std::string out = "old";
    NumToStr(out, c.value, c.digits, c.zero, c.plus);
    EXPECT_EQ(out, c.text) << c.value << " " << c.digits;
  }
}

TEST(Text, SubStringsAndLength) {
  // A negative count runs to the end. A negative start still uses up count: -2 with 4 covers -2 to
  // 1, leaving "ab".
  struct Case { int start, count; const char* part; } cases[] = {
      {2, 3, "cde"}, {4, -1, "ef"}, {4, 10, "ef"}, {6, 2, ""}, {7, 1, ""},
      {-2, 4, "ab"}, {1, 0, ""}, {0, INT_MAX, "abcdef"}, {5, INT_MAX, "f"},
      {INT_MIN, INT_MIN, "abcdef"}, {INT_MAX, 1, ""},
  };
  for (const auto& c : cases) {
    std::string text = "abcdef";
    EXPECT_EQ(GetSubStr(text, c.start, c.count), c.part) << c.start << "," << c.count;
  }
  // The explicit length keeps the bytes after the NUL; measuring then cuts the string there.
  std::string withNul("ab\0cd", 5);
  EXPECT_EQ(GetStrLen(withNul), 2);
  EXPECT_EQ(withNul, "ab");
  std::string nulPart("abc\0de", 6);
  EXPECT_EQ(GetSubStr(nulPart, 1, -1), "bc");
  std::string huge(6000, 'x');
  EXPECT_EQ(GetStrLen(huge), 5119);
}

TEST(Text, ShiftJisCounting) {
  // A newline counts nothing but a carriage return counts one.
  struct Case { const char* text; int n; } cases[] = {
      {"abc\n", 3}, {"abc\r\n", 4}, {"\x83\x51\x95\x5C" "a", 3}, {"", 0},
      {"ab\x83", 3},           // a lone lead byte before the NUL counts one
      {"\x81\x7F", 2},         // 0x7F is no trail byte
      {"\xB1\xB2", 2},         // half-width katakana are single bytes
      {"\x81\x40\n\x81", 2},
  };
  for (const auto& c : cases) EXPECT_EQ(SjisCharCount(c.text), c.n) << c.text;
  EXPECT_EQ(IsSjisPair("\x95\x5C"), 1);
  EXPECT_EQ(IsSjisPair("\xE0\xFC"), 1);
  EXPECT_EQ(IsSjisPair("\xA1\x40"), 0);
  EXPECT_EQ(IsSjisPair("\x81\x7F"), 0);
  EXPECT_EQ(IsSjisPair("\xFD\x40"), 0);
}

TEST(Text, FormatIntoItselfAndLimit) {
  std::string out = "12";
  // The argument points into the destination, so formatting must finish before the old text is
  // replaced.
  FormatStr(out, "%d%s", 5, out.c_str());
  EXPECT_EQ(out, "512");
  AppendFormat(out, "-%s", out.c_str());
  EXPECT_EQ(out, "512-512");
  std::string big(7000, 'y');
  FormatStr(out, "%s!", big.c_str());
  EXPECT_EQ(out.size(), 5119u);
  EXPECT_EQ(StrF("%s", big.c_str()).size(), 5119u);
}

TEST(Text, RandRangeDrawsOncePerCall) {
  host::RandContext ctx;
  host::ScopedRandContext use(ctx);
  // The first draw is 41, and 1 + 41 % 6 gives 6.
  for (int v : {6, 6, 5, 5, 6}) EXPECT_EQ(RandRange(1, 6), v);

  host::RandContext a, b;
  {
    host::ScopedRandContext u(a);
    EXPECT_EQ(RandRange(3, 3), 3);
    for (int i = 0; i < 200; ++i) {
      int v = RandRange(5, 1);
      EXPECT_GE(v, 1);
      EXPECT_LE(v, 5);
    }
  }
  {
    host::ScopedRandContext u(b);
    // Matches one draw for the 3 to 3 span plus 200 in the loop.
    for (int i = 0; i < 201; ++i) host::Rand();
  }
  EXPECT_EQ(a.seed, b.seed);  // one draw per call, even for an empty span

  host::RandContext w;
  host::ScopedRandContext u(w);
  // The full int range: no overflow, the lowest 32,768 values.
  EXPECT_EQ(RandRange(INT_MIN, INT_MAX), INT_MIN + 41);
  // Swapped bounds give the same range, so the second draw, 18467, is again added to INT_MIN.
  EXPECT_EQ(RandRange(INT_MAX, INT_MIN), INT_MIN + 18467);
}

}  // namespace core_text_test
