// Menu items, command and text windows, and the save-slot list.
#include <gtest/gtest.h>

#include "draw/dd_blit.h"
#include "draw/dd_fill.h"
#include "draw/dd_palette.h"
#include "scenes/cmd_window.h"
#include "scene_fixture.h"

namespace scenes_cmd_window_test {

using scenetest::gRec;

// Checks the layout arithmetic of menu items, command windows, text lines and the save-slot list.
// The CmdItems tests only calculate, on lists built here from pairs of enabled flag and text. The
// WindowTest tests draw through the fixture, whose recorder turns window and text calls into
// entries of gRec.drawn. That record keeps growing, so a test clears it before it looks at a
// second draw. The slot separators are not recorded calls and are read as pixels of BackBuffer.
cVector<cCmd> Items(std::initializer_list<std::pair<int, const char*>> list) {
  cVector<cCmd> v;
  for (auto& [on, text] : list) v.push_back(cCmd(on, text));
  return v;
}

TEST(CmdItems, EnabledCountAndRowToItem) {
  // Rows count enabled items only, so row 0 is item 2 and row 1 is item 4.
  const cVector<cCmd> items = Items({{0, "a"}, {0, "b"}, {1, "c"}, {0, "d"}, {1, "e"}});
  EXPECT_EQ(cCmd::GetEnableNum(items), 2);
  EXPECT_EQ(cCmd::GetCmdNum(0, items), 2);
  EXPECT_EQ(cCmd::GetCmdNum(1, items), 4);
  EXPECT_EQ(cCmd::GetCmdNum(2, items), 0);  // beyond the enabled items: item 0
  // With nothing enabled the answer is still item 0, a disabled one; only GetEnableNum tells the
  // two cases apart.
  const cVector<cCmd> none = Items({{0, "a"}, {0, "b"}});
  EXPECT_EQ(cCmd::GetEnableNum(none), 0);
  EXPECT_EQ(cCmd::GetCmdNum(0, none), 0);
}

TEST(CmdItems, WindowXCentresOnTheWidestEnabledText) {
  struct Case {
    cVector<cCmd> items;
    int x;
  } cases[] = {
      {Items({{1, "abc"}, {1, "abcde"}}), 320 - 6 * 16 / 2},
      {Items({{1, "abc"}, {0, "abcdefghij"}}), 320 - 4 * 16 / 2},  // a hidden text does not count
      {Items({{1, "\x82\xa0\x82\xa2"}}), 320 - 3 * 16 / 2},         // two double-byte characters
      {Items({{0, "abc"}}), 320},                                    // nothing shown: x itself
      {Items({{1, ""}}), 320},
  };
  // The width is the longest shown text plus one cell of 16: "abcde" gives 6 * 16 = 96, so x is
  // 320 - 48 = 272.
  for (const Case& c : cases) EXPECT_EQ(GetCmdWindowX(320, c.items), c.x);
}

class WindowTest : public scenetest::SceneTest {};

TEST_F(WindowTest, CommandWindowFramesTheEnabledRows) {
  const cVector<cCmd> items = Items({{0, "hidden"}, {1, "ab"}, {1, "abcd"}});
  DrawCmdWindow(&BackBuffer, 100, 50, items);
  ASSERT_EQ(gRec.drawn.size(), 3u);
  EXPECT_EQ(gRec.drawn[0].what, "window");
  EXPECT_EQ((std::vector<int>{gRec.drawn[0].x, gRec.drawn[0].y, gRec.drawn[0].w, gRec.drawn[0].h}),
            (std::vector<int>{100, 50, 5 * 16, 2 * 16}));
  EXPECT_EQ(gRec.drawn[1].text, "ab");
  EXPECT_EQ(gRec.drawn[1].x, 116);
  EXPECT_EQ(gRec.drawn[1].y, 50);
  EXPECT_EQ(gRec.drawn[2].text, "abcd");
  EXPECT_EQ(gRec.drawn[2].y, 66);
  gRec.drawn.clear();
  // An enabled item with an empty text has no width, and then not even the frame is drawn.
  DrawCmdWindow(&BackBuffer, 100, 50, Items({{0, "x"}, {1, ""}}));
  EXPECT_TRUE(gRec.drawn.empty());
}

TEST_F(WindowTest, TextLinesCentreAndBoxGameTexts) {
  SystemData.m_vTexts.At(12) = "abcde";
  SystemData.m_vTexts.At(13) = "abcdefg";
  // The boxed form counts one more cell for the leading space: (7 + 1) * 16 = 128, half of it is
  // 64, and 320 - 64 = 256.
  EXPECT_EQ(CenterTextX(320, 12, 2, 1), 256);
  EXPECT_EQ(CenterTextX(320, 12, 2, 0), 320 - 7 * 8);

  DrawTextLines(nullptr, 200, 260, 12, 2, 1);
  ASSERT_EQ(gRec.drawn.size(), 1u);
  const scenetest::Drawn& box = gRec.drawn[0];
  EXPECT_TRUE(box.onBack);
  EXPECT_EQ(box.text, " abcde\n abcdefg\n");
  EXPECT_EQ(box.w, 16 * 8);
  EXPECT_EQ(box.h, 32);
  gRec.drawn.clear();
  DrawTextLines(nullptr, 200, 260, 12, 2, 0);
  EXPECT_EQ(gRec.drawn.at(0).text, "abcde\nabcdefg\n");
  EXPECT_EQ(gRec.drawn.at(0).w, 16 * 7);
  gRec.drawn.clear();
  DrawTextLines(nullptr, 200, 260, 12, 0, 1);
  EXPECT_TRUE(gRec.drawn.empty());
}

TEST_F(WindowTest, SlotListSeparatesEveryRowAndNumbersOnlyExistingSlots) {
  cVector<cSaveSlot> slots(3);
  slots.At(1).m_bUsed = 1;
  slots.At(1).m_stTime = cSysTime{2024, 3, 0, 9, 7, 5, 0, 0};
  DDFillSurfacePal(&BackBuffer, 0);
  // The list starts at slot index 1 and has four rows, but only indexes 1 and 2 exist, so the last
  // two rows stay without a number.
  DrawSaveSlotList(&BackBuffer, 160, 160, slots, 1, 4);
  // Box of all rows; numbers 2 and 3; the date of slot 2 only.
  std::vector<std::string> texts;
  for (const auto& d : gRec.drawn) texts.push_back(d.what + " " + d.text + " " + std::to_string(d.x) + "," +
                                                   std::to_string(d.y));
  EXPECT_EQ(texts, (std::vector<std::string>{"window  160,160", "text 2 176,160", "text 2024/03/09 07:05\n 224,160",
                                             "text 3 176,176"}));
  EXPECT_EQ(gRec.drawn[0].h, 64);
  // Separators under rows 0-2 (none under the last), colour 240.
  const uint32_t line = PalNumToRGB(240);
  for (int row = 0; row < 4; ++row) {
    // The last row is compared with the pixel just above, so the test needs no knowledge of the
    // background colour.
    const uint32_t want = row < 3 ? line : BackBuffer.Texture()->Get(200, 160 + 16 * row + 14);
    EXPECT_EQ(BackBuffer.Texture()->Get(200, 160 + 16 * row + 15), want) << row;
  }
}

}  // namespace scenes_cmd_window_test
