// The workshop: a stage of flow commands a player sees. The sage to the left
// asks a question and waits for the confirm key; then UP hands over a warp
// scroll (the hero is carried up onto the ledge and a sign picture shows) and
// DOWN a healing herb. To the right a switch sets a stage variable; the door
// watches that variable and vanishes; the keeper behind it clears the stage.
// Not on the world map: the end-to-end tests start it from the command line.
#include <string>
#include <vector>

#include "cast.h"
#include "defs.h"
#include "flow/move_fields.h"
#include "records/stage_data.h"
#include "sample.h"

namespace sample {

namespace {

// The stage palette is the cast's, then the workshop's own entries.
enum WorkshopChara { wSage = cCharaCount, wSwitch, wDoor, wKeeper, wCharaCount };
enum WorkshopItem { wScroll = iItemCount, wHerb, wItemCount };

constexpr int kDoorTeam = 4;
constexpr int kSoundChime = 6;
constexpr int kSoundDoor = 7;

// Asks once, on the first touch; the answer is a direction key.
cCharaDef Sage() {
  cCharaDef c = Friendly("Sage", 9);
  c.m_vFlow = {
      Flow(4, {Together(Code("S3 = 1")), Together(Code("S2 = 1")),
               Now(Say("Which will you take?\nZ, then UP: a warp scroll\nZ, then DOWN: a healing herb"))}),
      KeyFlow({3}, {Code("S2 = 0"), Now(Cmd(kGetItem, {1, wScroll}))}),
      KeyFlow({4}, {Code("S2 = 0"), Now(Cmd(kGetItem, {1, wHerb}))}),
  };
  c.m_vFlow[0].m_vCond = {StageVarIs(3, 0)};  // S3 = 0: not asked yet
  c.m_vFlow[1].m_vCond = {StageVarIs(2, 1)};  // S2 = 1: waiting for the answer
  c.m_vFlow[2].m_vCond = {StageVarIs(2, 1)};
  return c;
}

// Pressed by a touch: the stage variable S1 tells the door.
cCharaDef Switch() {
  cCharaDef c = Friendly("Switch", 9);
  c.m_vFlow = {
      Flow(4, {Code("S1 = 1"), Now(Cmd(kPlaySound, {kSoundDoor})), Note("Click! The door opens.", 20)}),
  };
  c.m_vFlow[0].m_vCond = {StageVarIs(1, 0)};  // S1 = 0
  return c;
}

// One crate panel of the door: a block-like character of the block sheet.
// Once S1 is 1 the door's panels vanish together (their team).
cCharaDef Door() {
  cCharaDef c = Chara("Door", 18, 0, kDoorTeam, 1, true);
  c.m_nGraphicKind = 0;
  c.m_bBlockChara = 1;
  c.m_nInvincible = 2;
  c.m_nBodyPower = 0;
  c.m_nScore = 0;
  c.m_nActArea = 1;
  c.m_vFlow = {Flow(0, {Now(Cmd(kVanish, {0, kDoorTeam, 1}))})};
  c.m_vFlow[0].m_vCond = {StageVarIs(1, 1)};  // S1 = 1
  return c;
}

cCharaDef Keeper() {
  cCharaDef c = Friendly("Keeper", 9);
  c.m_vFlow = {Flow(4, {Note("Well done!", 30), Now(Cmd(kStageClear, {3}))})};
  return c;
}

// Carries the hero onto the ledge (stage cell 7, 6) and shows the sign.
cItemDef Scroll() {
  cFlowCmd warp = Cmd(ItemType(kWarp), {}, 1);
  MoveMode(*warp.m_pMove) = 5;
  MovePosMode(*warp.m_pMove) = 1;
  MoveTargetXBl(*warp.m_pMove) = 7;
  MoveTargetYBl(*warp.m_pMove) = 6;
  return Item("Warp scroll", 5, 0,
              {warp, Picture(1, 20, 1), Cmd(ItemType(kPlaySound), {kSoundChime}, 1)});
}

cItemDef Herb() {
  return Item("Herb", 2, 0, {Status(0, kStHP, 1, 5, 1), Cmd(ItemType(kRunCharaEffect), {13}, 1),
                             Cmd(ItemType(kPlaySound), {2}, 1)});
}

int CharaOf(char ch) {
  switch (ch) {
    case 'P': return cHero;
    case 'A': return wSage;
    case 'X': return wSwitch;
    case 'D': return wDoor;
    case 'K': return wKeeper;
    default: return cNone;
  }
}

int BlockOf(char ch) {
  switch (ch) {
    case '#': return bGrass;
    case '=': return bEarth;
    case 'm': return bMetal;
    case 'w': return bWood;
    default: return bNone;
  }
}


}  // namespace

void WriteCommandsStage() {
  const std::vector<std::string> map = {
      "                        ",
      "              m         ",
      "              m         ",
      "              m         ",
      "              m         ",
      "              m         ",
      "              m         ",
      "      www     m         ",
      "              m         ",
      "              D         ",
      "              D         ",
      " A  P     X   D     K   ",
      "########################",
      "========================",
      "========================",
  };
  std::vector<cBlockDef> blocks = CastBlocks();
  std::vector<cCharaDef> charas = CastCharas();
  std::vector<cItemDef> items = CastItems();
  charas.resize(wCharaCount);
  charas[wSage] = Sage();
  charas[wSwitch] = Switch();
  charas[wDoor] = Door();
  charas[wKeeper] = Keeper();
  items.resize(wItemCount);
  items[wScroll] = Scroll();
  items[wHerb] = Herb();

  cStageData s;
  StageHeader(s, "The workshop: ask the sage, press the switch.", static_cast<int>(map[0].size()),
              static_cast<int>(map.size()), 5, 0, 12);
  s.m_vPalBlocks.assign(blocks.begin(), blocks.end());
  s.m_vPalCharas.assign(charas.begin(), charas.end());
  s.m_vPalItems.assign(items.begin(), items.end());
  InheritCommon(s.m_vPalBlocks, blocks.size());
  InheritCommon(s.m_vPalCharas, cCharaCount);
  InheritCommon(s.m_vPalItems, iItemCount);
  PlainBackdrop(s, kBackImages[2]);
  s.m_vArea[0].Set(1, 1, 0, 1, 10, 10, 0, 2);
  s.m_vArea[1].Set(0, 0, 0, 0, 0, 0, 0, 0);
  s.m_vArea[2].Set(0, 0, 0, 1, 0, 0, 0, 2);
  s.m_vNames.resize(kStageNames);
  s.m_vNames[0].m_strName = "Hero";
  s.m_vNames[1].m_strName = "Coins";

  PlaceMap(s, map, {BlockOf, CharaOf, nullptr}, blocks, charas, items);
  const std::string path = "data\\stg4\\m01-1.stg4_816";
  if (!s.SaveToFile(path.c_str())) Fail(path);
}

}  // namespace sample
