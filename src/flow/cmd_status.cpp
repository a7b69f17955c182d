// Status operations: "ステータスの操作" (type 22) changes a variable, a
// character status or a system value by a value operator over an operand;
// "ステータスの操作2" (type 23) switches a character's on/off states and the
// auto-scroll. Both do their whole work at once.
#include <algorithm>
#include <cstdint>

#include "core/text.h"
#include "flow/compare.h"
#include "flow/cond_eval.h"
#include "flow/flow_env.h"
#include "flow/flow_exec.h"
#include "flow/flow_run.h"
#include "flow/value_op.h"
#include "play/chara.h"
#include "play/hero.h"
#include "play/scene_stage.h"
#include "play/scroll_axis.h"
#include "play/stage_lists.h"
#include "records/flow_cmd.h"
#include "records/save_data.h"
#include "records/stage_data.h"

namespace {

// Limits for variables, and also for body power and score, which may therefore be negative.
constexpr int kVarMin = -999999, kVarMax = 999999;
// Must be tested before ResolveObject is called, which would take 5 for the running character.
constexpr int kObjSystem = 5;

int Param(const cFlowCmd& cmd, int i) {
  // A parameter missing at the end of the list reads as 0, so a short command behaves as if it
  // were filled with zeros.
  return static_cast<size_t>(i) < cmd.m_vParam.size() ? cmd.m_vParam[static_cast<size_t>(i)] : 0;
}

// Object 0 the running character, 1-4 its target slot (null when empty);
// any other number the running character.
cChara* ResolveObject(cChara& c, int obj) {
  // Objects 1 to 4 map to slots 0 to 3.
  if (obj >= 1 && obj <= 4) return c.m_vTarget.At(obj - 1);
  return &c;
}

// A common (0) or stage (1) variable through the checked access; null for
// another kind or a game without the list.
int32_t* Variable(int kind, int n) {
  cVector<int32_t>* v = kind == 0 ? &SaveData.m_vVars : kind == 1 ? FlowEnv().lpStageVar : nullptr;
  if (v == nullptr || v->empty()) return nullptr;
  return &v->At(n);
}

void MarkHpChanged() {
  // Without a running scene there is nothing to notify.
  if (lpPlayScene != nullptr) lpPlayScene->m_bHpChanged = 1;
}

// The operand of parameter 6; false ends the command with no change.
bool Operand(cChara& c, const cFlowCmd& cmd, int& v) {
  v = 0;
  // Parameter 6 picks a constant, a random value from a range, a status or a variable. An unlisted
  // kind gives 0 and still returns true, so the operator runs with 0.
  switch (Param(cmd, 6)) {
    case 0: v = Param(cmd, 7); return true;
    case 1: v = RandRange(Param(cmd, 8), Param(cmd, 9)); return true;
    case 2: {
      const int status = Param(cmd, 13);
      if (Param(cmd, 12) == kObjSystem) {
        // A value that cannot be read counts as 0 and the command goes on, whereas a missing
        // target character below ends it.
        if (!ReadSystemValue(status, 1, v)) v = 0;
        return true;
      }
      cChara* obj = ResolveObject(c, Param(cmd, 12));
      if (obj == nullptr) return false;
      if (status == kStatSight && obj->m_bStageChara) return false;
      if (!ReadCharaStatus(*obj, status, Param(cmd, 11), v)) v = 0;
      // Reading this status also writes: the friction of the object that is read is worked out
      // again from its definition.
      if (status == kStatStopEase) obj->m_dFriction = PercentPerFrame(obj->m_Def.m_nStopEase);
      return true;
    }
    case 3: {
      const int32_t* p = Param(cmd, 10) == 0 || Param(cmd, 10) == 1 ? Variable(Param(cmd, 10), Param(cmd, 11)) : nullptr;
      v = p != nullptr ? *p : 0;
      return true;
    }
    default: return true;
  }
}

// A 32-bit target: the operand as a percentage of it when asked, the
// operator, the clamp.
void Apply32(int32_t& t, int operand, int op, int bPercent, int lo, int hi) {
  // The percentage is of the target's value before the change: with target 200 and operand 50 the
  // operator gets 100, so adding makes 300.
  if (bPercent) operand = PercentRound(t, operand);
  ApplyValueOp(t, operand, op, lo, hi);
}

// A byte status kept unsigned in the definition, worked on as a signed byte.
void Apply8(uint8_t& field, int operand, int op, int bPercent, int lo, int hi) {
  int8_t t = static_cast<int8_t>(field);
  // The operand is narrowed to a signed byte before use, so only -128 to 127 pass unchanged. The
  // other overload for bytes does the same, and the one below keeps 16 bits.
  int8_t v = static_cast<int8_t>(operand);
  if (bPercent) v = static_cast<int8_t>(PercentRound(t, v));
  ApplyValueOp8(t, v, op, lo, hi);
  field = static_cast<uint8_t>(t);
}
void Apply8(int8_t& field, int operand, int op, int bPercent, int lo, int hi) {
  int8_t v = static_cast<int8_t>(operand);
  if (bPercent) v = static_cast<int8_t>(PercentRound(field, v));
  ApplyValueOp8(field, v, op, lo, hi);
}
void Apply16(int16_t& field, int operand, int op, int bPercent, int lo, int hi) {
  int16_t v = static_cast<int16_t>(operand);
  if (bPercent) v = static_cast<int16_t>(PercentRound(field, v));
  ApplyValueOp16(field, v, op, lo, hi);
}

void ChangeSystemValue(int n, int operand, int op, int bPercent) {
  switch (n) {
    case kSysTime:
      // The time left may have no storage, and then the command does nothing.
      if (FlowEnv().lpTimeLeft != nullptr) Apply32(*FlowEnv().lpTimeLeft, operand, op, bPercent, 0, 999);
      return;
    case kSysScrollX:
      Apply32(StageData.m_nScrollSpeedX, operand, op, bPercent, -480, 480);
      // The stage data alone does not move the screen; the running axis has to be given the new
      // speed together with its on/off state.
      PlayScrollX().SetAutoScroll(StageData.m_bAutoScrollX, StageData.m_nScrollSpeedX);
      return;
    case kSysScrollY:
      Apply32(StageData.m_nScrollSpeedY, operand, op, bPercent, -480, 480);
      PlayScrollY().SetAutoScroll(StageData.m_bAutoScrollY, StageData.m_nScrollSpeedY);
      return;
    case kSysScore: Apply32(SaveData.m_nScore, operand, op, bPercent, 0, 999999); return;
    case kSysLives:
      if (SaveData.m_nLife == kUnlimitedLives) return;  // unlimited stays unlimited
      Apply32(SaveData.m_nLife, operand, op, bPercent, 0, 99);
      return;
    default: return;
  }
}

// HP or SP: a working copy changed by the operator, the difference applied
// through the character's own change (HP forced), with or without a gauge.
void ChangeGaugeValue(cChara& c, cChara& obj, const cFlowCmd& cmd, int status, int operand) {
  const bool hp = status == kStatHP;
  const int current = hp ? obj.m_nHP : obj.m_nSP;
  const int maximum = hp ? obj.m_Def.m_nMaxHP : obj.m_Def.m_nMaxSP;
  // Working on a copy lets the operator give a new value while the real change still goes through
  // ChangeHP or ChangeSP.
  int32_t copy = current;
  // Mode 1 takes the operand as a percentage of the maximum, mode 2 of the current value. With HP
  // 80 of 200, operand 50 and adding, mode 1 gives 180 and a change of 100, mode 2 gives 120 and a
  // change of 40. An unlisted mode leaves a change of 0.
  switch (Param(cmd, 15)) {
    case 0: ApplyValueOp(copy, operand, Param(cmd, 5), 0, 999999); break;
    case 1: ApplyValueOp(copy, PercentRound(maximum, operand), Param(cmd, 5), 0, 999999); break;
    case 2: ApplyValueOp(copy, PercentRound(current, operand), Param(cmd, 5), 0, 999999); break;
    default: break;
  }
  // Subtracted in 64 bits and then held to the int range, so extreme values cannot overflow.
  const int delta = static_cast<int>(std::clamp<int64_t>(int64_t{copy} - current, INT32_MIN, INT32_MAX));
  const int gauge = Param(cmd, 16);
  if (hp) {
    obj.ChangeHP(delta, 1, gauge);
    // The scene is told only when a character other than the running one has run out of HP.
    if (&obj != &c && obj.m_nHP <= 0) MarkHpChanged();
  } else {
    obj.ChangeSP(delta, gauge);
  }
}

void ChangeCharaStatus(cChara& c, cChara& obj, const cFlowCmd& cmd, int operand) {
  cCharaDef& d = obj.m_Def;
  const int status = Param(cmd, 4);
  const int op = Param(cmd, 5);
  const int pct = Param(cmd, 14);
  switch (status) {
    case kStatVar:
      // A character may have no variables at all, and then there is nothing to index.
      if (obj.m_vCharaVar.empty()) return;
      Apply32(obj.m_vCharaVar.At(Param(cmd, 2)), operand, op, pct, kVarMin, kVarMax);
      return;
    case kStatHP:
    case kStatSP: ChangeGaugeValue(c, obj, cmd, status, operand); return;
    case kStatMaxHP:
      Apply32(d.m_nMaxHP, operand, op, pct, 0, 999999);
      // Lowering the maximum pulls HP down with it, raising it does not heal: a maximum cut from
      // 100 to 60 turns HP 80 into 60. The maximum may reach 0, which is why the test for zero HP
      // follows.
      obj.m_nHP = std::min(obj.m_nHP, d.m_nMaxHP);
      if (&obj != &c && obj.m_nHP <= 0) MarkHpChanged();
      return;
    case kStatMaxSP:
      Apply32(d.m_nMaxSP, operand, op, pct, 0, 999999);
      obj.m_nSP = std::min(obj.m_nSP, d.m_nMaxSP);
      return;
    case kStatCharaId: Apply8(d.m_nCharaId, operand, op, pct, 0, 99); return;
    case kStatZ: Apply8(d.m_nZ, operand, op, pct, 0, 7); return;
    case kStatMark: Apply16(d.m_nBadgeNo, operand, op, pct, 0, 119); return;
    case kStatSight:
      if (obj.m_bStageChara) return;  // only players see through a view mask
      Apply8(d.m_nViewRange, operand, op, pct, 0, 40);
      // The radius is derived from the range, so range 40 gives 640, and it must be set before the
      // view surfaces are made anew.
      obj.m_nViewRadius = d.m_nViewRange * 16;
      if (lpPlayScene != nullptr) lpPlayScene->CreateViewSurfaces(65, 66);
      return;
    case kStatBodyPower: Apply32(d.m_nBodyPower, operand, op, pct, kVarMin, kVarMax); return;
    case kStatBodyImpact: Apply8(d.m_nBodyImpact, operand, op, pct, -20, 20); return;
    case kStatDefence: Apply32(d.m_nDefence, operand, op, pct, 0, 999999); return;
    case kStatImpactResist: Apply8(d.m_nImpactResist, operand, op, pct, 0, 20); return;
    case kStatStopEase:
      Apply16(d.m_nStopEase, operand, op, pct, 0, 200);
      // The movement uses the per-frame friction and not the percentage in the definition, so it
      // has to follow each change.
      obj.m_dFriction = PercentPerFrame(d.m_nStopEase);
      return;
    case kStatScore: Apply32(d.m_nScore, operand, op, pct, kVarMin, kVarMax); return;
    default: return;
  }
}

}  // namespace

int CmdStatus(cChara& c, cFlowCmd& cmd) {
  int operand = 0;
  // The operand comes first, so a missing source object ends the command before anything is
  // touched.
  if (!Operand(c, cmd, operand)) return 0;
  const int op = Param(cmd, 5);
  const int pct = Param(cmd, 14);
  switch (Param(cmd, 0)) {
    case 1: {
      const int kind = Param(cmd, 1);
      if (kind != 0 && kind != 1) return 0;
      if (int32_t* v = Variable(kind, Param(cmd, 2))) Apply32(*v, operand, op, pct, kVarMin, kVarMax);
      return 0;
    }
    case 0: {
      if (Param(cmd, 3) == kObjSystem) {
        ChangeSystemValue(Param(cmd, 4), operand, op, pct);
        return 0;
      }
      cChara* obj = ResolveObject(c, Param(cmd, 3));
      if (obj == nullptr) return 0;
      // With parameter 17 set, an invincible character is spared the change, whichever status it
      // concerns.
      if (Param(cmd, 17) && obj->m_Def.m_nInvincible) return 0;
      ChangeCharaStatus(c, *obj, cmd, operand);
      return 0;
    }
    default: return 0;
  }
}

int CmdStatus2(cChara& c, cFlowCmd& cmd) {
  // Parameter 0 is the object, 1 the state and 2 the new value; state 0 of a character ignores the
  // value.
  const int value = Param(cmd, 2);
  const int state = Param(cmd, 1);
  if (Param(cmd, 0) == kObjSystem) {
    if (state == 0) {
      // Flag and speed are kept apart in the stage data, so switching the scroll on again brings
      // back the last speed set.
      StageData.m_bAutoScrollX = value;
      PlayScrollX().SetAutoScroll(value, StageData.m_nScrollSpeedX);
    } else if (state == 1) {
      StageData.m_bAutoScrollY = value;
      PlayScrollY().SetAutoScroll(value, StageData.m_nScrollSpeedY);
    }
    return 0;
  }
  cChara* obj = ResolveObject(c, Param(cmd, 0));
  if (obj == nullptr) return 0;
  cCharaDef& d = obj->m_Def;
  const bool player = !obj->m_bStageChara;
  switch (state) {
    case 0:
      // A player goes through zero HP and a stage character through its vanish flag, the same
      // split as in VanishChara.
      if (player) obj->m_nHP = 0;
      else obj->m_bVanish = 1;
      if (obj != &c) MarkHpChanged();
      return 0;
    case 1: d.m_bTransparent = static_cast<uint8_t>(value); return 0;
    case 2: d.m_bFixDir = static_cast<uint8_t>(value); return 0;
    case 3:
      if (player && !Players.empty()) Players.front().SetGraphic(value, 1);
      return 0;
    case 4: d.m_nInvincible = static_cast<uint8_t>(value); return 0;
    case 5: {
      // Scales outside 1-10 would break the body's geometry: held to them.
      const int scale = std::clamp(value, 1, 10);
      // Read before the definition is overwritten, because SetScale needs both the new and the old
      // scale.
      const int old = CharaScale(d);
      d.m_nScale = static_cast<uint8_t>(scale);
      obj->SetScale(scale, old);
      if (player && !Players.empty()) Players.front().BuildHitBoxDisplay();
      return 0;
    }
    case 6:
      d.m_bScrollSync = static_cast<uint8_t>(value);
      // The definition and the live character each hold this flag. The charge and homing commands
      // read the live one, so setting only the definition would not reach them.
      obj->m_bScrollSync = value;
      return 0;
    default: return 0;
  }
}

// The table's entries: the work is done in the command's first step; the
// rest is its time.
int CmdStatus(cChara& c, cFlowCmdRun& run) {
  if (run.m_bStarted || run.m_lpCmd == nullptr) return 0;
  // Set before the work, so the command acts once even if it ends early for lack of a target.
  run.m_bStarted = 1;
  return CmdStatus(c, *run.m_lpCmd);
}

int CmdStatus2(cChara& c, cFlowCmdRun& run) {
  if (run.m_bStarted || run.m_lpCmd == nullptr) return 0;
  run.m_bStarted = 1;
  // The argument type picks the overload above that does the work, not this one again.
  return CmdStatus2(c, *run.m_lpCmd);
}
