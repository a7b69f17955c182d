/*
 * Checks how conditions, vectors of them and the cCondList part that holds them move between bytes
 * and objects at different file versions. Input is built byte by byte and loaded as a chosen
 * version, then the fields are compared, or the record is saved again and compared as bytes. Loads
 * through LoadAt also fail when bytes are left over, so a layout that is read too short shows up
 * even if its fields look right. Files of older versions pass through value upgrades while
 * loading, and the table of cases fixes at which versions each one applies.
 */
#include <gtest/gtest.h>

#include "records/cond.h"
#include "records/flow_fixtures.h"

namespace records_flow_cond_test {

using fixture::ByteBuilder;
using fixture::LoadAt;
using fixture::Saved;

// A condition in the layout of version 110 and later (file order).
ByteBuilder CondBytes(int kind, int subject, int index, int leftKind, int rightKind, int rightSubject, int rightIndex, int compare) {
  // The leading 17 counts blocks, not bytes: the calls after it write 17 values, 28 bytes
  // together, and the closing I32(0) is the string count. A value added to or taken from the chain
  // has to change the 17 as well.
  ByteBuilder b;
  b.I32(17).I8(kind).I32(0).I32(0).I32(0).I8(subject).I8(index).I8(leftKind).I8(0).I16(0);
  b.I8(rightKind).I8(rightSubject).I8(rightIndex).I8(0).I16(0).I8(compare).I8(0).I8(0).I32(0);
  return b;
}

TEST(FlowCond, FileOrderAt816) {
  cCond def;
  ByteBuilder want;
  want.I32(17).Fill(28).I32(0);
  EXPECT_EQ(Saved(def), want.AsString());

  cCond c;
  c.m_nKind = 1;
  c.m_nVar = 5;
  c.m_nValue = 3;
  c.m_nCompare = 2;
  ByteBuilder b;
  // The pieces add up to the same 28 bytes: 1 + 4 + 8 + 4 + 2 + 6 + 3. m_nVar therefore starts at
  // offset 17 of the blocks, after kind, value and twelve zero bytes.
  b.I32(17).Bytes({1}).I32(3).Fill(8).Fill(4).I16(5).Fill(6).Bytes({2, 0, 0}).I32(0);
  EXPECT_EQ(Saved(c), b.AsString());
  cCond back;
  ASSERT_TRUE(LoadAt(back, b, 816));
  EXPECT_EQ(Saved(back), b.AsString());
}

TEST(FlowCond, OldLayoutsDropTheirUnusedValues) {
  // Before 110: kind, value, two dropped 16-bit values, compare, percent
  // (from 43), shape.
  ByteBuilder v100;
  // The two dropped values are non-zero on purpose: had the reader stored them in a field, the
  // checks for 0 further down could catch it.
  v100.I32(7).I8(1).I32(-7).I16(0x1234).I16(0x5678).I8(3).I8(1).I8(2).I32(0);
  cCond c;
  ASSERT_TRUE(LoadAt(c, v100, 100));
  EXPECT_EQ(c.m_nKind, 1);
  EXPECT_EQ(c.m_nValue, -7);
  EXPECT_EQ(c.m_nCompare, 3);
  EXPECT_EQ(c.m_bPercent, 1);
  EXPECT_EQ(c.m_nShape, 2);
  EXPECT_EQ(c.m_nVar, 0);
  EXPECT_EQ(c.m_nRandMin, 0);
  EXPECT_EQ(c.m_nRightVar, 0);

  ByteBuilder v42;
  // Six blocks, as percent is absent. The 4 right after compare must reach m_nShape, while
  // m_bPercent keeps its 0.
  v42.I32(6).I8(2).I32(9).I16(1).I16(1).I8(1).I8(4).I32(0);
  cCond d;
  ASSERT_TRUE(LoadAt(d, v42, 42));
  EXPECT_EQ(d.m_nKind, 2);
  EXPECT_EQ(d.m_nValue, 9);
  EXPECT_EQ(d.m_nCompare, 1);
  EXPECT_EQ(d.m_bPercent, 0);
  EXPECT_EQ(d.m_nShape, 4);

  // The old distance condition (kind 5) is today's kind 7.
  ByteBuilder v100d;
  // This layout has no subject and no right side, so the right kind and right subject of 1
  // expected below come from the upgrade and not from the bytes.
  v100d.I32(7).I8(5).I32(4).I16(0).I16(0).I8(0).I8(0).I8(3).I32(0);
  cCond e;
  ASSERT_TRUE(LoadAt(e, v100d, 100));
  EXPECT_EQ(e.m_nKind, 7);
  EXPECT_EQ(e.m_nSubject, 0);
  EXPECT_EQ(e.m_nRightKind, 1);
  EXPECT_EQ(e.m_nRightSubject, 1);
}

TEST(FlowCond, Upgrades) {
  struct Case {
    uint32_t v;
    // The wanted columns follow another order than the stored ones: left kind moves to the end,
    // and right kind has no wanted column. A new row must respect both orders.
    int kind, subject, index, leftKind, rightKind, rightSubject, rightIndex, compare;
    int wantKind, wantSubject, wantIndex, wantRightSubject, wantRightIndex, wantCompare, wantLeftKind;
  };
  const Case cases[] = {
      // v150 kind 5 (the distance condition then): kind 7, subject 0, left kind 0, both switches 1.
      {150, 5, 3, 0, 2, 0, 0, 0, 0, 7, 0, 0, 1, 0, 0, 0},
      {160, 6, 0, 2, 0, 0, 0, 0, 0, 6, 0, 2, 0, 0, 1, 0},  // compare flipped
      {161, 6, 0, 2, 0, 0, 0, 0, 0, 6, 0, 2, 0, 0, 0, 0},  // not any more
      {160, 4, 0, 10, 0, 2, 0, 10, 0, 4, 0, 12, 0, 12, 0, 0},  // both status inserts
      {200, 4, 0, 10, 0, 2, 0, 10, 0, 4, 0, 11, 0, 11, 0, 0},
      {200, 4, 2, 10, 0, 2, 2, 10, 0, 4, 5, 10, 5, 10, 0, 0},  // the system's values stay; subject 2 -> 5
      {200, 5, 0, 6, 0, 0, 0, 0, 0, 5, 0, 7, 0, 0, 0, 0},
      {700, 4, 2, 0, 0, 0, 1, 0, 0, 4, 5, 0, 1, 0, 0, 0},  // subject 2 (system) -> 5, right subject 1 stays
      {700, 4, 1, 0, 0, 0, 3, 0, 0, 4, 1, 0, 6, 0, 0, 0},
      {767, 4, 2, 0, 0, 0, 2, 0, 0, 4, 2, 0, 2, 0, 0, 0},
      {700, 7, 3, 0, 2, 0, 0, 0, 0, 7, 3, 0, 1, 0, 0, 0},  // v657+: subject kept; <745 left kind 0; <746 switches 1
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "v" << k.v << " kind " << k.kind);
    cCond c;
    ASSERT_TRUE(LoadAt(c, CondBytes(k.kind, k.subject, k.index, k.leftKind, k.rightKind, k.rightSubject, k.rightIndex, k.compare), k.v));
    EXPECT_EQ(c.m_nKind, k.wantKind);
    EXPECT_EQ(c.m_nSubject, k.wantSubject);
    EXPECT_EQ(c.m_nIndex, k.wantIndex);
    EXPECT_EQ(c.m_nRightSubject, k.wantRightSubject);
    EXPECT_EQ(c.m_nRightIndex, k.wantRightIndex);
    EXPECT_EQ(c.m_nCompare, k.wantCompare);
    EXPECT_EQ(c.m_nLeftKind, k.wantLeftKind);
  }
}

TEST(FlowCond, ReadCondVectorKeepsElementsAndFailsOnHugeCounts) {
  std::vector<cCond> v(1);
  v[0].m_nVar = 42;  // an old layout does not store m_nVar
  ByteBuilder b;
  b.I32(2);
  for (int i = 0; i < 2; ++i) b.I32(7).I8(1).I32(i).I16(0).I16(0).I8(0).I8(0).I8(0).I32(0);
  cReader r(b.Data().data(), b.Size(), 100);
  ASSERT_TRUE(ReadCondVector(r, v));
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0].m_nVar, 42);
  EXPECT_EQ(v[1].m_nVar, 0);
  EXPECT_EQ(v[1].m_nValue, 1);

  ByteBuilder huge;
  // The count promises far more elements than the four bytes behind it can hold, so the read must
  // report failure.
  huge.I32(0x7FFFFFFF).I32(17);
  cReader r2(huge.Data().data(), huge.Size(), 816);
  EXPECT_FALSE(ReadCondVector(r2, v));
  ByteBuilder negative;
  negative.I32(-1);
  cReader r3(negative.Data().data(), negative.Size(), 816);
  EXPECT_FALSE(ReadCondVector(r3, v));
}

TEST(FlowCond, CondListVectorFrom766) {
  ByteBuilder cond;
  cond.I32(17).Bytes({1}).I32(3).Fill(23).I32(0);
  for (uint32_t v : {764u, 765u}) {
    ByteBuilder b;
    // The bytes end after the two blocks and the string count. A reader that expected a vector
    // count at 764 or 765 would run out of data and fail the load.
    b.I32(2).I8(1).I8(1).I32(0);
    cCondList l;
    ASSERT_TRUE(LoadAt(l, b, v)) << v;
    EXPECT_EQ(l.m_bEnable, 1);
    EXPECT_EQ(l.m_nJoin, 1);
    EXPECT_TRUE(l.m_vCond.empty());
  }
  ByteBuilder b766;
  b766.I32(2).I8(1).I8(0).I32(0).I32(1).Append(cond);
  cCondList l;
  ASSERT_TRUE(LoadAt(l, b766, 766));
  ASSERT_EQ(l.m_vCond.size(), 1u);
  EXPECT_EQ(l.m_vCond[0].m_nValue, 3);
  // At 816 the part writes what it read.
  ByteBuilder b816;
  b816.I32(2).I8(1).I8(0).I32(0).I32(1).Append(cond);
  cCondList m;
  ASSERT_TRUE(LoadAt(m, b816, 816));
  EXPECT_EQ(Saved(m), b816.AsString());
  // A truncated list fails.
  cCondList t;
  EXPECT_FALSE(LoadAt(t, b816.Truncated(b816.Size() - 1), 816));
}

TEST(FlowCond, CondListCopiesAreDeep) {
  cPartPtr<cCondList> a, b;
  NewCondList(a);
  a->m_nJoin = 1;
  a->m_vCond.resize(2);
  AssignCondList(b, a);
  ASSERT_TRUE(b);
  b->m_vCond[0].m_nValue = 9;
  b->m_nJoin = 0;
  EXPECT_EQ(a->m_vCond[0].m_nValue, 0);
  EXPECT_EQ(a->m_nJoin, 1);
  EXPECT_NE(a.get(), b.get());
  cPartPtr<cCondList> empty;
  // Assigning from an empty pointer clears the target, even though b held a list before.
  AssignCondList(b, empty);
  EXPECT_FALSE(b);
}

}  // namespace records_flow_cond_test
