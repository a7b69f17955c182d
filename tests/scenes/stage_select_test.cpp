// The stage select of the challenge mode: the file of a row, how many rows
// are listed, cleared signs and best results, scrolling, and starting a row.
#include <gtest/gtest.h>

#include "core/message_box.h"
#include "records/stage_data.h"
#include "scene_fixture.h"
#include "scenes/scene_stage_entry.h"
#include "scenes/scene_stage_select.h"

namespace scenes_stage_select_test {

using scenetest::gRec;

std::vector<std::string> gLoaded;
std::vector<std::string> gBoxes;

int FakeLoad(const std::string& path, int) {
  gLoaded.push_back(path);
  if (path.find("c03-1") != std::string::npos) return 0;  // stage 3 is missing
  StageData.m_strLoadPath = path + "_816";
  return 1;
}

class StageSelectTest : public scenetest::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    gLoaded.clear();
    gBoxes.clear();
    SetStageFileLoader(FakeLoad);
    SetMesBoxRoute([](const char* text, const char*, unsigned, int* result) {
      gBoxes.push_back(text);
      *result = IDOK;
      return 1;
    });
    SystemData.m_vTexts.At(0) = "W";
    SystemData.m_vTexts.At(3) = "BEST";
    SystemData.m_nChallengeStages = 12;
    SaveData.m_vChallengeRecs.resize(12);
    SceneMgr.m_nGenre = 1;
  }
  void TearDown() override {
    SetStageFileLoader(nullptr);
    SetMesBoxRoute(nullptr);
    SceneTest::TearDown();
  }
  cSceneStageSelect* Open() {
    SceneMgr.DeleteScenes();
    SceneMgr.m_nScene = kSceneStageSelect;
    gRec.drawn.clear();
    EXPECT_GT(RunUntilState(1), 0);
    return static_cast<cSceneStageSelect*>(SceneMgr.m_pStageSelect);
  }
  // The row texts of the list image drawn since the record was cleared.
  std::vector<std::string> Rows() const {
    std::vector<std::string> out;
    for (const auto& d : gRec.drawn)
      if (d.what == "text" && d.x == 64 && d.y >= 160) out.push_back(d.text);
    return out;
  }
};

TEST_F(StageSelectTest, StageFileOfARow) {
  EXPECT_EQ(ChallengeStageName(0), "data\\stg4\\c01-1.stg4");
  EXPECT_EQ(ChallengeStageName(11), "data\\stg4\\c12-1.stg4");
  EXPECT_EQ(ChallengeStageName(99), "data\\stg4\\c100-1.stg4");
}

TEST_F(StageSelectTest, RowsListed) {
  struct Case {
    int allOpen, reach;
    std::vector<std::string> rows;
  } cases[] = {
      {0, 1, {"W1"}},  // a new challenge opens one row
      {0, 3, {"W1", "W2", "W3"}},
      {1, 1, {"W1", "W2", "W3", "W4", "W5", "W6", "W7", "W8", "W9", "W10"}},  // all open: ten shown of 12
  };
  for (const Case& c : cases) {
    SystemData.m_bChallengeAllOpen = c.allOpen;
    SaveData.m_nChallengeReach = c.reach;
    cSceneStageSelect* s = Open();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->m_nRowNum, c.allOpen ? 12 : c.reach);
    EXPECT_EQ(Rows(), c.rows);
  }
}

// The row remembered from an earlier visit is kept inside the rows listed
// now, from the first frame: cursor, page and prepared stage.
TEST_F(StageSelectTest, RememberedRowIsKeptInsideTheList) {
  struct Case {
    int row, top, reach;
    int wantRow, wantTop;
  } cases[] = {
      {5, 3, 2, 1, 0},    // the save lists fewer rows now
      {11, 2, 12, 11, 2}, // a row still listed keeps its page
      {4, 9, 12, 4, 2},   // a page past its row: the last full page
  };
  SystemData.m_bChallengeAllOpen = 0;
  for (const Case& c : cases) {
    SceneMgr.m_nSelectRow = c.row;
    SceneMgr.m_nSelectTop = c.top;
    SaveData.m_nChallengeReach = c.reach;
    cSceneStageSelect* s = Open();
    EXPECT_EQ(MenuCursor.Current()->nRow, c.wantRow) << c.row;
    EXPECT_EQ(s->m_nTop, c.wantTop) << c.row;
    EXPECT_EQ(MenuCursor.Current()->y, 160 + 32 * (c.wantRow - c.wantTop)) << c.row;
    EXPECT_EQ(SaveData.m_strStageFile, StrF("data\\stg4\\c%02d.", c.wantRow + 1)) << c.row;
  }
}

// No more rows than challenge records; with none, button 1 does nothing.
TEST_F(StageSelectTest, RowsNeverExceedTheRecordsAndNoRowsStartNothing) {
  SystemData.m_bChallengeAllOpen = 1;
  SaveData.m_vChallengeRecs.resize(3);
  EXPECT_EQ(Open()->m_nRowNum, 3);
  SystemData.m_nChallengeStages = 0;
  SaveData.m_vChallengeRecs.clear();
  SaveData.m_nChallengeReach = 1;  // a new save before its records were fitted
  for (int allOpen : {1, 0}) {
    SystemData.m_bChallengeAllOpen = allOpen;
    cSceneStageSelect* s = Open();
    EXPECT_EQ(s->m_nRowNum, 0);
    gLoaded.clear();
    Frame(0, 1);
    EXPECT_TRUE(gLoaded.empty());
    EXPECT_EQ(s->m_nState, 1);
  }
}

TEST_F(StageSelectTest, ClearedAndBest) {
  SystemData.m_bChallengeAllOpen = 1;
  SaveData.m_vChallengeRecs.At(1).m_nFirst = 1;
  SaveData.m_vChallengeRecs.At(1).m_nSecond = 4500;
  for (int showHigh : {1, 0}) {
    SystemData.m_bChallengeShowHigh = showHigh;
    Open();
    std::vector<std::pair<int, std::string>> best;
    bool header = false;
    for (const auto& d : gRec.drawn) {
      if (d.what == "text" && d.x == 32 + 192 && d.y >= 160) best.push_back({d.y, d.text});
      if (d.what == "text" && d.x == 32 && d.y == 128 && d.text == "         BEST") header = true;
    }
    EXPECT_EQ(header, showHigh == 1);
    if (showHigh) {
      ASSERT_EQ(best.size(), 10u);
      EXPECT_EQ(best[0], std::make_pair(160, std::string("0")));
      EXPECT_EQ(best[1], std::make_pair(192, std::string("4500")));
    } else {
      EXPECT_TRUE(best.empty());
    }
  }
}

TEST_F(StageSelectTest, ScrollingAndTheLastPage) {
  SystemData.m_bChallengeAllOpen = 1;
  cSceneStageSelect* s = Open();
  for (int i = 0; i < 11; ++i) Tap(kDirDown);
  EXPECT_EQ(MenuCursor.Current()->nRow, 11);
  EXPECT_EQ(s->m_nTop, 2);
  EXPECT_EQ(s->m_nShowNum, 10);
  EXPECT_EQ(MenuCursor.Current()->y, 160 + 32 * 9);
  // The row under the cursor is the stage of the record.
  EXPECT_EQ(SaveData.m_strStageFile, "data\\stg4\\c12.");
}

TEST_F(StageSelectTest, StartingARow) {
  struct Case {
    int unlimited;
    int lifeStart, life;
  } cases[] = {{0, 3, 2}, {1, 999999, 999999}};
  SystemData.m_bChallengeAllOpen = 1;
  SystemData.m_vInitLives.At(1) = 3;
  for (const Case& c : cases) {
    SystemData.m_vUnlimitedLives.At(1) = c.unlimited;
    SceneMgr.m_nSelectRow = 0;
    SceneMgr.m_nSelectTop = 0;
    cSceneStageSelect* s = Open();
    Tap(kDirDown);
    gRec.sounds.clear();
    gLoaded.clear();
    Frame(0, 1);
    EXPECT_EQ(gLoaded, std::vector<std::string>{"data\\stg4\\c02-1.stg4"});
    EXPECT_EQ(gRec.sounds, std::vector<int>{1});
    EXPECT_EQ(s->m_nState, 2);
    EXPECT_EQ(SceneMgr.m_nNextScene, kSceneStage);
    EXPECT_EQ(SaveData.m_strStageFile, "c02.");
    EXPECT_EQ(SaveData.m_nStageNo, 2);  // the second challenge stage
    EXPECT_EQ(SaveData.m_nPartNo, 1);
    EXPECT_EQ(SaveData.m_nWorldEntry, 0);
    EXPECT_EQ(SaveData.m_bMultiPart, 1);
    EXPECT_EQ(SaveData.m_nLifeStart, c.lifeStart);
    EXPECT_EQ(SaveData.m_nLife, c.life);
    EXPECT_EQ(SceneMgr.m_nSelectRow, 1);
  }
  // Coming back, the list opens where it was left.
  SceneMgr.m_nSelectRow = 11;
  SceneMgr.m_nSelectTop = 2;
  cSceneStageSelect* s = Open();
  EXPECT_EQ(s->m_nTop, 2);
  EXPECT_EQ(Rows().front(), "W3");
  EXPECT_EQ(MenuCursor.Current()->nRow, 11);
}

TEST_F(StageSelectTest, AMissingStageKeepsTheList) {
  SystemData.m_bChallengeAllOpen = 1;
  cSceneStageSelect* s = Open();
  Tap(kDirDown);
  Tap(kDirDown);
  gRec.sounds.clear();
  Frame(0, 1);
  EXPECT_EQ(gRec.sounds, std::vector<int>{3});
  ASSERT_EQ(gBoxes.size(), 1u);
  EXPECT_NE(gBoxes[0].find("data/stg4/c03-1.stg4"), std::string::npos);
  EXPECT_EQ(s->m_nState, 1);
}

TEST_F(StageSelectTest, ButtonTwoGoesBackToTheTitle) {
  cSceneStageSelect* s = Open();
  gRec.sounds.clear();
  Frame(0, 2);
  EXPECT_EQ(gRec.sounds, std::vector<int>{2});
  EXPECT_EQ(s->m_nState, 2);
  EXPECT_EQ(SceneMgr.m_nNextScene, kSceneTitle);
  for (int i = 0; i < 20 && SceneMgr.m_nScene == kSceneStageSelect; ++i) Frame();
  EXPECT_EQ(SceneMgr.m_nScene, kSceneTitle);
  EXPECT_EQ(SceneMgr.m_nPrevScene, kSceneStageSelect);
}

TEST_F(StageSelectTest, RankingView) {
  SystemData.m_vModeFlags.At(1).m_bRanking = 1;
  SceneMgr.m_bRanking = 1;
  SystemData.m_bChallengeShowHigh = 1;
  Open();
  EXPECT_EQ(SaveData.m_nRankKind, 0);
  gRec.sounds.clear();
  gRec.drawn.clear();
  Frame(0, 4);
  EXPECT_EQ(gRec.sounds, std::vector<int>{6});
  EXPECT_EQ(SaveData.m_bRankView, 1);
  bool ranking = false, header = false;
  for (const auto& d : gRec.drawn) {
    if (d.what == "window" && d.x == 293 && d.y == 109) ranking = true;
    if (d.what == "text" && d.y == 128 && d.x == 32) header = true;
  }
  EXPECT_TRUE(ranking);
  EXPECT_FALSE(header);  // the column header gives way to the ranking
  // Without the mode's ranking the button only clears the view.
  SystemData.m_vModeFlags.At(1).m_bRanking = 0;
  gRec.sounds.clear();
  Frame(0, 4);
  EXPECT_EQ(SaveData.m_bRankView, 0);
  EXPECT_TRUE(gRec.sounds.empty());
}

}  // namespace scenes_stage_select_test
