// The database record classes: byte layouts, version gates and upgrades.
#include <gtest/gtest.h>

#include "db_parts.h"
#include "ja_text.h"
#include "records/database.h"

namespace records_database_records_test {

using namespace dbtest;

TEST(DatabaseRecords, DefaultAnimeDefIs41Bytes) {
  cAnimeDef d;
  auto bytes = SavePart(d);
  EXPECT_EQ(bytes, Bytes::Hex("03000000 0000 01 0000 01000000 01000000 "
                              "01000000 03000000 00000000 01000000 00000000 00000000"));
  // The length is pinned separately, so an edit to the hex text that adds or drops a byte is
  // noticed even if the record changed along with it.
  EXPECT_EQ(bytes.size(), 41u);
}

TEST(DatabaseRecords, FxAndBgmLayouts) {
  cCharaFxDef fx;
  fx.m_nKind = 4;
  // The five values differ from each other, so two parameters written in the wrong order would
  // change the bytes.
  int p[5] = {10, 0, 32, 3, 2};
  std::copy(p, p + 5, fx.m_anParam);
  EXPECT_EQ(SavePart(fx), Bytes::Hex("02000000 04000000 0A000000 00000000 20000000 03000000 02000000 01000000 01000000"));

  cBgmDef bgm;
  bgm.m_nAttr = 7;
  bgm.m_strFile = "x.mid";
  bgm.m_nVolume = 60;
  // A stored string length counts the closing zero byte: x.mid has five characters and is written
  // with length 6.
  EXPECT_EQ(SavePart(bgm), Bytes::Hex("02000000 07000000 3C000000 02000000 01000000 06000000 782E6D696400"));
}

TEST(DatabaseRecords, AnimeSetMotionsByVersion) {
  struct Case {
    uint32_t v;
    int motions;
    size_t expect;
  } cases[] = {{118, 2, 4}, {125, 6, 4}, {127, 3, 4}, {128, 6, 6}};
  // Below version 128 a set ends up with four motions whatever the file holds: two are filled up
  // to four and six are cut to four. From 128 on the count in the file stands, so six stay six.
  for (const auto& c : cases) {
    std::vector<std::string> names;
    for (int i = 0; i < c.motions; ++i) names.push_back("m" + std::to_string(i));
    cAnimeSetDef set;
    // The file text carries 3, so 77 can survive only if the reader leaves the field alone.
    set.m_nFlightOfs = 77;
    ASSERT_TRUE(LoadPart(set, AnimeSetDef("s", 1, 2, 3, names, c.v), c.v)) << c.v;
    ASSERT_EQ(set.m_vMotion.size(), c.expect) << c.v;
    EXPECT_EQ(set.m_vMotion[0].m_strName, "m0");
    if (c.v < 128) {
      // With three stored motions the file does hold an m2 at this index, and it is still replaced
      // by the built-in name.
      EXPECT_EQ(set.m_vMotion[2].m_strName, ja::MotionFly) << c.v;
      EXPECT_EQ(set.m_vMotion[3].m_strName, ja::MotionFlyMove) << c.v;
    } else {
      EXPECT_EQ(set.m_vMotion[5].m_strName, "m5");
    }
    // The flight offset is in files from 119 on; older ones leave it alone.
    EXPECT_EQ(set.m_nFlightOfs, c.v >= 119 ? 3 : 77) << c.v;
  }
}

TEST(DatabaseRecords, AnimeDefOldVersionAndEmptyFrames) {
  cAnimeDef d;
  ASSERT_TRUE(LoadPart(d, AnimeDef("walk", {{5, 2, 0}}, 54), 54));
  EXPECT_EQ(d.m_strName, "walk");
  EXPECT_EQ(d.m_nStored1, 0);
  EXPECT_EQ(d.m_bStored, 1);
  ASSERT_EQ(d.m_vFrame.size(), 1u);
  EXPECT_EQ(d.m_vFrame[0].m_nValue, 5);

  // d still holds the frame of the first load, so the stored count of 0 has to empty the list and
  // not just add nothing.
  ASSERT_TRUE(LoadPart(d, AnimeDef("idle", {}), 816));
  EXPECT_TRUE(d.m_vFrame.empty());
}

TEST(DatabaseRecords, BmpCharaExcCutting) {
  cBmpCharaExcDef d;
  int x = 0, y = 0;
  // Cell 17 is row 1, column 1, since 17 = 1 * 16 + 1, which puts both coordinates at 32.
  d.CellPos(17, x, y);  // switch off: 32-pixel cells, 16 to a row
  EXPECT_EQ(x, 32);
  EXPECT_EQ(y, 32);

  d.m_bCellSize = 1;
  d.m_nCellSize = 3;
  // Size 3 means cells of 96 pixels. A row is 16 * 32 = 512 pixels wide and holds five of them
  // whole, so cell 7 lies in row 1, column 2, at 192 and 96.
  EXPECT_EQ(d.CellsPerRow(), 5);
  d.CellPos(7, x, y);
  EXPECT_EQ(x, 192);
  EXPECT_EQ(y, 96);

  // Sizes outside 1..16 are taken at the nearest end and stay stored.
  for (int size : {0, -4, 17, 1000}) {
    d.m_nCellSize = size;
    // Taken as stored, size 0 would divide by zero, and size 17 would make a cell of 544 pixels,
    // leaving no cell in a row of 512. Held at 16, one cell fits.
    EXPECT_GE(d.CellsPerRow(), 1) << size;
    d.CellPos(5, x, y);
    EXPECT_EQ(d.m_nCellSize, size);
  }
}

TEST(DatabaseRecords, AttrZeroedBelow153) {
  for (uint32_t v : {152u, 153u}) {
    cSwordTypeDef s;
    // The bytes carry the attribute 7 under both versions, so the 0 expected for 152 comes from
    // the reader and not from the file.
    ASSERT_TRUE(LoadPart(s, SwordType("s", 7, {}), v));
    EXPECT_EQ(s.m_nAttr, v < 153 ? 0 : 7);
    cEffectDef e;
    ASSERT_TRUE(LoadPart(e, EffectDef("e", 7, 32, 32, {}), v));
    EXPECT_EQ(e.m_nAttr, v < 153 ? 0 : 7);
    cPictureDef p;
    ASSERT_TRUE(LoadPart(p, NameFile("p", 7, "p.bmp"), v));
    EXPECT_EQ(p.m_nAttr, v < 153 ? 0 : 7);
    cBmpCharaExcDef b;
    ASSERT_TRUE(LoadPart(b, BmpCharaExc("b", 7, "b.bmp", 0, 2, v), v));
    EXPECT_EQ(b.m_nAttr, v < 153 ? 0 : 7);
  }
  cSoundDef snd;
  ASSERT_TRUE(LoadPart(snd, NameFile("n", 0, "f.wav", 150), 150));  // block count 0
  EXPECT_EQ(snd.m_strName, "n");
  EXPECT_EQ(snd.m_strFile, "f.wav");
  EXPECT_EQ(snd.m_nAttr, 0);
}

TEST(DatabaseRecords, SwordFramesAndDuration) {
  cSwordTypeDef s;
  ASSERT_TRUE(LoadPart(s, SwordType("s", 0, {{1, 2, 0, 0, 3, 4, 5, 6, 7, 8}}, 137), 137));
  ASSERT_EQ(s.m_vFrame.size(), 1u);
  EXPECT_EQ(s.m_vFrame[0].m_nStored1, 1);
  // The frame was given 0 in this place, but a version 137 record leaves the field at 1.
  EXPECT_EQ(s.m_vFrame[0].m_nStored3, 1);
  EXPECT_EQ(s.m_vFrame[0].m_nStored4, 0);
  EXPECT_EQ(s.m_vFrame[0].m_nPos, 3);
  EXPECT_EQ(s.m_vFrame[0].m_nTime, 8);

  s.m_vFrame.assign(2, cSwordFrame());
  s.m_vFrame[0].m_nTime = 5000;
  s.m_vFrame[1].m_nTime = 6000;
  // 5000 + 6000 is 11000, which is held at 9999.
  EXPECT_EQ(s.TotalTime(), 9999);
  s.m_vFrame[0].m_nTime = s.m_vFrame[1].m_nTime = 2147483647;  // no wrap-around
  EXPECT_EQ(s.TotalTime(), 9999);
  // The running sum stops at 9999, so a later negative time counts from there.
  s.m_vFrame[0].m_nTime = 20000;
  s.m_vFrame[1].m_nTime = -5000;
  // 20000 is first cut to 9999, and 9999 - 5000 gives 4999. Limiting only the final sum of 15000
  // would give 9999.
  EXPECT_EQ(s.TotalTime(), 4999);
  s.m_vFrame[0].m_nTime = -3;
  s.m_vFrame[1].m_nTime = 1;
  // The sum is -2 and is raised to 0 at the end. Raising it after each frame would turn -3 into 0
  // and give 1.
  EXPECT_EQ(s.TotalTime(), 0);

  cEffectDef e;
  e.m_nWidth = 48;
  EXPECT_EQ(e.CellX(3), 144);
}

TEST(DatabaseRecords, EffectRoughnessUpgrade) {
  // Old records lack a value that the upgrade fills in. For character effects it goes to parameter
  // 4 of kind 4 and parameter 3 of kind 10, both as 2, and version 511 already keeps a stored 0.
  // Screen effects use other numbers: 8 for kind 10 and 10 for kind 7. Other kinds pass through
  // unchanged.
  struct Case {
    bool chara;
    uint32_t v;
    int kind;
    std::array<int, 5> in, out;
  } cases[] = {
      {true, 510, 4, {10, 0, 32, 3, 0}, {10, 0, 32, 3, 2}},
      {true, 511, 4, {10, 0, 32, 3, 0}, {10, 0, 32, 3, 0}},
      {true, 510, 10, {5, 32, 0, 0, 0}, {5, 32, 0, 2, 0}},
      {true, 510, 6, {10, 2, 0, 0, 0}, {10, 2, 0, 0, 0}},
      {true, 510, 20, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}},
      {false, 400, 10, {10, 640, 0, 0, 0}, {10, 640, 0, 8, 0}},
      {false, 400, 7, {10, 0, 480, 4, 0}, {10, 0, 480, 4, 10}},
      {false, 400, 4, {10, 0, 640, 15, 0}, {10, 0, 640, 15, 0}},
  };
  for (const auto& c : cases) {
    // Both classes read the same byte layout, so only the class and the version decide which
    // upgrade applies.
    Bytes part = FxDef(c.kind, c.in, "fx");
    std::array<int, 5> got;
    if (c.chara) {
      cCharaFxDef d;
      ASSERT_TRUE(LoadPart(d, part, c.v));
      std::copy(d.m_anParam, d.m_anParam + 5, got.begin());
    } else {
      cScrFxDef d;
      ASSERT_TRUE(LoadPart(d, part, c.v));
      std::copy(d.m_anParam, d.m_anParam + 5, got.begin());
    }
    EXPECT_EQ(got, c.out) << c.chara << " " << c.v << " kind " << c.kind;
  }
  // A new record keeps running time 0; the minimum of 1 is applied when the effects are prepared
  // for use.
  cCharaFxDef fresh;
  EXPECT_EQ(fresh.m_nKind, 1);
  EXPECT_EQ(fresh.m_anParam[0], 0);
}

TEST(DatabaseRecords, RoundTripsAt816AreByteIdentical) {
  std::vector<Bytes> parts = {
      AnimeSetDef("set", 4, 8, 2, {"a", "b", "c", "d", "e"}),
      AnimeDef("run", {{1, 2, 0}, {-3, 4, 1}}),
      BmpCharaExc("img", 5, "c.bmp", 1, 3),
      SwordType("s", 9, {{1, 2, 3, 4, 0, 16, 32, 48, 64, 5}}),
      EffectDef("hit", 3, 48, 40, {{0, 1}, {1, 2}}),
      FxDef(12, {10, 100, 5, -3, 4}, "lens"),
      NameFile("pic", 2, "p.bmp"),
      BgmDef("song", 1, "x.ogg", 80),
  };
  // The record comes in by value, so each check starts from a new one. A failed ASSERT leaves only
  // this lambda, and the remaining checks still run.
  auto check = [](auto rec, const Bytes& part) {
    ASSERT_TRUE(LoadPart(rec, part, 816));
    EXPECT_EQ(SavePart(rec), part.d);
  };
  check(cAnimeSetDef(), parts[0]);
  check(cAnimeDef(), parts[1]);
  check(cBmpCharaExcDef(), parts[2]);
  check(cSwordTypeDef(), parts[3]);
  check(cEffectDef(), parts[4]);
  check(cCharaFxDef(), parts[5]);
  // Character and screen effects share one layout, so the same part serves both, as the next part
  // does for pictures and sounds.
  check(cScrFxDef(), parts[5]);
  check(cPictureDef(), parts[6]);
  check(cSoundDef(), parts[6]);
  check(cBgmDef(), parts[7]);
}

}  // namespace records_database_records_test
