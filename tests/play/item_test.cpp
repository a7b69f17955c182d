// Items in play: the set-up from an item record (hit box, placement, scale,
// unrolled loops), the hero's pick-up pass with its take kinds, what giving
// an item does and in which order, and the items of item blocks and drops.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "flow/flow_run.h"
#include "map_fixture.h"
#include "play/item_obj.h"
#include "play/scene_stage.h"
#include "records/flow.h"
#include "records/save_data.h"

namespace play_item_test {

class Item : public PlayMap {
 protected:
  void SetUp() override {
    PlayMap::SetUp();
    StageData.m_nItemW = 20;
    StageData.m_nItemH = 12;
  }

  static cFlowCmd ItemCmd(int type, std::vector<int> params) {
    cFlowCmd c;
    c.m_nSet = 1;
    c.m_nType = static_cast<int8_t>(type);
    c.m_vParam.assign(params.begin(), params.end());
    return c;
  }
  // Item command 20 plays database sound p (request p + 16).
  static cFlowCmd SoundCmd(int n) { return ItemCmd(20, {n}); }

  static cItemDef Def(int take, int sound, std::vector<cFlowCmd> cmds = {}) {
    cItemDef d;
    d.m_nGraphicNo = 1;
    d.m_nTakeKind = static_cast<uint8_t>(take);
    d.m_nSound = static_cast<int16_t>(sound);
    d.m_bGetMessage = 0;
    d.m_vCmd.assign(cmds.begin(), cmds.end());
    return d;
  }
  static cItemObj& Place(const cItemDef& d, int x, int y, int serial) {
    cItemObj& item = Items.emplace_back();
    item.InitFromData(serial, d, 0);
    item.PlaceAtCell(x, y);
    item.m_bActive = 1;
    return item;
  }
  static std::vector<uintptr_t> Sounds() { return gMapSounds; }
};

TEST_F(Item, SetUpPlacementAndScale) {
  cItemDef d = Def(0, 0);
  cItemObj a;
  a.InitFromData(3, d, 0);
  EXPECT_EQ(a.m_nOffsetX, 6);
  EXPECT_EQ(a.m_nOffsetY, 10);
  a.PlaceAtCell(0, 0);
  EXPECT_DOUBLE_EQ(a.m_dX, 326.5);
  EXPECT_DOUBLE_EQ(a.m_dY, 330);
  EXPECT_EQ(a.m_bActive, 0);  // activity comes from the play frame's pass
  EXPECT_TRUE(a.m_bFlying && a.m_nBlockReact == 0);

  d.m_nScale = 0;  // shown at scale 1
  cItemObj b;
  b.InitFromData(4, d, 0);
  EXPECT_EQ(b.m_Item.m_nScale, 1);
  EXPECT_EQ(b.m_nWidth, 20);

  // A carried item is active at once and keeps scale 1.
  cItemObj e;
  e.InitFromData(6, d, 1);
  EXPECT_EQ(e.m_bActive, 1);
  EXPECT_EQ(e.m_nHeight, 12);
}

// A grown item is placed as at scale 1 and grows about its cell: the body
// (20 x 12 at offset (6, 10), times s) keeps the cell's centre x 336.5, and
// the picture (32 s square, from y - 10 s) stands on the cell's bottom line
// 351. x = 326.5 - (s - 1) x 10 (half the base width), y = 330 - (s - 1) x
// (12 + 10) (the base height and offset).
TEST_F(Item, AGrownItemKeepsItsCellsCentreAndBottomLine) {
  struct Case {
    int scale;
    double x, y;
  } cases[] = {{1, 326.5, 330}, {2, 316.5, 308}, {3, 306.5, 286}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.scale);
    cItemDef d = Def(0, 0);
    d.m_nScale = static_cast<uint8_t>(k.scale);
    cItemObj item;
    item.InitFromData(5, d, 0);
    item.PlaceAtCell(0, 0);
    EXPECT_DOUBLE_EQ(item.m_dX, k.x);
    EXPECT_DOUBLE_EQ(item.m_dY, k.y);
    EXPECT_EQ(item.m_nWidth, 20 * k.scale);
    EXPECT_EQ(item.m_nHeight, 12 * k.scale);
    EXPECT_DOUBLE_EQ(item.m_dX + item.m_nWidth / 2.0, 336.5);
    EXPECT_DOUBLE_EQ(item.m_dY - item.m_nOffsetY + item.m_nSpriteH - 1, 351);
  }
}

TEST_F(Item, LoopsAreUnrolledAtSetUp) {
  cItemDef d = Def(0, 0, {ItemCmd(24, {3, 1}), SoundCmd(2)});
  cItemObj item;
  EXPECT_EQ(item.InitFromData(1, d, 0), 0);
  ASSERT_EQ(item.m_Item.m_vCmd.size(), 3u);
  for (const cFlowCmd& c : item.m_Item.m_vCmd) EXPECT_EQ(c.m_nType, 20);
  EXPECT_EQ(d.m_vCmd.size(), 2u);  // the palette entry keeps its loop
}

TEST_F(Item, TakeKinds) {
  // Sounds per sub-step while the hero stands on the item for 3 sub-steps,
  // steps off for one, then back on for 2.
  struct Case {
    int take;
    std::vector<int> given;  // sub-steps that give the item
    bool kept;
  } cases[] = {
      {0, {0}, false},
      {1, {0, 4}, true},
      {2, {}, true},
  };
  for (const Case& k : cases) {
    Items.clear();
    cHero& h = MakeHero(5, 4);
    Place(Def(k.take, 3), 5, 4, 11);
    std::vector<int> given;
    const double x0 = h.m_dX;
    for (int t = 0; t < 6; ++t) {
      h.m_dX = t == 3 ? x0 + 96 : x0;
      h.OnMovedX();
      gMapSounds.clear();
      EXPECT_EQ(PickUpItems(h), 0);
      if (std::count(gMapSounds.begin(), gMapSounds.end(), 19u)) given.push_back(t);
    }
    EXPECT_EQ(given, k.given) << "take kind " << k.take;
    EXPECT_EQ(!Items.empty(), k.kept) << "take kind " << k.take;
  }
}

TEST_F(Item, ContactIncludesTouchingEdges) {
  cHero& h = MakeHero(5, 4);
  for (double gap : {0.0, 1.0}) {
    Items.clear();
    cItemObj& item = Place(Def(0, 3), 7, 4, 1);
    item.m_dX = h.m_HitPick.dRight + gap;
    item.KeepInStageX(2);
    item.m_dY = h.m_HitPick.dTop;
    item.KeepInStageY(2);
    gMapSounds.clear();
    PickUpItems(h);
    EXPECT_EQ(Items.empty(), gap == 0) << gap;
    EXPECT_EQ(gMapSounds.size(), gap == 0 ? 1u : 0u) << gap;
  }
}

TEST_F(Item, PickUpStartsTriggerEightAndAStageClearEndsTheScan) {
  cHero& h = MakeHero(5, 4);
  cFlow f;
  f.m_nTrigger = 8;
  f.m_vCmd.resize(1);
  f.m_vCmd[0].m_nType = 1;
  f.m_vCmd[0].m_nTime = 100;
  cVector<cFlow> flows{f};
  h.SetFlows(flows, 0, -1);
  Place(Def(0, 3, {ItemCmd(2, {0}), SoundCmd(5)}), 5, 4, 1);
  Place(Def(0, 4), 5, 4, 2);
  EXPECT_EQ(PickUpItems(h), 1);
  ASSERT_EQ(h.m_vFlowRun.size(), 1u);
  EXPECT_EQ(h.m_vFlowRun[0].m_bRunning, 1);
  EXPECT_EQ(Sounds(), (std::vector<uintptr_t>{19}));  // no sound after the clear, no second item
  ASSERT_EQ(Items.size(), 1u);
  EXPECT_EQ(Items.front().m_nSerial, 2);
}

TEST_F(Item, GivingPlaysTheSoundThenRunsTheCommands) {
  cHero& h = MakeHero(5, 4);
  h.m_bActive = 1;  // as every sub-step's activity pass leaves it
  struct Case {
    int graphic, take, active;
    std::vector<uintptr_t> sounds;
  } cases[] = {
      {1, 0, 1, {19, 21}},
      {1, 1, 1, {19, 21}},
      {0, 0, 1, {}},  // picture 0: a character without a drop item
      {1, 2, 1, {}},
      {1, 0, 0, {}},
  };
  for (const Case& k : cases) {
    cItemDef d = Def(k.take, 3, {SoundCmd(5)});
    d.m_nGraphicNo = static_cast<int16_t>(k.graphic);
    cItemObj item;
    item.InitFromData(1, d, 1);
    item.m_bActive = k.active;
    gMapSounds.clear();
    EXPECT_EQ(ApplyItem(&item, h), 0);
    EXPECT_EQ(Sounds(), k.sounds);
  }
  EXPECT_EQ(ApplyItem(nullptr, h), 0);

  // A character's drop item, handed over when it is defeated.
  cStageChara& none = MakeChara(8, 4);
  gMapSounds.clear();
  EXPECT_EQ(ApplyItem(none.GetDropItem(), h), 0);
  cItemObj carried;
  carried.InitFromData(2, Def(0, 3, {ItemCmd(2, {0})}), 1);
  Charas.emplace_back().Setup(5, none.m_Def, &carried, 0, 0, 0, nullptr);
  EXPECT_EQ(ApplyItem(Charas.back().GetDropItem(), h), 1);
  EXPECT_EQ(Sounds(), (std::vector<uintptr_t>{19}));
}

TEST_F(Item, ItemBlocksGiveTheirItemToTheHero) {
  StageData.m_vPalItems.resize(2);
  StageData.m_vPalItems[1] = Def(0, 6);
  cMapBlock& b = Put(5, 5);
  b.m_nItemKind = 2;
  b.m_nItemIndex = 1;
  cHero& h = MakeHero(5, 4);
  h.m_bFalling = 0;
  h.m_lpFloorBlock = h.m_lpLandedBlock = &b;
  EXPECT_EQ(CheckItemBlock(h), 0);
  EXPECT_EQ(Sounds(), (std::vector<uintptr_t>{22}));
  EXPECT_TRUE(Items.empty());  // never listed
}

// The activity pass: an item exists while its conditions hold, and with
// keep-once-true for good once they held.
TEST_F(Item, AppearanceConditionsAndTheirLatch) {
  cScrollAxis x = PlayScrollX(), y = PlayScrollY();
  cSceneStage scene;  // takes the camera axes
  PlayScrollX() = x;
  PlayScrollY() = y;
  MakeHero(5, 4);
  const cVector<int32_t> savedVars = SaveData.m_vVars;
  SaveData.m_vVars.assign(kCommonVars, 0);
  cCond c1;
  c1.Clear();
  c1.m_nKind = 1;  // C1 = 1
  c1.m_nVar = 1;
  c1.m_nValue = 1;
  c1.m_nCompare = 0;
  for (int keep : {0, 1}) {
    Items.clear();
    cItemDef d = Def(0, 3);
    d.m_vCond = {c1};
    d.m_bCondLatch = static_cast<uint8_t>(keep);
    Place(d, 8, 4, 1);
    std::vector<int> active;
    for (int v : {0, 1, 0}) {
      SaveData.m_vVars[1] = v;
      scene.UpdateActivity();
      active.push_back(Items.front().m_bActive);
    }
    EXPECT_EQ(active, (std::vector<int>{0, 1, keep})) << "keep-once-true " << keep;
  }
  SaveData.m_vVars = savedVars;
}

}  // namespace play_item_test
