#pragma once
// The cast of the sample game: the block, character and item definitions
// that the common palette holds and every stage palette copies.
#include <vector>

#include "records/block_def.h"
#include "records/chara_def.h"
#include "records/item_def.h"

namespace sample {

// Palette positions, shared by the stage maps.
enum BlockId {
  bNone, bGrass, bEarth, bBrick, bStone, bIce, bSpikes, bSpring, bConveyorL, bConveyorR, bLadder,
  bCloud, bWater, bLava, bWood, bPrize, bMetal, bFlag, bCrate, bGoal, bSand, bMuddy, bBlockCount
};
enum CharaId {
  cNone, cHero, cSlime, cBat, cKnight, cBird, cGhost, cTurret, cGolem, cVillager, cShowcase, cGiant, cCharaCount
};
enum ItemId { iNone, iCoin, iHeart, iGem, iKey, iStar, iPotion, iMushroom, iSword, iLife, iClock, iItemCount };

std::vector<cBlockDef> CastBlocks();
std::vector<cCharaDef> CastCharas();
std::vector<cItemDef> CastItems();

}  // namespace sample
