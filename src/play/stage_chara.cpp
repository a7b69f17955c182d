/*
 * Builds a stage character from its definition and runs its activity test, flows, movement and
 * drop-item mark. Setup derives the body and hit rectangles from the stage data. UpdateInView and
 * UpdateActing then share the `groups` marks and m_bInView to decide whether the character acts.
 * Act resets the speeds and per-act flags before it runs the flows, and MoveX and MoveY add
 * acceleration or knock-back to those speeds and take the step.
 */
#include "play/stage_chara.h"

#include "app/main_window.h"
#include "flow/flow_env.h"
#include "play/scene_stage.h"
#include "play/sprite_source.h"
#include "play/scroll_axis.h"
#include "records/stage_data.h"
#include "records/system_data.h"
#include "records/system_switches.h"
#include "core/dtoi.h"

void cStageChara::Setup(int nSerial, cCharaDef& def, const cItemObj* lpItem, double x, double y,
                        int nLevel, cChara* lpParent) {
  (void)lpParent;  // the parent link is made with the default links
  if (def.m_nScale == 0) def.m_nScale = 1;
  Reset(&def, x, y, static_cast<int16_t>(nLevel));
  const cStageData& s = StageData;
  const bool block = m_Def.m_bBlockChara != 0;
  const bool fly = m_Def.m_nFlight != 0;
  int ox = 0, oy = 0, w = 32, h = 32;
  if (!block) {
    w = fly ? s.m_nCharaBoxBW : s.m_nCharaBoxAW;
    h = fly ? s.m_nCharaBoxBH : s.m_nCharaBoxAH;
    const int bottom = fly ? s.m_nCharaAlignB : s.m_nCharaAlignA;
    // The body is centred in the 32-pixel cell, or set on its bottom edge when `bottom` is set: a
    // height of 28 gives oy 4 at the bottom and 2 when centred.
    ox = (32 - w) >> 1;
    oy = bottom ? 32 - h : (32 - h) >> 1;
  }
  InitCommon(nSerial, m_Def.m_nControl, m_Def.m_nPlayerNo, m_Def.m_nTeam, m_Def.m_nGraphicNo, nullptr, 0,
             ox, oy, w, h, 32, 32, m_Def.m_nDir, m_Def.m_nFlight, nLevel);
  if (block) {
    m_HitChara.Set(0, 0, 0, 0);
    m_HitShot.Set(0, 0, 32, 32);
  } else {
    switch (m_Def.m_nBodyRect) {
      case 0:
        if (fly) SetBodyHitBox(s.m_bCharaSizeSw2, s.m_nCharaW2, s.m_nCharaH2);
        else SetBodyHitBox(s.m_bCharaSizeSw, s.m_nCharaW, s.m_nCharaH);
        break;
      case 1: SetBodyHitBox(0, s.m_nCharaW3, s.m_nCharaH3); break;
      case 2: SetBodyHitBox(0, s.m_nShotW2, s.m_nShotH2); break;
      case 3: SetBodyHitBox(0, 32, 32); break;
      default: break;
    }
    // The shot rectangle is centred on the cell but stored relative to the body, hence the
    // subtraction of ox and oy: a width of 24 with ox 6 gives 16 - 12 - 6 = -2, two pixels left of
    // the body.
    m_HitShot.Set(16 - (s.m_nCharaW3 >> 1) - ox, 16 - (s.m_nCharaH3 >> 1) - oy, s.m_nCharaW3, s.m_nCharaH3);
  }
  SetScale(CharaScale(m_Def), 1);
  m_bActing = 0;
  m_nItemMarkCount = 0;
  if (lpItem) m_DropItem.CopyFrom(*lpItem);
  else m_DropItem.m_nGraphic = 0;
  const int rule = m_Def.m_nActArea;
  // Rule 1 ignores the vertical view test, 2 the horizontal one and 3 both; any other value keeps
  // both tests.
  m_bIgnoreViewX = rule == 2 || rule == 3;
  m_bIgnoreViewY = rule == 1 || rule == 3;
  m_bStarted = 0;
  m_nUnused = 0;
  // Sequence 0 when flying and 1 when walking (the idle rule differs).
  m_Anim.SetSeq(fly ? 0 : 1, 1);
  SetFlows(m_Def.m_vFlow, 0, -1);
}

void cStageChara::PlaceAtCell(int nCol, int nRow) {
  // Column 5 with a border of 1 and an offset of 6 gives 6 * 32 + 6 + 0.5 = 198.5. Only the
  // horizontal position gets the half pixel.
  m_dX = (nCol + PlayScrollX().m_nBorder) * 32 + m_nBaseOffsetX + 0.5;
  m_dY = (nRow + PlayScrollY().m_nBorder) * 32 + m_nBaseOffsetY;
  ApplyScale(CharaScale(m_Def), 1);
  OnMovedX();
  OnMovedY();
}

void cStageChara::ScaleHitRects(int nScale) {
  if (m_Def.m_bBlockChara) {
    // A block character is solid all over, whatever its scale.
    m_HitChara.nOffsetX = m_HitChara.nOffsetY = 0;
    // nScale is not used on this path, so m_nWidth and m_nHeight must already hold the scaled body
    // size.
    m_HitChara.nWidth = m_nWidth;
    m_HitChara.nHeight = m_nHeight;
    m_HitShot.nOffsetX = m_HitShot.nOffsetY = 0;
    m_HitShot.nWidth = m_nWidth;
    m_HitShot.nHeight = m_nHeight;
    return;
  }
  m_HitChara.Scale(nScale);
  m_HitShot.Scale(nScale);
}

void cStageChara::UpdateRectsX() {
  const int d = DtoI(m_dX);
  m_HitChara.UpdateX(d);
  m_HitShot.UpdateX(d);
}

void cStageChara::UpdateRectsY() {
  const int d = DtoI(m_dY);
  m_HitChara.UpdateY(d);
  m_HitShot.UpdateY(d);
}

int cStageChara::OnMovedX() { return KeepInStageX(2); }
int cStageChara::OnMovedY() { return KeepInStageY(2); }

int cStageChara::MoveX() {
  // Knock-back replaces the speed outright, and acceleration is left out while it lasts.
  if (m_dKnockX != 0) {
    m_dSpeedX = m_dKnockX;
  } else if (m_dAccelX != 0) {
    ApplyFriction(m_dAccelX, m_bFrictionX);
    m_dSpeedX += m_dAccelX;
  }
  // The side reported comes from the step itself; the result of the stage clamp that follows is
  // dropped.
  const int side = StepX(2);
  OnMovedX();
  return side == 3 ? 4 : side;
}

int cStageChara::MoveY() {
  KnockbackStepY();
  // Only a flying body gets vertical acceleration here, and only when KnockbackStepY has left no
  // knock-back.
  if (m_dKnockY == 0 && m_bFlying && m_dAccelY != 0) {
    ApplyFriction(m_dAccelY, m_bFrictionY);
    m_dSpeedY += m_dAccelY;
  }
  const int side = StepY(2);
  OnMovedY();
  // Code 6 depends on the kind of body: 8 when flying, 7 when walking. Codes matched by neither
  // test pass through, so a walker's 3 stays 3.
  if (m_bFlying && (side == 3 || side == 6)) return 8;
  if (!m_bFlying && (side == 5 || side == 6)) return 7;
  return side;
}

int cStageChara::Act(int bDeath) {
  FlowCurrent().m_lpChara = this;
  if (lpPlayScene) lpPlayScene->m_bHpChanged = 0;
  // The speed starts afresh in each act, from zero or the camera's scroll speed. A walker keeps
  // m_dSpeedY, otherwise a jump or fall would be cut off here.
  if (NoScrollShare(SystemData) || !m_bScrollSync) {
    m_dSpeedX = 0;
    if (m_bFlying) m_dSpeedY = 0;
  } else {
    m_dSpeedX = PlayScrollX().AutoSpeed();
    if (m_bFlying) m_dSpeedY = PlayScrollY().AutoSpeed();
  }
  // These flags are reset before the flows run, so a flow command that changes one has to do so
  // again in each act.
  m_bGravityOff = 0;
  m_bFrictionX = m_bFrictionY = 1;
  m_bHideNow = 0;
  m_bCmdMoved = 0;
  if (m_nCountDown > 0) --m_nCountDown;

  // A nonzero result leaves at once, without EndFlowChanges, the idle animation or the HP test.
  if (StepFlows(bDeath)) return 1;
  EndFlowChanges();
  if (!m_bCmdMoved && m_dAccelX == 0 && m_dAccelY == 0) m_Anim.ChangeSeq(m_bFlying ? 2 : 0, 1);
  return m_nHP <= 0 ? 1 : 0;
}

void cStageChara::Jump(cJumpArgs& r) {
  const bool canJump = !m_bFalling && !m_bJumpBlocked && !m_bKnockedBack && m_nNoGroundCount == 0;
  auto start = [&](bool sound) {
    r.bStarted = 1;
    if (sound) RequestDataSound(static_cast<short>(r.nSound));
    m_dSpeedY = r.dSpeed;
    m_bJumping = 1;
    m_bRiseOver = 1;
    m_bRiding = 0;
  };
  // In this mode the jump is tried once and r.bEnd is left untouched; a blocked jump changes
  // nothing.
  if (JumpAtOnce(SystemData)) {
    if (canJump) start(true);
    return;
  }
  if (!r.bStarted) {
    if (canJump) {
      // A blocked jump is tried again on later calls until the limit: with 4 sub-steps in the
      // stage data it gives up once r.nSubSteps reaches 16.
      start(!r.bOnScreenOnly || m_bOnScreen);
    } else if (r.nSubSteps >= 4 * StageData.m_nSubSteps) {
      // It never got off the ground: the command ends without a jump.
      r.bStarted = 1;
      m_bJumpBlocked = m_bKnockedBack = 0;
      r.bEnd = 1;
    }
    return;
  }
  // Reached only on calls after the one that started the jump, so the ground it leaves from does
  // not count as a landing in that same call.
  if (IsOnGround()) {
    m_bJumpBlocked = m_bKnockedBack = 0;
    r.bEnd = 1;  // the command ends on landing
  }
}

void cStageChara::CopyChara(const cChara& other) {
  cChara::CopyChara(other);
  const auto* o = dynamic_cast<const cStageChara*>(&other);
  // For a source that is not a cStageChara, only the base part is copied.
  if (!o || o == this) return;
  m_bInView = o->m_bInView;
  m_bActing = o->m_bActing;
  m_DropItem.CopyFrom(o->m_DropItem);
  m_nItemMarkCount = o->m_nItemMarkCount;
  m_bIgnoreViewX = o->m_bIgnoreViewX;
  m_bIgnoreViewY = o->m_bIgnoreViewY;
  m_bStarted = o->m_bStarted;
  m_nUnused = o->m_nUnused;
}

// Run this for all characters before UpdateActing: a group member tested too early would miss a
// mark set by a later one.
int cStageChara::UpdateInView(std::vector<uint8_t>& groups) {
  if (IsOnScreenAxes(m_bIgnoreViewX, m_bIgnoreViewY)) {
    m_bInView = 1;
    const int g = m_Def.m_nActGroup;
    if (m_Def.m_bActGroup && g >= 0 && static_cast<size_t>(g) < groups.size()) groups[static_cast<size_t>(g)] = 1;
    return 1;
  }
  m_bInView = 0;
  return 0;
}

int cStageChara::UpdateActing(std::vector<uint8_t>& groups) {
  const int g = m_Def.m_nActGroup;
  const bool groupMarked =
      m_Def.m_bActGroup && g >= 0 && static_cast<size_t>(g) < groups.size() && groups[static_cast<size_t>(g)];
  // A walker that jumped or fell out of view keeps going until it lands.
  const bool acts = m_bInView || groupMarked || (!m_bFlying && m_bJumping) ||
                    (!m_bFlying && m_bStarted && m_bFalling);
  m_bActing = acts ? 1 : 0;
  if (!acts) return 0;
  // In mode 1, acting once turns off both view tests for the passes that follow.
  if (m_Def.m_nActMode == 1) m_bIgnoreViewX = m_bIgnoreViewY = 1;
  m_bStarted = 1;
  UpdateScreenRect();
  return 1;
}

int cStageChara::StepItemMark() {
  if (!m_DropItem.m_bCarried || !m_bOnScreen || m_Def.m_bTransparent || m_DropItem.m_Item.m_bTransparent)
    return 0;
  ++m_nItemMarkCount;
  if (m_nItemMarkCount < 64) return 0;
  // The count wraps at 96 but this frame still shows the mark, so it is visible for counts 64 to
  // 96.
  if (m_nItemMarkCount >= 96) m_nItemMarkCount = 0;
  return 1;
}

void cStageChara::DrawItemIcon(DDSURFACEDATA* target) {
  // This call advances the counter, so a separate StepItemMark in the same frame would make the
  // mark blink faster.
  if (!StepItemMark()) return;
  const cItemObj& item = m_DropItem;
  // A quarter of the item's width is half of its halved icon: with the left edge at 100 and both
  // sprites 32 wide, x is 100 + 16 - 8 = 108, which centres the 16-pixel icon.
  const int x = m_rcScreen[0] + (m_nSpriteW >> 1) - (item.m_nSpriteW >> 2);
  const int y = m_rcScreen[1] - (item.m_nSpriteH >> 1);
  DrawObjectIcon(target, x, y, item.m_Item.m_nGraphicKind, item.m_Item.m_nGraphicNo, item.m_Item.m_nGraphicCell);
}
