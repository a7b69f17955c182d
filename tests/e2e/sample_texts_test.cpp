// Every text of the written sample game fits where the player draws it. The
// fonts draw in fixed cells: every character, a single-byte one too, takes a
// whole cell, so a line is as wide as its characters times the cell width.
// The texts are measured with the fonts' own measuring, from the font rows
// the player starts with.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "draw/dd_font.h"
#include "play/play_draw.h"
#include "records/palette_data.h"
#include "records/stage_data.h"
#include "records/system_data.h"
#include "records/world_map.h"
#include "sample_common.h"

namespace e2e_sample_texts_test {

using e2e::kGame;
namespace fs = std::filesystem;

// The message command's number in the character command set and in the item
// command set.
constexpr int kCharaMessageCmd = 19;
constexpr int kItemMessageCmd = 4;

// A font measured as the player measures it: the row's cells, no face needed.
struct Measure {
  Font font;
  explicit Measure(int row) {
    InitFontInfos();
    font.m_nCellWidth = FontInfos[row].nCellWidth;
    font.m_nLineHeight = FontInfos[row].nLineHeight;
  }
  SIZE operator()(const std::string& text) { return font.MeasureText(text.c_str()); }
};

void AddMessages(const cVector<cFlowCmd>& cmds, bool itemSet, std::vector<std::string>& out) {
  for (const cFlowCmd& c : cmds)
    if (c.m_nType == (itemSet ? kItemMessageCmd : kCharaMessageCmd) && c.m_nSet == (itemSet ? 1 : 0))
      out.push_back(c.m_strText);
}

void AddMessages(const cVector<cCharaDef>& charas, const cVector<cItemDef>& items, std::vector<std::string>& out) {
  for (const cCharaDef& c : charas)
    for (const cFlow& f : c.m_vFlow) AddMessages(f.m_vCmd, false, out);
  for (const cItemDef& i : items) AddMessages(i.m_vCmd, true, out);
}

class SampleTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kGame + "/data/System.dat")) GTEST_SKIP() << "the sample game was not built";
    m_old = fs::current_path();
    fs::current_path(kGame);
  }
  void TearDown() override {
    if (!m_old.empty()) fs::current_path(m_old);
  }

 private:
  fs::path m_old;
};

// The texts of every message command of the characters and items of the
// common palette and of every stage (run inside the game's folder).
void AllMessages(std::vector<std::string>& messages) {
  e2e::SampleCommon data;
  ASSERT_EQ(data.Load(), 1);
  AddMessages(data.common.m_vChara, data.common.m_vItem, messages);
  int stages = 0;
  for (const auto& e : fs::directory_iterator("data/stg4")) {
    cStageData s;
    cLoadEnv env = data.env;
    env.pStageInPlay = &s;
    const std::string path = "data\\stg4\\" + e.path().filename().string();
    ASSERT_EQ(s.LoadFromFile(path.c_str(), &env), 1) << path;
    AddMessages(s.m_vPalCharas, s.m_vPalItems, messages);
    AddMessages(s.m_vPlacedCharas, s.m_vPlacedItems, messages);
    ++stages;
  }
  ASSERT_GE(stages, 6);
  ASSERT_GE(messages.size(), 20u);  // the villagers, the mill, the shop, the golem ...
}

// The message windows of every character and item, of the common palette and
// of every stage: a window is its text plus one pixel on each side, kept
// inside the screen, and it never reaches into the status line at the top.
TEST_F(SampleTexts, EveryMessageFitsTheScreenInTheMessageFont) {
  std::vector<std::string> messages;
  ASSERT_NO_FATAL_FAILURE(AllMessages(messages));
  Measure font16(1);
  for (const std::string& m : messages) {
    const SIZE s = font16(m);
    EXPECT_LE(s.cx + 2, 640) << m;
    EXPECT_LE(s.cy + 2, 480 - 20) << m;
  }
}

// The labels of the menus, the map and the HUD, each in its font and in the
// room the player gives it.
TEST_F(SampleTexts, EveryLabelFitsWhereThePlayerDrawsIt) {
  cSystemData sys;
  ASSERT_EQ(sys.LoadFromFile("data\\System.dat"), 1);
  cWorldMapData map;
  ASSERT_EQ(map.LoadFromFile("data\\WorldMap.dat"), 1);
  Measure font16(1), font32(2);

  struct Room {
    const char* where;
    Measure* font;
    int pixels;  // the widest line that fits
    std::vector<std::string> texts;
  };
  std::vector<Room> rooms = {
      // The title menu's window: the items at x 32 and a frame, on the screen.
      {"title menu", &font32, 640 - 34, {}},
      // The world menu's window at x 264, one cell of it for the cursor.
      {"world menu", &font16, 640 - 264 - 16, {}},
      // Option labels from x 64 to the value column at x 208; values from
      // there to the window's frame at x 638.
      {"option label", &font16, 208 - 64, {}},
      {"option value", &font16, 638 - 208, {}},
      // A world's caption centred on x 304.
      {"world caption", &font16, 2 * 304, {}},
      // Game texts: lines of a window with one cell of indent, or hints
      // centred on the screen.
      {"game text", &font16, 640 - 16, {}},
  };
  for (const cCmd& c : sys.m_vTitleMenu) rooms[0].texts.push_back(c.m_strText);
  for (const cCmd& c : sys.m_vWorldMenu) rooms[1].texts.push_back(c.m_strText);
  for (const cCmd& c : sys.m_vOptionMenu) rooms[2].texts.push_back(c.m_strText);
  for (const std::string& t : sys.m_vRankEntryModes) rooms[3].texts.push_back(t);
  for (const cWorldPoint& p : map.m_vPoint)
    for (const cWorldEntry& e : p.m_vEntry) rooms[4].texts.push_back(e.m_strCaption);
  for (const std::string& t : sys.m_vTexts) rooms[5].texts.push_back(t);
  for (Room& r : rooms) {
    SCOPED_TRACE(r.where);
    ASSERT_FALSE(r.texts.empty());
    for (const std::string& t : r.texts) EXPECT_LE((*r.font)(t).cx, r.pixels) << t;
  }

  // The status line: every item shown, side by side, inside the screen.
  int xs[5] = {}, widths[5] = {};
  ASSERT_NE(HudLayout(sys.m_vStatusItems, xs, widths), 0);
  for (int i = 0; i < 5; ++i) EXPECT_LE(xs[i] + widths[i], 640) << i;
}

// The game is in English: every word it shows (messages, menus, game texts,
// the status line, the map's captions) is plain ASCII, so none is drawn in
// the double-byte font.
TEST_F(SampleTexts, EveryWordIsPlainAscii) {
  std::vector<std::string> words;
  ASSERT_NO_FATAL_FAILURE(AllMessages(words));
  cSystemData sys;
  ASSERT_EQ(sys.LoadFromFile("data\\System.dat"), 1);
  cWorldMapData map;
  ASSERT_EQ(map.LoadFromFile("data\\WorldMap.dat"), 1);
  words.push_back(sys.m_strTitle);
  for (const auto* menu : {&sys.m_vTitleMenu, &sys.m_vWorldMenu, &sys.m_vOptionMenu})
    for (const cCmd& c : *menu) words.push_back(c.m_strText);
  for (const std::string& t : sys.m_vTexts) words.push_back(t);
  for (const std::string& t : sys.m_vRankEntryModes) words.push_back(t);
  for (const cStatusItem& i : sys.m_vStatusItems) words.push_back(i.m_strName);
  for (const cWorldPoint& p : map.m_vPoint) {
    words.push_back(p.m_strName);
    for (const cWorldEntry& e : p.m_vEntry) words.push_back(e.m_strCaption);
  }
  for (const std::string& w : words)
    for (const char ch : w) {
      const auto b = static_cast<unsigned char>(ch);
      EXPECT_TRUE(b == '\n' || (b >= 0x20 && b < 0x7F)) << "byte " << int(b) << " in: " << w;
    }
}

}  // namespace e2e_sample_texts_test
