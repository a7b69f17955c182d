// Stage records: the header layout by version, the hit level, the body's
// round trip, the upgrades of old files and the checks after a read.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "flow_fixtures.h"
#include "records/stage_data.h"

namespace records_stage_test {

using fixture::BasePartAt;
using fixture::BlocksAt;
using fixture::ByteBuilder;
using fixture::LoadAt;

// A stage body of version v from `s`'s values, with empty palettes and
// placements, `layers` copies of a default layer and `names` names.
ByteBuilder BodyAt(cStageData& s, uint32_t v, int nRankKinds, int layers, int names) {
  ByteBuilder b;
  BasePartAt(b, s, v);
  b.I32(nRankKinds);
  for (int i = 0; i < nRankKinds; ++i) b.I32(1);
  for (auto& a : s.m_vArea) BasePartAt(b, a, v);
  for (int i = 0; i < 6; ++i) b.I32(0);
  b.I32(layers);
  cBgLayer layer;
  for (int i = 0; i < layers; ++i) BasePartAt(b, layer, v);
  b.I32(names);
  cNameRec name;
  for (int i = 0; i < names; ++i) BasePartAt(b, name, v);
  if (v >= 173) b.I32(kStageEndMarker);
  return b;
}

TEST(StageHeader, BlockCountsByVersion) {
  const struct {
    uint32_t v;
    int n;
  } cases[] = {{100, 71}, {154, 71}, {155, 79}, {166, 80}, {183, 81}, {184, 82},
               {199, 83}, {200, 97}, {224, 97}, {225, 98}, {816, 98}};
  for (const auto& c : cases) EXPECT_EQ(BlocksAt<cStageData>(c.v), c.n) << c.v;

  // 92 ints, 6 doubles and the empty text: 428 bytes with the two counts.
  cStageData s;
  cWriter w;
  s.SaveBase(w);
  EXPECT_EQ(w.Data().size(), 428u);
  // The text follows every number.
  s.m_strText = "ab";
  cWriter w2;
  s.SaveBase(w2);
  EXPECT_EQ(w2.Data().substr(420), std::string("\x01\0\0\0\x03\0\0\0ab\0", 11));
}

TEST(StageHeader, HitLevelDerivesSubStepsAndLimits) {
  const struct {
    int level, steps;
    double limit;
  } cases[] = {{1, 1, 6},     {5, 5, 30},    {10, 10, 60}, {11, 1, 60},  {15, 5, 60},
               {19, 9, 60},   {20, 20, 120}, {0, 1, 6},    {-7, 1, 6},   {1000000, kMaxSubSteps, 6.0 * kMaxSubSteps}};
  for (const auto& c : cases) {
    cStageData s;
    s.m_dGravity = 0.5;
    s.SetHitLevel(c.level);
    EXPECT_EQ(s.m_nHitLevel, c.level);
    EXPECT_EQ(s.m_nSubSteps, c.steps) << c.level;
    EXPECT_EQ(s.m_dSpeedLimit, c.limit) << c.level;
    EXPECT_EQ(s.m_nFallWait, 8 * c.steps);
    EXPECT_EQ(s.m_nFallStep, 6 * c.steps);
    EXPECT_EQ(s.m_dSpeedLimitStep, c.limit / c.steps);
    EXPECT_EQ(s.m_dGravityStep, 0.5 / (double(c.steps) * c.steps));
  }
}

cCharaDef PlacedHero() {
  cCharaDef c;
  c.m_nGraphicNo = 3;
  c.m_nControl = 0;
  c.m_nX = 4;
  c.m_nY = 7;
  return c;
}

TEST(StageBody, SavesAndReadsBackByteForByte) {
  cStageData s;
  s.m_strText = "text";
  s.m_nWidth = 40;
  s.m_nHeight = 20;
  s.m_nLimitRight = 39;
  s.m_nTimeLimit = 90;
  s.m_dGravity = 0.25;
  s.m_nHitLevel = 15;
  s.m_vHitBoxShow[1] = 2;
  s.m_vHitBoxColor[3] = 7;
  s.m_nCharaInv = 12;
  s.m_vRankKinds = {1, 0, 1, 0, 1};
  s.m_vArea[2].Set(1, 0, 1, 0, 3, 4, 5, 6);
  s.m_vBgLayers.resize(2);
  s.m_vBgLayers[1].m_strImage = "bg.bmp";
  s.m_vBgLayers[1].m_dRateX = 0.75;
  s.m_vNames[999].m_strName = "last";
  s.m_vPalBlocks.resize(3);
  s.m_vPalBlocks[2].m_strName = "wall";
  s.m_vPlacedCharas.push_back(PlacedHero());
  s.m_vPlacedBlocks.resize(2);
  s.m_vPlacedBlocks[1].m_nX = 9;
  s.m_vPlacedItems.resize(1);

  const std::string first = fixture::Saved(s);
  cStageData t;
  ByteBuilder b;
  b.Bytes(first);
  ASSERT_TRUE(LoadAt(t, b, 816));
  EXPECT_TRUE(fixture::Saved(t) == first);
  EXPECT_EQ(t.m_strText, "text");
  EXPECT_EQ(t.m_vHitBoxShow[1], 2);
  EXPECT_EQ(t.m_vHitBoxColor[3], 7);
  EXPECT_EQ(t.m_vRankKinds, (cVector<int32_t>{1, 0, 1, 0, 1}));
  EXPECT_EQ(t.m_vArea[2].m_nBottom, 6);
  EXPECT_EQ(t.m_vBgLayers.At(1).m_strImage, "bg.bmp");
  EXPECT_EQ(t.m_vNames.At(999).m_strName, "last");
  EXPECT_EQ(t.m_vPalBlocks.At(2).m_strName, "wall");
  EXPECT_EQ(t.m_vPlacedBlocks.At(1).m_nX, 9);
  EXPECT_EQ(t.m_vPlacedItems.size(), 1u);
  EXPECT_EQ(t.FindHero(), 0);
  // Every placed element follows an int32 0, and the body ends with the marker.
  EXPECT_EQ(first.substr(first.size() - 4), std::string("\x15\xCD\x5B\x07", 4));

  // The derived hit values are those of the stage in play, here the copy
  // that a reader fills.
  cStageData copy;
  cLoadEnv env;
  env.pStageInPlay = &copy;
  ASSERT_TRUE(LoadAt(copy, b, 816, &env));
  EXPECT_EQ(copy.m_nSubSteps, 5);
  EXPECT_EQ(copy.m_dSpeedLimit, 60.0);
}

TEST(StageBody, ChecksAfterReadAndBeforeWrite) {
  cStageData s;
  s.m_nWidth = 30;
  s.m_nHeight = 15;
  s.m_nLimitLeft = 25;
  s.m_nLimitRight = 100;
  s.m_nLimitTop = 3;
  s.m_nLimitBottom = 99;
  s.m_vPalBlocks.clear();
  s.m_vPalCharas.clear();
  s.m_vPalItems.clear();
  fixture::Saved(s);
  EXPECT_EQ(s.m_nLimitLeft, 10);
  EXPECT_EQ(s.m_nLimitRight, 29);
  EXPECT_EQ(s.m_nLimitTop, 0);
  EXPECT_EQ(s.m_nLimitBottom, 14);

  // Empty palettes read as two entries each; entry 0 always the defaults.
  cStageData src;
  ByteBuilder b = BodyAt(src, 816, 5, 1, 1000);
  cStageData t;
  t.m_vPalBlocks.resize(5);
  ASSERT_TRUE(LoadAt(t, b, 816));
  EXPECT_EQ(t.m_vPalBlocks.size(), 2u);
  EXPECT_EQ(t.m_vPalCharas.size(), 2u);
  EXPECT_EQ(t.m_vPalItems.size(), 2u);

  cStageData withPal;
  withPal.m_vPalBlocks.resize(2);
  withPal.m_vPalBlocks[0].m_strName = "not default";
  withPal.m_vPalBlocks[0].m_nHitKind = 0;
  ByteBuilder pb;
  pb.Bytes(fixture::Saved(withPal));
  cStageData u;
  ASSERT_TRUE(LoadAt(u, pb, 816));
  EXPECT_EQ(u.m_vPalBlocks.At(0).m_strName, "");
  EXPECT_EQ(u.m_vPalBlocks.At(0).m_nHitKind, 0);  // the check after the defaults: no picture, no contact

  // Music numbers compare unsigned against the database's list.
  for (int bgm : {-1, 8, 9}) {
    cStageData m;
    m.m_nBgm = bgm;
    ByteBuilder mb;
    mb.Bytes(fixture::Saved(m));
    const cLoadEnv env = fixture::DbEnv(9);
    cStageData r;
    ASSERT_TRUE(LoadAt(r, mb, 816, &env));
    EXPECT_EQ(r.m_nBgm, bgm == 8 ? 8 : 0) << bgm;
  }
}

TEST(StageBody, OldVersionsUpgrade) {
  cStageData src;
  src.m_nHeroW = 20;
  src.m_nHeroH = 30;
  src.m_nCharaW = 14;
  src.m_nCharaH = 26;

  {  // 753: names come back as 1000; 172 has no marker.
    for (uint32_t v : {753u, 172u}) {
      cStageData t;
      ASSERT_TRUE(LoadAt(t, BodyAt(src, v, 5, 1, 3), v)) << v;
      EXPECT_EQ(t.m_vNames.size(), 1000u);
    }
  }
  {  // 173 holds a marker that is read, not compared.
    ByteBuilder b = BodyAt(src, 173, 5, 1, 1000);
    b = b.Truncated(b.Size() - 4);
    b.I32(42);
    cStageData t;
    EXPECT_TRUE(LoadAt(t, b, 173));
  }
  {  // 180: five kinds, 3 and 4 off; 154: the flying sizes from the others.
    cStageData t;
    ASSERT_TRUE(LoadAt(t, BodyAt(src, 154, 3, 1, 1000), 154));
    EXPECT_EQ(t.m_vRankKinds, (cVector<int32_t>{1, 1, 1, 0, 0}));
    EXPECT_EQ(t.m_nHeroW2, 20);
    EXPECT_EQ(t.m_nHeroH2, 30);
    EXPECT_EQ(t.m_nCharaW2, 14);
    EXPECT_EQ(t.m_nCharaH2, 26);
    EXPECT_EQ(t.m_bHeroSizeSw, 0);
    EXPECT_EQ(t.m_bCharaSizeSw, 0);
    EXPECT_EQ(t.m_bBgmLoop, 1);
    EXPECT_EQ(t.m_vHitBoxColor[0], 5);
    EXPECT_EQ(t.m_nCharaBoxAH, 30);
    EXPECT_EQ(t.m_nCharaAlignB, 1);
    EXPECT_EQ(t.m_bIntroBanner2, 0);
  }
  {  // A newer file with too few kinds is padded with 0.
    cStageData t;
    ASSERT_TRUE(LoadAt(t, BodyAt(src, 816, 2, 1, 1000), 816));
    EXPECT_EQ(t.m_vRankKinds, (cVector<int32_t>{1, 1, 0, 0, 0}));
  }
  {  // Areas keep what an old file lacks; layers of 60 drop their 4-byte rates.
    cStageData t;
    t.m_vArea[4].Set(1, 1, 1, 1, 10, 10, 10, 10);
    src.m_vArea[4].Set(0, 0, 0, 0, 2, 2, 2, 2);
    ASSERT_TRUE(LoadAt(t, BodyAt(src, 60, 5, 2, 10), 60));
    EXPECT_EQ(t.m_vArea[4].m_bLeft, 0);
    EXPECT_EQ(t.m_vArea[4].m_bRight, 1);
    EXPECT_EQ(t.m_vArea[4].m_nTop, 2);
    EXPECT_EQ(t.m_vBgLayers.size(), 2u);
    EXPECT_EQ(t.m_vBgLayers[1].m_dRateX, 0.1);
  }
}

// The switches gained over time: present ones are read, older files get the
// behaviour they were made with.
TEST(StageBody, GatedSwitchesByVersion) {
  cStageData src;
  src.m_bBgmLoop = 0;
  src.m_bShowHud = 0;
  src.m_bNoPause = 1;
  src.m_bKeepBgm = 1;
  src.m_bIntroBanner2 = 1;
  for (uint32_t v : {165u, 166u, 182u, 183u, 184u, 198u, 199u, 224u, 225u}) {
    cStageData t;
    ASSERT_TRUE(LoadAt(t, BodyAt(src, v, 5, 1, 1000), v)) << v;
    EXPECT_EQ(t.m_bBgmLoop, v < 166 ? 1 : 0) << v;
    EXPECT_EQ(t.m_bShowHud, v < 183 ? 1 : 0) << v;
    EXPECT_EQ(t.m_bNoPause, v < 184 ? 0 : 1) << v;
    EXPECT_EQ(t.m_bKeepBgm, v < 199 ? 0 : 1) << v;
    EXPECT_EQ(t.m_bIntroBanner2, v < 225 ? 0 : 1) << v;
  }
}

TEST(StageBody, DamagedBodiesFail) {
  cStageData src;
  ByteBuilder good = BodyAt(src, 816, 5, 1, 1000);
  ByteBuilder hugeCount;
  BasePartAt(hugeCount, src, 816);
  hugeCount.I32(0x7FFFFFFF);
  for (const ByteBuilder& b : {good.Truncated(good.Size() - 6), good.Truncated(300), hugeCount}) {
    cStageData t;
    EXPECT_FALSE(LoadAt(t, b, 816));
  }
  // A cancelled read stops between elements.
  std::atomic<bool> cancel{true};
  cLoadEnv env;
  env.pCancel = &cancel;
  cStageData t;
  EXPECT_FALSE(LoadAt(t, good, 816, &env));
}

TEST(StageBody, FindHeroAndReplayBody) {
  cStageData s;
  cCharaDef npc = PlacedHero();
  npc.m_nControl = 1;
  cCharaDef invisible = PlacedHero();
  invisible.m_nGraphicNo = 0;
  s.m_vPlacedCharas = {npc, invisible};
  EXPECT_EQ(s.FindHero(), -1);
  s.m_vPlacedCharas.push_back(PlacedHero());
  EXPECT_EQ(s.FindHero(), 2);

  // A replay's stage: header parts of one stage, palettes and placements of another.
  cStageData header;
  header.m_nWidth = 77;
  header.m_vNames[0].m_strName = "org";
  cWriter w;
  s.WriteForReplay(w, header);
  cStageData t;
  ByteBuilder b;
  b.Bytes(w.Data());
  ASSERT_TRUE(LoadAt(t, b, 816));
  EXPECT_EQ(t.m_nWidth, 77);
  EXPECT_EQ(t.m_vNames.At(0).m_strName, "org");
  EXPECT_EQ(t.FindHero(), 2);
}

// A map is bounded by the cells it has (width x height) and each side by
// what a placement can name, whatever the padding of the map in play; both
// sides at their extremes at once are judged without overflow.
TEST(StageMapSize, CellsAndSidesAreBounded) {
  struct Case {
    int32_t w, h;
    eMapSize want;
  } cases[] = {
      {0, 0, eMapSize::kOk},
      {1000, 1000, eMapSize::kOk},
      {2029, 1000, eMapSize::kOk},   // was refused: 4096-cell rows
      {32749, 15, eMapSize::kOk},    // was refused: 65536-cell rows
      {2048, 1024, eMapSize::kOk},   // exactly the most cells
      {32767, 64, eMapSize::kOk},
      {2048, 1025, eMapSize::kTooLarge},
      {32768, 1, eMapSize::kTooLarge},
      {1, 32768, eMapSize::kTooLarge},
      {INT32_MAX, INT32_MAX, eMapSize::kTooLarge},
      {INT32_MAX, 0, eMapSize::kTooLarge},
      {INT32_MIN, INT32_MIN, eMapSize::kNegative},
      {INT32_MAX, INT32_MIN, eMapSize::kNegative},
      {INT32_MIN, INT32_MAX, eMapSize::kNegative},
      {-1, 15, eMapSize::kNegative},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckMapSize(c.w, c.h), c.want) << c.w << " x " << c.h;
}

// A flow of [loop n x 1, wait]: n waits once unrolled, one loop taken.
cFlow LoopedWaits(int n) {
  cFlow f;
  cFlowCmd loop, wait;
  loop.m_nType = 39;
  loop.m_vParam.assign({n, 1});
  wait.m_nType = 1;
  f.m_vCmd.assign({loop, wait});
  return f;
}

// The flows a stage start unrolls are counted where the stage is read: each
// character's up to its bound, the stage's with each placed definition
// counted once more per character made from it. One command over either
// bound refuses the stage; the largest that is not over passes.
TEST(StageFlows, UnrolledCommandsAreBoundedPerCharacterAndPerStage) {
  // 8 flows of 65,536 (65,535 waits and the loop): 524,288, the character's
  // bound; placed, it counts twice: 1,048,576, the stage's.
  cCharaDef full;
  for (int i = 0; i < 8; ++i) full.m_vFlow.push_back(LoopedWaits(65535));
  cFlow one;
  one.m_vCmd.resize(1);
  one.m_vCmd[0].m_nType = 1;

  auto stage = std::make_unique<cStageData>();
  cStageData& s = *stage;
  s.m_vPlacedCharas.assign(1, full);
  s.m_vPalCharas.assign(2, cCharaDef());
  EXPECT_TRUE(s.FlowsWithinBounds());

  s.m_vPlacedCharas[0].m_vFlow.push_back(one);
  EXPECT_FALSE(s.FlowsWithinBounds());
  EXPECT_EQ(s.m_nRefusedChara, 0);

  s.m_vPlacedCharas[0] = full;
  s.m_vPalCharas[1].m_vFlow.push_back(one);
  EXPECT_FALSE(s.FlowsWithinBounds());  // one over the stage's bound
  EXPECT_EQ(s.m_nRefusedChara, -1);

  // A clone is one more character copying the flows.
  s.m_vPalCharas[1].m_vFlow.clear();
  s.m_vPlacedCharas[0].m_nCloneCount = 1;
  EXPECT_FALSE(s.FlowsWithinBounds());
  s.m_vPlacedCharas[0].m_nCloneCount = 0;
  EXPECT_TRUE(s.FlowsWithinBounds());

  // A palette entry at the character's bound and one over it.
  s.m_vPlacedCharas.clear();
  s.m_vPalCharas[1] = full;
  EXPECT_TRUE(s.FlowsWithinBounds());
  s.m_vPalCharas[1].m_vFlow.push_back(one);
  EXPECT_FALSE(s.FlowsWithinBounds());
  EXPECT_EQ(s.m_nRefusedChara, 1);
}

}  // namespace records_stage_test
