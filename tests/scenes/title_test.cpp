// The title scene: its rows, the menu image, the choices, the lives of a new
// game and the save-slot list.
#include <gtest/gtest.h>

#include "app/app_init.h"
#include "core/window_messages.h"
#include "draw/dd_create.h"
#include "scene_fixture.h"

namespace scenes_title_test {

using scenetest::gRec;

class TitleTest : public scenetest::SceneTest {
 protected:
  cSceneTitle* Title() { return static_cast<cSceneTitle*>(SceneMgr.m_pTitle); }
  // A title faded in, its cursor on the last choice `playMode`.
  cSceneTitle* Start(int playMode) {
    SceneMgr.m_nPlayMode = playMode;
    SceneMgr.m_nScene = kSceneTitle;
    EXPECT_EQ(RunUntilState(1), 10);
    return Title();
  }
  void Enable(std::initializer_list<int> items) {
    for (cCmd& c : SystemData.m_vTitleMenu) c.m_bEnable = 0;
    for (int i : items) SystemData.m_vTitleMenu.At(i).m_bEnable = 1;
  }
};

TEST_F(TitleTest, ChoiceTable) {
  struct Case {
    int choice;
    int genre;     // -1: unchanged
    int state;     // state after the push
    int next;      // next scene asked for, -1 none
    bool close;
  } cases[] = {
      {0, 0, 3, kSceneWorldMap, false},   {1, 0, 2, -1, false},
      {2, 1, 3, kSceneStageSelect, false}, {3, 2, 1, -1, false},  // dialog cancelled
      {4, 3, 1, -1, false},               {5, -1, 3, kSceneOption, false},
      {6, -1, 1, -1, true},
  };
  for (const Case& c : cases) {
    SceneMgr.DeleteScenes();
    SceneMgr.m_nGenre = 9;
    SceneMgr.m_nNextScene = -1;
    MainQueue().Reset();
    MainQueue().BindToCurrentThread();
    MainQueue().SetHandler(MainWndProc);
    SystemData.m_vModeFlags.At(2).m_bRanking = 1;
    cSceneTitle* t = Start(c.choice);
    ASSERT_NE(t, nullptr);
    host::Message m;
    while (MainQueue().Peek(m)) {
    }  // the close asked for by the images that are missing here
    gRec.sounds.clear();
    gRec.fileDialogs = 0;
    Frame(0, 1);
    EXPECT_EQ(SceneMgr.m_nPlayMode, c.choice);
    EXPECT_EQ(SceneMgr.m_nGenre, c.genre < 0 ? 9 : c.genre) << c.choice;
    EXPECT_EQ(t->m_nState, c.state) << c.choice;
    EXPECT_EQ(SceneMgr.m_nNextScene, c.next) << c.choice;
    EXPECT_EQ(MainQueue().HasPosted(WM_CLOSE), c.close) << c.choice;
    EXPECT_EQ(gRec.sounds, std::vector<int>{1}) << c.choice;
    EXPECT_EQ(gRec.fileDialogs, (c.choice == 3 || c.choice == 4) ? 1 : 0) << c.choice;
    if (c.genre >= 0) {
      EXPECT_EQ(SceneMgr.m_bRanking, SystemData.m_vModeFlags.At(c.genre).m_bRanking) << c.choice;
    }
  }
}

TEST_F(TitleTest, ChosenStageFileOrReplayPlays) {
  gRec.fileDialogAnswer = 1;
  for (int choice : {3, 4}) {
    SceneMgr.DeleteScenes();
    cSceneTitle* t = Start(choice);
    Frame(0, 1);
    EXPECT_EQ(t->m_nState, 3) << choice;
    EXPECT_EQ(SceneMgr.m_nNextScene, kSceneStage) << choice;
  }
}

TEST_F(TitleTest, RowsAndTheCursorOnTheLastChoice) {
  struct Case {
    std::vector<int> enabled;
    int playMode;
    std::vector<int> rows;
    int cursorRow;
  } cases[] = {
      {{}, 4, {0}, 0},                // nothing enabled: item 0 alone
      {{1, 3, 5}, 5, {1, 3, 5}, 2},    // the last choice's row
      {{1, 3, 5}, 2, {1, 3, 5}, 2},    // not shown: row of the same number
      {{1, 3, 5}, 6, {1, 3, 5}, 0},    // ... only when that row exists
  };
  for (const Case& c : cases) {
    for (cCmd& cmd : SystemData.m_vTitleMenu) cmd.m_bEnable = 0;
    for (int i : c.enabled) SystemData.m_vTitleMenu.At(i).m_bEnable = 1;
    SceneMgr.DeleteScenes();
    cSceneTitle* t = Start(c.playMode);
    ASSERT_EQ(t->m_nCmdNum, static_cast<int>(c.rows.size()));
    EXPECT_EQ(std::vector<int>(t->m_nCmdIndex, t->m_nCmdIndex + t->m_nCmdNum), c.rows);
    EXPECT_EQ(MenuCursor.Current()->nRow, c.cursorRow);
    // Pushing button 1 takes the item of that row.
    gRec.fileDialogAnswer = 0;
    Frame(0, 1);
    EXPECT_EQ(SceneMgr.m_nPlayMode, c.rows[static_cast<size_t>(c.cursorRow)]);
  }
}

TEST_F(TitleTest, MenuImageSizeAndPlace) {
  // Game-mode strips 200 pixels wide.
  SurfaceDefs[48].strFile = "bmp\\GameMode.bmp";
  for (int imageMenu : {1, 0}) {
    SystemData.m_bTitleMenuCentre = imageMenu;
    for (cCmd& c : SystemData.m_vTitleMenu) c.m_bEnable = 0;
    SystemData.m_vTitleMenu.At(0) = cCmd(1, "abc");
    SystemData.m_vTitleMenu.At(2) = cCmd(1, "\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0");  // five characters
    SceneMgr.DeleteScenes();
    SceneMgr.m_nScene = kSceneTitle;
    Frame();
    // Surface 48 is given its width after the load attempt failed.
    Surfaces[48].nWidth = 200;
    SceneMgr.DeleteScenes();
    Frame();
    DDSURFACEDATA* image = MenuImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->nHeight, 32 * 2 + 2);
    if (imageMenu) {
      EXPECT_EQ(image->nWidth, 232);
      EXPECT_EQ(Title()->m_nMenuX, 288 - 100);
    } else {
      EXPECT_EQ(image->nWidth, 32 * 5 + 34);
      EXPECT_EQ(Title()->m_nMenuX, 192);
      // The texts are drawn into the image with Font32, one per 32-pixel row.
      std::vector<std::string> texts;
      for (const auto& d : Texts(kFont32)) texts.push_back(d.text + "@" + std::to_string(d.y));
      EXPECT_EQ(texts.at(texts.size() - 2), "abc@0");
      EXPECT_EQ(texts.back(), "\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0@32");
    }
  }
  Surfaces[48].nWidth = 0;
}

TEST_F(TitleTest, NewStoryLives) {
  WorldMapData.m_nStartX = 3;
  WorldMapData.m_nStartY = 4;
  for (int unlimited : {0, 1}) {
    SystemData.m_vUnlimitedLives.At(0) = unlimited;
    SystemData.m_vInitLives.At(0) = 3;
    SaveData.m_nLap = 2;
    SceneMgr.DeleteScenes();
    Start(0);
    Frame(0, 1);
    EXPECT_EQ(SaveData.m_nLifeStart, unlimited ? 999999 : 3);
    EXPECT_EQ(SaveData.m_nLife, unlimited ? 999999 : 2);
    EXPECT_EQ(SaveData.m_nMapX, 3);
    EXPECT_EQ(SaveData.m_nMapY, 4);
    EXPECT_EQ(SaveData.m_nLap, 0);
    EXPECT_EQ(SaveData.m_nSlot, -1);
  }
}

TEST_F(TitleTest, ChallengeWithoutASaveStartsFresh) {
  SystemData.m_nChallengeStages = 4;
  SaveData.m_nScore = 5;
  Start(2);
  Frame(0, 1);
  EXPECT_EQ(SaveData.m_nScore, 0);
  EXPECT_EQ(SaveData.m_vChallengeRecs.size(), 4u);
}

int gLoads = 0;
std::string gLoadedPath;
int LoadOk(const std::string& path, int) {
  ++gLoads;
  gLoadedPath = path;
  return path != "bad.stg4";
}

TEST_F(TitleTest, StageFileStartLives) {
  SetStageFileLoader(LoadOk);
  SystemData.m_vUnlimitedLives.At(2) = 0;
  SystemData.m_vInitLives.At(2) = 4;
  struct Case {
    int testPlay, unlimited;
    int lifeStart, life;
  } cases[] = {{0, 0, 4, 3}, {0, 1, 999999, 999999}, {1, 0, 999999, 999999}};
  for (const Case& c : cases) {
    bTestPlay = c.testPlay;
    SystemData.m_vUnlimitedLives.At(2) = c.unlimited;
    SaveData.m_nScore = 9;
    ASSERT_EQ(StartFromStageFile("data\\stg4\\s01.stg4", 1), 1);
    EXPECT_EQ(SaveData.m_nScore, 0);
    EXPECT_EQ(SaveData.m_nLifeStart, c.lifeStart);
    EXPECT_EQ(SaveData.m_nLife, c.life);
    EXPECT_EQ(SaveData.m_nStageNo, 1);
    EXPECT_EQ(SaveData.m_nPartNo, 1);
    EXPECT_EQ(SaveData.m_strStageFile.empty(), false);
  }
  // A stage that does not load never becomes the stage of the game.
  EXPECT_EQ(StartFromStageFile("bad.stg4", 0), 0);
  EXPECT_EQ(SaveData.m_strStageFile.find("bad"), std::string::npos);
  SetStageFileLoader(nullptr);
  EXPECT_EQ(StartFromStageFile("data\\stg4\\s01.stg4", 1), 0);
}

TEST_F(TitleTest, SaveSlotListScrollsAndRefusesEmptySlots) {
  // Slots 1 and 12 (numbers 2 and 13) hold saves.
  SaveData.NewGame();
  SaveData.m_nScore = 1234;
  ASSERT_EQ(SaveData.SaveStory(1), 1);
  SaveData.m_nScore = 4321;
  ASSERT_EQ(SaveData.SaveStory(12), 1);
  SaveData.NewGame();
  host::InvalidatePathCache();
  cSceneTitle* t = Start(1);
  Frame(0, 1);
  ASSERT_EQ(t->m_nState, 2);
  Frame();
  EXPECT_EQ(t->m_nSlotRows, 10);
  EXPECT_EQ(MenuCursor.Depth(), 2);

  // An empty slot: sound 3 and nothing else.
  gRec.sounds.clear();
  Frame(0, 1);
  EXPECT_EQ(gRec.sounds, std::vector<int>{3});
  EXPECT_EQ(t->m_nState, 2);
  Frame();
  // Down to slot 12: the list scrolls by three rows.
  for (int i = 0; i < 12; ++i) Tap(kDirDown);
  EXPECT_EQ(MenuCursor.Current()->nRow, 12);
  EXPECT_EQ(t->m_nSlotTop, 3);
  EXPECT_EQ(MenuCursor.Current()->y, 160 + 16 * 9);
  // The rows drawn are slots 4 .. 13.
  gRec.drawn.clear();
  Frame();
  std::vector<std::string> numbers;
  for (const auto& d : Texts(kFont16))
    if (d.x == 176) numbers.push_back(d.text);
  EXPECT_EQ(numbers.front(), "4");
  EXPECT_EQ(numbers.back(), "13");
  gRec.sounds.clear();
  Frame(0, 1);
  EXPECT_EQ(gRec.sounds, std::vector<int>{1});
  EXPECT_EQ(SaveData.m_nScore, 4321);
  EXPECT_EQ(t->m_nState, 3);
  EXPECT_EQ(SceneMgr.m_nNextScene, kSceneWorldMap);
}

TEST_F(TitleTest, SlotThatNoLongerLoadsIsRefusedAndButtonTwoGoesBack) {
  SaveData.NewGame();
  ASSERT_EQ(SaveData.SaveStory(0), 1);
  cSceneTitle* t = Start(1);
  Frame(0, 1);
  Frame();
  ASSERT_EQ(t->m_nState, 2);
  // The file is damaged after the list was read.
  std::filesystem::resize_file(std::filesystem::path("user_data/story") / "Story01.dat", 10);
  gRec.sounds.clear();
  Frame(0, 1);
  EXPECT_EQ(gRec.sounds, std::vector<int>{3});
  EXPECT_EQ(t->m_nState, 2);
  Frame();
  Frame(0, 2);
  EXPECT_EQ(t->m_nState, 1);
  EXPECT_EQ(MenuCursor.Depth(), 1);
  EXPECT_EQ(MenuCursor.Current()->nRow, 1);  // back on "continue"
}

// The saves load with the project's context: a player started by the editor
// keeps the test-only flows of a carried character, as every other load does.
TEST_F(TitleTest, ContinuedStoryKeepsTestOnlyFlowsWhenTheEditorStartedThePlayer) {
  SaveData.NewGame();
  SaveData.m_vCarry.At(0).m_Chara.m_vFlow.resize(1);
  SaveData.m_vCarry.At(0).m_Chara.m_vFlow.At(0).m_bTestOnly = 1;
  SaveData.m_vCarry.At(0).m_Chara.m_vFlow.At(0).m_nID = 1;  // an empty flow is not kept
  ASSERT_EQ(SaveData.SaveStory(0), 1);
  host::InvalidatePathCache();
  ProjectEnv = cLoadEnv{};
  ProjectEnv.bEditorBoot = true;
  SaveData.NewGame();
  cSceneTitle* t = Start(1);
  Frame(0, 1);
  Frame();
  ASSERT_EQ(t->m_nState, 2);
  Frame(0, 1);
  ASSERT_EQ(SceneMgr.m_nNextScene, kSceneWorldMap);
  EXPECT_EQ(SaveData.m_vCarry.At(0).m_Chara.m_vFlow.size(), 1u);
  ProjectEnv = cLoadEnv{};
}

}  // namespace scenes_title_test
