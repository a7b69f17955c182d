/*
 * Decides whether conditions hold against the live game state. The owner checks near the end pick
 * a subject and a latch and pass them to CheckOwnerCond, which runs the list through CheckCondList
 * and CheckCond; that sends each condition by kind to a variable compare, to CheckStatusCompare or
 * to one of the cChara tests. Variables, statuses and system values are read through small
 * helpers, and CompareByOp settles the numeric compares. Testing is not purely reading: it can
 * draw random numbers, refresh screen rectangles, rewrite a character's friction and set the
 * latch.
 */
#include "flow/cond_eval.h"

#include <cmath>
#include <cstdint>

#include "core/text.h"
#include "flow/compare.h"
#include "flow/flow_env.h"
#include "flow/flow_run.h"
#include "play/chara.h"
#include "play/stage_lists.h"
#include "play/stage_geom.h"
#include "records/cond.h"
#include "records/flow.h"
#include "records/save_data.h"
#include "records/stage_data.h"
#include "records/system_switches.h"

namespace {

// An absent or empty variable table reads as 0, so a condition can still be tested then.
int StageVar(int n) {
  cVector<int32_t>* v = FlowEnv().lpStageVar;
  if (v == nullptr || v->empty()) return 0;
  return v->At(n);
}

int CommonVar(int n) {
  if (SaveData.m_vVars.empty()) return 0;
  return SaveData.m_vVars.At(n);
}

int CharaVar(cChara& c, int n) {
  if (c.m_vCharaVar.empty()) return 0;
  return c.m_vCharaVar.At(n);
}

// Reference 0 the subject, 1-4 its target slot, anything else the subject.
// False for an empty slot.
bool ResolveObject(cChara* subject, int ref, cChara*& out) {
  // The output is written even on failure, where it is null, so callers must test the result
  // before using it.
  out = subject;
  if (ref >= 1 && ref <= 4) out = subject != nullptr ? subject->m_vTarget.At(ref - 1) : nullptr;
  return out != nullptr;
}

// Width of a status: 8 signed byte, 16 short, 32 int.
int StatusBits(int s) {
  switch (s) {
    case kStatCharaId:
    case kStatZ:
    case kStatSight:
    case kStatBodyImpact:
    case kStatImpactResist: return 8;
    case kStatMark:
    case kStatStopEase: return 16;
    default: return 32;
  }
}

// Cuts a value to the width of the status and extends the sign: at 8 bits 200 becomes -56 and 300
// becomes 44.
int Narrow(int v, int bits) {
  if (bits == 8) return static_cast<int8_t>(v & 0xFF);
  if (bits == 16) return static_cast<int16_t>(v & 0xFFFF);
  return v;
}

// These limits apply only to percentage operands; a plain operand reaches the compare unclamped.
void StatusClamp(int s, int& lo, int& hi) {
  switch (s) {
    case kStatVar: lo = -999999, hi = 999999; return;
    case kStatCharaId: lo = 0, hi = 99; return;
    case kStatZ: lo = 0, hi = 7; return;
    case kStatMark: lo = 0, hi = 119; return;
    case kStatSight: lo = 0, hi = 40; return;
    case kStatBodyImpact: lo = -20, hi = 20; return;
    case kStatImpactResist: lo = 0, hi = 20; return;
    case kStatStopEase: lo = 0, hi = 200; return;
    default: lo = 0, hi = 999999; return;
  }
}

}  // namespace

// An unknown number leaves v untouched, so a caller that ignores the result must set v beforehand.
bool ReadCharaStatus(cChara& c, int nStatus, int nVar, int& v) {
  const cCharaDef& d = c.m_Def;
  switch (nStatus) {
    case kStatVar: v = CharaVar(c, nVar); return true;
    case kStatHP: v = c.m_nHP; return true;
    case kStatSP: v = c.m_nSP; return true;
    case kStatMaxHP: v = d.m_nMaxHP; return true;
    case kStatMaxSP: v = d.m_nMaxSP; return true;
    case kStatCharaId: v = static_cast<int8_t>(d.m_nCharaId); return true;
    case kStatZ: v = static_cast<int8_t>(d.m_nZ); return true;
    case kStatMark: v = d.m_nBadgeNo; return true;
    case kStatSight: v = static_cast<int8_t>(d.m_nViewRange); return true;
    case kStatBodyPower: v = d.m_nBodyPower; return true;
    case kStatBodyImpact: v = d.m_nBodyImpact; return true;
    case kStatDefence: v = d.m_nDefence; return true;
    case kStatImpactResist: v = static_cast<int8_t>(d.m_nImpactResist); return true;
    case kStatStopEase: v = d.m_nStopEase; return true;
    case kStatScore: v = d.m_nScore; return true;
    default: return false;
  }
}

bool ReadSystemValue(int n, int bOperand, int& v) {
  switch (n) {
    case kSysTime: {
      const int left = FlowEnv().lpTimeLeft != nullptr ? *FlowEnv().lpTimeLeft : 0;
      // Without a limit flag to read, the game counts as having no time limit. Only the operand
      // side turns that into 0; the left side gets the raw time left.
      const int none = FlowEnv().lpNoTimeLimit != nullptr ? *FlowEnv().lpNoTimeLimit : 1;
      v = bOperand && none ? 0 : left;
      return true;
    }
    case kSysScrollX: v = StageData.m_nScrollSpeedX; return true;
    case kSysScrollY: v = StageData.m_nScrollSpeedY; return true;
    case kSysScore: v = SaveData.m_nScore; return true;
    // As a left side the unlimited marker is passed through unchanged, and CheckStatusCompare then
    // rejects it.
    case kSysLives: v = bOperand && SaveData.m_nLife == kUnlimitedLives ? 0 : SaveData.m_nLife; return true;
    default: return false;
  }
}

bool CheckStatusCompare(const cCond& c, cChara* subject) {
  // The operand first: its random draw happens whatever the left side is.
  int operand = 0;
  switch (c.m_nRightKind) {
    case 0: operand = c.m_nValue; break;
    case 1: operand = RandRange(c.m_nRandMin, c.m_nRandMax); break;
    case 2: {
      if (c.m_nRightSubject == 5) {
        if (!ReadSystemValue(c.m_nRightIndex, 1, operand)) operand = 0;
        break;
      }
      cChara* obj = nullptr;
      // An operand object that can't be resolved fails the whole condition, whatever the compare
      // kind, before the left side is looked at.
      if (!ResolveObject(subject, c.m_nRightSubject, obj)) return false;
      if (c.m_nRightIndex == kStatSight && obj->m_bStageChara) return false;
      if (!ReadCharaStatus(*obj, c.m_nRightIndex, c.m_nRightVar, operand)) operand = 0;
      // A side effect on the object: using this status as the operand also recomputes its
      // m_dFriction, even if the condition then fails. Reading it as the left side does not.
      if (c.m_nRightIndex == kStatStopEase) obj->m_dFriction = PercentPerFrame(obj->m_Def.m_nStopEase);
      break;
    }
    case 3:
      // An unknown variable kind gives operand 0 here, while on the left side it fails the
      // condition.
      operand = c.m_nRightVarKind == 0 ? CommonVar(c.m_nRightVar) : c.m_nRightVarKind == 1 ? StageVar(c.m_nRightVar) : 0;
      break;
    default: operand = 0; break;
  }
  if (c.m_nLeftKind == 1) {
    int left;
    if (c.m_nLeftVarKind == 0)
      left = CommonVar(c.m_nVar);
    else if (c.m_nLeftVarKind == 1)
      left = StageVar(c.m_nVar);
    else
      return false;
    // A variable has no maximum to take a percentage of, so the compare is made against 0.
    if (c.m_bPercent) operand = 0;
    return CompareByOp(left, operand, c.m_nCompare);
  }
  if (c.m_nLeftKind != 0) return false;
  if (c.m_nSubject == 5) {
    int left = 0;
    if (!ReadSystemValue(c.m_nIndex, 0, left)) return false;
    // Unlimited lives fail with each compare kind, so the marker is never compared as if it were a
    // count.
    if (c.m_nIndex == kSysLives && left == kUnlimitedLives) return false;
    if (c.m_bPercent) operand = 0;
    return CompareByOp(left, operand, c.m_nCompare);
  }
  cChara* obj = nullptr;
  if (!ResolveObject(subject, c.m_nSubject, obj)) return false;
  const int s = c.m_nIndex;
  // A status number outside the table (negative ones too) holds.
  if (s < 0 || s >= kStatCount) return true;
  int left = 0;
  // The result can be ignored because the range test above admits only numbers that
  // ReadCharaStatus handles.
  ReadCharaStatus(*obj, s, c.m_nVar, left);
  if (c.m_bPercent) {
    // Only HP and SP have a base. With a maximum HP of 80 an operand of 50 becomes 40; for other
    // statuses the base is 0 and so is the operand.
    const int base = s == kStatHP ? obj->m_Def.m_nMaxHP : s == kStatSP ? obj->m_Def.m_nMaxSP : 0;
    int lo, hi;
    StatusClamp(s, lo, hi);
    operand = PercentRound(base, operand);
    operand = operand < lo ? lo : operand > hi ? hi : operand;
  }
  // The operand is narrowed like the stored status, so a plain 300 compared with an 8-bit status
  // counts as 44. Clamped percentages already fit their width.
  return CompareByOp(left, Narrow(operand, StatusBits(s)), c.m_nCompare);
}

bool CheckCond(const cCond& c, cChara* subject) {
  switch (c.m_nKind) {
    case 1: return CompareByOp(CommonVar(c.m_nVar), c.m_nValue, c.m_nCompare);
    case 2: return CompareByOp(StageVar(c.m_nVar), c.m_nValue, c.m_nCompare);
    case 3: return subject != nullptr && CompareByOp(CharaVar(*subject, c.m_nVar), c.m_nValue, c.m_nCompare);
    // Passed on without a null test, since this kind can compare variables or system values with
    // no character at all. The kinds that call methods on the subject must test it first.
    case 4: return CheckStatusCompare(c, subject);
    case 5: return subject != nullptr && subject->CheckStatusCond(c);
    case 6: return subject != nullptr && subject->CheckStateCond(c);
    case 7: return subject != nullptr && subject->CheckRangeCond(c);
    default: return false;
  }
}

// Stopping early also skips the random draws and friction updates of the remaining conditions, so
// the order of a list matters beyond its result.
bool CheckCondList(const cVector<cCond>& v, int nJoin, cChara* subject) {
  if (nJoin == 0) {
    for (const auto& c : v)
      if (!CheckCond(c, subject)) return false;
    return true;
  }
  if (nJoin == 1) {
    for (const auto& c : v)
      if (CheckCond(c, subject)) return true;
    return false;
  }
  return false;
}

// The latch is set on success even when bKeepTrue is 0, but is then ignored and the list is tested
// again. Nothing here clears it, and an empty list leaves it as it was.
bool CheckOwnerCond(const cVector<cCond>& v, int nJoin, int bKeepTrue, int& nLatch, cChara* subject) {
  if (v.empty()) return true;
  if (bKeepTrue && nLatch) return true;
  const bool ok = CheckCondList(v, nJoin, subject);
  if (ok) nLatch = 1;
  return ok;
}

bool CheckFlowCond(cFlowRun& run, cChara* chara) {
  if (run.m_lpFlow == nullptr) return true;
  const cFlow& f = *run.m_lpFlow;
  // The latch belongs to the run, not to the flow record, so two runs of the same flow latch
  // separately.
  return CheckOwnerCond(f.m_vCond, f.m_nJoin, f.m_bKeepTrue, run.m_bCondLatch, chara);
}

bool CheckCharaCond(cChara& c, int& nLatch) {
  // m_Def.m_bCondLatch is the keep-true setting; the latch itself is the caller's nLatch.
  return CheckOwnerCond(c.m_Def.m_vCond, c.m_Def.m_nCondJoin, c.m_Def.m_bCondLatch, nLatch, &c);
}

namespace {
// With no players the subject is null: tests that need a character fail, but those on common or
// stage variables can still hold.
cChara* PlayerOne() { return Players.empty() ? nullptr : &Players.front(); }
}  // namespace

bool CheckBlockCond(const cVector<cCond>& v, int nJoin, int bKeepTrue, int& nLatch) {
  return CheckOwnerCond(v, nJoin, bKeepTrue, nLatch, PlayerOne());
}

bool CheckItemCond(const cVector<cCond>& v, int nJoin, int bKeepTrue, int& nLatch) {
  return CheckOwnerCond(v, nJoin, bKeepTrue, nLatch, PlayerOne());
}

// ---- kinds 5-7: the character's own tests ----------------------------------

int cChara::CheckStatusCond(const cCond& c) {
  // The value to compare with is held in m_nVar for this kind, not in m_nValue.
  const int value = c.m_nVar;
  if (c.m_nSubject == 5) {
    int flag;
    if (c.m_nIndex == 0)
      flag = StageData.m_bAutoScrollX;
    else if (c.m_nIndex == 1)
      flag = StageData.m_bAutoScrollY;
    else
      return 0;
    return CompareByOp(flag, value, c.m_nCompare);
  }
  cChara* obj = this;
  if (c.m_nSubject >= 1 && c.m_nSubject <= 4) {
    obj = m_vTarget.At(c.m_nSubject - 1);
    if (obj == nullptr) return 0;
  }
  const cCharaDef& d = obj->m_Def;
  int flag;
  switch (c.m_nIndex) {
    case 1: flag = d.m_bTransparent; break;  // read unsigned
    // These flags are read as signed bytes, so a stored 255 compares as -1.
    case 2: flag = static_cast<int8_t>(d.m_bFixDir); break;
    case 3: flag = static_cast<int8_t>(d.m_nFlight); break;
    case 4: flag = static_cast<int8_t>(d.m_nInvincible); break;
    case 5: flag = static_cast<int8_t>(d.m_nScale); break;
    case 6: flag = static_cast<int8_t>(d.m_bScrollSync); break;
    default: return 0;
  }
  return CompareByOp(flag, value, c.m_nCompare);
}

int cChara::CheckStateCond(const cCond& c) {
  const bool slot = c.m_nSubject >= 1 && c.m_nSubject <= 4;
  cChara* obj = slot ? m_vTarget.At(c.m_nSubject - 1) : this;
  int result;
  if (c.m_nIndex == 4) {
    // An empty slot is an answer here, not a failure, so the inversion below can make it hold. For
    // the other indexes an empty slot returns 0 before the inversion.
    result = !slot || (obj != nullptr && !obj->m_bDead);
  } else {
    if (obj == nullptr) return 0;
    switch (c.m_nIndex) {
      case 0: result = obj->m_nDir == 0; break;
      case 1: result = obj->m_nDir == 1; break;
      // Standing on something: flight rules it out first, and riding counts as standing even while
      // a jump or fall flag is set.
      case 2:
        if (obj->m_Def.m_nFlight)
          result = 0;
        else if (obj->m_bRiding)
          result = 1;
        else
          result = !(obj->m_bJumping || obj->m_bFalling);
        break;
      case 3: result = obj->m_bStageChara ? obj->m_bOnScreen : obj->IsOnScreen(); break;
      default: result = 0; break;
    }
  }
  // An unknown index has result 0 and therefore holds when inverted.
  if (c.m_nCompare == 1) result = !result;
  return result;
}

int cChara::CheckRangeCond(const cCond& c) {
  // In 64 bits: half blocks x 16 + dots can leave the int range.
  const int64_t d64 = int64_t{c.m_nValue} * 16 + c.m_nRightVar;
  const int d = d64 > INT32_MAX ? INT32_MAX : d64 < INT32_MIN ? INT32_MIN : static_cast<int>(d64);
  cChara* ref = nullptr;
  // Subject 0 means the first player here, not this character as in the other two tests. Without a
  // reference the condition fails, even an inverted one.
  if (c.m_nSubject == 0)
    ref = Players.empty() ? nullptr : &Players.front();
  else if (c.m_nSubject >= 1 && c.m_nSubject <= 4)
    ref = m_vTarget.At(c.m_nSubject - 1);
  if (ref == nullptr) return 0;
  // The band tests read m_rcScreen, so it must be current. The reference's rectangle stays as last
  // computed if the project switch asks for it or a replay of version 1 to 781 is playing; version
  // 0 does not count as old.
  UpdateScreenRect();
  const int oldReplay = FlowEnv().nReplayVersion != 0 && FlowEnv().nReplayVersion <= 781;
  if (!RangeKeepsRect(SystemData) && !oldReplay) ref->UpdateScreenRect();
  int result;
  const int mode = c.m_nShape;
  const bool right = m_nDir == 1;
  switch (mode) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 5: {
      // A band on one axis (0-2 horizontal, 3-5 vertical): both sides, or
      // only ahead of or behind the facing.
      const int axis = mode / 3, side = mode % 3;
      int before = d, after = d, flag = 1;
      if (side == 1) before = right ? 0 : d, after = right ? d : 0, flag = 0;
      if (side == 2) before = right ? d : 0, after = right ? 0 : d, flag = 0;
      result = RangeShapeTest(m_rcScreen[axis], axis ? m_nSpriteH : m_nSpriteW, ref->m_rcScreen[axis],
                              ref->m_rcScreen[axis + 2], axis ? ref->m_nOffsetY : ref->m_nOffsetX, before, after,
                              flag, axis, ref);
      break;
    }
    case 6: {
      // A circle around this character's centre, measured from positions rather than screen
      // rectangles. Offsets of 30 and 40 give 50, which a distance of 50 still reaches. It uses
      // the unsaturated d64.
      const double dx = std::fabs((ref->m_nWidth >> 1) + ref->m_dX - ((m_nWidth >> 1) + m_dX));
      const double dy = std::fabs((ref->m_nHeight >> 1) + ref->m_dY - ((m_nHeight >> 1) + m_dY));
      result = static_cast<double>(d64) >= std::sqrt(dx * dx + dy * dy);
      break;
    }
    default: result = 0; break;
  }
  // Only 0 and 1 are valid here; other compare values fail, whereas CheckStateCond treats them as
  // not inverted.
  if (c.m_nCompare == 0) return result;
  if (c.m_nCompare == 1) return !result;
  return 0;
}
