// The arena: a stage for fighting. Gunners fire fans of shots, sentries fire
// rings, the warden (a large boss whose health gauge shows when it is hurt)
// sweeps the floor with lightning and aimed bursts; moving platforms carry
// the hero over the pits; defeated enemies hand over the item they carry and
// leave a heart behind. Not on the world map: the end-to-end tests start it
// from the command line.
#include <string>
#include <vector>

#include "cast.h"
#include "defs.h"
#include "flow/move_fields.h"
#include "records/stage_data.h"
#include "sample.h"

namespace sample {

namespace {

// The stage palette is the cast's, then the arena's own characters.
enum ArenaChara { aGunner = cCharaCount, aSentry, aWarden, aLift, aFerry, aArenaCount };

cFlowCmd Wait(int frames) {
  cFlowCmd c = Cmd(kWait);
  c.m_nTime = static_cast<int16_t>(frames);
  return c;
}

// A volley toward the facing direction: `n` shots per burst in formation
// `form` with its first parameter `p1`.
cFlowCmd Volley(int graphic, int speed, int n, int form, int p1) {
  cFlowCmd c = Shot(graphic, speed, 1, 0, n);
  cEdShot& s = *c.m_pShot;
  ShotFormation(s) = static_cast<int8_t>(form);
  ShotFormParam(s, 0) = static_cast<int16_t>(p1);
  ShotDirCode(s) = 0;  // the facing direction
  ShotRange(s) = 40;
  return c;
}

cFlowCmd SummonHeart() {
  cFlowCmd c = Cmd(kSummonItem);
  ShotPerRow(*c.m_pShot) = 1;
  SummonPalette(*c.m_pShot) = 0;
  SummonIndex(*c.m_pShot) = iHeart;
  return c;
}

// Walks toward the hero's side, fires a fan of three every second and a half.
cCharaDef Gunner() {
  cCharaDef c = Chara("Gunner", 4, 1, 1, 4, false);
  c.m_nScore = 100;
  c.m_nDir = 0;
  c.m_vFlow = {
      Flow(21, {Cmd(kSetTarget, {0})}),
      Flow(0, {Cmd(kFacing, {2}), Volley(31, 30, 3, 2, 15), Wait(90)}),
      Flow(3, {SummonHeart(), Cmd(kPlaySound, {5})}),
  };
  c.m_vFlow[1].m_vCond = {Cond(7, 0, 24)};  // the hero within 24 half blocks
  return c;
}

// Hovers and fires a ring of eight.
cCharaDef Sentry() {
  cCharaDef c = Chara("Sentry", 3, 2, 1, 6, true);
  c.m_nScore = 300;
  c.m_vFlow = {
      Flow(0, {Volley(31, 20, 8, 4, 0), Wait(120)}),
      Flow(3, {SummonHeart()}),
  };
  return c;
}

// The boss: twice the size, forty HP, a lightning sweep across the view and
// an aimed burst of three, turn by turn.
cCharaDef Warden() {
  cCharaDef c = Chara("Warden", 8, 1, 1, 40, false);
  c.m_nScale = 2;
  c.m_nScore = 2000;
  c.m_nDefence = 1;
  cFlowCmd lightning = Volley(40, 40, 1, 3, 2);
  ShotFormParam(*lightning.m_pShot, 1) = 2;
  ShotFormParam(*lightning.m_pShot, 2) = 2;
  cFlowCmd aimed = Volley(31, 40, 3, 0, 1);
  ShotAim(*aimed.m_pShot) = 1;
  ShotBurstsLess1(*aimed.m_pShot) = 2;
  c.m_vFlow = {
      Flow(21, {Cmd(kSetTarget, {0})}),
      Flow(0, {Cmd(kFacing, {2}), lightning, Wait(80), aimed, Wait(80)}),
      Flow(3, {Cmd(kRunScrEffect, {10}), Status(kSystem, kSysScore, 1, 1000), Cmd(kStageClear, {3})}),
  };
  c.m_vFlow[1].m_vCond = {Cond(7, 0, 24)};
  return c;
}

// A block-like platform of the wood picture that travels on a loop: `dir`
// for `tenths` at one pixel a frame, a pause, and back.
cCharaDef Platform(const char* name, int dir, int back, int tenths) {
  cCharaDef c = Chara(name, 14, 0, 3, 1, true);
  c.m_nGraphicKind = 0;  // the block sheet
  c.m_bBlockChara = 1;
  c.m_nInvincible = 2;   // shots pass it by
  c.m_nBodyPower = 0;
  c.m_nScore = 0;
  c.m_nActArea = 1;      // keeps moving out of view
  c.m_vFlow = {Flow(0, {Move(kStraight, dir, 10, tenths), Wait(30), Move(kStraight, back, 10, tenths), Wait(30)})};
  return c;
}

int CharaOf(char ch) {
  switch (ch) {
    case 'P': return cHero;
    case 'g': return aGunner;
    case 'e': return aSentry;
    case 'W': return aWarden;
    case 'L': return aLift;
    case 'F': return aFerry;
    default: return cNone;
  }
}

int BlockOf(char ch) {
  switch (ch) {
    case '#': return bGrass;
    case '=': return bEarth;
    case 'b': return bBrick;
    case 'm': return bMetal;
    default: return bNone;
  }
}

int ItemOf(char ch) {
  switch (ch) {
    case '1': return iCoin;
    case '2': return iHeart;
    case '3': return iGem;
    default: return iNone;
  }
}


}  // namespace

void WriteCombatStage() {
  // The hero starts on the ferry over the pit (P on F); the first gunner
  // waits on the ground to the right.
  const std::vector<std::string> map = {
      "                                                ",
      "                                                ",
      "                                                ",
      "                                                ",
      "                               e                ",
      "                   1 1 1                        ",
      "                  bbbbbbb                       ",
      "                                  2             ",
      "            e                   mmmmm           ",
      "                                                ",
      "                                            W   ",
      " P         g        3         g    L          1 ",
      " F  ######################   ###   #######   ###",
      "    ======================   ===   =======   ===",
      "    ======================   ===   =======   ===",
  };
  std::vector<cBlockDef> blocks = CastBlocks();
  std::vector<cCharaDef> charas = CastCharas();
  std::vector<cItemDef> items = CastItems();
  charas.resize(aArenaCount);
  charas[aGunner] = Gunner();
  charas[aSentry] = Sentry();
  charas[aWarden] = Warden();
  charas[aLift] = Platform("Lift", kDirUp, kDirDown, 30);
  charas[aFerry] = Platform("Ferry", kDirRight, kDirLeft, 10);

  cStageData s;
  StageHeader(s, "The arena: X shoots, C slashes.", static_cast<int>(map[0].size()), static_cast<int>(map.size()), 5, 0,
              12);
  // A second of blinking invincibility after every hit on the hero.
  s.m_nHeroInv = 60;
  s.m_vPalBlocks.assign(blocks.begin(), blocks.end());
  s.m_vPalCharas.assign(charas.begin(), charas.end());
  s.m_vPalItems.assign(items.begin(), items.end());
  InheritCommon(s.m_vPalBlocks, blocks.size());
  InheritCommon(s.m_vPalCharas, cCharaCount);
  InheritCommon(s.m_vPalItems, items.size());
  PlainBackdrop(s, kBackImages[3]);
  s.m_vArea[0].Set(1, 1, 0, 1, 10, 10, 0, 2);
  s.m_vArea[1].Set(0, 0, 0, 0, 0, 0, 0, 0);
  s.m_vArea[2].Set(0, 0, 0, 1, 0, 0, 0, 2);
  s.m_vNames.resize(kStageNames);
  s.m_vNames[0].m_strName = "Hero";
  s.m_vNames[1].m_strName = "Coins";

  // The first gunner carries a coin: placed item 0, handed over at its defeat
  // rather than lying on the map.
  cItemDef drop = Placed(items[static_cast<size_t>(iCoin)], iCoin, 11, 11);
  s.m_vPlacedItems.push_back(drop);
  PlaceMap(s, map, {BlockOf, CharaOf, ItemOf}, blocks, charas, items);
  for (cCharaDef& d : s.m_vPlacedCharas)
    if (d.m_nInheritIndex == aGunner) {
      d.m_nDropItem = 0;
      break;
    }
  const std::string path = "data\\stg4\\a01-1.stg4_816";
  if (!s.SaveToFile(path.c_str())) Fail(path);
}

}  // namespace sample
