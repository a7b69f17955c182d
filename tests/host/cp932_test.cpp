/*
 * Checks conversion between UTF-8 and CP932 both ways, and the splitting of CP932 paths. The two
 * directions treat bad input differently: bytes that cannot be decoded turn into U+FFFD and
 * decoding goes on, while text without a faithful CP932 form makes the encoder return false.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/cp932.h"
#include "ja_text.h"

namespace host_cp932_test {

TEST(Cp932, LiteralTableMatchesIconv) {
  int n = 0;
  // The table ends at an entry with a null name; counting the entries passed shows that this end
  // is where kCount says it is.
  for (const ja::Entry* e = ja::kAll; e->name; ++e, ++n) {
    std::string cp932;
    ASSERT_TRUE(host::Utf8ToCp932(e->utf8, cp932)) << e->name;
    EXPECT_EQ(cp932, e->cp932) << e->name;
    EXPECT_EQ(host::Cp932ToUtf8(e->cp932), e->utf8) << e->name;
  }
  EXPECT_EQ(n, ja::kCount);
}

TEST(Cp932, KnownBytes) {
  // EF BC 8D is U+FF0D, the fullwidth hyphen. Backslash and tilde must stay single ASCII bytes.
  struct Case { const char* utf8; const char* cp932; } cases[] = {
      {"ゲーム", "\x83\x51\x81\x5B\x83\x80"}, {"エラー", "\x83\x47\x83\x89\x81\x5B"},
      {"表", "\x95\x5C"}, {"ソ", "\x83\x5C"}, {"\\~", "\\~"},
      {"\xEF\xBC\x8D", "\x81\x7C"}, {"…", "\x81\x63"},
  };
  for (const auto& c : cases) {
    std::string out;
    ASSERT_TRUE(host::Utf8ToCp932(c.utf8, out)) << c.utf8;
    EXPECT_EQ(out, c.cp932) << c.utf8;
    EXPECT_EQ(host::Cp932ToUtf8(c.cp932), c.utf8);
  }
}

TEST(Cp932, BadBytesBecomeReplacementAndLossyNamesAreRefused) {
  // The literal is split because "\x80b" would be read as one hex escape.
  EXPECT_EQ(host::Cp932ToUtf8("a\x80" "b"), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(host::Cp932ToUtf8("a\xA0"), "a\xEF\xBF\xBD");
  EXPECT_EQ(host::Cp932ToUtf8("ab\x83"), "ab\xEF\xBF\xBD");
  // Starts non-empty so that the refusal is seen to clear it.
  std::string out = "x";
  EXPECT_FALSE(host::Utf8ToCp932("\xC2\xA5", out));  // yen sign would become a backslash
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(host::Utf8ToCp932("\xF0\x9F\x98\x80", out));  // no CP932 form
}

TEST(Cp932, PathsSplitOnSeparatorsButNeverInsideACharacter) {
  using V = std::vector<std::string>;
  const struct {
    std::string path;
    V parts;
  } cases[] = {
      {"", {""}},
      {"a\\b/c", {"a", "b", "c"}},
      {"\\a\\\\b\\", {"", "a", "", "b", ""}},
      {"\x95\x5c\\x", {"\x95\x5c", "x"}},     // 0x5C as a trail byte stays in its character
      {"\x95 /x", {"\x95 ", "x"}},            // a lead byte without its trail stands alone
      {"a\x81", {"a\x81"}},                   // a lead byte at the end
  };
  for (const auto& c : cases) EXPECT_EQ(host::SplitSjisPath(c.path), c.parts) << c.path;
}

}  // namespace host_cp932_test
