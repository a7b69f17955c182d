// The world map: which world of a point shows, walking and what blocks it,
// entering a world (asked, refused, or at once), the way back from a stage,
// the lives box and the way to the world menu.
#include <gtest/gtest.h>

#include <climits>

#include "core/message_box.h"
#include "records/stage_data.h"
#include "scene_fixture.h"
#include "scenes/cmd_window.h"
#include "scenes/scene_stage_entry.h"
#include "scenes/scene_world_map.h"
#include "ja_text.h"

namespace scenes_world_map_test {

using scenetest::gRec;

std::vector<std::string> gWorldLoaded;
std::vector<std::string> gWorldBoxes;
bool gLoadOk = true;

int FakeWorldLoad(const std::string& path, int bFindVersion) {
  EXPECT_EQ(bFindVersion, 1);
  gWorldLoaded.push_back(path);
  if (!gLoadOk) return 0;
  StageData.m_strLoadPath = path + "_816";
  return 1;
}

cWorldEntry World(int kind, int flag, const char* file = "", const char* name = "") {
  cWorldEntry e;
  e.m_nEntryKind = kind;
  e.m_nStageNo = flag;
  e.m_strStageFile = file;
  e.m_strCaption = name;
  return e;
}

void Place(int x, int y, std::vector<cWorldEntry> entries) {
  cWorldPoint p;
  p.m_nX = x;
  p.m_nY = y;
  p.m_vEntry.clear();
  for (cWorldEntry& e : entries) p.m_vEntry.push_back(e);
  WorldMapData.m_vPoint.push_back(p);
}

class WorldMapTest : public scenetest::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    gWorldLoaded.clear();
    gWorldBoxes.clear();
    gLoadOk = true;
    SetStageFileLoader(FakeWorldLoad);
    SetMesBoxRoute([](const char* text, const char*, unsigned, int* result) {
      gWorldBoxes.push_back(text);
      *result = IDOK;
      return 1;
    });
    // 6 x 4 cells of ground; chip 1 is a wall at (2, 0) and (5, 1).
    cWorldMapData& map = WorldMapData;
    ASSERT_EQ(map.SetSize(6, 4), 1);
    map.m_vChip.resize(2);
    map.m_vChip.At(1).m_bBlock = 1;
    map.m_vCell.At(map.CellIndex(2, 0)) = 1;
    map.m_vCell.At(map.CellIndex(5, 1)) = 1;
    map.m_vPoint.clear();
    Place(1, 1, {World(0, 5, "w01-1.stg4_816", "Meadow")});  // a world to play
    Place(3, 1, {World(2, 0)});                                // a wall
    cWorldEntry hidden = World(0, 6, "w02-1.stg4_816");
    hidden.m_nNeedFlag = 7;
    Place(4, 1, {hidden});  // never shown: passable ground
    Place(5, 1, {hidden});  // never shown, on a wall chip
  }
  void TearDown() override {
    SetStageFileLoader(nullptr);
    SetMesBoxRoute(nullptr);
    SceneTest::TearDown();
  }
  cSceneWorldMap* Map() { return static_cast<cSceneWorldMap*>(SceneMgr.m_pWorldMap); }
  cSceneWorldMap* Open(int x, int y, int prevScene = kSceneTitle) {
    SceneMgr.DeleteScenes();
    SaveData.m_nMapX = x;
    SaveData.m_nMapY = y;
    SceneMgr.m_nPrevScene = prevScene;
    SceneMgr.m_nScene = kSceneWorldMap;
    EXPECT_GT(RunUntilState(1), 0);
    return Map();
  }
  static std::pair<int, int> Cell() { return {MenuCursor.Current()->nColumn, MenuCursor.Current()->nRow}; }
};

TEST_F(WorldMapTest, VisibleWorldOfAPoint) {
  SaveData.m_vVars.At(3) = -12;
  SaveData.m_vVars.At(5) = INT_MIN;
  SaveData.m_nResultTotal = 50;
  SaveData.m_vStageFlags.At(8) = 1;
  struct Case {
    int needFlag, var, value, compare, needTotal;
    bool visible;
  } cases[] = {
      {0, 0, 0, 9, 0, true},                                  // no variable: the compare kind is not read
      {8, 0, 0, 0, 0, true},     {9, 0, 0, 0, 0, false},      // required flag
      {0, 3, -12, 0, 0, true},   {0, 3, -12, 1, 0, false},    // ==, !=
      {0, 3, -12, 2, 0, true},   {0, 3, -11, 2, 0, false},    // >=
      {0, 3, -12, 3, 0, true},   {0, 3, -13, 3, 0, false},    // <=
      {0, 3, -13, 4, 0, true},   {0, 3, -12, 4, 0, false},    // >
      {0, 3, -11, 5, 0, true},   {0, 3, -12, 5, 0, false},    // <
      {0, 3, 4, 6, 0, true},     {0, 3, 5, 6, 0, false},      // |v| divisible
      {0, 3, 0, 6, 0, true},     {0, 3, 0, 7, 0, false},      // by 0: passes, fails
      {0, 3, 5, 7, 0, true},     {0, 3, -4, 7, 0, false},     // not divisible
      {0, 3, -12, 8, 0, false},                               // unknown kind
      {0, 5, -1, 6, 0, true},    {0, 5, INT_MIN, 6, 0, true}, // the lowest value, in 64 bits
      {0, 5, 7, 7, 0, true},     {0, 3, INT_MIN, 7, 0, true},
      {0, 0, 0, 0, 50, true},    {0, 0, 0, 0, 51, false},     // result total
  };
  for (const Case& c : cases) {
    cWorldPoint p;
    p.m_vEntry.clear();
    cWorldEntry e = World(0, 1);
    e.m_nNeedFlag = c.needFlag;
    e.m_nCondVar = c.var;
    e.m_nCondValue = c.value;
    e.m_nCondCompare = c.compare;
    e.m_nNeedTotal = c.needTotal;
    p.m_vEntry.push_back(e);
    p.m_vEntry.push_back(World(2, 0));  // the fallback after it
    const cWorldEntry* seen = cSceneWorldMap::GetVisibleWorld(&p);
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen == &p.m_vEntry.At(0), c.visible)
        << c.needFlag << " " << c.var << " " << c.value << " " << c.compare << " " << c.needTotal;
  }
  EXPECT_EQ(cSceneWorldMap::GetVisibleWorld(nullptr), nullptr);
}

TEST_F(WorldMapTest, PassingAndClearing) {
  cWorldEntry w = World(0, 5);
  EXPECT_EQ(cSceneWorldMap::CanPass(nullptr), 0);
  EXPECT_EQ(cSceneWorldMap::CanPass(&w), 0);
  w.m_bPassable = 1;
  EXPECT_EQ(cSceneWorldMap::CanPass(&w), 1);
  EXPECT_EQ(cSceneWorldMap::IsCleared(&w), 0);
  w.m_bPassable = 0;
  SaveData.m_vStageFlags.At(5) = 1;
  EXPECT_EQ(cSceneWorldMap::IsCleared(&w), 1);
  EXPECT_EQ(cSceneWorldMap::CanPass(&w), 1);
}

TEST_F(WorldMapTest, CellIndexClamps) {
  const int shift = WorldMapData.m_nPitch_Shift;
  EXPECT_EQ(WorldCellIndex(2, 3), 2 + (3 << shift));
  EXPECT_EQ(WorldCellIndex(-4, 1), 1 << shift);
  EXPECT_EQ(WorldCellIndex(99, 99), 5 + (3 << shift));
  EXPECT_EQ(WorldCellIndex(3, -1), 3);
}

TEST_F(WorldMapTest, WalkingAndWhatBlocksIt) {
  struct Case {
    int x, y;
    uint16_t dir;
    int toX, toY, facing;
  } cases[] = {
      {0, 1, kDirDown, 0, 2, 0},   // an open cell
      {0, 1, kDirLeft, 0, 1, 2},   // the grid's edges
      {0, 0, kDirUp, 0, 0, 1},     {5, 3, kDirDown, 5, 3, 0},  {5, 2, kDirRight, 5, 2, 3},
      {2, 1, kDirUp, 2, 1, 1},     // a wall chip
      {2, 1, kDirRight, 2, 1, 3},  // a wall point
      {4, 0, kDirDown, 4, 1, 0},   // a point that shows nothing is ground
      {4, 2, kDirUp, 4, 1, 1},
      {5, 2, kDirUp, 5, 2, 1},     // ... unless its chip is a wall
  };
  for (const Case& c : cases) {
    cSceneWorldMap* m = Open(c.x, c.y);
    ASSERT_NE(m, nullptr);
    SaveData.m_nWorldFlag1 = -1;
    Tap(c.dir);
    const bool moved = c.toX != c.x || c.toY != c.y;
    EXPECT_EQ(Cell(), std::make_pair(c.toX, c.toY)) << c.x << "," << c.y << " dir " << c.dir;
    EXPECT_EQ(m->m_nDir, c.facing) << c.x << "," << c.y << " dir " << c.dir;
    EXPECT_EQ(m->m_nState, 1);
    EXPECT_EQ(MenuCursor.Current()->x, 288);
    EXPECT_EQ(MenuCursor.Current()->y, 224);
    // The cell left behind is kept for the way back from a world.
    EXPECT_EQ(std::make_pair(SaveData.m_nPrevMapX, SaveData.m_nPrevMapY), std::make_pair(c.x, c.y));
    if (moved) {
      EXPECT_EQ(SaveData.m_nWorldFlag1, c.facing);
      EXPECT_EQ(std::make_pair(m->m_nViewX, m->m_nViewY), std::make_pair(c.toX - 9, c.toY - 7));
    }
  }
}

TEST_F(WorldMapTest, SteppingOnAWorldAsksAndStartsIt) {
  SystemData.m_bStoryKeepLives = 0;
  SystemData.m_vInitLives.At(0) = 4;
  cSceneWorldMap* m = Open(0, 1);
  Frame(kDirRight);
  EXPECT_EQ(m->m_nState, 2);  // asked at once
  EXPECT_EQ(std::make_pair(SaveData.m_nMapX, SaveData.m_nMapY), std::make_pair(1, 1));
  EXPECT_EQ(SaveData.m_strStageFile, "w01.");  // prepared for its result and rankings
  gRec.sounds.clear();
  Frame();
  EXPECT_EQ(gWorldLoaded, std::vector<std::string>{"data\\stg4\\w01-1.stg4_816"});
  EXPECT_EQ(gRec.sounds, std::vector<int>{1});
  EXPECT_EQ(MenuCursor.Current()->nRow, 1);  // on "no" first
  // The choice texts are drawn centred on 304.
  EXPECT_EQ(MenuCursor.Current()->x, CenterTextX(304, 10, 2, 1));
  EXPECT_EQ(MenuCursor.Current()->y, 276);
  Tap(kDirUp);
  Tap(0, 1);
  EXPECT_EQ(m->m_nState, 3);
  EXPECT_EQ(SceneMgr.m_nNextScene, kSceneStage);
  // The world number is the entry's flag, the part the first; the entry is
  // the map's first (point 0, entry 0).
  EXPECT_EQ(SaveData.m_nStageNo, 5);
  EXPECT_EQ(SaveData.m_nPartNo, 1);
  EXPECT_EQ(SaveData.m_nWorldEntry, 1);
  EXPECT_EQ(WorldMapData.EntryOfNumber(SaveData.m_nWorldEntry), &WorldMapData.m_vPoint.At(0).m_vEntry.At(0));
  EXPECT_EQ(SaveData.m_strStageFile, "w01.");
  EXPECT_EQ(SaveData.m_nLifeStart, 4);
  EXPECT_EQ(SaveData.m_nWorldFlag1, 3);  // facing right, kept for the return
}

TEST_F(WorldMapTest, LivesAtTheStartOfAWorld) {
  struct Case {
    int keep, unlimited, life, lifeStart;
  } cases[] = {{0, 0, 2, 4}, {1, 0, 2, 3}, {1, 1, 2, 999999}, {0, 1, 2, 4}};
  SystemData.m_vInitLives.At(0) = 4;
  for (const Case& c : cases) {
    SystemData.m_bStoryKeepLives = c.keep;
    SystemData.m_vUnlimitedLives.At(0) = c.unlimited;
    SaveData.m_nLife = c.life;
    cSceneWorldMap* m = Open(0, 1);
    Tap(kDirRight);
    Frame();
    Tap(kDirUp);
    Tap(0, 1);
    ASSERT_EQ(m->m_nState, 3);
    EXPECT_EQ(SaveData.m_nLifeStart, c.lifeStart) << c.keep << c.unlimited;
    EXPECT_EQ(SaveData.m_nLife, c.life);
  }
}

TEST_F(WorldMapTest, RefusingOrAStageThatDoesNotLoadGoesBack) {
  struct Case {
    bool loads;
    uint16_t dir, button;
  } cases[] = {
      {true, 0, 2},      // cancel
      {true, 0, 1},      // "no"
      {false, kDirUp, 1},  // "yes" on a stage that did not load
  };
  for (const Case& c : cases) {
    gLoadOk = c.loads;
    gWorldBoxes.clear();
    cSceneWorldMap* m = Open(0, 1);
    Tap(kDirRight);
    Frame();
    EXPECT_EQ(gWorldBoxes.size(), c.loads ? 0u : 1u);
    if (c.dir) Tap(c.dir);
    Tap(0, c.button);
    EXPECT_EQ(m->m_nState, 1) << c.loads << c.button;
    EXPECT_EQ(Cell(), std::make_pair(0, 1));
    EXPECT_EQ(MenuCursor.Depth(), 1);
    EXPECT_EQ(std::make_pair(m->m_nViewX, m->m_nViewY), std::make_pair(-9, -6));
  }
  EXPECT_EQ(gWorldBoxes.at(0).find("w01-1.stg4_816") != std::string::npos, true);
}

TEST_F(WorldMapTest, ClearedWorldsAndReplays) {
  SaveData.m_vStageFlags.At(5) = 1;
  cSceneWorldMap* m = Open(0, 1);
  Tap(kDirRight);
  EXPECT_EQ(m->m_nState, 1);  // walks over it
  Tap(0, 1);
  EXPECT_EQ(m->m_nState, 1);  // and may not play it again
  WorldMapData.m_vPoint.At(0).m_vEntry.At(0).m_bReplay = 1;
  Tap(0, 1);
  EXPECT_EQ(m->m_nState, 2);
  // A passable world is kept under the cursor when refused.
  Frame();
  Tap(0, 2);
  EXPECT_EQ(m->m_nState, 1);
  EXPECT_EQ(Cell(), std::make_pair(1, 1));
}

TEST_F(WorldMapTest, EnteringTheMap) {
  struct Case {
    int prevScene, backFlag, cleared;
    int state, next;  // after the fade-in
    std::pair<int, int> cell;
  } cases[] = {
      {kSceneTitle, 0, 0, 3, kSceneStage, {1, 1}},     // a world to play under the cursor: played at once
      {kSceneWorldMenu, 0, 0, 2, -1, {1, 1}},          // back from the menu: asked (not passable)
      {kSceneStage, 1, 0, 1, -1, {0, 1}},              // back from a lost stage: the cell before it
      {kSceneStage, 1, 1, 1, -1, {1, 1}},              // back from a cleared one: stays
  };
  for (const Case& c : cases) {
    SaveData.m_vStageFlags.At(5) = c.cleared;
    SaveData.m_bBackUncleared = c.backFlag;
    SaveData.m_nPrevMapX = 0;
    SaveData.m_nPrevMapY = 1;
    SceneMgr.m_nNextScene = -1;
    SceneMgr.DeleteScenes();
    SaveData.m_nMapX = 1;
    SaveData.m_nMapY = 1;
    SceneMgr.m_nPrevScene = c.prevScene;
    SceneMgr.m_nScene = kSceneWorldMap;
    for (int i = 0; i < 11; ++i) Frame();
    ASSERT_NE(Map(), nullptr);
    EXPECT_EQ(Map()->m_nState, c.state) << c.prevScene << c.backFlag << c.cleared;
    EXPECT_EQ(SceneMgr.m_nNextScene, c.next) << c.prevScene << c.backFlag << c.cleared;
    EXPECT_EQ(SaveData.m_bBackUncleared, 0);
    EXPECT_EQ(std::make_pair(SaveData.m_nMapX, SaveData.m_nMapY), c.cell) << c.prevScene << c.backFlag << c.cleared;
  }
}

TEST_F(WorldMapTest, AStageThatDoesNotLoadAtEntryClosesOnce) {
  gLoadOk = false;
  SceneMgr.m_nScene = kSceneWorldMap;
  SaveData.m_nMapX = 1;
  SaveData.m_nMapY = 1;
  for (int i = 0; i < 15; ++i) Frame();
  EXPECT_EQ(Map()->m_nState, 0);
  EXPECT_EQ(gWorldBoxes.size(), 1u);
  EXPECT_EQ(gWorldLoaded.size(), 1u);
  EXPECT_EQ(ExitStatus(), 1);  // the close it posted ends the run as an error
  ResetExitStatus();
}

TEST_F(WorldMapTest, AutoSaveAfterAStage) {
  SaveData.m_bAutoSave = 1;
  struct Case {
    int slot, prev;
    bool saved;
  } cases[] = {{2, kSceneStage, true}, {2, kSceneWorldMenu, false}, {-1, kSceneStage, false}};
  for (const Case& c : cases) {
    std::filesystem::remove_all("user_data/story");
    std::filesystem::create_directories("user_data/story");
    SaveData.m_nSlot = c.slot;
    Open(0, 1, c.prev);
    EXPECT_EQ(std::filesystem::exists("user_data/story/Story03.dat"), c.saved) << c.slot << " " << c.prev;
  }
}

TEST_F(WorldMapTest, LivesBox) {
  SystemData.m_bStoryShowLives = 1;
  struct Case {
    int life;
    std::string text;
    int x;
  } cases[] = {{999999, ja::LivesUnlimited, 589}, {3, "3", 589}, {12, "12", 573}};
  for (const Case& c : cases) {
    SaveData.m_nLife = c.life;
    Open(0, 1);
    gRec.drawn.clear();
    Frame();
    bool box = false, text = false;
    for (const auto& d : gRec.drawn) {
      if (d.what == "window" && d.x == c.x && d.y == 17 && d.w == 621 - c.x && d.h == 20) box = true;
      if (d.what == "text" && d.text == c.text && d.x == c.x + 16 && d.y == 19) text = true;
    }
    EXPECT_TRUE(box) << c.life;
    EXPECT_TRUE(text) << c.life;
  }
}

TEST_F(WorldMapTest, WorldNameAndResult) {
  SystemData.m_bStoryShowScore = 1;
  SystemData.m_vTexts.At(2) = "HI ";
  SaveData.m_vStageFlags.At(5) = 1;  // cleared: the cursor may stand on it
  SaveData.RecordStageResult("w01.", "w01.", 0, 0, 0, 420);
  Open(1, 1);
  EXPECT_EQ(Map()->m_nResult, 420);
  gRec.drawn.clear();
  Frame();
  std::vector<scenetest::Drawn> boxes;
  for (const auto& d : gRec.drawn)
    if (d.what == "box") boxes.push_back(d);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "Meadow");
  EXPECT_EQ(boxes[0].x, 304 - 8 * 6);
  EXPECT_EQ(boxes[0].y, 184);
  EXPECT_EQ(boxes[1].text, "HI 420");
  EXPECT_EQ(boxes[1].x, 304 - 16 * 6 / 2);
  EXPECT_EQ(boxes[1].y, 204);
}

TEST_F(WorldMapTest, ButtonTwoOpensTheWorldMenu) {
  Open(0, 1);
  Tap(kDirDown);
  gRec.sounds.clear();
  Frame(0, 2);
  EXPECT_EQ(gRec.sounds, std::vector<int>{4});
  EXPECT_EQ(SceneMgr.m_nNextScene, kSceneWorldMenu);
  EXPECT_EQ(std::make_pair(SaveData.m_nMapX, SaveData.m_nMapY), std::make_pair(0, 2));
  for (int i = 0; i < 20 && SceneMgr.m_nScene == kSceneWorldMap; ++i) Frame();  // the fade-out
  EXPECT_EQ(SceneMgr.m_nScene, kSceneWorldMenu);
  EXPECT_EQ(SceneMgr.m_nPrevScene, kSceneWorldMap);
}

TEST_F(WorldMapTest, RankingButtonsOnAWorld) {
  SaveData.m_vStageFlags.At(5) = 1;  // the cursor may stand on the world
  SceneMgr.m_nGenre = 0;
  struct Case {
    int ranking;
    uint16_t button;
    int viewBefore, viewAfter, kindAfter;
    std::vector<int> sounds;
  } cases[] = {
      {1, 4, 0, 1, 0, {6}},  // toggles the view
      {1, 4, 1, 0, 0, {6}},
      {0, 4, 1, 0, 0, {}},   // the mode has no ranking: the view is cleared
      {1, 8, 0, 0, 1, {6}},  // the next kind
      {0, 8, 0, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SystemData.m_vModeFlags.At(0).m_bRanking = c.ranking;
    SceneMgr.m_bRanking = c.ranking;
    SaveData.m_nRankKind = 0;
    Open(1, 1);
    SaveData.m_bRankView = c.viewBefore;
    gRec.sounds.clear();
    gRec.drawn.clear();
    Frame(0, c.button);
    EXPECT_EQ(SaveData.m_bRankView, c.viewAfter) << c.ranking << c.button << c.viewBefore;
    EXPECT_EQ(SaveData.m_nRankKind, c.kindAfter) << c.ranking << c.button << c.viewBefore;
    EXPECT_EQ(gRec.sounds, c.sounds) << c.ranking << c.button << c.viewBefore;
    // Either button redraws the ranking window's image.
    bool shown = false;
    for (const auto& d : gRec.drawn)
      if (d.what == "window" && !d.onBack && d.x == 1 && d.y == 1 && d.w == 270) shown = true;
    EXPECT_TRUE(shown);
  }
}

TEST(WorldMapBlink, TheCursorShowsEachPictureForFortyFrames) {
  cSceneWorldMap m;
  std::vector<int> runs;
  int last = -1;
  for (int i = 0; i < 400; ++i) {
    const int offset = m.StepBlink();
    if (offset == last) ++runs.back();
    else runs.push_back(1);
    last = offset;
  }
  // The first run is one frame short: the counter starts at 0, then steps.
  ASSERT_GE(runs.size(), 6u);
  EXPECT_EQ(runs.front(), 39);
  for (size_t i = 1; i + 1 < runs.size(); ++i) EXPECT_EQ(runs[i], 40) << i;
}

}  // namespace scenes_world_map_test
