/*
 * Tests a character's body against the 32-pixel map cells and turns hits into wall stops, head
 * bumps, landings or the result 2 for a deadly touch. Each wall, ceiling or floor check samples
 * points along one edge, takes the strongest cell for the character's team and then corrects the
 * body or calls its reaction. The floor check leaves its cell in m_lpFloorBlock, which the special
 * and item block functions read, so it has to run before them. Two further functions hold the hero
 * inside the camera view.
 */
#include "play/tile_collision.h"

#include <algorithm>
#include <cstdint>

#include "app/app_init.h"
#include "app/main_window.h"
#include "core/dtoi.h"
#include "flow/flow_run.h"
#include "play/chara.h"
#include "play/hero.h"
#include "play/item_obj.h"
#include "play/map_block.h"
#include "play/scroll_axis.h"
#include "play/solid_chara.h"
#include "play/stage_lists.h"
#include "records/palette_data.h"
#include "records/palette_ref.h"
#include "records/stage_data.h"
#include "records/system_data.h"

namespace {

// A body flying through blocks meets none of them.
bool PassesBlocks(const cChara& c) { return c.m_bFlying && c.m_nBlockReact == 0; }
// The mode that dies on the first block it touches.
bool DiesOnBlocks(const cChara& c) { return c.m_bFlying && c.m_nBlockReact == 2; }
// The hero reads deadly blocks as deadly; a stage character reads them as solid.
bool IsStageChara(const cChara& c) { return c.m_bStageChara == 1; }
// Landing on a floor is for a body that is not rising, or flies, or when the
// project lets bodies land while rising.
bool MayLand(const cChara& c) {
  return c.m_dSpeedY >= 0 || c.m_bFlying || SystemData.m_bOldFloor != 0;
}

// No cell at all counts as kind 0, the same as an empty one.
int KindOf(cMapBlock* cell, const cChara& c) { return cell ? cell->GetHitKind(c.m_nTeam) : 0; }

// Kinds are ranked as signed bytes: 255 becomes -1 and cannot beat the searches' starting value of
// -1.
int Sign8(int k) { return static_cast<int8_t>(k); }

// The floor and landed cells of a landing: the hero takes the strongest cell
// under its whole bottom edge, others the edge cell.
void SetFloor(cChara& c, cMapBlock* edgeCell) {
  c.m_lpFloorBlock = IsStageChara(c) ? edgeCell : FindFloorCell(c);
  c.m_lpLandedBlock = c.m_lpFloorBlock;
}

// The map cell of a sampled pixel: sampling runs in 64 bits, so a damaged
// position far outside the world only ever names a cell outside the map.
int CellOf(int64_t px) {
  // The shift rounds down, so pixel -1 gives cell -1; a division by 32 would give 0 and name a
  // cell of the map.
  const int64_t c = px >> 5;
  return c < -1 ? -1 : (c > INT32_MAX ? INT32_MAX : static_cast<int>(c));
}

int Left(const cChara& c) { return DtoI(c.m_dX); }
int Top(const cChara& c) { return DtoI(c.m_dY); }
int Right(const cChara& c) { return DtoI(c.m_dRight); }
int Bottom(const cChara& c) { return DtoI(c.m_dBottom); }

}  // namespace

// Takes pixels, not cells, and samples CharaScale + 1 points spaced by the unscaled size less one.
// A body 32 high at y 100 with scale 1 is read at 100 and 131, which are rows 3 and 4. The second
// point serves to tell a vertical edge from a horizontal one, and in the latter to find the
// middle. A slanted pair gives null.
cMapBlock* FindStrongCellOnEdge(const cChara& c, int x1, int y1, int x2, int y2) {
  const int n = CharaScale(c.m_Def) + 1;
  if (n <= 0) return nullptr;
  cMapBlock* best = nullptr;
  int bestKind = -1;
  if (x1 == x2) {
    const int col = x1 >> 5;
    const int64_t step = c.m_nBaseHeight - 1;
    for (int k = 0; k < n; ++k) {
      cMapBlock& cell = MapCellAt(col, CellOf(y1 + k * step));
      const int kind = Sign8(cell.GetHitKind(c.m_nTeam));
      if (kind > bestKind) best = &cell, bestKind = kind;  // ties keep the topmost
    }
    return best;
  }
  if (y1 == y2) {
    const int row = y1 >> 5;
    const int64_t step = c.m_nBaseWidth - 1;
    const int64_t mid = (static_cast<int64_t>(x1) + x2) >> 1;
    int64_t bestDist = 0;
    for (int k = 0; k < n; ++k) {
      const int64_t x = x1 + k * step;
      cMapBlock& cell = MapCellAt(CellOf(x), row);
      const int kind = Sign8(cell.GetHitKind(c.m_nTeam));
      // Among equal kinds the point nearest the middle wins. For an edge from 100 to 131 the
      // middle is 115, so the distances are 15 and 16 and the left cell is kept.
      const int64_t dist = x > mid ? x - mid : mid - x;
      if (kind > bestKind || (kind == bestKind && dist < bestDist))
        best = &cell, bestKind = kind, bestDist = dist;
    }
    return best;
  }
  return nullptr;
}

cMapBlock* FindFloorCell(const cChara& c) {
  const int s = CharaScale(c.m_Def);
  // Makes the number of points odd so that one lies near the middle: scales 1 and 2 give 3 points,
  // scale 3 gives 5.
  const int n = (s & 1) ? s + 2 : s + 1;
  const int64_t step = c.m_nWidth / (n - 1);
  const int64_t x0 = Left(c);
  const int64_t x1 = Right(c);
  const int64_t mid = (x0 + x1) >> 1;
  const int row = Bottom(c) >> 5;
  cMapBlock* best = nullptr;
  int bestKind = -1;
  int64_t bestDist = 0;
  int bestCol = 0;
  for (int k = 0; k < n; ++k) {
    // The last point is set to the right edge itself. With width 32 and 3 points the step is 16,
    // and x0 + 32 would already be one pixel past the body.
    const int64_t x = k == n - 1 ? x1 : x0 + k * step;
    cMapBlock& cell = MapCellAt(CellOf(x), row);
    const int kind = Sign8(cell.GetHitKind(c.m_nTeam));
    const int64_t dist = x > mid ? x - mid : mid - x;
    if (kind > bestKind || (kind == bestKind && dist < bestDist))
      best = &cell, bestKind = kind, bestDist = dist, bestCol = CellOf(x);
  }
  // The floor is kept as the cell itself (stepping onto another cell is told
  // by the address): an empty cell of the map gets a block of its own.
  return best ? &MapCellToWrite(bestCol, row) : nullptr;
}

// Takes cell numbers, not pixels, and reads the four corner cells alone. Ties keep the earlier
// corner, starting at the top left.
cMapBlock* FindStrongCellInBox(int nLeft, int nTop, int nRight, int nBottom, int nTeam) {
  const int corners[4][2] = {{nLeft, nTop}, {nRight, nTop}, {nLeft, nBottom}, {nRight, nBottom}};
  cMapBlock* best = nullptr;
  int bestKind = -1;
  for (const auto& p : corners) {
    cMapBlock& cell = MapCellAt(p[0], p[1]);
    const int kind = Sign8(cell.GetHitKind(nTeam));
    if (kind > bestKind) best = &cell, bestKind = kind;
  }
  return best;
}

int CheckWallLeft(cChara& c) {
  if (PassesBlocks(c)) return 0;
  const int kind = KindOf(FindStrongCellOnEdge(c, Left(c), Top(c), Left(c), Bottom(c)), c);
  if (kind == 1 || (kind == 2 && IsStageChara(c))) {
    // Decided before anything is changed, so a dying body is not moved and starts no block flows.
    if (DiesOnBlocks(c)) return 2;
    c.m_bContactL = 1;
    c.m_dAccelX = 0;
    // With the left edge at 100, 100 & 31 is 4 and the body moves 28 to the right, to 128. A
    // fraction in m_dX is kept.
    c.m_dX += 32 - (Left(c) & 31);  // the left edge on the first column past the wall
    c.OnMovedX();
    c.m_nWallSide = 0;
    // The triggers come after the move, so whatever they start finds the body already out of the
    // wall, with m_nWallSide set.
    c.StartFlowsOnTrigger(kTrigBlock);
    c.StartFlowsOnTrigger(kTrigBlockSide);
    c.StartFlowsOnTrigger(kTrigBlockLeft);
    return 0;
  }
  // Kind 2 gets this far only for a body that is not a stage character, and for that one it is
  // deadly.
  return kind == 2 ? 2 : 0;
}

int CheckWallRight(cChara& c) {
  if (PassesBlocks(c)) return 0;
  const int kind = KindOf(FindStrongCellOnEdge(c, Right(c), Top(c), Right(c), Bottom(c)), c);
  if (kind == 1 || (kind == 2 && IsStageChara(c))) {
    if (DiesOnBlocks(c)) return 2;
    c.m_bContactR = 1;
    c.m_dAccelX = 0;
    // With the right edge at 131, 131 & 31 is 3 and the body moves back by 4, to a right edge of
    // 127.
    c.m_dX -= (Right(c) & 31) + 1;  // the right edge on the last column before the wall
    c.OnMovedX();
    c.m_nWallSide = 1;
    c.StartFlowsOnTrigger(kTrigBlock);
    c.StartFlowsOnTrigger(kTrigBlockSide);
    c.StartFlowsOnTrigger(kTrigBlockRight);
    return 0;
  }
  return kind == 2 ? 2 : 0;
}

namespace {

int BothInOrder(cChara& c, int (*first)(cChara&), int (*second)(cChara&)) {
  // A death in the first check skips the second. Otherwise the second check works on the position
  // the first one has corrected.
  if (first(c) == 2) return 2;
  return second(c) == 2 ? 2 : 0;
}

}  // namespace

int CheckWallsX(cChara& c) {
  if (PassesBlocks(c)) return 0;
  const bool stopped = c.m_bFlying && c.m_nBlockReact == 1;
  // The side the body moves toward is tested first, so its correction comes before the opposite
  // test. A flyer stopped by blocks starts on the right whatever its speed, and a walker at speed
  // 0 starts on the left.
  if (stopped || c.m_dSpeedX > 0) return BothInOrder(c, CheckWallRight, CheckWallLeft);
  return BothInOrder(c, CheckWallLeft, CheckWallRight);
}

// Needs no test for passing through blocks, since both checks make it themselves.
int CheckWallsBothX(cChara& c) { return BothInOrder(c, CheckWallRight, CheckWallLeft); }

int CheckCeiling(cChara& c) {
  if (PassesBlocks(c)) return 0;
  const int kind = KindOf(FindStrongCellOnEdge(c, Left(c), Top(c), Right(c), Top(c)), c);
  if (kind == 1 || (kind == 2 && IsStageChara(c))) {
    if (DiesOnBlocks(c)) return 2;
    // A stage character bumps its head on a deadly ceiling as on a solid one.
    c.HeadBump();
    return 0;
  }
  return kind == 2 ? 2 : 0;
}

int CheckFloor(cChara& c) {
  if (PassesBlocks(c)) return 0;
  cMapBlock* cell = FindStrongCellOnEdge(c, Left(c), Bottom(c), Right(c), Bottom(c));
  // Set before the landing is decided. A rising body that may not land therefore keeps this cell
  // as its floor although Land was not called.
  c.m_lpFloorBlock = cell;
  const int kind = KindOf(cell, c);
  if (kind == 0) {
    c.m_lpFloorBlock = nullptr;
    // Walking off a ledge a body keeps its footing for eight frames.
    if (++c.m_nNoGroundCount >= StageData.m_nFallWait) {
      // The counter goes up by one per check and is not reset here. Counted from 0, a wait of 8
      // lets seven checks pass and starts the fall on the eighth. Stage characters fall even while
      // m_bRiding is set; for other bodies it holds the fall back.
      if (IsStageChara(c)) {
        c.m_bFalling = 1;
      } else if (!c.m_bRiding) {
        if (auto* h = dynamic_cast<cHero*>(&c)) h->m_bJumpReady = 1;
        c.m_bFalling = 1;
      }
    }
    return 0;
  }
  if (kind == 1) {
    if (DiesOnBlocks(c)) return 2;
    if (MayLand(c)) {
      SetFloor(c, cell);
      c.Land();
    }
    return 0;
  }
  if (kind == 2) {
    // Recorded before the deadly result goes out, so the caller can still see which cell was
    // touched.
    c.m_lpLandedBlock = cell;
    if (!IsStageChara(c)) return 2;
    if (DiesOnBlocks(c)) return 2;
    if (MayLand(c)) {
      SetFloor(c, cell);
      c.Land();
    }
  }
  return 0;
}

int CheckWallsY(cChara& c) {
  // Cleared before any early exit, so a body that passes through blocks, or dies at the ceiling
  // before the floor is read, is left with no floor cell.
  c.m_lpFloorBlock = nullptr;
  if (PassesBlocks(c)) return 0;
  const bool stopped = c.m_bFlying && c.m_nBlockReact == 1;
  if (stopped || c.m_dSpeedY > 0) return BothInOrder(c, CheckFloor, CheckCeiling);
  return BothInOrder(c, CheckCeiling, CheckFloor);
}

// Unlike CheckFloor, an empty floor changes nothing here: the no-ground counter and m_lpFloorBlock
// stay as they are, and no fall begins. After a landing the ceiling is still tested.
int CheckWallsBothY(cChara& c) {
  if (PassesBlocks(c)) return 0;
  cMapBlock* cell = FindStrongCellOnEdge(c, Left(c), Bottom(c), Right(c), Bottom(c));
  const int kind = KindOf(cell, c);
  if (kind == 1 || (kind == 2 && IsStageChara(c))) {
    if (DiesOnBlocks(c)) return 2;
    if (!MayLand(c)) return 0;  // rising into a floor: the ceiling is not tested either
    SetFloor(c, cell);
    c.Land();
  } else if (kind == 2) {
    SetFloor(c, cell);
    return 2;
  }
  return CheckCeiling(c);
}

void ClampToViewX(cHero& h) {
  const cScrollAxis& ax = PlayScrollX();
  // A walking hero under a camera that does not scroll by itself is not held to the view.
  if (!(ax.m_bAuto || h.m_bFlying)) return;
  h.ScreenRect();
  bool moved = false;
  // The sprite's left plus the offset is the body's left on the screen. The right side below
  // subtracts the same offset, so it takes the sprite margins as equal.
  if (h.m_rcScreen[0] + h.m_nOffsetX < 0) {
    h.m_bContactL = 1;
    h.m_dX = ax.m_dPos;
    moved = true;
  } else if (h.m_rcScreen[2] - h.m_nOffsetX + 1 >= 640) {
    h.m_bContactR = 1;
    // The extra pixel keeps the test from firing again at once: with width 32 the right edge lands
    // on screen column 638, while the test starts at 639.
    h.m_dX = ax.m_dPos + 640 - h.m_nWidth - 1;
    moved = true;
  }
  if (moved) h.OnMovedX();
}

int ClampToViewY(cHero& h) {
  const cScrollAxis& ay = PlayScrollY();
  if (!(ay.m_bAuto || h.m_bFlying)) return 0;
  h.ScreenRect();
  int result = 0;
  bool moved = false;
  // A hero held at the top gets the contact flag and is moved, but the result stays 0 whether it
  // walks or flies.
  if (h.m_rcScreen[1] + h.m_nOffsetY < 0) {
    h.m_bContactU = 1;
    h.m_dY = ay.m_dPos;
    moved = true;
  } else if (h.m_rcScreen[3] - h.m_nOffsetY + 1 >= 480) {
    h.m_bContactD = 1;
    h.m_dY = ay.m_dPos + 480 - h.m_nHeight - 1;
    moved = true;
    if (!h.m_bFlying) result = 2;  // pushed out at the bottom by the camera
  }
  if (moved) h.OnMovedY();
  return result;
}

void StickToGround(cChara& c) {
  if (SystemData.m_bOldGroundStick) {
    if (c.m_dSpeedY >= 0) c.m_dSpeedY += 1;
    return;
  }
  const double n = StageData.m_dSubSteps;
  // Applies to a body that is hardly falling, at most one pixel per frame. With 4 sub-steps that
  // is a speed from 0 to 0.25, so rising and fast falling bodies are left alone.
  if (!(c.m_dSpeedY >= 0 && c.m_dSpeedY <= 1 / n)) return;
  if (c.m_bRiding || c.m_bFalling) return;
  // A step down just ahead: follow it instead of walking off into the air.
  const int row = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(Bottom(c)) + 4, INT32_MAX));
  // Despite its name, `row` is a pixel, 4 below the bottom edge. The sides are taken where the
  // next x step will put them.
  cMapBlock* cell = FindStrongCellOnEdge(c, DtoI(c.m_dX + c.m_dSpeedX), row,
                                         DtoI(c.m_dRight + c.m_dSpeedX), row);
  // 7 / n is 7 pixels per frame: 1.75 per sub-step with 4 sub-steps.
  if (KindOf(cell, c) != 0) c.m_dSpeedY = 7 / n;
}

int ApplySpecialBlock(cHero& h) {
  if (h.m_bFlying) return 0;
  const int n = StageData.m_nSubSteps;
  // The block is read again only when the timer has run out. A timed effect starts in this same
  // call and runs for n sub-steps, which is one frame.
  if (h.m_lpFloorBlock && h.m_nSpecialTimer == 0 && h.m_lpFloorBlock->GetHitKind(h.m_nTeam) != 0) {
    const cMapBlock& b = *h.m_lpFloorBlock;
    switch (b.m_nSpecial) {
      case 1: {
        RequestSound(10);
        // The low byte is read as signed, so 0xFE means -2 half blocks.
        h.m_dSpeedY = JumpSpeedForHalfBlocks(h, static_cast<int8_t>(b.m_nSpecialValue & 0xFF));
        h.m_bJumping = h.m_bRiseOver = 1;
        h.m_bJumpReady = 0;
        // Worked out from the new jump speed, so it must follow the line that sets m_dSpeedY.
        h.m_nJumpHold = JumpRiseSteps(h.m_dSpeedY);
        break;
      }
      case 2:
        h.m_bFlagBlock = 1;
        break;
      case 3:
        h.m_nSpecialKind = 3;
        // A value of 50 gives 0.5, and this multiplies the speed again on each sub-step of the
        // timer.
        h.m_dSpecialFactor = b.m_nSpecialValue * 0.01;
        h.m_nSpecialTimer = n;
        break;
      case 4:
      case 5:
        h.m_nSpecialKind = b.m_nSpecial;
        // A value of 10 with 4 sub-steps gives 0.25 per sub-step, which adds up to 1 over the
        // frame.
        h.m_dSpecialFactor = b.m_nSpecialValue * 0.1 / n;
        h.m_nSpecialTimer = n;
        break;
      default:
        break;
    }
    // Stands outside the switch, so plain blocks clear the flag as well; with no floor under the
    // hero it stays as it was.
    if (b.m_nSpecial != 2) h.m_bFlagBlock = 0;
  }
  if (h.m_nSpecialTimer > 0) {
    switch (h.m_nSpecialKind) {
      case 3:
        h.m_dSpeedX *= h.m_dSpecialFactor;
        break;
      case 4:
        h.m_dSpeedX -= h.m_dSpecialFactor;
        // Acceleration against the push is dropped, while acceleration along with it is kept.
        if (h.m_dAccelX > 0) h.m_dAccelX = 0;
        break;
      case 5:
        h.m_dSpeedX += h.m_dSpecialFactor;
        if (h.m_dAccelX < 0) h.m_dAccelX = 0;
        break;
      default:
        break;
    }
    if (--h.m_nSpecialTimer == 0) StickToGround(h);
  }
  return 0;
}

// Item blocks hand their item over through the same path as every other item.
int (*gApplyBlockItem)(cHero& hero, const cItemDef& item) = &GiveItemAtOnce;

namespace {

// Lends pointers to the stage's own palette lists for the lookup, next to the common palette. A
// null result means that no item is given.
const cItemDef* GetBlockItem(const cMapBlock& b) {
  const cPaletteLists stage{&StageData.m_vPalBlocks, &StageData.m_vPalCharas, &StageData.m_vPalItems};
  return GetItemData(CommonPalette.Lists(), stage, b.m_nItemKind, b.m_nItemIndex);
}

}  // namespace

int CheckItemBlock(cHero& h) {
  if (h.m_bFlying) return 0;
  bool given = false;
  if (h.m_lpFloorBlock && h.m_nItemBlockWait == 0 && h.m_lpFloorBlock->GetHitKind(h.m_nTeam) != 0) {
    const cMapBlock& b = *h.m_lpFloorBlock;
    const cItemDef* item = b.m_nItemKind ? GetBlockItem(b) : nullptr;
    if (item) {
      if (gApplyBlockItem) {
        const int r = gApplyBlockItem(h, *item);
        // Leaves before the wait is set, so a hand-over with a nonzero result does not start the
        // one-second pause.
        if (r != 0) return r;
      }
      h.m_nItemBlockWait = 60 * StageData.m_nSubSteps;  // one second
      given = true;
    }
  }
  if (h.m_nItemBlockWait > 0) {
    if (h.m_bFalling) {
      // Falling ends the wait, so landing on the same block again can give its item without the
      // pause.
      h.m_nItemBlockWait = 0;
    } else {
      --h.m_nItemBlockWait;
      // Stepping onto another block gives its item at once.
      if (!given && h.m_lpFloorBlock && h.m_lpLandedBlock != h.m_lpLandedBlockPrev) {
        // The item test has already run in this call, so the new block's item comes with the next
        // one.
        h.m_nItemBlockWait = 0;
        StickToGround(h);
      }
    }
  }
  return 0;
}

// Reads the stored cell numbers, so the position must have been clamped on both axes beforehand.
// Solid and deadly cells block alike here, whoever the body is, and solid characters are asked
// only when the map leaves the place free.
int IsBlockedAt(cChara& c) {
  if (PassesBlocks(c)) return 0;
  cMapBlock* cell = FindStrongCellInBox(c.m_nCellLeft, c.m_nCellTop, c.m_nCellRight,
                                        c.m_nCellBottom, c.m_nTeam);
  if (KindOf(cell, c) != 0) return 1;
  return HitsSolidChara(c, Charas);
}
