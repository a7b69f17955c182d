/*
 * Lets one flow command alter a numeric field of another before that one is used. CmdArrange
 * queues its parameters as an entry of five numbers: command type, row, operation, operand source
 * and operand index. ApplyArrangeList and ApplyCharaArrangeList later run the queued entries over
 * a command through ApplyArrange, which checks the type and row, reads the field, applies the
 * operation and writes the result back. Row numbers tie everything together: Field maps a row to
 * its storage and ArrangeTable holds its label and limits, so both must list the rows of a type in
 * the same order. InitArrangeTable has to run before entries can take effect.
 */
#include "flow/arrange.h"

#include <cstdint>

#include "app/app_init.h"
#include "flow/flow_env.h"
#include "flow/flow_exec.h"
#include "flow/flow_run.h"
#include "flow/move_fields.h"
#include "flow/value_op.h"
#include "ja_text.h"
#include "play/chara.h"
#include "play/hero.h"
#include "play/stage_lists.h"
#include "records/flow_cmd.h"
#include "records/flow_vocab.h"
#include "records/save_data.h"

cVector<cVector<cArrangeParam>> ArrangeTable;

namespace {

// The stored field a row denotes, at its own width.
struct FieldRef {
  // At most one pointer is set. With none set, Get gives 0 and Set does nothing, so a row without
  // storage needs no test by the caller.
  int8_t* p8 = nullptr;
  int16_t* p16 = nullptr;
  int32_t* p32 = nullptr;

  int Get() const { return p8 ? *p8 : p16 ? *p16 : p32 ? *p32 : 0; }
  // A narrow field keeps only the low bits: 300 put into the 8-bit one reads back as 44. The
  // limits of a row therefore have to fit the width of its field.
  void Set(int v) const {
    if (p8) *p8 = static_cast<int8_t>(v);
    if (p16) *p16 = static_cast<int16_t>(v);
    if (p32) *p32 = v;
  }
};

// The overload chosen by the argument's type records the width of the field. The arguments bind as
// non-const references, so the accessors used below must return the stored field itself and not a
// copy.
FieldRef Ref(int8_t& v) { return {&v, nullptr, nullptr}; }
FieldRef Ref(int16_t& v) { return {nullptr, &v, nullptr}; }
FieldRef Ref(int32_t& v) { return {nullptr, nullptr, &v}; }

// An index past the end gives an empty reference, so a command with a short parameter list reads 0
// and ignores writes. The reference points into m_vParam and must not be kept across a change of
// the vector's size.
FieldRef Param(cFlowCmd& cmd, int i) {
  if (i < 0 || static_cast<size_t>(i) >= cmd.m_vParam.size()) return {};
  return Ref(cmd.m_vParam[static_cast<size_t>(i)]);
}

FieldRef MoveTargets(cEdMove& m, int row) {
  switch (row) {
    case 0: return Ref(MoveTargetXBl(m));
    case 1: return Ref(MoveTargetXDot(m));
    case 2: return Ref(MoveTargetYBl(m));
    case 3: return Ref(MoveTargetYDot(m));
    default: return {};
  }
}

// Finds the storage behind a row. Commands that lack the move or shot record their type needs get
// an empty reference. The row must not be negative, since the summon cases hand it to
// ShotFormParam without a lower bound test; ApplyArrange has ArrangeRange refuse such rows first.
FieldRef Field(cFlowCmd& cmd, int type, int row) {
  cEdMove* m = cmd.m_pMove ? cmd.m_pMove.get() : nullptr;
  cEdShot* s = cmd.m_pShot ? cmd.m_pShot.get() : nullptr;
  switch (type) {
    case kCmdStraight:
    case kCmdCharge:
      if (!m) return {};
      if (row <= 3) return MoveTargets(*m, row);
      if (row == 4) return Ref(MoveAngle(*m));
      if (row == 5) return Ref(MoveAngleStep(*m));
      return {};
    case kCmdHoming:
      if (!m) return {};
      if (row == 0) return Ref(MoveHomingLag(*m));
      if (row == 1) return Ref(MoveHomingLagStep(*m));
      // Two lag rows come first here, so rows 2 to 5 become target rows 0 to 3, and MoveTargets
      // answers anything beyond with an empty reference.
      return MoveTargets(*m, row - 2);
    case kCmdShot: {
      if (!s) return {};
      switch (row) {
        case 0: return Ref(ShotGraphic(*s));
        case 1: return Ref(ShotZ(*s));
        // These three rows mean something different for each formation. Their position must agree
        // with FirstFormRow, which ArrangeRange uses to replace their limits; the same holds for
        // the summon types below.
        case 2: case 3: case 4: return Ref(ShotFormParam(*s, row - 2));
        case 5: return Ref(ShotPerRow(*s));
        case 6: return Ref(ShotBurstsLess1(*s));
        case 7: return Ref(ShotAngle(*s));
        case 8: return Ref(ShotAngleStep(*s));
        case 9: return Ref(ShotSpread(*s));
        case 10: return Ref(s->m_nOffsetX);
        case 11: return Ref(s->m_nOffsetXStep);
        case 12: return Ref(s->m_nOffsetY);
        case 13: return Ref(s->m_nOffsetYStep);
        case 14: return Ref(ShotTeam(*s));
        case 15: case 16: case 17: return Ref(ShotMoveParam(*s, row - 15));
        case 18: return Ref(ShotSpeed(*s));
        case 19: return Ref(ShotSpeedStep(*s));
        case 20: return Ref(ShotAccel(*s));
        case 21: return Ref(ShotAccelStep(*s));
        case 22: return Ref(ShotRange(*s));
        case 23: return Ref(ShotRangeStep(*s));
        case 24: return Ref(ShotLife(*s));
        case 25: return Ref(ShotLifeStep(*s));
        case 26: return Ref(ShotClashStrength(*s));
        case 27: return Ref(ShotPower(*s));
        case 28: return Ref(ShotImpact(*s));
        default: return {};
      }
    }
    case kCmdSword:
      if (!s) return {};
      switch (row) {
        case 0: return Ref(ShotTeam(*s));
        case 1: return Ref(ShotZ(*s));
        case 2: return Ref(ShotPower(*s));
        case 3: return Ref(ShotImpact(*s));
        default: return {};
      }
    case kCmdSummonBlock:
      if (!s) return {};
      if (row <= 2) return Ref(ShotFormParam(*s, row));
      if (row == 3) return Ref(ShotPerRow(*s));
      if (row == 4) return Ref(s->m_nOffsetX);
      if (row == 5) return Ref(s->m_nOffsetY);
      return {};
    case kCmdSummonChara:
      if (!s) return {};
      if (row == 0) return Ref(SummonLife(*s));
      if (row == 1) return Ref(ShotTeam(*s));
      if (row <= 4) return Ref(ShotFormParam(*s, row - 2));
      if (row == 5) return Ref(ShotPerRow(*s));
      if (row == 6) return Ref(s->m_nOffsetX);
      if (row == 7) return Ref(s->m_nOffsetY);
      return {};
    case kCmdSummonItem:
      if (!s) return {};
      if (row == 0) return Ref(SummonLife(*s));
      if (row <= 3) return Ref(ShotFormParam(*s, row - 1));
      if (row == 4) return Ref(ShotPerRow(*s));
      if (row == 5) return Ref(s->m_nOffsetX);
      if (row == 6) return Ref(s->m_nOffsetY);
      return {};
    case 17: {
      // Maps a row to its index in m_vParam, since the rows do not follow the parameter order: row
      // 1 is parameter 6. The similar arrays below work the same way, and their length must match
      // the bound tested beside them.
      static const int p[] = {1, 6, 7, 3, 4};
      return row >= 0 && row < 5 ? Param(cmd, p[row]) : FieldRef{};
    }
    case 19: {
      static const int p[] = {13, 1, 2, 3, 4};
      return row >= 0 && row < 5 ? Param(cmd, p[row]) : FieldRef{};
    }
    case 20:
      if (!m) return {};
      switch (row) {
        case 0: return Ref(MoveDistance(*m));
        case 1: return Ref(MoveDistanceStep(*m));
        // The order differs from MoveTargets: both Bl fields come before both Dot fields, as in
        // the rows InitArrangeTable gives type 20.
        case 2: return Ref(MoveTargetXBl(*m));
        case 3: return Ref(MoveTargetYBl(*m));
        case 4: return Ref(MoveTargetXDot(*m));
        case 5: return Ref(MoveTargetYDot(*m));
        default: return {};
      }
    case 21: {
      static const int p[] = {2, 10, 13};
      return row >= 0 && row < 3 ? Param(cmd, p[row]) : FieldRef{};
    }
    case 22: return row == 0 ? Param(cmd, 8) : row == 1 ? Param(cmd, 9) : FieldRef{};
    case 24: return row == 0 ? Param(cmd, 1) : FieldRef{};
    case 26: return row == 0 ? Param(cmd, 1) : row == 1 ? Param(cmd, 2) : FieldRef{};
    case 29: return row >= 0 && row < 5 ? Param(cmd, row + 2) : FieldRef{};
    case 32: {
      static const int p[] = {13, 2, 3, 4, 5, 7};
      return row >= 0 && row < 6 ? Param(cmd, p[row]) : FieldRef{};
    }
    case 33: return row >= 0 && row < 4 ? Param(cmd, row) : FieldRef{};
    case 34: return row == 0 ? Param(cmd, 0) : FieldRef{};
    default: return {};
  }
}

template <int T>
int GetRow(const cFlowCmd& cmd, int row) {
  // Field is shared by reading and writing and so takes a mutable command. Casting the const away
  // is sound here because Get only reads through the reference.
  return Field(const_cast<cFlowCmd&>(cmd), T, row).Get();
}
template <int T>
void SetRow(cFlowCmd& cmd, int row, int v) {
  Field(cmd, T, row).Set(v);
}
// Fills the slots of types 3, 4 and 7, which are known but have no rows. Their slots are not null,
// yet ArrangeRange still refuses every row, as InitArrangeTable adds none for them.
int GetNothing(const cFlowCmd&, int) { return 0; }
void SetNothing(cFlowCmd&, int, int) {}

// Kind-dependent rows: the first of the three formation rows of each type,
// or -1.
int FirstFormRow(int type) {
  switch (type) {
    case 11: return 2;
    case 13: return 0;
    case 14: return 2;
    case 15: return 1;
    default: return -1;
  }
}

}  // namespace

// Indexed by command type; null marks a type that cannot be arranged. ApplyArrange tests only the
// set table for null before calling through both, so the two tables must have their nulls in the
// same places. Their length of 40 is also the type bound written out in ApplyArrange.
const ArrangeGetFunc ArrangeGetTable[40] = {
    nullptr, nullptr, GetRow<2>, GetNothing, GetNothing, GetRow<5>, GetRow<6>, GetNothing, nullptr, nullptr,
    nullptr, GetRow<11>, GetRow<12>, GetRow<13>, GetRow<14>, GetRow<15>, nullptr, GetRow<17>, nullptr, GetRow<19>,
    GetRow<20>, GetRow<21>, GetRow<22>, nullptr, GetRow<24>, nullptr, GetRow<26>, nullptr, nullptr, GetRow<29>,
    nullptr, nullptr, GetRow<32>, GetRow<33>, GetRow<34>, nullptr, nullptr, nullptr, nullptr, nullptr,
};
const ArrangeSetFunc ArrangeSetTable[40] = {
    nullptr, nullptr, SetRow<2>, SetNothing, SetNothing, SetRow<5>, SetRow<6>, SetNothing, nullptr, nullptr,
    nullptr, SetRow<11>, SetRow<12>, SetRow<13>, SetRow<14>, SetRow<15>, nullptr, SetRow<17>, nullptr, SetRow<19>,
    SetRow<20>, SetRow<21>, SetRow<22>, nullptr, SetRow<24>, nullptr, SetRow<26>, nullptr, nullptr, SetRow<29>,
    nullptr, nullptr, SetRow<32>, SetRow<33>, SetRow<34>, nullptr, nullptr, nullptr, nullptr, nullptr,
};

// Rebuilds the table from nothing, so running it again does not double the rows. The position of a
// row in its list is the row number that Field understands; inserting or moving one here calls for
// the same change there.
void InitArrangeTable() {
  ArrangeTable.assign(40, cVector<cArrangeParam>());
  auto rows = [](int type, std::initializer_list<cArrangeParam> r) {
    ArrangeTable[static_cast<size_t>(type)].assign(r.begin(), r.end());
  };
  auto P = [](const char* label, int lo, int hi) {
    cArrangeParam p;
    p.Set(label, lo, hi);
    return p;
  };
  const cArrangeParam targets[] = {P(ja::ArrTargetXBl, -640, 640), P(ja::ArrTargetXDot, -640, 640),
                                   P(ja::ArrTargetYBl, -640, 640), P(ja::ArrTargetYDot, -640, 640)};
  for (int type : {2, 5})
    rows(type, {targets[0], targets[1], targets[2], targets[3], P(ja::ArrAngle, -7200, 7200),
                P(ja::ArrAngleStep, -7200, 7200)});
  rows(6, {P(ja::ArrHomingLag, 0, 10), P(ja::ArrHomingLagStep, 0, 10), targets[0], targets[1], targets[2],
           targets[3]});
  // Limits of 0 to 0 on the form and move rows are placeholders. ArrangeRange replaces them
  // according to the formation or move type when the command has a shot record.
  rows(11, {P(ja::ArrGraphic, 1, 120), P(ja::ArrZ, 0, 7), P(ja::ArrForm1, 0, 0), P(ja::ArrForm2, 0, 0),
            P(ja::ArrForm3, 0, 0), P(ja::ArrLaunches, 1, 127), P(ja::ArrClones, 0, 20),
            P(ja::ArrShotAngle, -7200, 7200), P(ja::ArrShotAngleStep, -7200, 7200), P(ja::ArrSpread, 0, 180),
            P(ja::ArrShotOffsetX, -640, 640), P(ja::ArrShotOffsetXStep, -640, 640), P(ja::ArrShotOffsetY, -640, 640),
            P(ja::ArrShotOffsetYStep, -640, 640), P(ja::ArrForce, 0, 7), P(ja::ArrMove1, 0, 0),
            P(ja::ArrMove2, 0, 0), P(ja::ArrMove3, 0, 0), P(ja::ArrSpeed, -200, 200),
            P(ja::ArrSpeedStep, -200, 200), P(ja::ArrAccel, -200, 200), P(ja::ArrAccelStep, -200, 200),
            P(ja::ArrRange, 0, 64), P(ja::ArrRangeStep, -40, 40), P(ja::ArrLife, 1, 999),
            P(ja::ArrLifeStep, -99, 99), P(ja::ArrVanish, 1, 9), P(ja::ArrPower, -999999, 999999),
            P(ja::ArrImpact, -20, 20)});
  rows(12, {P(ja::ArrForce, 0, 7), P(ja::ArrZ, 0, 7), P(ja::ArrPower, -999999, 999999), P(ja::ArrImpact, -20, 20)});
  rows(13, {P(ja::ArrForm1, 0, 0), P(ja::ArrForm2, 0, 0), P(ja::ArrForm3, 0, 0), P(ja::ArrCount, 1, 127),
            P(ja::ArrSummonOffsetX, -640, 640), P(ja::ArrSummonOffsetY, -640, 640)});
  rows(14, {P(ja::ArrLife, 1, 9999), P(ja::ArrForce, 0, 7), P(ja::ArrForm1, 0, 0), P(ja::ArrForm2, 0, 0),
            P(ja::ArrForm3, 0, 0), P(ja::ArrCount, 1, 127), P(ja::ArrSummonOffsetX, -640, 640),
            P(ja::ArrSummonOffsetY, -640, 640)});
  rows(15, {P(ja::ArrLife, 1, 9999), P(ja::ArrForm1, 0, 0), P(ja::ArrForm2, 0, 0), P(ja::ArrForm3, 0, 0),
            P(ja::ArrCount, 1, 127), P(ja::ArrSummonOffsetX, -640, 640), P(ja::ArrSummonOffsetY, -640, 640)});
  rows(17, {P(ja::ArrNextStage, 1, 99), P(ja::ArrNextStartX, 0, 999), P(ja::ArrNextStartY, 0, 999),
            P(ja::ArrMapX, 0, 999), P(ja::ArrMapY, 0, 999)});
  rows(19, {P(ja::ArrMessageId, 0, 999), P(ja::ArrPosXBl, 0, 20), P(ja::ArrPosYBl, 0, 15),
            P(ja::ArrShowOffsetX, -999, 999), P(ja::ArrShowOffsetY, -999, 999)});
  rows(20, {P(ja::ArrDistance, 0, 64), P(ja::ArrDistanceStep, -40, 40), P(ja::ArrTargetXBl, -640, 640),
            P(ja::ArrTargetYBl, -640, 640), P(ja::ArrTargetXShift, -640, 640), P(ja::ArrTargetYShift, -640, 640)});
  rows(21, {P(ja::ArrTeam, 0, 7), P(ja::ArrCharaId, 0, 99), P(ja::ArrCompareValue, -999999, 999999)});
  rows(22, {P(ja::ArrRandMin, -999999, 999999), P(ja::ArrRandMax, -999999, 999999)});
  rows(24, {P(ja::ArrTeam, 0, 7)});
  rows(26, {P(ja::ArrGraphic, 1, 119), P(ja::ArrShift, -999, 999)});
  rows(29, {P(ja::ArrPosXBl, 0, 511), P(ja::ArrPosYBl, 0, 511), P(ja::ArrShowOffsetX, -999, 999),
            P(ja::ArrShowOffsetY, -999, 999), P(ja::ArrScale, 1, 1000)});
  rows(32, {P(ja::ArrPictureId, 0, 999), P(ja::ArrPosXBl, 0, 511), P(ja::ArrPosYBl, 0, 511),
            P(ja::ArrShowOffsetX, -999, 999), P(ja::ArrShowOffsetY, -999, 999), P(ja::ArrScale, 1, 1000)});
  rows(33, {P("R", 0, 255), P("G", 0, 255), P("B", 0, 255), P("%", 0, 100)});
  rows(34, {P(ja::ArrBackground, 1, 8)});
}

// Only registers the builder; ArrangeTable gets its rows when the hook is called.
void FlowInstallStartHooks() { gAppInitHooks.initArrangeTable = InitArrangeTable; }

// Gives the limits of a row as they stand for this particular command. On false, lo and hi are
// left untouched.
bool ArrangeRange(const cFlowCmd& cmd, int type, int row, int& lo, int& hi) {
  if (type < 0 || static_cast<size_t>(type) >= ArrangeTable.size()) return false;
  const auto& table = ArrangeTable[static_cast<size_t>(type)];
  if (row < 0 || static_cast<size_t>(row) >= table.size()) return false;
  lo = table[static_cast<size_t>(row)].m_nMin;
  hi = table[static_cast<size_t>(row)].m_nMax;
  const cEdShot* s = cmd.m_pShot ? cmd.m_pShot.get() : nullptr;
  const int first = FirstFormRow(type);
  if (s != nullptr && first >= 0 && row >= first && row < first + 3) {
    // The table holds three entries per formation: formation 2 with the second form row gives 2 *
    // 3 + 1 = 7.
    const int i = ShotFormation(*s) * 3 + (row - first);
    // The 18 entries cover formations 0 to 5. The formation is tested for its sign separately
    // because a negative one also gives an index below 18. Outside the table both limits become 0.
    const bool in = ShotFormation(*s) >= 0 && i < 18;
    lo = in ? ShotFormParamTable[i].nMin : 0;
    hi = in ? ShotFormParamTable[i].nMax : 0;
  }
  if (s != nullptr && type == 11 && row >= 15 && row <= 17) {
    // Same layout by move type, with 30 entries for types 0 to 9: type 4 at row 16 gives 4 * 3 + 1
    // = 13.
    const int i = ShotMoveType(*s) * 3 + (row - 15);
    const bool in = ShotMoveType(*s) >= 0 && i < 30;
    lo = in ? ShotMoveParamTable[i].nMin : 0;
    hi = in ? ShotMoveParamTable[i].nMax : 0;
  }
  return true;
}

// Applies one entry, or leaves the command untouched when any check fails. For example, {33, 3,
// op, 0, 5} combines parameter 3 of a type 33 command with SaveData.m_vVars[5] by operation op,
// under the limits 0 and 100.
void ApplyArrange(cFlowCmd& cmd, const std::vector<int>& e, cChara* c) {
  if (e.size() < 5) return;
  // Item commands are shifted into the numbering of character commands, so e[0] and the tables
  // need only one set of type numbers.
  const int type = cmd.m_nType + (cmd.m_nSet != 0 ? kItemToCharaType : 0);
  if (type != e[0] || type < 0 || type >= 40 || ArrangeSetTable[type] == nullptr) return;
  const int row = e[1];
  int lo = 0, hi = 0;
  // A row the type does not have changes nothing.
  if (!ArrangeRange(cmd, type, row, lo, hi)) return;
  int32_t value = ArrangeGetTable[type](cmd, row);
  int operand = 0;
  const int n = e[4];
  switch (e[3]) {
    case 0:
      // Index 0 is refused for save and stage variables, whereas character variables below start
      // at 0.
      if (n < 1 || static_cast<size_t>(n) >= SaveData.m_vVars.size()) return;
      operand = SaveData.m_vVars[static_cast<size_t>(n)];
      break;
    case 1: {
      const cVector<int32_t>* v = FlowEnv().lpStageVar;
      if (v == nullptr || n < 1 || static_cast<size_t>(n) >= v->size()) return;
      operand = (*v)[static_cast<size_t>(n)];
      break;
    }
    case 2:
      if (c == nullptr || n < 0 || static_cast<size_t>(n) >= c->m_vCharaVar.size()) return;
      operand = c->m_vCharaVar[static_cast<size_t>(n)];
      break;
    default: return;  // not produced by the editor
  }
  // The work is done on a 32-bit copy, so the operation sees the full value before Set narrows it
  // to the width of the field.
  ApplyValueOp(value, operand, e[2], lo, hi);
  ArrangeSetTable[type](cmd, row, value);
}

// Entries run in the order they were queued, so a second one for the same row works on the result
// of the first. The command is changed in place and the list is not emptied here; both are for the
// caller to allow for.
void ApplyArrangeList(cFlowCmd& cmd, cChara* c, cFlowRun* run) {
  if (run == nullptr) return;
  for (const auto& e : run->m_lArrange) ApplyArrange(cmd, e, c);
}

int CmdArrange(cChara& c, cFlowCmd& cmd) {
  (void)c;
  // The parameters are copied into the queue unchecked, and ApplyArrange judges them when they are
  // used. Without a player, or without a current run on the other path, the entry is dropped and
  // the result is still 0.
  if (cmd.m_nSet != 0) {
    // An item command's arrangement waits in player 1's list for the next
    // command of the item's list.
    if (!Players.empty()) Players.front().m_lArrange.emplace_back(cmd.m_vParam.begin(), cmd.m_vParam.end());
    return 0;
  }
  cFlowRun* run = FlowCurrent().m_lpRun;
  if (run == nullptr) return 0;
  run->m_lArrange.emplace_back(cmd.m_vParam.begin(), cmd.m_vParam.end());
  return 0;
}

void ApplyCharaArrangeList(cFlowCmd& cmd, cChara& c) {
  // Only a cHero carries such a list, so for other characters the command stays as it is. The hero
  // is also passed on as the owner of the character variables an entry may read.
  auto* hero = dynamic_cast<cHero*>(&c);
  if (hero == nullptr) return;
  for (const auto& e : hero->m_lArrange) ApplyArrange(cmd, e, &c);
}
