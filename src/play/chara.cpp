/*
 * Keeps a stage character's state consistent: its links to other characters and shots, its
 * position, vertical motion and knock-back, its HP and SP, and the count of flow commands held by
 * characters alive. Links are two-way, so code that sets or drops a target or parent also edits
 * the other side's m_vLinkedBy; slots 0-3 there mean targets and 4 means parent. Position setters
 * change m_dX or m_dY and then call OnMovedX or OnMovedY, which derived classes override to
 * refresh what depends on the body. Speeds and knock-back are in pixels per sub-step, so the
 * formulas lean on the gravity and sub-step counts in StageData.
 */
#include "play/chara.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "core/dtoi.h"
#include "flow/flow_run.h"
#include "play/map_block.h"
#include "play/scroll_axis.h"
#include "play/shot.h"
#include "play/stage_geom.h"
#include "play/stage_lists.h"
#include "records/stage_data.h"
#include "records/system_data.h"
#include "records/system_switches.h"

namespace {

// Takes out every entry equal to l; a list without one is left as it was, so callers need not
// check first.
void RemoveLink(cVector<LinkRef>& v, const LinkRef& l) {
  v.erase(std::remove_if(v.begin(), v.end(), [&](const LinkRef& e) { return e.IsSameLink(l); }),
          v.end());
}

// The hero of the stage in play, or null.
cChara* PlayHero() { return Players.empty() ? nullptr : &Players.front(); }

// The flow commands every character alive holds (characters live on the
// frame thread; atomic so that tests making characters elsewhere stay sound).
std::atomic<int64_t> HeldCmdsTotal{0};

}  // namespace

int64_t FlowCmdCount(const cVector<cFlow>& flows) {
  int64_t n = 0;
  for (const cFlow& f : flows) n += static_cast<int64_t>(f.m_vCmd.size());
  return n;
}

int64_t cChara::HeldFlowCmdsTotal() { return HeldCmdsTotal.load(std::memory_order_relaxed); }

// Adds only the difference from the last count, so it may be called again at any time: a character
// counted at 12 commands that now holds 15 raises the total by 3. The destructor takes off
// m_nHeldCmds, the figure last added, which keeps the total balanced even if the flows changed
// since.
void cChara::CountHeldFlowCmds() {
  const int64_t n = FlowCmdCount(m_Def.m_vFlow);
  HeldCmdsTotal.fetch_add(n - m_nHeldCmds, std::memory_order_relaxed);
  m_nHeldCmds = n;
}

cChara::cChara() { m_nWallSide = 0; }

cChara::~cChara() {
  HeldCmdsTotal.fetch_sub(m_nHeldCmds, std::memory_order_relaxed);
  // A temporary copy holds the pointers of the character it copies and must
  // not take them away from it.
  if (!m_bIsCopy) UnlinkAll();
}

// Works in three passes: those who point here, those this character points to, then its shots. The
// first pass clears a slot only if it still holds this character, so an outdated entry cannot wipe
// a newer target. It edits the others' slots but not m_vLinkedBy itself, which is being walked.
void cChara::UnlinkAll() {
  for (const LinkRef& l : m_vLinkedBy) {
    cChara* other = l.lpChara;
    if (!other) continue;
    if (l.nSlot >= 0 && l.nSlot < 4) {
      if (static_cast<size_t>(l.nSlot) < other->m_vTarget.size() && other->m_vTarget[l.nSlot] == this)
        other->m_vTarget[l.nSlot] = nullptr;
    } else if (l.nSlot == 4 && other->m_lpParent == this) {
      other->m_lpParent = nullptr;
    }
  }
  m_vLinkedBy.clear();
  for (int slot = 0; slot < static_cast<int>(m_vTarget.size()) && slot < 4; ++slot) {
    cChara* t = m_vTarget[slot];
    if (!t) continue;
    RemoveLink(t->m_vLinkedBy, LinkRef{this, slot});
    m_vTarget[slot] = nullptr;
  }
  if (m_lpParent) {
    RemoveLink(m_lpParent->m_vLinkedBy, LinkRef{this, 4});
    m_lpParent = nullptr;
  }
  // Only shots are linked here: kind 0 targets this character, kind 4 is
  // owned by it.
  for (const ChildRef& r : m_vChild) {
    cShot* shot = static_cast<cShot*>(r.lpObj);
    if (!shot) continue;
    if (r.nKind == 0 && shot->m_lpTarget == this) shot->m_lpTarget = nullptr;
    else if (r.nKind == 4 && shot->m_lpOwner == this) shot->m_lpOwner = nullptr;
  }
  m_vChild.clear();
}

// A null lpDef keeps the present definition and leaves HP and SP at 0. The old links must go
// before the lists are emptied, because UnlinkAll finds the other side through them.
void cChara::Reset(const cCharaDef* lpDef, double dStartX, double dStartY, int16_t nLevel) {
  m_nLevel = nLevel;
  // The links go both ways: emptying only this side would leave the others
  // holding entries that name this character.
  if (!m_bIsCopy) UnlinkAll();
  // A temporary copy skipped UnlinkAll, so its borrowed lists are dropped here without touching
  // the characters they name.
  m_vLinkedBy.clear();
  m_vChild.clear();
  m_vTarget.assign(4, nullptr);
  m_lpParent = nullptr;
  m_nFlowSerial = 0;
  m_vGroupRunning.assign(27, 0);
  m_vGroupEnded.assign(27, 0);
  m_vGroupStartedNow.assign(27, 0);
  m_bGroupEnded = 0;
  m_bFlowDeleted = 0;
  m_dStartX = dStartX;
  m_dStartY = dStartY;
  m_dKnockX = m_dKnockY = 0;
  m_bKnockedBack = 0;
  m_dKnockYPrev = 0;
  m_bGravityOff = 0;
  m_nWallSide = -1;
  m_bFalling = 1;
  m_bRiseOver = m_bJumping = m_nHitWork = m_bJumpBlocked = m_nNoGroundCount = 0;
  m_lpFloorBlock = m_lpLandedBlock = m_lpLandedBlockPrev = nullptr;
  m_nCountDown = 0;
  std::fill(std::begin(m_nMoveWork), std::end(m_nMoveWork), 0);
  m_bDead = m_nDeathFrames = 0;
  m_bContactL = m_bContactR = m_bContactU = m_bContactD = 0;
  m_bPushedAside = m_bRiding = m_nRideSerial = 0;
  m_nHP = m_nSP = 0;
  m_HPGauge = cGauge{};
  m_SPGauge = cGauge{};
  m_vCharaVar.assign(9, 0);
  if (lpDef) {
    // The caller may pass the character's own definition to restart it; copying it onto itself is
    // skipped.
    if (lpDef != &m_Def) m_Def = *lpDef;
    CountHeldFlowCmds();
    m_nHP = m_Def.m_nMaxHP;
    m_nSP = m_Def.m_nMaxSP;
  }
  m_bScrollSync = m_Def.m_bScrollSync;
  m_bVanish = 0;
  m_bHideNow = 0;
  // The view radius is stored in half blocks, 0-40.
  m_nViewRadius = std::min<int>(m_Def.m_nViewRange, 40) * 16;
  // Percent to a fraction, divided by the stored sub-step square, as in PercentPerFrame.
  m_dFriction = m_Def.m_nStopEase * 0.01 / StageData.m_dSubSteps2;
  m_FxRun.Clear();
  // A permanent character effect of the definition runs from the start.
  if (m_Def.m_nStartFx != 0) m_FxRun.Start(m_Def.m_nStartFx, m_Def.m_nStartFxMode, m_Def.m_bStartFxLoop);
  m_nInvincible = 0;
  m_lInvincibleFrom.clear();
  SetAnimeSet(m_Def.m_nAnimeSet, 1);
  m_lAnimeRun.clear();
  m_bAttackForParent = 0;
  m_nParentFlowId = 0;
}

// Links are taken over as plain pointers, and no back-links are added for this object in the
// characters it names. m_bIsCopy is not carried over: this object's own value still decides
// whether its destructor and Reset unlink.
void cChara::CopyChara(const cChara& o) {
  if (&o == this) return;
  cStageObj::CopyFrom(o);
  m_vTarget = o.m_vTarget;
  m_lpParent = o.m_lpParent;
  m_vLinkedBy = o.m_vLinkedBy;
  m_vChild = o.m_vChild;
  m_bAttackForParent = o.m_bAttackForParent;
  m_nParentFlowId = o.m_nParentFlowId;
  m_Def = o.m_Def;
  // The held count belongs to each object, so it is counted anew rather than copied; the total
  // then includes this copy's commands until it is destroyed.
  CountHeldFlowCmds();
  m_nFlowSerial = o.m_nFlowSerial;
  m_vFlowRun = o.m_vFlowRun;
  // The copied run states still point into the other's flows.
  if (m_vFlowRun.size() == m_Def.m_vFlow.size()) ReindexFlows();
  m_vGroupRunning = o.m_vGroupRunning;
  m_vGroupEnded = o.m_vGroupEnded;
  m_vGroupStartedNow = o.m_vGroupStartedNow;
  m_bGroupEnded = o.m_bGroupEnded;
  m_bFlowDeleted = o.m_bFlowDeleted;
  m_dStartX = o.m_dStartX;
  m_dStartY = o.m_dStartY;
  m_bCmdMoved = o.m_bCmdMoved;
  m_dKnockX = o.m_dKnockX;
  m_dKnockY = o.m_dKnockY;
  m_bKnockedBack = o.m_bKnockedBack;
  m_dKnockYPrev = o.m_dKnockYPrev;
  m_nWallSide = o.m_nWallSide;
  m_bFalling = o.m_bFalling;
  m_bRiseOver = o.m_bRiseOver;
  m_bJumping = o.m_bJumping;
  m_nHitWork = o.m_nHitWork;
  m_bJumpBlocked = o.m_bJumpBlocked;
  m_nNoGroundCount = o.m_nNoGroundCount;
  m_lpFloorBlock = o.m_lpFloorBlock;
  m_lpLandedBlock = o.m_lpLandedBlock;
  m_lpLandedBlockPrev = o.m_lpLandedBlockPrev;
  m_nCountDown = o.m_nCountDown;
  std::copy(std::begin(o.m_nMoveWork), std::end(o.m_nMoveWork), m_nMoveWork);
  m_bDead = o.m_bDead;
  m_nDeathFrames = o.m_nDeathFrames;
  m_bContactL = o.m_bContactL;
  m_bContactR = o.m_bContactR;
  m_bContactU = o.m_bContactU;
  m_bContactD = o.m_bContactD;
  m_bPushedAside = o.m_bPushedAside;
  m_bRiding = o.m_bRiding;
  m_nRideSerial = o.m_nRideSerial;
  std::copy(std::begin(o.m_RideRect), std::end(o.m_RideRect), m_RideRect);
  std::copy(std::begin(o.m_SavedRect), std::end(o.m_SavedRect), m_SavedRect);
  std::copy(std::begin(o.m_PrevRect), std::end(o.m_PrevRect), m_PrevRect);
  m_nHP = o.m_nHP;
  m_HPGauge = o.m_HPGauge;
  m_nSP = o.m_nSP;
  m_SPGauge = o.m_SPGauge;
  m_vCharaVar = o.m_vCharaVar;
  m_nInvincible = o.m_nInvincible;
  m_lInvincibleFrom = o.m_lInvincibleFrom;
  m_lAnimeRun = o.m_lAnimeRun;
  m_FxRun = o.m_FxRun;
  m_bVanish = o.m_bVanish;
  m_bActiveNow = o.m_bActiveNow;
  m_nViewRadius = o.m_nViewRadius;
  m_bHideNow = o.m_bHideNow;
  m_HitChara = o.m_HitChara;
  m_HitShot = o.m_HitShot;
}

// The body grows upward. From scale 1 to 2 with a base height of 28, m_dY drops by 28 while the
// height goes from 28 to 56, so the bottom stays put. Shrinking gives a negative d and lowers the
// top instead.
void cChara::OnScaleChanged(int nNew, int nOld) {
  if (nNew == nOld) return;
  const int d = nNew - nOld;
  if (ScaleKeepsBody(SystemData)) m_dY -= d * m_nBaseHeight;  // the body's bottom stays
  else m_dY -= d * (m_nBaseSpriteH - m_nBaseOffsetY);       // the sprite's bottom stays
  OnMovedY();
}

// Shifts by the distance from the present centre, taken from the whole-pixel m_rcScreen, so that
// rect must be up to date. With its left at 100 and a sprite 32 wide the centre is 116; asking for
// 120 adds 4 to m_dX.
void cChara::SetCenterX(double x) {
  const int c = m_rcScreen[0] + (m_nSpriteW >> 1);
  m_dX += x - c;
  OnMovedX();
}

void cChara::SetCenterY(double y) {
  const int c = m_rcScreen[1] + (m_nSpriteH >> 1);
  m_dY += y - c;
  OnMovedY();
}

void cChara::SetCenter(double x, double y) {
  SetCenterX(x);
  SetCenterY(y);
}

// lpRun may be null, and then only the position changes.
void cChara::SetCenterByContact(double x, double y, cFlowCmdRun* lpRun) {
  SetCenter(x, y);
  if (lpRun) lpRun->ClearPendingSpeeds();
}

void cChara::SetCenterXByContact(double x, cFlowCmdRun* lpRun) {
  SetCenterX(x);
  if (lpRun) lpRun->ClearPendingSpeeds();
}

void cChara::SetCenterYByContact(double y, cFlowCmdRun* lpRun) {
  SetCenterY(y);
  if (lpRun) lpRun->ClearPendingSpeeds();
}

// The cell's centre is 16 and its bottom 32; subtracting the offset makes them relative to the
// body. With offsets of 4 and a 20 x 20 box, x is 16 - 4 - 10 = 2, and y is 2 when centred or 32 -
// 4 - 20 = 8 when bottom-aligned.
void cChara::SetBodyHitBox(int bBottom, int w, int h) {
  const int x = 16 - m_nOffsetX - (w >> 1);
  const int y = bBottom ? 32 - m_nOffsetY - h : 16 - m_nOffsetY - (h >> 1);
  m_HitChara.Set(x, y, w, h);
}

int cChara::OverlapsRect(double l, double t, double r, double b) const {
  return m_dX <= r && l <= m_dRight && m_dY <= b && t <= m_dBottom;
}

void cChara::KnockbackStepY() {
  if (m_dKnockY != 0) {
    if (m_bFlying) {
      m_dSpeedY += m_dKnockY;
    } else if (m_dKnockY > 0 && IsOnGround()) {
      m_dKnockY = 0;  // a push down into solid ground comes to nothing
    } else {
      // Swaps the previous sub-step's share for the present one, so the speed holds the knock-back
      // once and not a growing sum: speed -2 with shares -5 before and -4 now gives -2 + 5 - 4 =
      // -1.
      m_dSpeedY = m_dSpeedY - m_dKnockYPrev + m_dKnockY;
    }
  }
  // Must come last, after the old value was used above.
  m_dKnockYPrev = m_dKnockY;
}

namespace {

// Loses 1/N per sub-step, which is 1 per frame, and stops at 0 instead of crossing it: with N = 4,
// a rest of 0.1 becomes 0, not -0.15.
void DecayToZero(double& v) {
  if (v == 0) return;
  const double step = 1.0 / StageData.m_dSubSteps;
  if (v > 0) v = v - step < 0 ? 0 : v - step;
  else v = v + step > 0 ? 0 : v + step;
}

}  // namespace

void cChara::DecayKnockX() { DecayToZero(m_dKnockX); }
void cChara::DecayKnockY() { DecayToZero(m_dKnockY); }

void cChara::ApplyGravity() {
  // Gravity also waits while an upward knock-back lasts.
  if (m_bFlying || m_bRiding || m_bGravityOff || m_dKnockY < 0) return;
  m_dSpeedY += StageData.m_dGravityStep;
}

int cChara::IsOnGround() const {
  if (m_bRiding) return 1;
  // The block is asked again on each call, so one that no longer stops this team ceases to count
  // as ground.
  return m_lpFloorBlock && m_lpFloorBlock->GetHitKind(m_nTeam) != 0;
}

// The bottom edge must already be inside the block's cell. The triggers come last, so the flows
// they start find the character already settled on the block.
void cChara::Land() {
  m_dSpeedY = 0;
  m_dAccelY = 0;
  m_bContactD = 1;
  m_nNoGroundCount = 0;
  m_bFalling = m_bJumping = m_bRiseOver = m_bKnockedBack = 0;
  if (m_bStageChara) m_bJumpBlocked = 0;
  // Lifts the bottom to the last pixel above the cell: at 325 the remainder is 5, so it moves up 6
  // to 319. A bottom already at 319 would be lifted by a whole 32.
  m_dY -= (DtoI(m_dBottom) & 31) + 1;
  OnMovedY();
  StartFlowsOnTrigger(kTrigBlock);
  StartFlowsOnTrigger(kTrigBlockVert);
  StartFlowsOnTrigger(kTrigBlockDown);
}

void cChara::HeadBump() {
  m_bRiseOver = m_bJumping = m_bContactU = m_bJumpBlocked = 1;
  m_dSpeedY = 0;
  m_dAccelY = 0;
  if (!HeadBumpKeepsKnock(SystemData)) m_dKnockY = 0;
  // Lowers the top to the first pixel under the cell: at 300 the remainder is 12, so it moves down
  // 20 to 320.
  m_dY += 32 - (DtoI(m_dY) & 31);
  OnMovedY();
  StartFlowsOnTrigger(kTrigBlock);
  StartFlowsOnTrigger(kTrigBlockVert);
  StartFlowsOnTrigger(kTrigBlockUp);
}

// A knock-back still acting vertically keeps its speed; otherwise the character leaves its ride
// with none.
void cChara::StopRiding(int bKeep) {
  m_bRiding = 0;
  if (m_dKnockY == 0) m_dSpeedY = 0;
  if (bKeep) m_bPushedAside = 1;
}

void cChara::ClearContacts() { m_bContactL = m_bContactR = m_bContactU = m_bContactD = 0; }

void cChara::SavePosition() {
  m_SavedRect[0] = m_dX;
  m_SavedRect[1] = m_dY;
  m_SavedRect[2] = m_dRight;
  m_SavedRect[3] = m_dBottom;
}

// Puts back the four edges as SavePosition left them and does not call the moved hooks.
void cChara::RestorePosition() {
  m_dX = m_SavedRect[0];
  m_dY = m_SavedRect[1];
  m_dRight = m_SavedRect[2];
  m_dBottom = m_SavedRect[3];
}

void cChara::SetTileX(int nCol) {
  m_dX = (nCol + PlayScrollX().m_nBorder) * 32 + m_nBaseOffsetX + 0.5;
  const int s = CharaScale(m_Def);
  if (s != 1) {
    // Keeps the centre where scale 1 had it: a body 24 wide at scale 2 is 48 wide and starts 12
    // further left. That may pass the stage's edge, hence the check that follows.
    m_dX -= (s - 1) * (m_nBaseWidth >> 1);
    KeepInStageX(2);
  }
  OnMovedX();
}

void cChara::SetTileY(int nRow) {
  m_dY = (nRow + PlayScrollY().m_nBorder) * 32 + m_nBaseOffsetY;
  // The row places the body at scale 1; this then raises it for its real scale. At scale 1 it
  // returns at once without the moved hook, so OnMovedY is still called below.
  OnScaleChanged(CharaScale(m_Def), 1);
  OnMovedY();
}

void cChara::SetTilePos(int nCol, int nRow) {
  SetTileX(nCol);
  SetTileY(nRow);
}

namespace {

// The take-off speed that rises h pixels under the stage's gravity (negative
// is upward). A negative height (a damaged spring) has no real speed: it
// jumps by nothing rather than turn every position into NaN.
double JumpSpeedFor(double h) {
  const double g = StageData.m_dGravityStep;
  // Solves for a rise made in steps, with gravity added before each move. For g = 1 and h = 10 the
  // root is 9 and the speed -5; the moves are then -4, -3, -2 and -1, which add up to 10.
  const double r = g * (g + 8 * h);
  return (-g - std::sqrt(r > 0 ? r : 0)) * 0.5;
}

}  // namespace

double cChara::JumpSpeedForHeight(double h) const {
  const double v = JumpSpeedFor(h);
  if (m_bStageChara) return v;
  // The hero's jump is tuned down a little for strong gravity.
  return v * (0.99 - StageData.m_dGravity * 0.025);
}

int HblToDot(int8_t h) { return h * 16; }

double PercentPerFrame(int16_t p) { return p * 0.01 / StageData.m_dSubSteps2; }

double JumpSpeedForHalfBlocks(const cChara& c, int8_t h) { return c.JumpSpeedForHeight(h * 16); }

int JumpRiseSteps(double v) {
  const double g = StageData.m_dGravityStep;
  // Without gravity nothing comes down: the rise lasts the one frame.
  if (g == 0) return StageData.m_nSubSteps;
  // v is negative when rising, so -v / g counts the steps until the speed is used up: v = -5, g =
  // 1 and N = 4 give 4 + 5 = 9.
  return DtoI(StageData.m_dSubSteps - v / g);
}

// Both divisions drop their remainder: 100 sub-steps at N = 4 are 25 frames, then 4 groups of six,
// and the result is 5. The added 1 keeps a short jump from giving 0.
int JumpRiseTenths(const cChara& c, int8_t h) {
  return JumpRiseSteps(JumpSpeedForHalfBlocks(c, h)) / StageData.m_nSubSteps / 6 + 1;
}

void SetCharaTarget(cChara& c, int nSlot, cChara* t, int nClearMode) {
  if (nClearMode == 0 && !t) return;  // the old target stays
  cChara*& slot = c.m_vTarget.At(nSlot);
  // A bad slot was reported and reads as slot 0; the links say so too.
  if (nSlot < 0 || static_cast<size_t>(nSlot) >= c.m_vTarget.size()) nSlot = 0;
  // The old target loses its back-link before the slot is overwritten, since afterwards nothing
  // here would name it.
  if (slot) {
    RemoveLink(slot->m_vLinkedBy, LinkRef{&c, nSlot});
    slot = nullptr;
  }
  if (!t) return;
  slot = t;
  const LinkRef l{&c, nSlot};
  for (const LinkRef& e : t->m_vLinkedBy)
    if (e.IsSameLink(l)) return;
  t->m_vLinkedBy.push_back(l);
}

namespace {

void AddLinkOnce(cVector<LinkRef>& v, const LinkRef& l) {
  for (const LinkRef& e : v)
    if (e.IsSameLink(l)) return;
  v.push_back(l);
}

}  // namespace

// Meant for a character whose slot 0 and parent are free, as after Reset: back-links of an earlier
// target or parent are not removed here. With no player the target is null.
void cChara::SetDefaultLinks(cChara* lpParent) {
  cChara* hero = PlayHero();
  if (m_vTarget.size() < 4) m_vTarget.resize(4, nullptr);
  m_vTarget[0] = hero;
  if (hero) AddLinkOnce(hero->m_vLinkedBy, LinkRef{this, 0});
  m_lpParent = lpParent;
  if (lpParent) AddLinkOnce(lpParent->m_vLinkedBy, LinkRef{this, 4});
}

// A gain is first cut to the room left, so the gauge shows what was really gained: 95 of 100 plus
// 20 counts as 5. When HP reaches 0 it returns before the gauge is shown.
int cChara::ChangeHP(int nDelta, int bForce, int bGauge) {
  if (!bForce && nDelta <= 0 && m_Def.m_nInvincible) return 0;
  const int maxHP = m_Def.m_nMaxHP;
  if (nDelta > 0) nDelta = std::min(nDelta, maxHP - m_nHP);
  // The upper bound is held at 0 or more because std::clamp needs its bounds in order.
  m_nHP = std::clamp(m_nHP + nDelta, 0, std::max(maxHP, 0));
  if (m_nHP <= 0) {
    m_nHP = 0;
    return 1;
  }
  if (bGauge) ShowHPGauge(nDelta);
  return 0;
}

namespace {

void ShowGauge(cGauge& g, int value, int maxValue, int delta) {
  if (delta == 0 || maxValue <= 0) return;
  g.nFrames = 120;
  // A full bar is 50 units, and the product is taken in 64 bits so that large values do not
  // overflow. With 80 of 200 left after a loss of 40, the bar is 20, the change -10 and the step a
  // sixtieth of that.
  g.nBar = static_cast<int>(static_cast<int64_t>(value) * 50 / maxValue);
  g.dChanged = static_cast<double>(delta) * 50 / maxValue;
  g.dStep = g.dChanged * (1.0 / 60);
}

}  // namespace

void cChara::ShowHPGauge(int nDelta) { ShowGauge(m_HPGauge, m_nHP, m_Def.m_nMaxHP, nDelta); }

void cChara::ChangeSP(int nDelta, int bGauge) {
  const int maxSP = m_Def.m_nMaxSP;
  if (nDelta > 0) nDelta = std::min(nDelta, maxSP - m_nSP);
  m_nSP = std::clamp(m_nSP + nDelta, 0, std::max(maxSP, 0));
  // A character without SP never shows the gauge.
  if (maxSP <= 0) return;
  if (bGauge) ShowSPGauge(nDelta);
}

void cChara::ShowSPGauge(int nDelta) { ShowGauge(m_SPGauge, m_nSP, m_Def.m_nMaxSP, nDelta); }

void cChara::ApplyImpact(int8_t nImpact, double dx, double dy) {
  int i = nImpact;
  if (i == 0) return;
  const int r = m_Def.m_nImpactResist;
  // Resistance pulls the impact towards 0 but cannot turn it round: -8 against 3 leaves -5, and 2
  // against 3 leaves 0.
  if (i < 0) i = std::clamp(i + r, -20, 0);
  else i = std::clamp(i - r, 0, 20);
  ComputeKnockback(m_dKnockX, m_dKnockY, i, dx, dy);
  constexpr double e = 1e-8;
  // True only for clearly opposite signs; values within 1e-8 of 0 count as neither. Motion against
  // the new knock-back is stopped so that it does not cancel the push.
  auto opposite = [](double a, double b) { return (a > e && b < -e) || (a < -e && b > e); };
  if (m_dAccelX != 0 && opposite(m_dAccelX, m_dKnockX)) m_dAccelX = 0;
  if (m_dAccelY != 0 && opposite(m_dAccelY, m_dKnockY)) m_dAccelY = 0;
  if (opposite(m_dSpeedY, m_dKnockY)) m_dSpeedY = 0;
  m_bKnockedBack = 1;
}
