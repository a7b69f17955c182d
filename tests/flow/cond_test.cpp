// Compare kinds, percentage rounding and the condition evaluator.
#include <climits>

#include "flow/compare.h"
#include "flow/cond_eval.h"
#include "flow_fixture.h"
#include "records/cond.h"

namespace flow_cond_test {

TEST(CompareByOp, KindsAndZeroDivisors) {
  struct Case {
    int a, b, kind;
    bool holds;
  } cases[] = {
      {3, 3, 0, true},   {3, 4, 1, true},   {4, 4, 2, true},   {4, 5, 3, true},
      {5, 4, 4, true},   {4, 5, 5, true},   {4, 4, 4, false},  {-6, 3, 6, true},
      {-6, -3, 6, true}, {-7, 3, 6, false}, {-7, 3, 7, true},  {-6, -3, 7, false},
      {5, 5, 8, false},  {5, 5, -1, false},
      // |INT_MIN| and INT_MIN % -1 are plain values here, not a trap.
      {INT_MIN, -1, 6, true}, {INT_MIN, 3, 7, true},
  };
  for (const auto& c : cases) EXPECT_EQ(CompareByOp(c.a, c.b, c.kind), c.holds) << c.a << " " << c.b << " " << c.kind;
  for (int x : {INT_MIN, -5, 0, 7, INT_MAX}) {
    EXPECT_TRUE(CompareByOp(x, 0, 6)) << x;
    EXPECT_FALSE(CompareByOp(x, 0, 7)) << x;
  }
}

TEST(PercentRound, HalfAwayFromZeroWithoutOverflow) {
  EXPECT_EQ(PercentRound(-7, 50), -4);
  EXPECT_EQ(PercentRound(7, 50), 4);
  EXPECT_EQ(PercentRound(200, 50), 100);
  // The product no longer wraps in 32 bits; the result saturates.
  EXPECT_EQ(PercentRound(999999, 999999), INT_MAX);
}

class Conditions : public FlowStage {
 protected:
  static cCond Kind(int kind) {
    cCond c;
    c.m_nKind = static_cast<int8_t>(kind);
    return c;
  }
  // Kind 4: a status of the subject against a constant.
  static cCond Status(int status, int value, int compare = 0) {
    cCond c = Kind(4);
    c.m_nLeftKind = 0;
    c.m_nSubject = 0;
    c.m_nIndex = static_cast<int8_t>(status);
    c.m_nRightKind = 0;
    c.m_nValue = value;
    c.m_nCompare = static_cast<int8_t>(compare);
    return c;
  }
};

TEST_F(Conditions, VariableKindsWithCompareKindEightNeverHold) {
  cStageChara& c = MakeChara({});
  SaveData.m_vVars[3] = 5;
  stageVars_[4] = 5;
  c.m_vCharaVar[2] = 5;
  for (int kind = 1; kind <= 3; ++kind) {
    cCond k = Kind(kind);
    k.m_nVar = static_cast<int16_t>(kind == 1 ? 3 : kind == 2 ? 4 : 2);
    k.m_nValue = 5;
    k.m_nCompare = 0;
    EXPECT_TRUE(CheckCond(k, &c)) << kind;
    k.m_nCompare = 8;
    EXPECT_FALSE(CheckCond(k, &c)) << kind;
  }
}

TEST_F(Conditions, StatusCompareValues) {
  cStageChara& c = MakeChara({});
  c.m_Def.m_nCharaId = 5;
  // The operand is narrowed to the status's byte: 261 reads as 5.
  EXPECT_TRUE(CheckCond(Status(kStatCharaId, 261), &c));
  EXPECT_TRUE(CheckCond(Status(15, 0, 8), &c));  // a status past the table holds
  EXPECT_TRUE(CheckCond(Status(-3, 0, 8), &c));  // and so does a negative one

  // HP against 50 % of a maximum of 7: 3.5 rounds to 4.
  c.m_Def.m_nMaxHP = 7;
  c.m_nHP = 4;
  cCond pct = Status(kStatHP, 50);
  pct.m_bPercent = 1;
  EXPECT_TRUE(CheckCond(pct, &c));
  c.m_nHP = 3;
  EXPECT_FALSE(CheckCond(pct, &c));

  // An empty target slot is false whatever the compare.
  cCond slot = Status(kStatHP, 0, 1);
  slot.m_nSubject = 3;
  EXPECT_FALSE(CheckCond(slot, &c));
  slot.m_nCompare = 0;
  EXPECT_FALSE(CheckCond(slot, &c));
}

TEST_F(Conditions, UnlimitedLivesOnEitherSide) {
  cStageChara& c = MakeChara({});
  SaveData.m_nLife = kUnlimitedLives;
  cCond left = Kind(4);
  left.m_nSubject = 5;
  left.m_nIndex = kSysLives;
  left.m_nRightKind = 0;
  left.m_nValue = 0;
  left.m_nCompare = 2;  // >= 0 would hold for any count
  EXPECT_FALSE(CheckCond(left, &c));

  cCond right = Status(kStatHP, 0, 0);
  c.m_nHP = 0;
  right.m_nRightKind = 2;
  right.m_nRightSubject = 5;
  right.m_nRightIndex = kSysLives;
  EXPECT_TRUE(CheckCond(right, &c));  // the operand reads 0

  // A negative system-value number on the left is false, as an operand 0.
  left.m_nIndex = -1;
  EXPECT_FALSE(CheckCond(left, &c));
  right.m_nRightIndex = -1;
  EXPECT_TRUE(CheckCond(right, &c));
}

TEST_F(Conditions, ListsAndKeepOnceTrue) {
  cStageChara& c = MakeChara({});
  cVector<cCond> empty;
  EXPECT_TRUE(CheckCondList(empty, 0, &c));
  EXPECT_FALSE(CheckCondList(empty, 1, &c));
  EXPECT_FALSE(CheckCondList(empty, 2, &c));

  cVector<cCond> list(1, Kind(2));
  list[0].m_nVar = 1;
  list[0].m_nValue = 1;
  stageVars_[1] = 1;
  int latch = 0;
  EXPECT_TRUE(CheckOwnerCond(list, 0, 1, latch, &c));
  stageVars_[1] = 0;
  EXPECT_TRUE(CheckOwnerCond(list, 0, 1, latch, &c));  // latched for good
  EXPECT_FALSE(CheckOwnerCond(list, 0, 0, latch, &c));  // without keep-once-true: tested again
}

TEST_F(Conditions, FlagStateAndRangeKinds) {
  cStageChara& c = MakeChara({});
  cCond flag = Kind(5);
  flag.m_nSubject = 2;
  flag.m_nIndex = 3;
  flag.m_nCompare = 1;  // "!=": still false on an empty slot
  EXPECT_FALSE(CheckCond(flag, &c));

  cCond exists = Kind(6);
  exists.m_nSubject = 1;
  exists.m_nIndex = 4;
  exists.m_nCompare = 1;
  EXPECT_TRUE(CheckCond(exists, &c));
  cCond left = exists;
  left.m_nIndex = 0;
  EXPECT_FALSE(CheckCond(left, &c));

  cStageChara& flyer = MakeChara({}, 8, 5, 1);
  flyer.m_bRiding = 1;
  cCond standing = Kind(6);
  standing.m_nIndex = 2;
  EXPECT_FALSE(CheckCond(standing, &flyer));
  cCond facingRight = Kind(6);
  facingRight.m_nIndex = 1;
  facingRight.m_nCompare = 2;  // any other negate value: as is
  EXPECT_TRUE(CheckCond(facingRight, &c));

  // Range mode 6 with D 0 holds only when the centres coincide.
  cStageChara& other = MakeChara({}, 5, 5);
  c.m_vTarget[0] = &other;
  cCond range = Kind(7);
  range.m_nSubject = 1;
  range.m_nShape = 6;
  EXPECT_TRUE(CheckCond(range, &c));
  other.m_dX += 1;
  EXPECT_FALSE(CheckCond(range, &c));
  range.m_nRightVar = 1;
  EXPECT_TRUE(CheckCond(range, &c));
  range.m_nCompare = 2;  // a negate value other than 0 and 1 is false
  EXPECT_FALSE(CheckCond(range, &c));
  // Half blocks x 16 past the int range still compares in 64 bits.
  range.m_nCompare = 0;
  range.m_nValue = INT_MAX;
  EXPECT_TRUE(CheckCond(range, &c));
  c.m_vTarget[0] = nullptr;
}

}  // namespace flow_cond_test
