/*
 * Tests loading and saving of flows and their key steps, and the removal of flows marked
 * test-only. FlowAt lets a flow register its own fields for a version and so produces that
 * version's base part, followed by three zero counts for the nested lists. The tests load such
 * bytes at a version and check upgraded values, dropped names, key padding and the refusal of
 * damaged data.
 */
#include <gtest/gtest.h>

#include "records/flow.h"
#include "records/flow_fixtures.h"

namespace records_flow_test {

using fixture::ByteBuilder;
using fixture::LoadAt;
using fixture::Saved;

// A flow in the layout of version v, with no conditions, key steps or commands.
ByteBuilder FlowAt(uint32_t v, int id, int trigger, const std::string& name = "") {
  cFlow f;
  f.m_nID = static_cast<int8_t>(id);
  f.m_nTrigger = static_cast<int8_t>(trigger);
  // Non-zero, so that a test can tell a layout that stores these two fields from one that lacks
  // them and loads them as 0.
  f.m_bStoreOther = 1;
  f.m_nOtherSlot = 2;
  f.m_strName = name;
  ByteBuilder b;
  fixture::BasePartAt(b, f, v);
  return b.I32(0).I32(0).I32(0);
}

TEST(Flow, EmptyFlowAndKeyStepAt816) {
  cFlow f;
  ByteBuilder want;
  want.I32(10).Bytes({0, 0, 0, 0, 0, 0, 0, 0, 3, 0}).Strings({""}).I32(0).I32(0).I32(0);
  EXPECT_EQ(Saved(f), want.AsString());
  EXPECT_EQ(want.Size(), 34u);
  cKeyStep k;
  // 4 for the block count, 7 bytes of blocks, 4 for the string count, 4 for the key count and 19
  // one-byte keys make 38.
  EXPECT_EQ(Saved(k).size(), 38u);
  // The name exists in the file from 676 on.
  EXPECT_EQ(fixture::BlocksAt<cFlow>(675), 8);
  EXPECT_EQ(FlowAt(675, 0, 0).Size(), 4u + 8 + 4 + 12);
}

TEST(Flow, TriggerUpgrades) {
  struct Case {
    uint32_t v;
    int trigger, id;
    int wantTrigger, wantId;
  };
  // Neighbouring versions mark the edges of each upgrade: a stored 11 becomes 14 up to 131 but 13
  // at 132. The id 5 is cleared for trigger 3 at 160, yet survives there with trigger 0, and at
  // 163 with trigger 3.
  const Case cases[] = {
      {130, 11, 0, 14, 0}, {131, 11, 0, 14, 0}, {132, 11, 0, 13, 0}, {163, 5, 0, 7, 0},
      {164, 5, 0, 5, 0},   {761, 18, 0, 21, 0}, {762, 18, 0, 18, 0}, {160, 3, 5, 3, 0},
      {160, 0, 5, 0, 5},   {163, 3, 5, 3, 5},
  };
  for (const Case& k : cases) {
    cFlow f;
    ASSERT_TRUE(LoadAt(f, FlowAt(k.v, k.id, k.trigger), k.v)) << k.v;
    EXPECT_EQ(f.m_nTrigger, k.wantTrigger) << k.v << " trigger " << k.trigger;
    EXPECT_EQ(f.m_nID, k.wantId) << k.v << " trigger " << k.trigger;
  }
}

TEST(Flow, OldFlowsLackStoreOtherAndNamesAreDropped) {
  cFlow f;
  ASSERT_TRUE(LoadAt(f, FlowAt(700, 1, 1, "named"), 700));
  EXPECT_EQ(f.m_bStoreOther, 0);
  EXPECT_EQ(f.m_nOtherSlot, 0);
  EXPECT_EQ(f.m_strName, "");
  cFlow g;
  ByteBuilder b = FlowAt(816, 1, 1, "named");
  ASSERT_TRUE(LoadAt(g, b, 816));
  EXPECT_EQ(g.m_strName, "");
  EXPECT_EQ(g.m_bStoreOther, 1);
  EXPECT_EQ(g.m_nOtherSlot, 2);
  // Saved without the name; everything else as read.
  EXPECT_EQ(Saved(g), FlowAt(816, 1, 1).AsString());
}

TEST(Flow, KeyStepsArePaddedTo19) {
  struct Case {
    int stored;
    size_t want;
  };
  for (Case k : {Case{0, 19}, Case{5, 19}, Case{19, 19}, Case{25, 25}}) {
    ByteBuilder b;
    b.I32(5).I8(1).I16(2).I16(8).I8(0).I8(2).I32(0).I32(k.stored);
    for (int i = 0; i < k.stored; ++i) b.I8(i % 3);
    cKeyStep s;
    ASSERT_TRUE(LoadAt(s, b, 816));
    ASSERT_EQ(s.m_vKey.size(), k.want);
    EXPECT_EQ(s.m_nMaxFrames, 8);
    EXPECT_EQ(s.m_nKeyJoin, 2);
    // With 5 stored keys the vector reads 0, 1, 2, 0, 1 and then fourteen zeros; 25 stored keys
    // are not cut to 19.
    for (size_t i = 0; i < k.want; ++i) EXPECT_EQ(s.m_vKey[i], static_cast<int>(i) < k.stored ? i % 3 : 0u);
  }
  // A flow's key-step list is emptied before it is read.
  cFlow f;
  f.m_vKeyStep.resize(3);
  ByteBuilder ok;
  ok.I32(10).Fill(8).I8(3).I8(0).Strings({""}).I32(0).I32(1).I32(5).Fill(7).I32(0).I32(0).I32(0);
  ASSERT_TRUE(LoadAt(f, ok, 816));
  ASSERT_EQ(f.m_vKeyStep.size(), 1u);
  EXPECT_EQ(f.m_vKeyStep[0].m_vKey.size(), 19u);
}

TEST(Flow, RemoveTestFlowsKeepsOrder) {
  std::vector<cFlow> v(5);
  for (int i = 0; i < 5; ++i) v[static_cast<size_t>(i)].m_nID = static_cast<int8_t>(i);
  // Two marked neighbours and a marked last element are the cases where erasing while iterating
  // easily skips an entry or runs past the end.
  v[1].m_bTestOnly = 1;
  v[2].m_bTestOnly = 1;
  v[4].m_bTestOnly = 1;
  RemoveTestFlows(v);
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0].m_nID, 0);
  EXPECT_EQ(v[1].m_nID, 3);
}

TEST(Flow, DamagedFlowsFail) {
  ByteBuilder b = FlowAt(816, 0, 4);
  for (size_t n = 0; n < b.Size(); ++n) {
    cFlow f;
    EXPECT_FALSE(LoadAt(f, b.Truncated(n), 816)) << n;
  }
  // A block count that does not match the version's layout.
  ByteBuilder wrong = FlowAt(700, 0, 4);
  cFlow g;
  EXPECT_FALSE(LoadAt(g, wrong, 816));
}

}  // namespace records_flow_test
