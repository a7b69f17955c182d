// The world menu: its rows and choices, saving to a slot, the automatic save
// switch, the way back to the map and to the title, and the total box.
#include <gtest/gtest.h>

#include "core/text.h"
#include "scene_fixture.h"
#include "scenes/cmd_window.h"
#include "scenes/scene_world_menu.h"

namespace scenes_world_menu_test {

using scenetest::gRec;

class WorldMenuTest : public scenetest::SceneTest {
 protected:
  cSceneWorldMenu* Menu() { return static_cast<cSceneWorldMenu*>(SceneMgr.m_pWorldMenu); }
  // Starts from no scenes, so each pass of a loop gets its own menu. SystemData and SaveData are
  // set before the call. A menu that does not reach state 1 fails the test, but the pointer is
  // still returned.
  cSceneWorldMenu* Open() {
    SceneMgr.DeleteScenes();
    SceneMgr.m_nScene = kSceneWorldMenu;
    EXPECT_GT(RunUntilState(1), 0);
    return Menu();
  }
  // Down `row` times on the menu and button 1: the choice's first frame runs.
  void Choose(int row) {
    // Counts from the row the cursor is on, which is row 0 only on a newly opened menu.
    for (int i = 0; i < row; ++i) Tap(kDirDown);
    Tap(0, 1);
  }
};

TEST_F(WorldMenuTest, RowsAndChoices) {
  // `enabled` holds item numbers, `row` a position in the shown list. Items 0, 1 and 3 lead to
  // states 2, 3 and 5, so with items {1, 3} row 1 is item 3 and gives state 5.
  struct Case {
    std::vector<int> enabled;
    int row;
    int state;
  } cases[] = {
      {{0, 1, 2, 3}, 0, 2}, {{0, 1, 2, 3}, 1, 3}, {{0, 1, 2, 3}, 3, 5},
      {{1, 3}, 1, 5},  // rows follow the enabled items
      {{}, 0, 2},      // none enabled: item 0 alone
  };
  for (const Case& c : cases) {
    // SystemData outlives a pass, so the items of the case before are switched off first.
    for (cCmd& cmd : SystemData.m_vWorldMenu) cmd.m_bEnable = 0;
    for (int i : c.enabled) SystemData.m_vWorldMenu.At(i).m_bEnable = 1;
    cSceneWorldMenu* m = Open();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->m_nCmdNum, std::max<int>(1, static_cast<int>(c.enabled.size())));
    gRec.sounds.clear();
    for (int i = 0; i < c.row; ++i) Tap(kDirDown);
    Frame(0, 1);
    EXPECT_EQ(m->m_nState, c.state) << c.row;
    EXPECT_EQ(gRec.sounds, std::vector<int>{1});
    EXPECT_EQ(MenuCursor.Depth(), 2);
  }
}

TEST_F(WorldMenuTest, BackToTheMap) {
  for (uint16_t button : {2, 1}) {
    cSceneWorldMenu* m = Open();
    // Reset so that the scene number checked below must come from this pass, not from the one
    // before.
    SceneMgr.m_nNextScene = -1;
    if (button == 1) {
      Choose(2);  // "back"
    } else {
      Tap(0, 2);
    }
    EXPECT_EQ(m->m_nState, 6);
    EXPECT_EQ(SceneMgr.m_nNextScene, kSceneWorldMap);
    // State 6 names the next scene at once, but the change itself may take some frames; the limit
    // of 20 turns a menu that never leaves into a failure instead of an endless loop.
    for (int i = 0; i < 20 && SceneMgr.m_nScene == kSceneWorldMenu; ++i) Frame();
    EXPECT_EQ(SceneMgr.m_nScene, kSceneWorldMap);
    EXPECT_EQ(SceneMgr.m_nPrevScene, kSceneWorldMenu);
  }
}

TEST_F(WorldMenuTest, SavingToASlot) {
  struct Case {
    int lastSlot;
    int openRow;  // the list opens on the slot last saved to
  } cases[] = {{-1, 0}, {2, 2}, {14, 14}};
  for (const Case& c : cases) {
    // Emptying the folder makes the file check below prove this pass's save; the folder must
    // exist, or the save is refused.
    std::filesystem::remove_all("user_data/story");
    std::filesystem::create_directories("user_data/story");
    SaveData.m_nSlot = c.lastSlot;
    cSceneWorldMenu* m = Open();
    Choose(0);
    EXPECT_EQ(m->m_nState, 2);
    EXPECT_EQ(MenuCursor.Current()->nRow, c.openRow);
    EXPECT_EQ(m->m_nSlotRows, 10);
    // The ten visible rows must include the cursor's: for row 14 the top may be 5 to 14.
    EXPECT_LE(m->m_nSlotTop, c.openRow);
    EXPECT_GT(m->m_nSlotTop + 10, c.openRow);
    Tap(kDirDown);
    const int chosen = c.openRow + 1;
    Tap(0, 1);
    EXPECT_EQ(MenuCursor.Current()->nRow, 1);  // "no" first
    gRec.sounds.clear();
    Tap(kDirUp);
    Tap(0, 1);
    EXPECT_EQ(gRec.sounds, std::vector<int>{5});
    EXPECT_EQ(SaveData.m_nSlot, chosen);
    // File numbers count from one: last slot 2 opens row 2, Down gives slot 3, and the file is
    // Story04.dat.
    EXPECT_TRUE(std::filesystem::exists(StrF("user_data/story/Story%02d.dat", chosen + 1))) << chosen;
    EXPECT_EQ(SaveSlots.At(chosen).m_bUsed, 1);
    // Back in the list on the same slot; button 2 closes it.
    EXPECT_EQ(MenuCursor.Current()->nRow, chosen);
    Tap(0, 2);
    EXPECT_EQ(m->m_nState, 1);
    EXPECT_EQ(MenuCursor.Depth(), 1);
  }
}

TEST_F(WorldMenuTest, SaveRefusedKeepsTheSlot) {
  SaveData.m_nSlot = 3;
  std::filesystem::remove_all("user_data/story");  // nowhere to write
  cSceneWorldMenu* m = Open();
  Choose(0);
  Tap(0, 1);
  Tap(kDirUp);
  gRec.sounds.clear();
  Tap(0, 1);
  EXPECT_EQ(gRec.sounds, std::vector<int>{3});
  EXPECT_EQ(SaveData.m_nSlot, 3);
  // After a refusal the list stays open instead of returning to state 1.
  EXPECT_EQ(m->m_nState, 2);
}

TEST_F(WorldMenuTest, AutoSave) {
  // Row 0 is ON and row 1 OFF, and the choice opens on the present setting: with the switch off it
  // opens on row 1, and Up then button 1 turns it on.
  struct Case {
    int slot, autoSave;
    uint16_t dir;
    int openRow;  // -1: the never-saved notice
    int after;
    bool saved;
  } cases[] = {
      {-1, 0, 0, -1, 0, false},          // never saved: only the notice
      {1, 0, kDirUp, 1, 1, true},        // ON saves at once
      {1, 1, kDirDown, 0, 0, false},     // OFF
      {1, 1, 0, 0, 1, true},             // ON again
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all("user_data/story");
    std::filesystem::create_directories("user_data/story");
    SaveData.m_nSlot = c.slot;
    SaveData.m_bAutoSave = c.autoSave;
    cSceneWorldMenu* m = Open();
    gRec.drawn.clear();
    Choose(1);
    EXPECT_EQ(m->m_nState, 3);
    if (c.openRow < 0) {
      EXPECT_EQ(m->m_nSubState, 2);
      bool notice = false;
      for (const auto& d : gRec.drawn)
        if (d.what == "box" && d.y == 232 && d.text == GameText(16) + "\n") notice = true;
      EXPECT_TRUE(notice);
    } else {
      EXPECT_EQ(MenuCursor.Current()->nRow, c.openRow);
    }
    if (c.dir) Tap(c.dir);
    // Button 1 closes the notice in the first case and takes the row in the others.
    Tap(0, 1);
    EXPECT_EQ(m->m_nState, 1);
    EXPECT_EQ(SaveData.m_bAutoSave, c.after) << c.slot << c.autoSave;
    EXPECT_EQ(std::filesystem::exists("user_data/story/Story02.dat"), c.saved) << c.slot << c.autoSave;
    if (c.saved) {  // the file holds the switch on
      cSaveData file;
      ASSERT_EQ(file.LoadFromFile("user_data\\story\\Story02.dat"), 1);
      // The switch must be set before the file is written, or the second case would find the old 0
      // in it.
      EXPECT_EQ(file.m_bAutoSave, 1) << c.slot << c.autoSave;
    }
    EXPECT_EQ(MenuCursor.Depth(), 1);
  }
}

TEST_F(WorldMenuTest, ToTheTitle) {
  cSceneWorldMenu* m = Open();
  SceneMgr.m_nNextScene = -1;
  Choose(3);
  EXPECT_EQ(MenuCursor.Current()->nRow, 1);  // "no" first
  Tap(0, 1);
  EXPECT_EQ(m->m_nState, 1);
  EXPECT_EQ(MenuCursor.Current()->nRow, 3);  // the menu's cursor back
  // The cursor is still on row 3, so no Down is needed to ask again.
  Choose(0);
  Tap(kDirUp);
  Tap(0, 1);
  EXPECT_EQ(m->m_nState, 6);
  EXPECT_EQ(SceneMgr.m_nNextScene, kSceneTitle);
  for (int i = 0; i < 20 && SceneMgr.m_nScene == kSceneWorldMenu; ++i) Frame();
  EXPECT_EQ(SceneMgr.m_nScene, kSceneTitle);
}

TEST_F(WorldMenuTest, TotalBox) {
  SystemData.m_bStoryShowTotal = 1;
  SystemData.m_vTexts.At(4) = "TOTAL";
  for (int total : {0, 1234}) {
    SaveData.m_nResultTotal = total;
    Open();
    gRec.drawn.clear();
    Frame();
    int boxes = 0;
    for (const auto& d : gRec.drawn) {
      if (d.what == "window" && d.y == 260) {
        ++boxes;
        // TOTAL1234 is 9 characters of width 16, 144 in all; centred on x 320 the box starts at
        // 248.
        EXPECT_EQ(d.w, 16 * 9);
        EXPECT_EQ(d.x, 320 - 16 * 9 / 2);
      }
      if (d.what == "text" && d.y == 260) {
        EXPECT_EQ(d.text, "TOTAL1234");
      }
    }
    // A total of 0 draws no box, even with m_bStoryShowTotal on.
    EXPECT_EQ(boxes, total > 0 ? 1 : 0);
  }
}

}  // namespace scenes_world_menu_test
