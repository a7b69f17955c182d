#include "app/edit_check.h"

#include <gtest/gtest.h>

#include <string>

namespace app_edit_check_test {

// "あ", "い", "う", "え" in CP932.
const std::string A = "\x82\xa0", I = "\x82\xa2", U = "\x82\xa4", E = "\x82\xa6";

struct Case {
  const char* name;
  std::string now;       // the box after the change
  int caret;             // its caret (empty selection)
  std::string accepted;  // the last accepted text
  EditLimits limits;
  bool initial;
  bool backspace;
  std::string want;
};

const EditLimits kName{4, 3, 1, true};

TEST(EditCheck, NameRulesAndLines) {
  const Case cases[] = {
      {"fourth ASCII letter refused", "ABCD", 4, "ABC", kName, false, false, "ABC"},
      {"three letters fit", "ABC", 3, "AB", kName, false, false, "ABC"},
      {"three double-byte characters fit", A + I + U, 6, A + I, kName, false, false, A + I + U},
      {"a fourth is cut by the read limit", A + I + U + E, 8, A + I + U, kName, false, false, A + I + U},
      {"a cut leaving half a character is refused", "X" + A + I + U, 7, "X" + A + I, kName, false, false,
       "X" + A + I},
      {"Backspace over a double-byte character", A + I, 4, A + I + U, kName, false, true, A + I},
      {"an over-long bound name is shortened", "ABCDE", 0, "ABCDE", kName, true, false, "ABC"},
      {"an over-long double-byte name is shortened", A + I + U + E, 0, A + I + U + E, kName, true, false,
       A + I + U},
      // At most 2 x nLineChars bytes go: a far longer name stays longer.
      {"the initial cut is bounded", "ABCDEFGHIJ", 0, "ABCDEFGHIJ", kName, true, false, "ABCD"},
      {"a long line is broken", "ABCDE", 5, "ABCD", {0, 3, 2, false}, false, false, "ABC\r\nDE"},
      {"the break joins the rest to the next line", "ABCD\r\nE", 4, "ABC\r\nE", {0, 3, 3, false}, false, false,
       "ABC\r\nDE"},
      {"too many lines undo the change", "ABC\r\nDEF\r\nG", 10, "ABC\r\nDEF", {0, 3, 2, false}, false, false,
       "ABC\r\nDEF"},
      {"Backspace may not join into a full line", "ABCD", 3, "ABC\r\nD", {0, 3, 2, false}, false, true,
       "ABC\r\nD"},
      {"Backspace joins lines that fit", "AB", 1, "A\r\nB", {0, 3, 2, false}, false, true, "AB"},
      {"byte counting never keeps half a character", A + I, 4, "", {4, 3, 1, false}, false, false, A},
  };
  for (const Case& c : cases) {
    EditState out = CheckEdit({c.now, c.caret, c.caret}, c.accepted, c.limits, c.initial, c.backspace);
    EXPECT_EQ(out.text, c.want) << c.name;
    EXPECT_LE(out.selEnd, static_cast<int>(out.text.size())) << c.name;
  }
}

TEST(EditCheck, SelectionStaysOnCharacterBoundaries) {
  // A caret inside a double-byte character or on the LF of a break moves to a boundary.
  EditState inside = CheckEdit({A + I, 1, 3}, A + I, kName, false, false);
  EXPECT_EQ(inside.selStart, 0);
  EXPECT_EQ(inside.selEnd, 2);
  EditState onLf = CheckEdit({"AB\r\nC", 3, 3}, "AB\r\nC", {0, 3, 2, false}, false, false);
  EXPECT_EQ(onLf.selEnd, 4);
  // A refused change keeps the caret the box had, clamped to the text.
  EditState refused = CheckEdit({"ABCD", 4, 4}, "ABC", kName, false, false);
  EXPECT_EQ(refused.selStart, 3);
  EXPECT_EQ(refused.selEnd, 3);
}

TEST(EditCheck, ReadLimit) {
  EXPECT_EQ(EditReadLimit(kName), 6);
  EXPECT_EQ(EditReadLimit({4, 3, 1, false}), 3);
  EXPECT_EQ(EditReadLimit({}), 4095);
}

}  // namespace app_edit_check_test
