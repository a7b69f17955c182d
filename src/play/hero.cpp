/*
 * Sets up the player's character, lays out its boxes, moves it with the camera, and runs its
 * flows, jumps and item commands. Position (m_dX, m_dY) is the top left of the body box, not of
 * the 32 x 32 sprite, and hit box offsets count from there. Act gives the speeds and per-frame
 * flags their starting values and then steps the flows; MoveX and MoveY add the walking or flying
 * part and change the position. Jump leaves its state in members that Act clears again in a frame
 * without a jump.
 */
#include "play/hero.h"

#include <algorithm>
#include <cmath>

#include "app/key_state.h"
#include "app/main_window.h"
#include "core/dtoi.h"
#include "flow/arrange.h"
#include "flow/flow_env.h"
#include "flow/flow_exec.h"
#include "play/map_block.h"
#include "play/scene_stage.h"
#include "play/scroll_axis.h"
#include "play/stage_geom.h"
#include "records/stage_data.h"
#include "records/system_data.h"
#include "records/system_switches.h"

void cHero::InitFromData(int nSerial, cCharaDef& def, double x, double y) {
  // Changes the caller's record too, and has to come before Reset is handed it.
  if (def.m_nScale == 0) def.m_nScale = 1;
  Reset(&def, x, y, 0);
  int ox = 0, oy = 0, w = 0, h = 0;
  GetBoxOffsets(ox, oy, w, h);
  InitCommon(nSerial, m_Def.m_nControl, m_Def.m_nPlayerNo, m_Def.m_nTeam, m_Def.m_nGraphicNo, nullptr,
             0, ox, oy, w, h, 32, 32, 1, 0, 0);
  m_lpKey = &KeyStates.At(m_Def.m_nPlayerNo);
  // Unscaled boxes first, then the scale. The display list is built once more further down, after
  // both, so that it shows the final sizes.
  SetGraphic(m_Def.m_nFlight, 0);
  SetScale(CharaScale(m_Def), 1);
  m_nDir = m_nPrevDir = m_Def.m_nDir;
  m_nJumpHold = 0;
  m_bJumpReady = 1;
  m_bFlagBlock = 0;
  m_nDirLock = m_nButtonLock = 0;
  // With 4 sub-steps this is 1.0; MoveX sizes the effect of a speed block by it.
  m_dWalkUnit = 4 / StageData.m_dSubSteps;
  m_nSpecialKind = 0;
  m_dSpecialFactor = 0;
  m_nSpecialTimer = 0;
  m_nItemBlockWait = 0;
  m_nActCount = 0;
  BuildHitBoxDisplay();
  m_TouchedItems.clear();
  SetFlows(m_Def.m_vFlow, 0, -1);
}

// Places the body box in the 32-pixel cell: centred across, and either standing on the cell's
// bottom or centred in height. A 20 x 28 box gets x = 6 and y = 4 at the bottom, or y = 2 centred.
// A box wider than 32 gets a negative x.
void cHero::GetBoxOffsets(int& x, int& y, int& w, int& h) const {
  const cStageData& s = StageData;
  const bool fly = m_bFlying != 0;
  w = fly ? s.m_nHeroBoxBW : s.m_nHeroBoxAW;
  h = fly ? s.m_nHeroBoxBH : s.m_nHeroBoxAH;
  const int bottom = fly ? s.m_nHeroAlignB : s.m_nHeroAlignA;
  x = (32 - w) >> 1;
  y = bottom ? 32 - h : (32 - h) >> 1;
}

// Switches between walking and flying and lays out all the boxes again from the stage settings.
// Without bScale the sizes stay at scale 1, and the caller has to apply the scale afterwards.
void cHero::SetGraphic(int nMode, int bScale) {
  const int wasFlying = m_bFlying;
  m_Def.m_nFlight = static_cast<uint8_t>(nMode);
  SetBlockCollision(nMode);
  if (m_bFlying != wasFlying) {
    m_nCountDown = 2;  // no squeezing while the boxes change
    // Only leaving flight stops the hero; taking off keeps the current motion.
    if (wasFlying) m_dSpeedX = m_dSpeedY = m_dAccelX = m_dAccelY = 0;
  }
  int ox = 0, oy = 0, w = 0, h = 0;
  GetBoxOffsets(ox, oy, w, h);
  m_nOffsetX = m_nBaseOffsetX = ox;
  m_nOffsetY = m_nBaseOffsetY = oy;
  m_nWidth = m_nBaseWidth = w;
  m_nHeight = m_nBaseHeight = h;
  m_nSpriteW = m_nBaseSpriteW = 32;
  m_nSpriteH = m_nBaseSpriteH = 32;

  const cStageData& s = StageData;
  // Any other body setting leaves m_HitChara as it was.
  switch (m_Def.m_nBodyRect) {
    case 0:
      if (m_bFlying) SetBodyHitBox(s.m_bHeroSizeSw2, s.m_nHeroW2, s.m_nHeroH2);
      else SetBodyHitBox(s.m_bHeroSizeSw, s.m_nHeroW, s.m_nHeroH);
      break;
    case 1: SetBodyHitBox(0, s.m_nHeroBox1W, s.m_nHeroBox1H); break;
    case 2: SetBodyHitBox(0, s.m_nShotW, s.m_nShotH); break;
    case 3: SetBodyHitBox(0, 32, 32); break;
    default: break;
  }
  // Centred on the sprite's middle (16, 16), then made relative to the body box by taking off its
  // offset: a box 8 wide with ox = 6 gets 16 - 4 - 6 = 6.
  m_HitShot.Set(16 - s.m_nHeroBox1W / 2 - ox, 16 - s.m_nHeroBox1H / 2 - oy, s.m_nHeroBox1W,
                s.m_nHeroBox1H);
  m_HitPick.Set(16 - s.m_nHeroBox2W / 2 - ox, 16 - s.m_nHeroBox2H / 2 - oy, s.m_nHeroBox2W,
                s.m_nHeroBox2H);
  if (bScale) {
    const int sc = CharaScale(m_Def);
    // Taken from the base sizes, so applying the scale repeatedly does not multiply it up.
    m_nWidth = sc * m_nBaseWidth;
    m_nHeight = sc * m_nBaseHeight;
    m_nOffsetX = sc * m_nBaseOffsetX;
    m_nOffsetY = sc * m_nBaseOffsetY;
    m_nSpriteW = sc * m_nBaseSpriteW;
    m_nSpriteH = sc * m_nBaseSpriteH;
    ScaleHitRects(sc);
  }
  BuildHitBoxDisplay();
}

void cHero::ScaleHitRects(int nScale) {
  m_HitChara.Scale(nScale);
  m_HitShot.Scale(nScale);
  m_HitPick.Scale(nScale);
}

// One conversion serves the three boxes, so they stay aligned to the same whole pixel.
void cHero::UpdateRectsX() {
  const int d = DtoI(m_dX);
  m_HitChara.UpdateX(d);
  m_HitShot.UpdateX(d);
  m_HitPick.UpdateX(d);
}

void cHero::UpdateRectsY() {
  const int d = DtoI(m_dY);
  m_HitChara.UpdateY(d);
  m_HitShot.UpdateY(d);
  m_HitPick.UpdateY(d);
}

namespace {

// The camera keeps the hero in the middle of the view, inside its window.
// Unlike the axis's own clamp this leaves the at-limit flag alone.
void Follow(cScrollAxis& a, double pos, int size, int half, int view) {
  // Up to the window's start first, then down to its end: a window
  // narrower than the view shows its end.
  double p = pos - (half - size / 2);
  // With pos 1000, size 20 and half 320, p is 690, which shows the hero's middle (1010) at 320. A
  // window of 0 to 2000 with a view of 640 holds p within 0 to 1360.
  if (p < a.m_nMin) p = a.m_nMin;
  if (p > a.m_nMax - view) p = a.m_nMax - view;
  a.m_dPos = p;
}

}  // namespace

int cHero::OnMovedX() {
  cScrollAxis& ax = PlayScrollX();
  if (!ax.m_bAuto) Follow(ax, m_dX, m_nWidth, 320, 640);
  const int code = KeepInStageX(m_bFlying ? 0 : 1);
  // Set after KeepInStageX, so that the edge belongs to the final m_dX. It is inclusive: a box at
  // 100, 20 wide, ends at 119.
  m_dRight = m_dX + m_nWidth - 1;
  return code;
}

int cHero::OnMovedY() {
  cScrollAxis& ay = PlayScrollY();
  if (!ay.m_bAuto) Follow(ay, m_dY, m_nHeight, 240, 480);
  const int code = KeepInStageY(m_bFlying ? 0 : 1);
  m_dBottom = m_dY + m_nHeight - 1;
  return code;
}

void cHero::ScreenRect() {
  const cScrollAxis& ax = PlayScrollX();
  const cScrollAxis& ay = PlayScrollY();
  // Under automatic scrolling hero and camera are converted to whole pixels separately, otherwise
  // their difference is converted once; the results can differ by a pixel. Taking off the box
  // offset leads from the body box back to the sprite's corner.
  m_rcScreen[0] = ax.m_bAuto ? DtoI(m_dX) - DtoI(ax.m_dPos) - m_nOffsetX
                             : DtoI(m_dX - ax.m_dPos - m_nOffsetX);
  m_rcScreen[2] = m_rcScreen[0] + m_nSpriteW - 1;
  m_rcScreen[1] = ay.m_bAuto ? DtoI(m_dY) - DtoI(ay.m_dPos) - m_nOffsetY
                             : DtoI(m_dY - ay.m_dPos - m_nOffsetY);
  m_rcScreen[3] = m_rcScreen[1] + m_nSpriteH - 1;
}

int cHero::MoveX() {
  // A knock-back replaces the speed outright, so walking and the scroll share have no effect while
  // it lasts.
  if (m_dKnockX != 0) {
    m_dSpeedX = m_dKnockX;
  } else if (m_dAccelX != 0) {
    ApplyFriction(m_dAccelX, m_bFrictionX);
    if (m_nSpecialTimer > 0 && m_nSpecialKind == 3 && m_dAccelX != 0) {
      // A speed block scales the hero's own walking speed, never past 0.
      const double k = PerSecondToFrame(m_dWalkUnit);
      const double before = m_dAccelX;
      // The change is a share of the walking unit, not of the current speed: with k = 1 and 0.6 to
      // the right, factor 2 gives 1.6 and factor 0.5 gives 0.1. Factor 0.2 would give -0.2, a
      // change of direction, so it becomes 0.
      m_dAccelX += (before > 0 ? 1 : -1) * k * (m_dSpecialFactor - 1);
      if ((before > 0) != (m_dAccelX > 0)) m_dAccelX = 0;
    }
    m_dSpeedX += m_dAccelX;
  }
  const double limit = StageData.m_dSpeedLimitStep;
  m_dSpeedX = std::clamp(m_dSpeedX, -limit, limit);
  m_dX += m_dSpeedX;
  OnMovedX();
  return 0;
}

// The result is the code of StepY, not that of OnMovedY. On foot, codes 5 and 6 both become 7; in
// flight they are returned unchanged.
int cHero::MoveY() {
  KnockbackStepY();
  int mode = 2;
  if (m_bFlying) {
    mode = 0;
    if (m_dKnockY == 0) {
      ApplyFriction(m_dAccelY, m_bFrictionY);
      m_dSpeedY += m_dAccelY;
    }
  }
  const int code = StepY(mode);
  OnMovedY();
  if (!m_bFlying && (code == 5 || code == 6)) return 7;  // fell out of the stage
  return code;
}

// Runs one step of the hero's flows. Returns 1 when StepFlows ends the step early or when no HP
// are left, otherwise 0.
int cHero::Act(int bDeath) {
  FlowCurrent().m_lpChara = this;
  if (lpPlayScene) lpPlayScene->m_bHpChanged = 0;
  const cScrollAxis& ax = PlayScrollX();
  const cScrollAxis& ay = PlayScrollY();
  // The starting speed is the scroll's share or 0. On foot m_dSpeedY is left alone in each branch,
  // because a jump or fall has to carry on from one call to the next.
  if (NoScrollShare(SystemData)) {
    if (m_bFlying) {
      m_dSpeedX = ax.AutoSpeed();
      m_dSpeedY = ay.AutoSpeed();
    } else {
      m_dSpeedX = 0;
    }
  } else if (m_bScrollSync) {
    m_dSpeedX = ax.AutoSpeed();
    if (m_bFlying) m_dSpeedY = ay.AutoSpeed();
  } else {
    m_dSpeedX = 0;
    if (m_bFlying) m_dSpeedY = 0;
  }
  // These defaults must be set before StepFlows, or they would wipe out what the flows' commands
  // set for this step.
  m_bFrictionX = m_bFrictionY = 1;
  m_nDirLock = m_nButtonLock = 0;
  m_bGravityOff = 0;
  m_bHideNow = 0;
  m_bCmdMoved = 0;
  m_bJumpUsed = 0;
  if (m_nCountDown > 0) --m_nCountDown;

  if (StepFlows(bDeath)) return 1;
  // Flow changes that item commands queued while these flows ran.
  if (!m_vQueuedFlowChanges.empty()) {
    cVector<cFlowCmd> queued;
    // Swapped out first, so that a change queued while these run goes into the emptied member and
    // cannot disturb the loop.
    queued.swap(m_vQueuedFlowChanges);
    for (cFlowCmd& cmd : queued) CmdChangeFlow(*this, cmd, 1);
  }
  EndFlowChanges();

  ++m_nActCount;
  if (!m_bCmdMoved && m_dAccelX == 0 && m_dAccelY == 0) m_Anim.ChangeSeq(m_bFlying ? 2 : 0, 1);
  // No jump was handled in this step, so the hold count must not carry over into a later one.
  if (!m_bJumpUsed) {
    m_nJumpHold = 0;
    m_bJumpReady = 1;
    m_bJumpBlocked = 0;
  }
  return m_nHP <= 0 ? 1 : 0;
}

// Handles one jump command for this step: works out the speed, cuts the rise on release, starts
// the jump and resets on landing. Upward speed is negative. Only the first call after Act's reset
// counts, and type 0 acts as if the key were always held.
void cHero::Jump(cJumpArgs& r) {
  if (m_bFlying || m_bJumpUsed) return;
  const int n = StageData.m_nSubSteps;
  const bool held = r.nType == 0 || r.bHeld;

  if (r.nType == 2) {
    // The walking speed decides the height, between the minimum and the full.
    const double v = std::fabs(m_dAccelX);
    const double u = 10.0 * n;
    const double full = r.nParam[1] / u;
    int height = r.nParam[4];
    // This test also catches full = 0, so the division below is not reached with it. With n = 4
    // and parameters 160, 5, 40 and 1 from index 1 on, full is 4 and the threshold 1; a speed of 2
    // gives 4 * 0.5 + 1 = 3, passed on as 48.
    if (v >= full) height = r.nParam[2];
    else if (v > r.nParam[3] / u)
      height = DtoI((r.nParam[2] - r.nParam[4]) * (v / full) + r.nParam[4]);
    r.dSpeed = JumpSpeedForHeight(height * 16);
  }

  if (!held || m_bFlagBlock) {
    // An early release cuts the rise.
    if (m_nJumpHold > 0 && m_nJumpHold < r.nTime && !m_bRiseOver && !m_bJumpBlocked && !m_bFlagBlock &&
        !m_bKnockedBack) {
      m_bRiding = 0;
      // A rise of -5 becomes -1.5; a hero already falling keeps its speed.
      if (m_dSpeedY < 0) m_dSpeedY *= 0.3;
      m_bRiseOver = 1;
    }
    m_nJumpHold = 0;
    m_bJumpReady = 1;
    m_bJumpBlocked = 0;
  }
  if (held) {
    // With m_bFlagBlock set the count was just cleared, so a held key counts as a new press on
    // each call.
    ++m_nJumpHold;
    if (m_nJumpHold >= r.nTime && m_bJumpReady && !m_bJumpBlocked && (!m_bRiseOver || m_bRiding) &&
        (m_dSpeedY < 0 || m_bRiding)) {
      m_bRiseOver = 1;  // held to the end of the rise: a new press is needed
      m_bJumpReady = 0;
    } else if (!m_bFalling && m_nJumpHold <= n && (!m_bRiseOver || m_bRiding) && m_bJumpReady &&
               !m_bJumpBlocked && !m_bKnockedBack && !r.bStarted) {
      // Reached only within the first n held calls, so a key pressed long before does not start a
      // jump.
      m_bJumping = 1;
      bool started = true;
      if (m_bRiding) {
        // From a block character the jump leaves on the frame's last
        // sub-step, after the carrier's own move, a little stronger.
        started = lpPlayScene && lpPlayScene->m_nSubStep == n;
        if (started) {
          m_dSpeedY = r.dSpeed * 1.0199999809265137;
          m_bRiding = 0;
        }
      } else {
        m_dSpeedY = r.dSpeed;
      }
      if (started) {
        // Left at 0 while a riding hero waits for the last sub-step, so the next call tries again.
        r.bStarted = 1;
        RequestDataSound(static_cast<short>(r.nSound));
      }
    }
  }
  // The speed test keeps the take-off itself, still on the ground but moving up, from counting as
  // a landing.
  if (IsOnGround() && m_dSpeedY >= 0) {
    if (r.bKeysRecorded) {
      // With recorded keys the command ends only once the key is up on the ground; otherwise it is
      // made ready for another jump even with the key held.
      if (!held) {
        m_nJumpHold = 0;
        m_bJumpReady = 1;
        m_bJumpBlocked = m_bKnockedBack = 0;
        r.bEnd = 1;
      }
    } else {
      m_nJumpHold = 0;
      m_bJumpReady = 1;
      m_bJumpBlocked = m_bKnockedBack = 0;
      r.bStarted = 0;
    }
  }
  m_bJumpUsed = 1;
}

// Runs the commands in order and stops at the first non-zero result; 2 means no HP are left.
// Entries in m_lArrange are applied to the next command that is not of type 23 and then dropped,
// so they affect that one only.
int cHero::RunCmdList(cVector<cFlowCmd>& list) {
  constexpr int kItemArrange = 23;
  ClearItemMesFlag();
  for (cFlowCmd& cmd : list) {
    if (cmd.m_nType != kItemArrange) {
      for (const std::vector<int>& e : m_lArrange) ApplyArrange(cmd, e, this);
      m_lArrange.clear();
    }
    const int r = ExecItemCmd(*this, cmd);
    if (m_nHP <= 0) return 2;  // before the command's own result
    if (r != 0) return r;
  }
  return m_nHP <= 0 ? 2 : 0;
}

// 0 while the serial is in m_TouchedItems; ForgetItem makes the item count as new again.
int cHero::IsItemNew(int nItemSerial) const {
  return m_TouchedItems.count(nItemSerial) == 0;
}

void cHero::ForgetItem(int nItemSerial) { m_TouchedItems.erase(nItemSerial); }

void cHero::BuildHitBoxDisplay() {
  // Box kind k is display setting k (box k + 1).
  const cStageData& s = StageData;
  auto entry = [&](int kind, int w, int h, const cHitBox* box) {
    const int setting = kind;
    HitBoxShow e;
    e.nKind = kind;
    e.nMode = s.m_vHitBoxShow[setting];
    e.nColor = s.m_vHitBoxColor[setting];
    e.nX = box ? box->nOffsetX : 0;
    e.nY = box ? box->nOffsetY : 0;
    e.nWidth = w;
    e.nHeight = h;
    return e;
  };
  m_vHitBoxShow.clear();
  // The body box is the origin of the other offsets, so it has no box of its own and sits at 0, 0.
  m_vHitBoxShow.push_back(entry(0, m_nWidth, m_nHeight, nullptr));
  m_vHitBoxShow.push_back(entry(2, m_HitPick.nWidth, m_HitPick.nHeight, &m_HitPick));
  m_vHitBoxShow.push_back(entry(1, m_HitChara.nWidth, m_HitChara.nHeight, &m_HitChara));
  m_vHitBoxShow.push_back(entry(3, m_HitShot.nWidth, m_HitShot.nHeight, &m_HitShot));
  // Largest area first, so a 20 x 28 box (560) comes before an 8 x 8 one (64). Equal areas keep
  // the order of the pushes above.
  std::stable_sort(m_vHitBoxShow.begin(), m_vHitBoxShow.end(), [](const HitBoxShow& a, const HitBoxShow& b) {
    return a.nWidth * a.nHeight > b.nWidth * b.nHeight;
  });
}
