#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "records/flow_fixtures.h"
#include "records/palette_data.h"
#include "records/project_load.h"
#include "records/user_file_env.h"

namespace records_palette_test {

using fixture::ByteBuilder;
using fixture::LoadAt;
using fixture::Saved;

ByteBuilder Flags(int n, int value = 0) {
  ByteBuilder b;
  b.I32(n).Fill(static_cast<size_t>(n), static_cast<uint8_t>(value));
  return b;
}

ByteBuilder BlockBytes(cBlockDef& d, int flag = 0) {
  ByteBuilder b;
  fixture::BasePartAt(b, d, 816);
  return b.I16(d.m_nX).I16(d.m_nY).Append(Flags(11, flag)).I32(0);
}

ByteBuilder CharaBytes(cCharaDef& d, int flag = 0, int nConds = 0) {
  ByteBuilder b;
  fixture::BasePartAt(b, d, 816);
  b.I16(d.m_nX).I16(d.m_nY).I32(d.m_nDropItem).Append(Flags(37, flag)).I32(nConds);
  for (int i = 0; i < nConds; ++i) b.I32(17).Bytes({1}).I32(i + 1).Fill(23).I32(0);
  return b.I32(0);
}

ByteBuilder ItemBytes(cItemDef& d, int nCmds = 0) {
  ByteBuilder b;
  fixture::BasePartAt(b, d, 816);
  b.I16(d.m_nX).I16(d.m_nY).Append(Flags(13)).I32(0).I32(nCmds);
  for (int i = 0; i < nCmds; ++i) {
    b.I32(8).I8(1).I8(1).I16(0).I16(0).I8(0).I16(0).I8(1).I16(0).Strings({""}).I32(0).I32(0).I32(0).I32(0).I32(2).I32(i).I32(0);
  }
  return b;
}

struct PaletteBytes {
  std::vector<ByteBuilder> blocks, charas, items;
  ByteBuilder Build() const {
    ByteBuilder b;
    b.I32(0).I32(0).I32(static_cast<int64_t>(blocks.size()));
    for (const auto& x : blocks) b.Append(x);
    b.I32(static_cast<int64_t>(charas.size()));
    for (const auto& x : charas) b.Append(x);
    b.I32(static_cast<int64_t>(items.size()));
    for (const auto& x : items) b.Append(x);
    return b;
  }
};

TEST(Palette, EmptyPaletteFile) {
  cPaletteData p;
  std::string bytes = Saved(p);
  EXPECT_EQ(bytes.size() + 4, 578u);  // with the version word
  EXPECT_EQ(p.m_vBlock.size(), 2u);
  EXPECT_EQ(bytes.substr(0, 12), std::string("\0\0\0\0\0\0\0\0\2\0\0\0", 12));

  // A file with no blocks and one character: default entries fill up to two.
  PaletteBytes pb;
  cCharaDef c;
  c.m_nMaxHP = 99;
  pb.charas = {CharaBytes(c)};
  cPaletteData q;
  ASSERT_TRUE(LoadAt(q, pb.Build(), 816));
  ASSERT_EQ(q.m_vBlock.size(), 2u);
  ASSERT_EQ(q.m_vChara.size(), 2u);
  ASSERT_EQ(q.m_vItem.size(), 2u);
  EXPECT_EQ(q.m_vChara[0].m_nMaxHP, 10);  // entry 0 is fixed
  EXPECT_EQ(q.m_vChara[1].m_nMaxHP, 10);
  EXPECT_EQ(q.m_vBlock[1].m_nPassTeam, -1);
}

TEST(Palette, EntryZeroTakesTheFixedDefaultsButKeepsItsLists) {
  PaletteBytes pb;
  cBlockDef b0;
  b0.m_nGraphicNo = 7;
  b0.m_strName = "b0";
  b0.m_nX = 4;
  cCharaDef c0;
  c0.m_nMaxHP = 50;
  c0.m_nDropItem = 3;
  c0.m_nScale = 4;
  cItemDef i0;
  i0.m_nZ = 1;
  pb.blocks = {BlockBytes(b0), BlockBytes(b0), BlockBytes(b0)};
  pb.charas = {CharaBytes(c0, 1, 2), CharaBytes(c0)};
  pb.items = {ItemBytes(i0, 3), ItemBytes(i0)};
  cPaletteData p;
  ASSERT_TRUE(LoadAt(p, pb.Build(), 816));
  ASSERT_EQ(p.m_vBlock.size(), 3u);
  EXPECT_EQ(p.m_vBlock[0].m_nGraphicNo, 0);
  EXPECT_EQ(p.m_vBlock[0].m_strName, "");
  EXPECT_EQ(p.m_vBlock[0].m_nHitKind, 0);  // the check after the defaults: no picture, no contact
  EXPECT_EQ(p.m_vBlock[0].m_nX, 4);        // the map cell stays
  EXPECT_EQ(p.m_vBlock[2].m_strName, "b0");
  EXPECT_EQ(p.m_vChara[0].m_nMaxHP, 10);
  EXPECT_EQ(p.m_vChara[0].m_nDropItem, 0);
  EXPECT_EQ(p.m_vChara[0].m_nScale, 1);
  EXPECT_EQ(p.m_vChara[0].m_vCond.size(), 2u);
  EXPECT_EQ(p.m_vChara[1].m_nMaxHP, 50);
  EXPECT_EQ(p.m_vItem[0].m_nZ, 6);
  EXPECT_EQ(p.m_vItem[0].m_vCmd.size(), 3u);
  EXPECT_EQ(p.m_vItem[1].m_nZ, 1);
  // No flag survives the read.
  for (const auto& c : p.m_vChara)
    for (uint8_t f : c.m_vInherit) EXPECT_EQ(f, 0);
  EXPECT_EQ(p.m_vChara[0].m_vInherit.size(), 37u);
}

TEST(Palette, InheritanceWhileReading) {
  // Entry 1 inherits everything from entry 2 (not read yet: a default entry);
  // entry 3 from entry 2 (read by then).
  cCharaDef src;
  src.m_nMaxHP = 77;
  src.m_strName = "two";
  cCharaDef fwd;
  fwd.m_nInheritKind = 1;
  fwd.m_nInheritIndex = 2;
  fwd.m_nMaxHP = 5;
  cCharaDef back = fwd;
  PaletteBytes pb;
  pb.charas = {CharaBytes(src), CharaBytes(fwd, 1), CharaBytes(src), CharaBytes(back, 1)};
  // A kind-2 reference at start-up: the stage in play is the default one with
  // one entry per list, so index 1 is out of range.
  cCharaDef stageRef;
  stageRef.m_nInheritKind = 2;
  stageRef.m_nInheritIndex = 1;
  pb.charas.push_back(CharaBytes(stageRef, 1));
  std::vector<cBlockDef> sb(1);
  std::vector<cCharaDef> sc(1);
  std::vector<cItemDef> si(1);
  cLoadEnv env;
  env.stage = {&sb, &sc, &si};
  cPaletteData p;
  ASSERT_TRUE(LoadAt(p, pb.Build(), 816, &env));
  ASSERT_EQ(p.m_vChara.size(), 5u);
  EXPECT_EQ(p.m_vChara[1].m_nMaxHP, 10);
  EXPECT_EQ(p.m_vChara[1].m_strName, "");
  EXPECT_EQ(p.m_vChara[3].m_nMaxHP, 77);
  EXPECT_EQ(p.m_vChara[3].m_strName, "two");
  EXPECT_EQ(p.m_vChara[3].m_nInheritKind, 1);
  EXPECT_EQ(p.m_vChara[4].m_nInheritKind, 0);
  EXPECT_EQ(p.m_vChara[4].m_nInheritIndex, 1);
  for (uint8_t f : p.m_vChara[3].m_vInherit) EXPECT_EQ(f, 0);
}

TEST(Palette, RoundTripAndDamagedFiles) {
  PaletteBytes pb;
  cBlockDef b;
  b.m_nGraphicNo = 9;
  b.m_nItemKind = 1;
  b.m_nItemIndex = 1;
  cCharaDef c;
  cItemDef i;
  i.m_nSound = 3;
  pb.blocks = {BlockBytes(b), BlockBytes(b)};
  pb.charas = {CharaBytes(c), CharaBytes(c, 0, 1)};
  pb.items = {ItemBytes(i), ItemBytes(i, 2)};
  ByteBuilder bytes = pb.Build();
  // The fixed entry 0 is written as it loads, so the file round-trips.
  cPaletteData first;
  ASSERT_TRUE(LoadAt(first, bytes, 816));
  ByteBuilder again;
  again.Bytes(Saved(first));
  cPaletteData p;
  ASSERT_TRUE(LoadAt(p, again, 816));
  EXPECT_EQ(Saved(p), again.AsString());
  EXPECT_EQ(p.m_vBlock[1].m_nItemIndex, 1);

  // Through a file, with its version word.
  std::string path = std::string(TW_BUILD_DIR) + "/palette_test.cplt4";
  ByteBuilder file;
  file.I32(816).Append(again);
  ASSERT_TRUE(file.WriteFile(path));
  cPaletteData fromFile;
  ASSERT_EQ(fromFile.LoadFromFile(path.c_str()), 1);
  EXPECT_EQ(Saved(fromFile), again.AsString());

  // Truncated anywhere, or a base part with fields: a failed load.
  for (size_t n = 0; n < again.Size(); n += 11) {
    cPaletteData t;
    EXPECT_FALSE(LoadAt(t, again.Truncated(n), 816)) << n;
  }
  ByteBuilder withFields;
  withFields.I32(1).I32(0).I32(0).Bytes(again.AsString().substr(8));
  cPaletteData f;
  EXPECT_FALSE(LoadAt(f, withFields, 816));
  ByteBuilder truncFile = file.Truncated(file.Size() - 3);
  ASSERT_TRUE(truncFile.WriteFile(path));
  cPaletteData kept;
  kept.m_vBlock.resize(5);
  EXPECT_EQ(kept.LoadFromFile(path.c_str()), 0);
  EXPECT_EQ(kept.m_vBlock.size(), 5u);
  std::remove(path.c_str());
}

TEST(Palette, ChecksUseTheDatabaseAndItself) {
  PaletteBytes pb;
  cBlockDef b;
  b.m_nGraphicNo = 1;
  b.m_nItemKind = 1;
  b.m_nItemIndex = 2;  // two items: out of range
  cItemDef i;
  i.m_nSound = 9;
  pb.blocks = {BlockBytes(b), BlockBytes(b)};
  pb.items = {ItemBytes(i), ItemBytes(i)};
  cLoadEnv env = fixture::DbEnv(5);
  cPaletteData p;
  ASSERT_TRUE(LoadAt(p, pb.Build(), 816, &env));
  EXPECT_EQ(p.m_vBlock[1].m_nItemKind, 0);
  EXPECT_EQ(p.m_vBlock[1].m_nItemIndex, 0);
  EXPECT_EQ(p.m_vItem[1].m_nSound, 0);
}

using ProjectPalette = fixture::UserFileTest;

// The player's start-up and the data checker load the common palette through
// one function, which gives kind-2 references the default stage to resolve
// against: an index past its one entry clears the kind.
TEST_F(ProjectPalette, StartUpResolvesStageReferencesAgainstTheDefaultStage) {
  cCharaDef stageRef;
  stageRef.m_nInheritKind = 2;
  stageRef.m_nInheritIndex = 1;
  PaletteBytes pb;
  cCharaDef entry0;
  pb.charas = {CharaBytes(entry0), CharaBytes(stageRef, 1)};
  ByteBuilder file;
  file.I32(816).Append(pb.Build());
  Write("data/CommonPalette.cplt4", file);
  cLoadEnv env;
  cPaletteData unresolved;  // what a load that knows no stage keeps
  ASSERT_EQ(unresolved.LoadFromFile("data\\CommonPalette.cplt4", &env), 1);
  EXPECT_EQ(unresolved.m_vChara.At(1).m_nInheritKind, 2);
  cPaletteData p;
  ASSERT_EQ(LoadCommonPalette(p, env), 1);
  ASSERT_EQ(p.m_vChara.size(), 2u);
  EXPECT_EQ(p.m_vChara[1].m_nInheritKind, 0);
  EXPECT_EQ(env.common.pCharas, &p.m_vChara);
  EXPECT_EQ(env.stage.pCharas, nullptr);  // later loads name their own stage
}

}  // namespace records_palette_test
