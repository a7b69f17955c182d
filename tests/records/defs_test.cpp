/*
 * Checks how block, character and item definitions load, upgrade, inherit and save. The helpers at
 * the top write a definition's bytes for a chosen version: the base part from a source object,
 * then position, inherit flags and lists. Tests load those bytes through LoadAt, at times with a
 * cLoadEnv that holds list sizes and palettes, and compare fields or the bytes that Saved returns.
 * The environment points at palette vectors owned by the test, so these have to stay alive while
 * it is used.
 */
#include <gtest/gtest.h>

#include <vector>

#include "records/block_def.h"
#include "records/chara_def.h"
#include "records/flow_fixtures.h"
#include "records/item_def.h"
#include "records/palette_ref.h"

namespace records_defs_test {

using fixture::ByteBuilder;
using fixture::DbEnv;
using fixture::LoadAt;
using fixture::Saved;

// One byte per flag behind a 32-bit count, so a test can store fewer or more flags than the
// definition has groups.
ByteBuilder Flags(const std::vector<int>& flags) {
  ByteBuilder b;
  b.I32(static_cast<int64_t>(flags.size()));
  for (int f : flags) b.I8(f);
  return b;
}

// A flow at 816 with only a trigger (or nothing at all), optionally test-only.
ByteBuilder FlowBytes(int trigger, int testOnly = 0) {
  // Ten one-byte numbers, of which the third is the test-only mark and the sixth the trigger. The
  // three zeros at the end are list counts, the last being that of the commands.
  ByteBuilder b;
  b.I32(10).I8(0).I8(0).I8(testOnly).I8(0).I8(0).I8(trigger).I8(0).I8(0).I8(3).I8(0).Strings({""});
  return b.I32(0).I32(0).I32(0);
}

ByteBuilder BlockAt(cBlockDef& src, uint32_t v, const std::vector<int>& flags) {
  ByteBuilder b;
  fixture::BasePartAt(b, src, v);
  return b.I16(src.m_nX).I16(src.m_nY).Append(Flags(flags)).I32(0);
}

// Differs from the block layout by the 32-bit drop item before the flags and the counted flows at
// the end. The flags are written as given, whatever src.m_vInherit holds.
ByteBuilder CharaAt(cCharaDef& src, uint32_t v, const std::vector<int>& flags, const std::vector<ByteBuilder>& flows = {}) {
  ByteBuilder b;
  fixture::BasePartAt(b, src, v);
  b.I16(src.m_nX).I16(src.m_nY).I32(src.m_nDropItem).Append(Flags(flags)).I32(0).I32(static_cast<int64_t>(flows.size()));
  for (const auto& f : flows) b.Append(f);
  return b;
}

ByteBuilder ItemAt(cItemDef& src, uint32_t v, const std::vector<int>& flags) {
  ByteBuilder b;
  fixture::BasePartAt(b, src, v);
  return b.I16(src.m_nX).I16(src.m_nY).Append(Flags(flags)).I32(0).I32(0);
}

TEST(Defs, DefaultsAt816) {
  cBlockDef b;
  cCharaDef c;
  cItemDef i;
  // The sizes catch a field added or dropped without a version gate. For the item, 65 is 4 for the
  // count, 24 for 17 numbers, 8 for one empty string, 4 for the position, 17 for 13 flags and 8
  // for two empty lists.
  EXPECT_EQ(Saved(b).size(), 61u);
  EXPECT_EQ(Saved(c).size(), 151u);
  EXPECT_EQ(Saved(i).size(), 65u);
  EXPECT_EQ(fixture::BlocksAt<cCharaDef>(816), 53);
  EXPECT_EQ(fixture::BlocksAt<cCharaDef>(167), 47);
  // Defaults the palette readers rely on, also after a reset.
  c.m_nMaxHP = 3;
  // Reset must leave the position alone: this 7 is still there afterwards, while the hit points
  // return to 10, the flags to 37 entries and the drop item to 0.
  c.m_nX = 7;
  c.m_vInherit.resize(5);
  c.m_nDropItem = 4;
  c.Reset();
  EXPECT_EQ(c.m_nMaxHP, 10);
  EXPECT_EQ(c.m_nX, 7);
  EXPECT_EQ(c.m_vInherit.size(), 37u);
  EXPECT_EQ(c.m_nDropItem, 0);
  EXPECT_EQ(c.m_nGraphicKind, 1);
  EXPECT_EQ(b.m_nPassTeam, -1);
  EXPECT_EQ(b.m_vInherit.size(), 11u);
  EXPECT_EQ(i.m_nZ, 6);
  EXPECT_EQ(i.m_vInherit.size(), 13u);
}

TEST(Defs, BlockUpgradeAndCheck) {
  struct Case {
    uint32_t v;
    int kind, no;
    int wantNo;
  };
  // Up to 218 a graphic number of kind 3 moves up by one, so 5 becomes 6, but 119 stays as it is.
  // Version 219 and graphic kind 2 show the two conditions that switch the upgrade off.
  for (Case k : {Case{218, 3, 119, 119}, Case{218, 3, 5, 6}, Case{219, 3, 5, 5}, Case{218, 2, 5, 5}}) {
    cBlockDef src;
    src.m_nGraphicKind = static_cast<uint8_t>(k.kind);
    src.m_nGraphicNo = static_cast<int16_t>(k.no);
    cBlockDef b;
    ASSERT_TRUE(LoadAt(b, BlockAt(src, k.v, std::vector<int>(11)), k.v));
    EXPECT_EQ(b.m_nGraphicNo, k.wantNo) << k.v << " " << k.no;
  }
  cBlockDef none;
  // Hit kind 2 and the summon-proof mark come back as 0 from this load, while pass team -1 is a
  // legal value and must not be clamped to 0.
  none.m_nHitKind = 2;
  none.m_bSummonProof = 1;
  none.m_nPassTeam = -1;
  cBlockDef b;
  ByteBuilder bytes = BlockAt(none, 816, std::vector<int>(11));
  ASSERT_TRUE(LoadAt(b, bytes, 816));
  EXPECT_EQ(b.m_nHitKind, 0);
  EXPECT_EQ(b.m_bSummonProof, 0);
  EXPECT_EQ(b.m_nPassTeam, -1);
  // The pass team -1 is stored as FF.
  EXPECT_NE(Saved(b).find('\xFF'), std::string::npos);
}

TEST(Defs, ItemFileOrderAndUpgrade) {
  cItemDef src;
  src.m_nGraphicKind = 3;
  src.m_nGraphicNo = 40;
  cItemDef it;
  ASSERT_TRUE(LoadAt(it, ItemAt(src, 218, std::vector<int>(13)), 218));
  EXPECT_EQ(it.m_nGraphicNo, 41);

  // Blocks 14 and 15 are the message switch, then the take kind.
  ByteBuilder b;
  // The 17 numbers take 24 bytes and the whole buffer 65, the default size of an item. Comparing
  // it with the saved bytes proves the order in both directions.
  b.I32(17).I8(0).I16(0).I8(0).I8(0).I16(0).I16(0).I16(1).I8(2).I16(0).I8(6).I8(0).I8(0).I16(0);
  b.I8(0).I8(2).I8(1).I16(0).Strings({""}).I16(0).I16(0).Append(Flags(std::vector<int>(13))).I32(0).I32(0);
  cItemDef m;
  ASSERT_TRUE(LoadAt(m, b, 816));
  EXPECT_EQ(m.m_bGetMessage, 0);
  EXPECT_EQ(m.m_nTakeKind, 2);
  EXPECT_EQ(Saved(m), b.AsString());

  // Scale checked as a signed byte, the sound against the database.
  cLoadEnv env = DbEnv(5);
  // As a signed byte 200 is -56, so it is raised to 1 like 0, while 127 is the largest value that
  // stays. Sound 5 is reset because five entries are numbered 0 to 4.
  for (auto [scale, want] : {std::pair{0, 1}, std::pair{200, 1}, std::pair{127, 127}, std::pair{3, 3}}) {
    cItemDef s;
    s.m_nScale = static_cast<uint8_t>(scale);
    s.m_nSound = 5;
    s.Validate(&env);
    EXPECT_EQ(s.m_nScale, want) << scale;
    EXPECT_EQ(s.m_nSound, 0);
  }
}

TEST(Defs, CharaUpgrades) {
  // A v167 file with 30 flags: the groups of 168, 201 and 210 are inserted set.
  std::vector<int> stored(30);
  // The alternating pattern serves groups 0 to 20; from 21 on the values are set by hand around
  // the places where flags are inserted.
  for (int i = 0; i < 30; ++i) stored[static_cast<size_t>(i)] = i % 2 == 0 ? 0 : 1;
  stored[21] = 0, stored[22] = 0, stored[23] = 1, stored[24] = 1, stored[25] = 0, stored[26] = 1, stored[27] = 0, stored[28] = 1,
  stored[29] = 1;
  cCharaDef src;
  src.m_nBodyRect = 2;
  src.m_nInvincibleColor = 0;
  cCharaDef c;
  ASSERT_TRUE(LoadAt(c, CharaAt(src, 167, stored), 167));
  ASSERT_EQ(c.m_vInherit.size(), 37u);
  // The 30 stored flags become 33 with the three inserted ones at 21, 25 and 29; the last four of
  // the 37 are expected as 0. Stored flag 27, for example, has three insertions before it and
  // lands at 30.
  std::vector<int> want(37);
  for (int i = 0; i <= 20; ++i) want[static_cast<size_t>(i)] = stored[static_cast<size_t>(i)];
  want[21] = 1;
  for (int i = 21; i <= 23; ++i) want[static_cast<size_t>(i + 1)] = stored[static_cast<size_t>(i)];
  want[25] = 1;
  for (int i = 24; i <= 26; ++i) want[static_cast<size_t>(i + 2)] = stored[static_cast<size_t>(i)];
  want[29] = 1;
  for (int i = 27; i <= 29; ++i) want[static_cast<size_t>(i + 3)] = stored[static_cast<size_t>(i)];
  EXPECT_EQ(std::vector<int>(c.m_vInherit.begin(), c.m_vInherit.end()), want);
  EXPECT_EQ(c.m_nInvincibleColor, 1);

  struct Case {
    uint32_t v;
    int bodyRect, wantBodyRect, invColor, wantInvColor;
  };
  // The rows sit on both sides of each gate. Body rectangle 2 becomes 3 at 205 but not at 206, and
  // invincible color 0 becomes 1 up to 284. From 285 on a stored 0 is kept.
  for (Case k : {Case{205, 2, 3, 0, 1}, Case{205, 1, 1, 0, 1}, Case{206, 2, 2, 0, 1}, Case{284, 0, 0, 0, 1},
                 Case{285, 0, 0, 0, 0}, Case{285, 0, 0, 4, 4}}) {
    cCharaDef s;
    s.m_nBodyRect = static_cast<uint8_t>(k.bodyRect);
    s.m_nInvincibleColor = static_cast<int8_t>(k.invColor);
    cCharaDef d;
    ASSERT_TRUE(LoadAt(d, CharaAt(s, k.v, std::vector<int>(37)), k.v));
    EXPECT_EQ(d.m_nBodyRect, k.wantBodyRect) << k.v;
    EXPECT_EQ(d.m_nInvincibleColor, k.wantInvColor) << k.v;
  }
}

TEST(Defs, CharaChecks) {
  cCharaDef player;
  // With control 0 the block mark and the clone count are read back as 0. The scale has a floor of
  // 1.
  player.m_nControl = 0;
  player.m_bBlockChara = 1;
  player.m_nCloneCount = 3;
  player.m_nScale = 0;
  cCharaDef c;
  ASSERT_TRUE(LoadAt(c, CharaAt(player, 816, std::vector<int>(37)), 816));
  EXPECT_EQ(c.m_bBlockChara, 0);
  EXPECT_EQ(c.m_nCloneCount, 0);
  EXPECT_EQ(c.m_nScale, 1);

  // Empty flows are removed (a second empty one moving into the place too);
  // a flow with only a trigger stays; test-only flows go outside test play.
  cCharaDef plain;
  const std::vector<ByteBuilder> flows = {FlowBytes(0), FlowBytes(0), FlowBytes(4), FlowBytes(5, 1), FlowBytes(6)};
  ByteBuilder bytes = CharaAt(plain, 816, std::vector<int>(37), flows);
  cCharaDef normal;
  ASSERT_TRUE(LoadAt(normal, bytes, 816));
  ASSERT_EQ(normal.m_vFlow.size(), 2u);
  EXPECT_EQ(normal.m_vFlow[0].m_nTrigger, 4);
  EXPECT_EQ(normal.m_vFlow[1].m_nTrigger, 6);
  cLoadEnv editor;
  // Editor boot keeps the test-only flow with trigger 5, so it sits between 4 and 6. The two empty
  // flows are dropped in this mode too.
  editor.bEditorBoot = true;
  cCharaDef test;
  ASSERT_TRUE(LoadAt(test, bytes, 816, &editor));
  ASSERT_EQ(test.m_vFlow.size(), 3u);
  EXPECT_EQ(test.m_vFlow[1].m_nTrigger, 5);

  // Database numbers.
  cLoadEnv env = DbEnv(4);
  cCharaDef d;
  d.m_nAnimeSet = 4;
  d.m_nStartFx = -1;
  d.m_nDeathFx = 3;
  d.m_nHitFx = 9;
  d.m_nGraphicKind = 4;
  d.m_nGraphicNo = 4;
  d.Validate(&env);
  EXPECT_EQ(d.m_nAnimeSet, 0);
  EXPECT_EQ(d.m_nStartFx, 0);
  EXPECT_EQ(d.m_nDeathFx, 3);
  EXPECT_EQ(d.m_nHitFx, 0);
  EXPECT_EQ(d.m_nGraphicNo, 1);
  env.nBmpCharaExc = 1;  // entry 0 alone: 1 would be out of range too
  d.m_nGraphicNo = 2;
  d.Validate(&env);
  EXPECT_EQ(d.m_nGraphicNo, 0);
}

TEST(Defs, CharaOffsets) {
  cCharaDef c;
  c.m_nOffsetX = 10;
  c.m_nOffsetStepX = 5;
  c.m_bOffsetFlipX = 1;
  // The offset is base plus step times the first argument, 10 + 5 * 2 = 20. It is negated only
  // when the flip switch is on and the second argument is 1.
  EXPECT_EQ(c.GetOffsetX(2, 1), -20.0);
  EXPECT_EQ(c.GetOffsetX(2, 0), 20.0);
  c.m_bOffsetFlipX = 0;
  EXPECT_EQ(c.GetOffsetX(2, 1), 20.0);
  c.m_nOffsetY = -4;
  c.m_nOffsetStepY = 2;
  c.m_bOffsetFlipY = 1;
  EXPECT_EQ(c.GetOffsetY(3, 1), -2.0);
  EXPECT_EQ(c.GetOffsetY(3, 0), 2.0);
}

TEST(Defs, Inheritance) {
  // Three common entries make index 1 a usable source, 0 the entry that is refused and 3 the first
  // index past the end.
  std::vector<cCharaDef> common(3);
  common[1].m_strName = "src";
  common[1].m_nMaxHP = 55;
  common[1].m_nTeam = 4;
  common[1].m_vFlow.resize(2);
  common[1].m_vFlow[0].m_nTrigger = 9;
  common[1].m_vFlow[1].m_nTrigger = 10;
  std::vector<cCharaDef> stage(1);
  cLoadEnv env;
  env.common.pCharas = &common;
  env.stage.pCharas = &stage;

  auto load = [&](int kind, int index, std::vector<int> flags, std::vector<ByteBuilder> flows = {}) {
    cCharaDef src;
    src.m_nInheritKind = static_cast<int8_t>(kind);
    src.m_nInheritIndex = static_cast<int16_t>(index);
    src.m_strName = "own";
    cCharaDef d;
    // A fatal ASSERT needs a function that returns void, and this lambda returns the definition,
    // so a failed load is only recorded here.
    EXPECT_TRUE(LoadAt(d, CharaAt(src, 816, flags, flows), 816, &env));
    return d;
  };
  std::vector<int> all(37, 1);

  cCharaDef d = load(1, 1, all, {FlowBytes(3)});
  EXPECT_EQ(d.m_strName, "src");
  EXPECT_EQ(d.m_nMaxHP, 55);
  ASSERT_EQ(d.m_vFlow.size(), 2u);  // group 36 replaces the flows it had
  EXPECT_EQ(d.m_vFlow[0].m_nTrigger, 9);

  d = load(1, 0, all);  // entry 0 is never a source
  EXPECT_EQ(d.m_strName, "own");
  EXPECT_EQ(d.m_nInheritKind, 1);

  d = load(1, 3, all);  // index = list length: loses its kind, keeps the index
  EXPECT_EQ(d.m_strName, "own");
  EXPECT_EQ(d.m_nInheritKind, 0);
  EXPECT_EQ(d.m_nInheritIndex, 3);

  d = load(2, 1, all);  // the stage palette holds only its entry 0
  EXPECT_EQ(d.m_nInheritKind, 0);
  EXPECT_EQ(d.m_nInheritIndex, 1);

  d = load(3, 1, all);  // not a palette: nothing copied, nothing reset
  EXPECT_EQ(d.m_strName, "own");
  EXPECT_EQ(d.m_nInheritKind, 3);
  EXPECT_EQ(d.m_nInheritIndex, 1);

  // Flag 2 alone is set, so the team comes from the source while the hit points keep their default
  // of 10. The short flag list is not padded at 816.
  d = load(1, 1, {0, 0, 1, 0, 0});  // five flags cover groups 0-4 only
  EXPECT_EQ(d.m_strName, "own");
  EXPECT_EQ(d.m_nTeam, 4);
  EXPECT_EQ(d.m_nMaxHP, 10);
  EXPECT_EQ(d.m_vInherit.size(), 5u);

  std::vector<int> many(40, 0);
  // Group 23 carries the hit points. Flag 39 lies beyond the last group, 36, and must be ignored
  // without an access past the group table.
  many[23] = 1;
  many[39] = 1;
  d = load(1, 1, many);  // flags past the last group select nothing
  EXPECT_EQ(d.m_nMaxHP, 55);
  EXPECT_EQ(d.m_vInherit.size(), 40u);

  // Validate resets a reference past the end (kind and index), not an unknown kind.
  cCharaDef v;
  // A negative index counts as out of range as well. Here both fields go to 0, whereas the loads
  // above cleared the kind and kept the index.
  v.m_nInheritKind = 1;
  v.m_nInheritIndex = -2;
  v.Validate(&env);
  EXPECT_EQ(v.m_nInheritKind, 0);
  EXPECT_EQ(v.m_nInheritIndex, 0);
  v.m_nInheritKind = 5;
  v.m_nInheritIndex = 99;
  v.Validate(&env);
  EXPECT_EQ(v.m_nInheritKind, 5);
  EXPECT_EQ(v.m_nInheritIndex, 99);
}

TEST(Defs, BlockAndItemGroupsAndItemRefs) {
  std::vector<cBlockDef> blocks(2);
  blocks[1].m_nSpecial = 3;
  blocks[1].m_nSpecialValue = 150;
  blocks[1].m_nLayer = 1;
  std::vector<cItemDef> items(2);
  items[1].m_vCmd.resize(2);
  items[1].m_nTakeKind = 1;
  cLoadEnv env;
  // The members are blocks, characters and items in that order; this test needs no character
  // palette, so it stays null.
  env.common = {&blocks, nullptr, &items};
  env.stage = {&blocks, nullptr, &items};

  cBlockDef bs;
  bs.m_nInheritKind = 1;
  bs.m_nInheritIndex = 1;
  bs.m_nGraphicNo = 3;
  std::vector<int> flags(11);
  // Group 8 brings the special kind together with its value, 3 and 150. The layer belongs to
  // another group and keeps its 0.
  flags[8] = 1;
  cBlockDef b;
  ASSERT_TRUE(LoadAt(b, BlockAt(bs, 816, flags), 816, &env));
  EXPECT_EQ(b.m_nSpecial, 3);
  EXPECT_EQ(b.m_nSpecialValue, 150);
  EXPECT_EQ(b.m_nLayer, 0);

  // Index 2 is one past a palette of two items, so the reference loses both its kind and its
  // index.
  b.m_nItemKind = 2;
  b.m_nItemIndex = 2;
  b.ValidateItemRef(&env);
  EXPECT_EQ(b.m_nItemKind, 0);
  EXPECT_EQ(b.m_nItemIndex, 0);

  cItemDef is;
  is.m_nInheritKind = 2;
  is.m_nInheritIndex = 1;
  std::vector<int> iflags(13);
  // Groups 9 and 12 between them bring the take kind and the two commands.
  iflags[12] = 1;
  iflags[9] = 1;
  cItemDef it;
  ASSERT_TRUE(LoadAt(it, ItemAt(is, 816, iflags), 816, &env));
  EXPECT_EQ(it.m_vCmd.size(), 2u);
  EXPECT_EQ(it.m_nTakeKind, 1);

  // Entry 0 can be looked up here, although it is not accepted as a source to inherit from. Kinds
  // other than 1 and 2 and indexes outside the list give null.
  EXPECT_EQ(GetItemData(env.common, env.stage, 1, 0), &items[0]);
  EXPECT_EQ(GetItemData(env.common, env.stage, 2, 1), &items[1]);
  EXPECT_EQ(GetItemData(env.common, env.stage, 1, -1), nullptr);
  EXPECT_EQ(GetItemData(env.common, env.stage, 1, 2), nullptr);
  EXPECT_EQ(GetItemData(env.common, env.stage, 0, 1), nullptr);
  EXPECT_EQ(GetItemData(env.common, env.stage, 3, 1), nullptr);
}

TEST(Defs, RoundTripsAndDamage) {
  cCharaDef c;
  c.m_strName = "\x83\x5C\x83\x74\x83\x67";  // "ソフト": a 0x5C trail byte
  c.m_nMaxHP = 123456;
  c.m_nX = -3;
  c.m_nDropItem = -1;
  ByteBuilder bytes = CharaAt(c, 816, std::vector<int>(37), {FlowBytes(7)});
  cCharaDef d;
  ASSERT_TRUE(LoadAt(d, bytes, 816));
  EXPECT_EQ(d.m_strName, c.m_strName);
  EXPECT_EQ(Saved(d), bytes.AsString());
  // Cuts the data at every fifth length below the full size; a load has to report the missing
  // bytes and not accept a partly read definition.
  for (size_t n = 0; n < bytes.Size(); n += 5) {
    cCharaDef t;
    EXPECT_FALSE(LoadAt(t, bytes.Truncated(n), 816)) << n;
  }
  // An inherit flag count larger than the rest of the file.
  cBlockDef b;
  ByteBuilder bad;
  fixture::BasePartAt(bad, b, 816);
  // The count promises 1000 flags and ten bytes follow, so the loader has to fail on the count or
  // on running out of data.
  bad.I16(0).I16(0).I32(1000).Fill(10);
  EXPECT_FALSE(LoadAt(b, bad, 816));
}

// A definition checks itself before it is written, against whatever the
// writer knows: a reference past the end of its palette list and numbers past
// the database lists are written reset; a writer that knows nothing checks
// only what needs no outside facts.
TEST(Defs, SaveChecksAgainstTheWritersEnvironment) {
  std::vector<cBlockDef> blocks(2);
  std::vector<cItemDef> items(2);
  cLoadEnv env = DbEnv(3);
  env.common = {&blocks, nullptr, &items};

  cBlockDef b;
  b.m_nInheritKind = 1;
  b.m_nInheritIndex = 5;
  cItemDef i;
  i.m_nSound = 9;
  i.m_vCmd.resize(1);
  i.m_vCmd[0].m_nAnime = 50;

  // Saving changes the object it is given, so copies are used to leave b and i with their bad
  // values for the second half.
  cBlockDef b2 = b;
  cItemDef i2 = i;
  Saved(b2);
  Saved(i2);
  EXPECT_EQ(b2.m_nInheritKind, 1);
  EXPECT_EQ(b2.m_nInheritIndex, 5);
  EXPECT_EQ(i2.m_nSound, 9);
  EXPECT_EQ(i2.m_vCmd[0].m_nAnime, 50);

  cWriter w;
  w.SetEnv(&env);
  b.Save(w);
  i.Save(w);
  cBlockDef lb;
  cItemDef li;
  // This reader gets no environment, so the zeros found below were already in the written bytes.
  // The parts carry no marks between them and must be read in the order they were saved.
  cReader r(reinterpret_cast<const uint8_t*>(w.Data().data()), w.Data().size(), 816);
  ASSERT_TRUE(lb.Load(r) && li.Load(r) && r.Ok() && r.Left() == 0);
  EXPECT_EQ(lb.m_nInheritKind, 0);
  EXPECT_EQ(lb.m_nInheritIndex, 0);
  EXPECT_EQ(li.m_nSound, 0);
  EXPECT_EQ(li.m_vCmd[0].m_nAnime, 0);
}

}  // namespace records_defs_test
