// Ranking places, the time text, the ranking list and the result box.
#include <gtest/gtest.h>

#include <fstream>

#include "core/ini_setting.h"
#include "core/text.h"
#include "fixtures/byte_builder.h"
#include "draw/dd_create.h"
#include "records/ranking_data.h"
#include "scenes/ranking_view.h"
#include "scenes/cmd_window.h"
#include "scene_fixture.h"

namespace scenes_ranking_view_test {

using scenetest::gRec;

// Checks how scores find their place in a ranking, how times are written out, and how the ranking
// list and the result box are laid out. The RankPlaces tests work on lists built in memory, best
// value first as the ranking code expects them. The list view test instead writes a ranking file,
// loads it into RankingData and draws from there. Window and text calls are compared as "text@x,y"
// strings made from gRec.drawn, where entry 0 is the box. The signs in the result box are copied
// pictures, so they are checked as pixels of BackBuffer.
cRankList List(int higher, std::vector<int> values) {
  cRankList l;
  l.m_bHigher = higher;
  for (size_t i = 0; i < values.size(); ++i) {
    l.m_vEntries.At(static_cast<int>(i)).m_bValid = 1;
    l.m_vEntries.At(static_cast<int>(i)).m_nValue = values[i];
    l.m_vEntries.At(static_cast<int>(i)).m_strName = "n" + std::to_string(i);
  }
  return l;
}

// Empty places become -1, so one comparison covers the order, the number of used places and the
// full length. A score of -1 would look the same as an empty place.
std::vector<int> Values(const cRankList& l) {
  std::vector<int> v;
  for (const cRankEntry& e : l.m_vEntries) v.push_back(e.m_bValid ? e.m_nValue : -1);
  return v;
}

TEST(RankPlaces, PlaceOfAValue) {
  // The last of the 20 places holds 810, so 810 only ties with it and ranks nowhere (-1), while
  // 811 takes place 19.
  std::vector<int> full;
  for (int i = 0; i < 20; ++i) full.push_back(1000 - 10 * i);  // 1000 .. 810
  struct Case {
    const char* what;
    cRankList list;
    int value;
    int place;
  } cases[] = {
      {"empty list", List(1, {}), 5, 0},
      {"beats the second", List(1, {300, 200, 100}), 250, 1},
      {"equal ranks below", List(1, {300, 200, 100}), 200, 2},
      {"below all: first empty place", List(1, {300, 200, 100}), 50, 3},
      {"full, beats nothing", List(1, full), 810, -1},
      {"full, beats the last", List(1, full), 811, 19},
      {"lower first: smaller wins", List(0, {100, 200, 300}), 150, 1},
      {"lower first: equal ranks below", List(0, {100, 200, 300}), 100, 1},
  };
  // Places count from 0, and a value must strictly beat an entry to take its place: 250 passes 200
  // and gets place 1, but 200 ties there and gets place 2.
  for (const Case& c : cases) EXPECT_EQ(c.list.GetRankPos(c.value), c.place) << c.what;
}

TEST(RankPlaces, AddKeepsTheLengthAndIgnoresAValueThatRanksNowhere) {
  cRankList l = List(1, {300, 200, 100});
  // The new 200 goes below the old one, to index 2, and pushes 100 down to index 3.
  l.AddScore("new", 200);
  std::vector<int> want = {300, 200, 200, 100};
  want.resize(20, -1);
  EXPECT_EQ(Values(l), want);
  EXPECT_EQ(l.m_vEntries.At(2).m_strName, "new");

  std::vector<int> full;
  for (int i = 0; i < 20; ++i) full.push_back(100 + i);  // lower first: 100 .. 119
  cRankList times = List(0, full);
  times.AddScore("slow", 119);
  EXPECT_EQ(Values(times), full);
  // 50 enters at the top and every entry moves down one place; 119 drops off the end, which leaves
  // 118 last.
  times.AddScore("fast", 50);
  EXPECT_EQ(times.m_vEntries.size(), 20u);
  EXPECT_EQ(times.m_vEntries.At(0).m_nValue, 50);
  EXPECT_EQ(times.m_vEntries.At(19).m_nValue, 118);
}

TEST(RankTime, TimeText) {
  struct Case {
    int t;
    const char* text;
  } cases[] = {{6000, "01:00.00"}, {12345, "02:03.45"}, {0, "00:00.00"}, {999999, "166:39.99"}, {5, "00:00.05"}};
  // The value counts hundredths of a second: 12345 is 123.45 seconds, or 2 minutes and 3.45
  // seconds. Minutes are padded to two digits but may grow past them, as 166 shows; there is no
  // hours part.
  for (const Case& c : cases) {
    std::string s;
    TimeToStr(s, c.t);
    EXPECT_EQ(s, c.text) << c.t;
  }
}

class RankViewTest : public scenetest::SceneTest {};

// A stored ranking file: lists {higher, entries as (name, value)}.
void WriteRanking(const std::string& path, const std::vector<std::vector<std::pair<std::string, int>>>& lists) {
  // The ASSERT at the end needs a function returning void, and it leaves this helper only, not the
  // calling test.
  fixture::ByteBuilder b;
  b.I32(816).I32(0).I32(0).I32(static_cast<int>(lists.size()));
  // Only the third list ranks lower values first, as it holds the clear times. The array has five
  // flags, so a caller may pass at most five lists.
  const int higher[5] = {1, 1, 0, 1, 1};
  for (size_t k = 0; k < lists.size(); ++k) {
    b.I32(1).I32(higher[k]).I32(0).I32(20);
    // All 20 entries are written even for a shorter list; an unused one gets a zero flag, a zero
    // value and an empty name.
    for (int i = 0; i < 20; ++i) {
      const bool used = i < static_cast<int>(lists[k].size());
      b.I32(2).I32(used ? 1 : 0).I32(used ? lists[k][i].second : 0).Strings({used ? lists[k][i].first : std::string()});
    }
  }
  ASSERT_TRUE(b.WriteFile(path));
}

TEST_F(RankViewTest, ListDrawnFromAStoredFile) {
  WriteRanking("user_data/story/c01.rkg",
               {{{"abc", 12345}, {"de", 999}, {"f", 7}}, {}, {{"abc", 6000}, {"xy", 12345}}, {}, {}});
  ASSERT_EQ(RankingData.LoadFile(0, "c01.", 0, 0, 0), 1);
  SystemData.m_bIconLetters = 1;
  SystemData.m_vModeFlags.At(0).m_bRanking = 1;
  SceneMgr.m_nGenre = 0;
  // Icons start switched on, so the record can show that names are drawn with them off.
  gRec.icons = 1;

  DrawRanking(RankingData, &BackBuffer, 100, 20, 0, -1);
  const scenetest::Drawn& box = gRec.drawn.at(0);
  // The box lies one pixel inside an area of 17 by 22 cells (272 by 352): the title, 20 places and
  // the hint row.
  EXPECT_EQ((std::vector<int>{box.x, box.y, box.w, box.h}), (std::vector<int>{101, 21, 270, 350}));
  std::vector<std::string> rows;
  for (size_t i = 1; i < gRec.drawn.size(); ++i) {
    const auto& d = gRec.drawn[i];
    rows.push_back(d.text + "@" + std::to_string(d.x) + "," + std::to_string(d.y) + (d.icons ? "" : " plain"));
  }
  // D0 = 5 digits: the value of d digits sits at x + 16 (9 + 5 - d).
  const std::string title = StrF("\x83\x89\x83\x93\x83\x4c\x83\x93\x83\x4f    %s@100,20", GameText(5).c_str());
  const std::string hint = GameText(25);
  // 136 is half the width of 272, and each character takes 8 off for its own half.
  const int hintX = 100 + 136 - 8 * SjisCharCount(hint.c_str());
  // Values are right-aligned: 999 has three digits and starts at 100 + 16 * 11 = 276. The 17
  // unused places draw nothing, yet the hint keeps its row below all 20.
  EXPECT_EQ(rows, (std::vector<std::string>{
                      title, "1@116,36", "abc@164,36 plain", "12345@244,36", "2@116,52", "de@164,52 plain",
                      "999@276,52", "3@116,68", "f@164,68 plain", "7@308,68",
                      hint + "@" + std::to_string(hintX) + "," + std::to_string(20 + 16 * 20 + 16)}));
  EXPECT_EQ(gRec.icons, 1);  // switched on again after each name

  // Clear times as times at x + 144; English title without icons; one kind
  // only: no hint.
  for (int k = 0; k < 5; ++k) SystemData.m_vModeFlags.At(0).m_vRankKinds[static_cast<size_t>(k)] = k == 2;
  IniSetting.English = 1;
  gRec.drawn.clear();
  DrawRanking(RankingData, &BackBuffer, 0, 0, 2, -1);
  // The fixture does not reset this setting, so it is put back here before later tests can see it.
  IniSetting.English = 0;
  rows.clear();
  for (size_t i = 1; i < gRec.drawn.size(); ++i) {
    const auto& d = gRec.drawn[i];
    rows.push_back(d.text + "@" + std::to_string(d.x) + "," + std::to_string(d.y) + (d.icons ? "" : " plain"));
  }
  EXPECT_EQ(rows, (std::vector<std::string>{"Ranking     " + GameText(7) + "@0,0 plain", "1@16,16", "abc@64,16 plain",
                                            "01:00.00@144,16", "2@16,32", "xy@64,32 plain", "02:03.45@144,32"}));
}

TEST_F(RankViewTest, ResultBoxMarksTheRowsOfTheKindsThatRanked) {
  // Accessory sheet: a solid sign at (16, 48).
  DDSURFACEDATA& sheet = Surfaces[49];
  ASSERT_TRUE(DDCreateSurface(&sheet, 96, 64, 0, 0, 0, 0, 0));
  // The whole sheet is one colour, so any part copied from it shows up as green on the black back
  // buffer.
  sheet.Texture()->Clear(0xFF00FF00u);
  SystemData.m_vTexts.At(5) = "ab";
  SystemData.m_vTexts.At(7) = "abcd";
  SystemData.m_vTexts.At(8) = "abc";
  SceneMgr.m_nGenre = 1;
  // A kind needs both the mode's and the stage's consent: the mode drops kind 3 here and the stage
  // drops kind 1 below.
  for (int k = 0; k < 5; ++k) SystemData.m_vModeFlags.At(1).m_vRankKinds[static_cast<size_t>(k)] = k != 3;
  const int stageKinds[5] = {1, 0, 1, 1, 1};  // kinds 0, 2, 4 shown; 3 by the mode's choice is not
  // -1 means not ranked, while 0 is the top place and must still get its sign, as kind 4 checks.
  const int places[5] = {-1, -1, 4, -1, 0};
  const int values[5] = {123456, 0, 6000, 0, 42};
  BackBuffer.Texture()->Clear(0xFF000000u);
  DrawRankingScreen(&BackBuffer, 10, 100, places, stageKinds, 0, values);
  const scenetest::Drawn& box = gRec.drawn.at(0);
  // L = 4 characters, V = 8 (the time), width 16 (8 + 4 + 3).
  EXPECT_EQ((std::vector<int>{box.x, box.y, box.w, box.h}), (std::vector<int>{10, 100, 16 * 15, 48}));
  std::vector<std::string> rows;
  for (size_t i = 1; i < gRec.drawn.size(); ++i)
    rows.push_back(gRec.drawn[i].text + "@" + std::to_string(gRec.drawn[i].x) + "," + std::to_string(gRec.drawn[i].y));
  // Names start one cell in, and values one cell after the longest name: 10 + 16 * (1 + 4 + 1) =
  // 106.
  EXPECT_EQ(rows, (std::vector<std::string>{"ab@26,100", "123456@106,100", "abcd@26,116", "01:00.00@106,116",
                                            GameText(9) + "@26,132", "42@106,132"}));
  // Signs on the rows of kinds 2 and 4, none on kind 0's row.
  EXPECT_EQ(BackBuffer.Texture()->Get(12, 102), 0xFF000000u);
  EXPECT_EQ(BackBuffer.Texture()->Get(12, 118), 0xFF00FF00u);
  EXPECT_EQ(BackBuffer.Texture()->Get(12, 134), 0xFF00FF00u);

  // A test play shows every kind the stage has, whatever the mode says.
  gRec.drawn.clear();
  DrawRankingScreen(&BackBuffer, 10, 100, places, stageKinds, 1, values);
  // Kinds 0, 2, 3 and 4 make four rows of 16; kind 1 stays out because the stage itself lacks it.
  EXPECT_EQ(gRec.drawn.at(0).h, 64);
  // No kind shown: nothing at all.
  gRec.drawn.clear();
  const int none[5] = {0, 0, 0, 0, 0};
  DrawRankingScreen(&BackBuffer, 10, 100, places, none, 1, values);
  EXPECT_TRUE(gRec.drawn.empty());

  // Where the clear screen puts it (336, 224), long kind names would carry
  // the box past the right edge: it ends at the edge instead, its rows and
  // signs with it.
  ASSERT_EQ(BackBuffer.nWidth, 640);
  // 14 characters make the box 8 + 14 + 3 = 25 cells, or 400 pixels; from 336 it would reach 736,
  // so it moves left to 240.
  SystemData.m_vTexts.At(7) = "Remaining time";
  gRec.drawn.clear();
  // Black again, so that green found afterwards can only come from this draw.
  BackBuffer.Texture()->Clear(0xFF000000u);
  DrawRankingScreen(&BackBuffer, 336, 224, places, stageKinds, 0, values);
  const scenetest::Drawn& wide = gRec.drawn.at(0);
  EXPECT_EQ((std::vector<int>{wide.x, wide.w}), (std::vector<int>{640 - 16 * 25, 16 * 25}));
  EXPECT_EQ(gRec.drawn.at(1).x, 640 - 16 * 25 + 16);
  EXPECT_EQ(BackBuffer.Texture()->Get(640 - 16 * 25 + 2, 224 + 16 + 2), 0xFF00FF00u);
  // A box that fits stays where it was asked to be.
  SystemData.m_vTexts.At(7) = "abcd";
  gRec.drawn.clear();
  // 15 cells end at 336 + 240 = 576, inside the 640 pixels, so x is kept.
  DrawRankingScreen(&BackBuffer, 336, 224, places, stageKinds, 0, values);
  EXPECT_EQ(gRec.drawn.at(0).x, 336);
  DDReleaseSurface(sheet);
}

}  // namespace scenes_ranking_view_test
