// The cast. Between them the characters' flows use every character command
// type, every trigger, every condition kind and compare kind, and every
// character and screen effect; the items use every item command type.
#include "cast.h"

#include "defs.h"
#include "flow/move_fields.h"

namespace sample {

std::vector<cBlockDef> CastBlocks() {
  std::vector<cBlockDef> v(bBlockCount);
  v[bNone] = cBlockDef();
  v[bGrass] = Block("Grass", 1, 1);
  v[bEarth] = Block("Earth", 2, 1);
  v[bBrick] = Block("Brick", 3, 1);
  v[bStone] = Block("Stone", 4, 1);
  v[bIce] = Block("Ice", 5, 1, 3, 150);         // slippery: speed changed
  v[bSpikes] = Block("Spikes", 6, 2);           // deadly to the hero
  v[bSpring] = Block("Spring", 7, 1, 1, 12);    // jumps six blocks
  v[bConveyorL] = Block("Belt left", 8, 1, 4, 20);
  v[bConveyorR] = Block("Belt right", 9, 1, 5, 20);
  v[bLadder] = Block("Ladder", 10, 0);
  v[bCloud] = Block("Cloud", 11, 1);
  v[bCloud].m_nPassTeam = 2;                    // ghosts drift through
  v[bWater] = Block("Water", 12, 0);
  v[bWater].m_bTransparent = 1;
  v[bLava] = Block("Lava", 13, 2);
  v[bWood] = Block("Wood", 14, 1);
  v[bPrize] = Block("Prize", 15, 1);
  v[bPrize].m_nItemKind = 1;                    // holds a coin of the common palette
  v[bPrize].m_nItemIndex = iCoin;
  v[bMetal] = Block("Metal", 16, 1);
  v[bMetal].m_bSummonProof = 1;
  v[bFlag] = Block("Flag", 17, 1, 2);           // no jumping from it
  v[bCrate] = Block("Crate", 18, 1);
  v[bCrate].m_nBadgeShow = 1;
  v[bCrate].m_nBadgeNo = 1;
  v[bGoal] = Block("Goal", 19, 0);
  v[bGoal].m_nLayer = 1;
  v[bSand] = Block("Sand", 20, 1, 3, 60);
  v[bMuddy] = Block("Hidden", 2, 1);
  v[bMuddy].m_vCond = {Cond(5, 2, 0)};          // appears by a condition
  return v;
}

namespace {

cCharaDef Hero() {
  cCharaDef c = Chara("Hero", 1, 0, 0, 10, false);
  c.m_nControl = 0;
  c.m_nPlayerNo = 0;
  c.m_nDir = 1;
  c.m_bFixDir = 0;
  c.m_nMaxSP = 10;
  c.m_nHitFx = 1;
  c.m_nScore = 0;
  cFlowCmd jump = Cmd(kJump, {0, 80, 7, 40, 2});
  jump.m_nSound = 0;
  cFlowCmd shot = Shot(2, 60, 2);
  shot.m_nSound = 3;
  cFlowCmd sword = Cmd(kSword);
  SwordType(*sword.m_pShot) = 1;  // the "Slash" sword type
  ShotPower(*sword.m_pShot) = 3;
  sword.m_nTime = 3;                // its three frames
  sword.m_nSound = 4;
  cFlowCmd flash = Cmd(kRunCharaEffect, {6});
  cFlowCmd sadEnd = Cmd(kRunScrEffect, {8});
  c.m_vFlow = {
      KeyFlow({1}, {Move(kStraight, kDirLeft, 30, 1)}),
      KeyFlow({2}, {Move(kStraight, kDirRight, 30, 1)}),
      KeyFlow({11}, {jump}, false),
      KeyFlow({12}, {shot, Cmd(kWait, {}, 0)}, false),
      KeyFlow({13}, {sword}, false),
      Flow(1, {flash}),
      Flow(3, {sadEnd}),
      Flow(21, {Cmd(kChangeAnimeSet, {0})}),
      Flow(6, {Cmd(kRunAnime, {2})}),
      Flow(8, {Cmd(kPlaySound, {1})}),
  };
  c.m_vFlow[3].m_vCmd[1].m_nTime = 3;
  return c;
}

cCharaDef Slime() {
  cCharaDef c = Chara("Slime", 2, 1, 1, 2, false);
  c.m_vFlow = {
      Flow(0, {Move(kGroundTurn, 0, 10, 20)}),
      Flow(11, {Cmd(kFacing, {1})}),
      Flow(12, {Cmd(kFacing, {0})}),
      Flow(3, {Effect(1), Cmd(kPlaySound, {5})}),
  };
  c.m_bFixDir = 1;
  c.m_nDeathFx = 1;
  return c;
}

cCharaDef Bat() {
  cCharaDef c = Chara("Bat", 3, 2, 1, 2, true);
  cFlowCmd homing = Move(kHoming, 0, 15, 30);
  MoveTargetSlot(*homing.m_pMove) = 0;
  c.m_vFlow = {
      Flow(21, {Cmd(kSetTarget, {0})}),
      Flow(0, {homing, Cmd(kWait)}),
      Flow(7, {Cmd(kRunCharaEffect, {1})}),
  };
  c.m_vFlow[1].m_vCond = {Cond(7, 0, 8)};  // the hero within eight half blocks
  return c;
}

cCharaDef Knight() {
  cCharaDef c = Chara("Knight", 4, 1, 1, 6, false);
  c.m_nDefence = 1;
  cFlowCmd charge = Move(kCharge, 0, 40, 10);
  cFlowCmd sword = Cmd(kSword);
  SwordType(*sword.m_pShot) = 1;
  ShotPower(*sword.m_pShot) = 2;
  sword.m_nTime = 3;
  c.m_vFlow = {
      Flow(21, {Cmd(kSetTarget, {0})}),
      Flow(0, {Cmd(kFacing, {2}), Cmd(kWait), charge, sword, Cmd(kCancelMove)}),
      Flow(2, {Cmd(kStatusOp2, {0, 0, 0}), Status(0, 13, 1, 20)}),
      Flow(18, {Cmd(kRunAnime, {1})}),
      Flow(19, {Cmd(kPlaySound, {4})}),
  };
  c.m_vFlow[1].m_vCond = {Cond(4, 4, 3, kStHP), Cond(4, 5, 99, kStHP)};  // 3 < HP < 99
  return c;
}

cCharaDef Bird() {
  cCharaDef c = Chara("Bird", 5, 2, 1, 1, true);
  // One turn in 4 s on a circle of three half blocks.
  cFlowCmd circle = Move(kCircle, 2, 20, 40);
  MoveTimingMode(*circle.m_pMove) = 0;
  CircleRadius(*circle.m_pMove) = 3;
  CircleStartAngle(*circle.m_pMove) = 0;
  CircleEndAngle(*circle.m_pMove) = 360;
  c.m_vFlow = {Flow(0, {circle}), Flow(9, {Cmd(kFacing, {11})}), Flow(10, {Move(kStraight, kDirUp, 20, 2)})};
  return c;
}

cCharaDef Ghost() {
  cCharaDef c = Chara("Ghost", 6, 2, 2, 3, true);
  c.m_bTransparent = 1;
  c.m_vFlow = {
      Flow(0, {Move(kAvoid, kDirLeft, 20, 10), Cmd(kRunCharaEffect, {14})}),
      Flow(4, {Cmd(kRunCharaEffect, {6})}),
      Flow(20, {Cmd(kRunCharaEffect, {13})}),
  };
  c.m_vFlow[0].m_vCond = {Cond(6, 0)};
  return c;
}

cCharaDef Turret() {
  cCharaDef c = Chara("Turret", 7, 1, 1, 4, false);
  c.m_bBlockChara = 1;
  cFlowCmd volley = Shot(31, 30, 1, 1, 3);
  ShotFormation(*volley.m_pShot) = 2;
  ShotFormParam(*volley.m_pShot, 0) = 30;
  c.m_vFlow = {
      Flow(0, {Cmd(kFacing, {2}), volley, Cmd(kWait)}),
      Flow(5, {Cmd(kPlaySound, {7})}),
      Flow(16, {Cmd(kRunCharaEffect, {9})}),
      Flow(17, {Cmd(kRunCharaEffect, {10})}),
      Flow(13, {Cmd(kWait)}),
      Flow(14, {Cmd(kWait)}),
      Flow(15, {Cmd(kWait)}),
  };
  c.m_vFlow[0].m_vCmd[2].m_nTime = 20;
  c.m_vFlow[0].m_vCond = {Cond(3, 0, 0, 1)};
  return c;
}

constexpr int kPictureEnding = 3;

// What the golem's wake tells the player: the one way to hurt it.
const char* const kGolemHint =
    "Shots glance off the golem's stone.\nOnly your sword hurts it:\nturn to face it and press C!";

cCharaDef Golem() {
  cCharaDef c = Chara("Golem", 8, 1, 1, 8, false);
  c.m_nScale = 2;
  c.m_nScore = 5000;
  // Stone: the hero's shots (power 2) glance off, every blow of the blade
  // (power 3) takes one of its eight HP, an eighth of its gauge.
  c.m_nDefence = 2;
  c.m_nStartFx = 11;
  // The hero is its target in slot 2: it turns to him. It keeps its place
  // in the middle of its hall, for the hero to walk up to.
  cFlowCmd aim = Cmd(kSetTarget, {1});
  cFlowCmd turn = Cmd(kFacing, {4});
  turn.m_nTime = 0;
  cFlowCmd stomp = Cmd(kJump, {0, 60, 4, 30, 2});
  // Stones dropped from the ceiling, one at a time onto the column where the
  // hero stands: seen from their start, slow enough to step aside from.
  cFlowCmd rain = Shot(40, 30, 1, 0, 1);
  ShotFormation(*rain.m_pShot) = 3;
  ShotFormTarget(*rain.m_pShot) = 1;
  ShotDirCode(*rain.m_pShot) = kDirDown;
  ShotRange(*rain.m_pShot) = 40;
  rain.m_nTime = 8;
  // It stalks the hero for two seconds: one who keeps away has it come to
  // him, and it stops over him, where his blade meets it whichever way he
  // faces.
  cFlowCmd stride = Move(kHoming, 0, 15, 20);
  MoveTargetSlot(*stride.m_pMove) = 1;
  cFlowCmd rest = Cmd(kWait);
  rest.m_nTime = 20;  // the opening: two seconds standing still
  cFlowCmd summon = Cmd(kSummonChara);
  ShotPerRow(*summon.m_pShot) = 1;
  SummonPalette(*summon.m_pShot) = 0;
  SummonIndex(*summon.m_pShot) = cSlime;
  SummonLifeOn(*summon.m_pShot) = 1;  // gone after twenty seconds: they never pile up
  SummonLife(*summon.m_pShot) = 200;
  cFlowCmd summonBlock = Cmd(kSummonBlock);
  SummonPalette(*summonBlock.m_pShot) = 0;
  SummonIndex(*summonBlock.m_pShot) = bCrate;
  cFlowCmd summonItem = Cmd(kSummonItem);
  SummonPalette(*summonItem.m_pShot) = 0;
  SummonIndex(*summonItem.m_pShot) = iHeart;
  // Relative to target slot 1, which stays empty: it stays where it is.
  cFlowCmd warp = Cmd(kWarp);
  MoveMode(*warp.m_pMove) = 1;
  // The end of the game: the ending picture, and under it a word of thanks
  // that holds the game for four seconds; then both go, and the world is
  // cleared (its banner and results have the screen to themselves).
  cFlowCmd ending = Picture(kPictureEnding, 60);
  ending.m_nTime = 0;
  cFlowCmd endingGone = Picture(0, 0);  // picture 0: every picture is taken away
  endingGone.m_nTime = 0;
  // Its fall clears the stage, so it never lies dead: it would stand through
  // its farewell and the clear. A blink starts hidden, and the frames of the
  // farewell and of the clear, which do not advance it, keep it hidden.
  cFlowCmd crumble = Cmd(kRunCharaEffect, {6});
  // The hint stays above the fight (and above the ending picture).
  cFlowCmd hint = Note(kGolemHint, 40);
  hint.m_vParam[4] = -150;
  hint.m_vParam[12] = 1;  // one box for the golem's words: the farewell takes the hint's place
  hint.m_vParam[13] = 1;
  cFlowCmd farewell = Say("The golem crumbles:\nthe valley is safe.\nThank you for playing Meadow Run!");
  farewell.m_vParam[4] = 160;  // below the picture
  farewell.m_vParam[6] = 2;    // for a time ...
  farewell.m_vParam[7] = 40;   // ... of four seconds
  farewell.m_vParam[12] = 1;
  farewell.m_vParam[13] = 1;
  c.m_vFlow = {
      // It wakes when the hero comes near (stage variable 2 keeps that it
      // has): its picture, its music, and the hint of how to hurt it.
      Flow(0, {Now(Code("S2 = 1")), Picture(2, 25), Cmd(kPlayBgm, {6, 1}), Cmd(kRunScrEffect, {2}),
               hint}),
      // A round: it turns to the hero, stomps, drops three stones, takes a
      // few steps toward him and rests; after three rounds it calls a slime.
      Flow(0, {aim, turn, stomp, Cmd(kWait), rain, rain, rain, turn, stride, Cmd(kCancelMove), rest, Cmd(kLoop, {2, 0}), summon, warp, Cmd(kWait)}),
      Flow(1, {Cmd(kRunScrEffect, {3})}),
      // A fallen character's flows get one pass, which takes one command in
      // turn: the death flow's commands run together, and the word of
      // thanks holds the game by itself.
      Flow(3, {Together(crumble), Together(Cmd(kRunScrEffect, {10})), Together(summonBlock), Together(summonItem),
               Together(Status(kSystem, kSysScore, 1, 5000)), Together(ending), Together(farewell),
               Together(endingGone), Together(Cmd(kStageClear, {3}))}),
  };
  // Asleep, and it has come into view: a hero who stops as soon as he sees
  // it still has it wake and come to him.
  c.m_vFlow[0].m_vCond = {StageVarIs(2, 0), Cond(6, 0, 0, 3)};
  c.m_vFlow[1].m_nAttackGroup = 1;
  c.m_vFlow[1].m_vCond = {StageVarIs(2, 1), Cond(1, 1)};  // awake (or common variable 0 set)
  c.m_vFlow[1].m_nJoin = 1;
  return c;
}

cCharaDef Villager() {
  cCharaDef c = Chara("Villager", 9, 1, 3, 1, false);
  c.m_nInvincible = 1;
  c.m_nBodyPower = 0;
  cFlowCmd give = Cmd(kGetItem, {0, iKey});
  // He speaks when UP is pressed next to him: his messages hold the game
  // until they are confirmed, so walking past him does not stop the hero.
  // The font gives every letter a whole 16-pixel cell: a line holds at most
  // 39 of them on the screen, so his advice is wrapped.
  c.m_vFlow = {
      KeyFlow({3},
              {Say("Welcome to Meadow Land!\nOn the map, X opens the menu:\nsave there, then Auto save ON."),
               Say("Hello!\nArrows walk, Z jumps,\nX shoots, C swings."),
               Cmd(kGameWait, {10}), Picture(1, 30), give},
              false),
  };
  c.m_vFlow[0].m_vCond = {Cond(7, 0, 3)};  // the hero within 3 half blocks
  return c;
}

// A statue that shows off, when UP is pressed next to it, every character
// effect on itself and every screen effect, one a second, then pokes at the
// rest. Its first word holds the game until it is confirmed, so it stands
// on firm ground, out of reach of any pit.
cCharaDef Showcase() {
  cCharaDef c = Chara("Statue", 9, 1, 3, 1, false);
  c.m_nInvincible = 1;
  c.m_nBodyPower = 0;
  c.m_nActArea = 1;
  cFlow show = KeyFlow({3}, {Say("Watch this!")}, false);
  show.m_vCond = {Cond(7, 0, 3)};  // the hero within 3 half blocks
  for (int k = 1; k <= 16; ++k) {
    show.m_vCmd.push_back(Cmd(kRunCharaEffect, {k}));
    show.m_vCmd.push_back(Cmd(kWait));
  }
  for (int k = 1; k <= 13; ++k) {
    show.m_vCmd.push_back(Cmd(kRunScrEffect, {k}));
    show.m_vCmd.push_back(Cmd(kWait));
  }
  cFlowCmd code = Cmd(kRunCode);
  code.m_strText = "C1 = C1 + 1";
  for (cFlowCmd& cmd : std::vector<cFlowCmd>{Cmd(kVanish, {3, 0, 0}), Cmd(kChangeGraphic, {1, 9, 0}), Tint(255, 240, 200, 40, 10),
                                             Cmd(kChangeBackground, {2, 2}), Cmd(kWait), Cmd(kChangeBackground, {2, 2}), code,
                                             Cmd(kArrange, {0, 0, 0, 0, 0}), Cmd(kFlowControl, {0, 2, 2, 0})})
    show.m_vCmd.push_back(cmd);
  // Flow "B": one flow per compare kind on common variable 1, started together
  // by the last command above; each that holds adds one to common variable 2.
  std::vector<cFlow> flows = {show};
  for (int cmp = 0; cmp < 8; ++cmp) {
    cFlow f = Flow(22, {VarOp(0, 2, 1, 1)});
    f.m_nID = 2;
    f.m_vCond = {Cond(4, cmp, 2, 0)};
    f.m_vCond[0].m_nLeftKind = 1;
    f.m_vCond[0].m_nVar = 1;
    flows.push_back(f);
  }
  c.m_vFlow.assign(flows.begin(), flows.end());
  return c;
}

cCharaDef Giant() {
  cCharaDef c = Chara("Giant", 1, 1, 1, 8, false);
  c.m_nGraphicKind = 4;  // the special character image
  c.m_vFlow = {Flow(0, {Move(kGroundTurn, 0, 8, 30)})};
  return c;
}

}  // namespace

std::vector<cCharaDef> CastCharas() {
  std::vector<cCharaDef> v(cCharaCount);
  v[cNone] = cCharaDef();
  v[cHero] = Hero();
  v[cSlime] = Slime();
  v[cBat] = Bat();
  v[cKnight] = Knight();
  v[cBird] = Bird();
  v[cGhost] = Ghost();
  v[cTurret] = Turret();
  v[cGolem] = Golem();
  v[cVillager] = Villager();
  v[cShowcase] = Showcase();
  v[cGiant] = Giant();
  return v;
}

// The database's picture of the extra life's badge (data_database.cpp).
constexpr int kPictureOneUp = 4;

std::vector<cItemDef> CastItems() {
  const int set = 1;
  std::vector<cItemDef> v(iItemCount);
  v[iNone] = cItemDef();
  v[iCoin] = Item("Coin", 1, 1, {Status(kSystem, kSysScore, 1, 10, set), VarOp(1, 1, 1, 1, set)});
  v[iHeart] = Item("Heart", 2, 2, {Status(0, kStHP, 1, 5, set), Cmd(ItemType(kRunCharaEffect), {13}, set)});
  // The gem's switch of the taker's states turns off a fixed facing, which
  // the hero never has: state 0 would take all his HP.
  v[iGem] = Item("Gem", 3, 6, {Status(kSystem, kSysScore, 1, 100, set), Cmd(ItemType(kStatusOp2), {0, 2, 0}, set),
                               Effect(2, set), Cmd(ItemType(kPlaySound), {6}, set)});
  v[iKey] = Item("Key", 4, 7, {Cmd(ItemType(kRunCode), {}, set), Say("The door opens somewhere.", set)});
  v[iKey].m_vCmd[0].m_strText = "S1 = 1";
  v[iStar] = Item("Star", 5, 6, {Cmd(ItemType(kRunScrEffect), {8}, set), Tint(255, 255, 160, 50, 20, set),
                                 Cmd(ItemType(kPlayBgm), {5, 1}, set), Cmd(ItemType(kSetTarget), {}, set)});
  v[iPotion] = Item("Potion", 6, 2, {Status(0, kStSP, 1, 5, set), Cmd(ItemType(kChangeAnimeSet), {0}, set),
                                     Cmd(ItemType(kRunAnime), {2}, set), Cmd(ItemType(kChangeGraphic), {1, 1, 0}, set)});
  // The boots run faster: a flow replaces the taker's walk to the right.
  cFlowCmd change = Cmd(kItemChangeFlows, {0, 0}, set);
  change.m_vFlow = {Flow(0, {Move(kStraight, kDirRight, 50, 1)})};
  change.m_vFlow[0].m_vKeyStep = {HeldKeys({2})};
  change.m_vFlow[0].m_bKeyHold = 1;
  v[iMushroom] = Item("Boots", 7, 2, {change, Cmd(ItemType(kLoop), {1, 0}, set)});
  v[iSword] = Item("Blade", 8, 4, {Cmd(ItemType(kGetItem), {0, iCoin}, set), Cmd(ItemType(kVanish), {1, 1, 0}, set),
                                   Cmd(ItemType(kArrange), {}, set)});
  // The extra life's badge: a second above the hero's head, where it hides
  // nothing of the way ahead.
  cFlowCmd oneUp = Picture(kPictureOneUp, 10, set);
  oneUp.m_vParam[1] = 2;    // at the hero ...
  oneUp.m_vParam[5] = -40;  // ... above his head
  v[iLife] = Item("Extra life", 9, 6, {Status(kSystem, kSysLives, 1, 1, set), oneUp});
  v[iClock] = Item("Clock", 10, 6, {Status(kSystem, kSysTime, 1, 30, set), Cmd(ItemType(kChangeBackground), {2, 2}, set)});
  v[iClock].m_nTakeKind = 1;
  // The goals first close the word kept under message ID 1 (a villager's,
  // the mill's machines', the golem's): a word still counting down would
  // stay over the clear screen, whose frames are frozen.
  const cFlowCmd wordGone = Cmd(ItemType(kMessage), {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 1}, set);
  v[iGoal] = Item("Door", 11, 7, {wordGone, Cmd(ItemType(kGameWait), {5}, set), Cmd(ItemType(kWarp), {}, set),
                                  Cmd(ItemType(kStageClear), {0}, set)});
  v[iGoalWorld] = Item("Flag", 12, 6,
                       {wordGone, Cmd(ItemType(kGameWait), {5}, set), Cmd(ItemType(kStageClear), {3}, set)});
  return v;
}

}  // namespace sample
