/*
 * Checks flow commands with their movement and shot parts: file layout, upgrades from old
 * versions, parameter counts, range checks and deep copies. A CmdSpec describes a command,
 * CmdBytes turns it into bytes for a version, and FlowBytes wraps commands in a flow, so the two
 * can be nested to any depth. Loads go through LoadAt, while Normalize and ValidatePaletteRefs are
 * also called directly on objects built in memory. Both take an environment with list sizes or
 * palettes, and Normalize also accepts null.
 */
#include <gtest/gtest.h>

#include <vector>

#include "records/block_def.h"
#include "records/chara_def.h"
#include "records/flow.h"
#include "records/flow_cmd.h"
#include "records/flow_fixtures.h"
#include "records/item_def.h"

namespace records_flow_cmd_test {

using fixture::ByteBuilder;
using fixture::DbEnv;
using fixture::LoadAt;
using fixture::Saved;

// Unset members describe an empty command of type 0. The parts and flows are finished bytes, so
// their version has to suit the one later given to CmdBytes.
struct CmdSpec {
  int set = 0, type = 0;
  std::vector<int32_t> params;
  int anime = 0, sound = 0, time = 0;
  ByteBuilder move, shot;  // parts, empty when absent
  std::vector<ByteBuilder> flows;
};

// A command in the layout of version v.
ByteBuilder CmdBytes(const CmdSpec& c, uint32_t v) {
  ByteBuilder b;
  b.I32(8).I8(c.set).I8(c.type).I16(c.time).I16(0).I8(0).I16(c.sound).I8(1).I16(c.anime).Strings({""});
  // A part is stored as a count of 0 or 1 followed by its bytes, so an empty builder leaves just
  // the zero.
  b.I32(c.move.Size() ? 1 : 0).Append(c.move);
  b.I32(c.shot.Size() ? 1 : 0).Append(c.shot);
  // From 764 on the count of the condition part stands here; this helper leaves that part absent.
  if (v >= 764) b.I32(0);
  b.I32(static_cast<int64_t>(c.flows.size()));
  for (const auto& f : c.flows) b.Append(f);
  b.I32(static_cast<int64_t>(c.params.size()));
  for (int32_t p : c.params) b.I32(p);
  return b;
}

// A flow at 816 holding the given commands.
ByteBuilder FlowBytes(const std::vector<ByteBuilder>& cmds, int testOnly = 0, int trigger = 0) {
  ByteBuilder b;
  b.I32(10).I8(0).I8(0).I8(testOnly).I8(0).I8(0).I8(trigger).I8(0).I8(0).I8(3).I8(0).Strings({""});
  b.I32(0).I32(0).I32(static_cast<int64_t>(cmds.size()));
  for (const auto& c : cmds) b.Append(c);
  return b;
}

// Gives the bytes of the part alone, without the presence count that CmdBytes adds.
template <class T>
ByteBuilder PartAt(T& part, uint32_t v) {
  ByteBuilder b;
  fixture::BasePartAt(b, part, v);
  return b;
}

TEST(FlowCmd, DefaultAndPartSizesAt816) {
  cFlowCmd c;
  // The 44 bytes are 4 for the count, 12 for eight numbers, 8 for one empty string and 4 for each
  // of five zero counts: movement, shot, conditions, flows and parameters.
  EXPECT_EQ(Saved(c).size(), 44u);
  cEdMove m;
  EXPECT_EQ(Saved(m).size(), 61u);
  cEdShot s;
  EXPECT_EQ(Saved(s).size(), 105u);
  EXPECT_EQ(fixture::BlocksAt<cEdMove>(816), 33);
  EXPECT_EQ(fixture::BlocksAt<cEdShot>(816), 64);
}

TEST(FlowCmd, PartBlockCountsFollowTheVersionGates) {
  // Several rows pair the last version before a gate with the first one after it, such as 766 with
  // 32 numbers and 767 with 33. A gate moved by one version therefore shows up here.
  const std::pair<uint32_t, int> move[] = {{157, 28}, {158, 29}, {159, 30}, {161, 30}, {162, 32}, {766, 32}, {767, 33}};
  for (auto [v, n] : move) EXPECT_EQ(fixture::BlocksAt<cEdMove>(v), n) << v;
  const std::pair<uint32_t, int> shot[] = {{157, 52}, {158, 53}, {197, 54}, {211, 55}, {213, 58},
                                           {636, 59}, {671, 60}, {762, 62}, {766, 62}, {767, 64}};
  for (auto [v, n] : shot) EXPECT_EQ(fixture::BlocksAt<cEdShot>(v), n) << v;
}

TEST(FlowCmd, ShotFileOrderDiffersFromMemberOrder) {
  cEdShot s;
  s.m_nRange = 0x0102;
  s.m_bRange = 3;
  // Distinct values let every byte be recognized in the file, whatever place its member has in the
  // class.
  for (int i = 0; i < 7; ++i) s.m_nTail[i] = static_cast<int8_t>(0x10 + i);
  s.m_nSummonPal = 0x20;
  s.m_nSummonIndex = 0x2122;
  std::string bytes = Saved(s);
  // Blocks: 4-byte count, then 97 bytes of fields, then the string count.
  ASSERT_EQ(bytes.size(), 105u);
  // The last 10 of the 97 field bytes start at offset 91, just before the 4-byte string count.
  // They hold tail 1 and 2, the summon palette, the index with its low byte first (22 21), then
  // tail 0 and 3 to 6.
  const std::string tail = bytes.substr(4 + 97 - 10, 10);
  EXPECT_EQ(tail, std::string("\x11\x12\x20\x22\x21\x10\x13\x14\x15\x16", 10));
  const size_t range = bytes.find(std::string("\x02\x01\x03", 3));
  EXPECT_NE(range, std::string::npos);  // m_nRange before m_bRange
}

TEST(FlowCmd, PartUpgrades) {
  cEdMove m;
  // The default for the angle mirror is 1, but a part from version 157 must come out with 0, so
  // the upgrade has to override the default.
  ASSERT_TRUE(LoadAt(m, PartAt(m, 157), 157));
  EXPECT_EQ(m.m_bAngleMirror, 0);
  EXPECT_EQ(cEdMove().m_bAngleMirror, 1);

  struct ShotCase {
    uint32_t v;
    int moveType;
    int wantHoming;
  };
  // Up to 211 homing is derived from the move type: 4 and 6 switch it on, 8 does not. At 212 the
  // same type 6 leaves it off.
  for (ShotCase k : {ShotCase{211, 6, 1}, ShotCase{211, 8, 0}, ShotCase{211, 4, 1}, ShotCase{212, 6, 0}}) {
    cEdShot src;
    src.m_nMoveType = static_cast<int8_t>(k.moveType);
    cEdShot s;
    ASSERT_TRUE(LoadAt(s, PartAt(src, k.v), k.v));
    EXPECT_EQ(s.m_bHoming, k.wantHoming) << k.v << " " << k.moveType;
  }

  cEdShot accel;
  accel.m_bAccel = 1;
  accel.m_nAccel = 5;
  accel.m_nAccelStep = 6;
  cEdShot s200 = accel;  // the fields an old file lacks keep their values ...
  ASSERT_TRUE(LoadAt(s200, PartAt(accel, 200), 200));
  EXPECT_EQ(s200.m_bAccel, 0);  // ... except those the upgrade sets
  EXPECT_EQ(s200.m_nAccel, 0);
  EXPECT_EQ(s200.m_nAccelStep, 0);

  cEdShot tails;
  // Members missing from an old file are filled from older ones: tail 2 takes the 7 of tail 1, and
  // m_nByte636 takes the 9 of m_nByteLife[1]. At 635 m_nByte671 has no such source, so the 4 set
  // here is not carried over.
  tails.m_nTail[1] = 7;
  tails.m_nByteLife[1] = 9;
  tails.m_nByte671 = 4;
  cEdShot s196;
  ASSERT_TRUE(LoadAt(s196, PartAt(tails, 196), 196));
  EXPECT_EQ(s196.m_nTail[2], 7);
  EXPECT_EQ(s196.m_nByte636, 9);
  cEdShot s635;
  ASSERT_TRUE(LoadAt(s635, PartAt(tails, 635), 635));
  EXPECT_EQ(s635.m_nByte636, 9);
  EXPECT_EQ(s635.m_nByte671, 0);

  cEdShot zero;
  zero.m_nScale = 0;
  cEdShot back;
  ASSERT_TRUE(LoadAt(back, PartAt(zero, 816), 816));
  EXPECT_EQ(back.m_nScale, 1);
  // Saving applies the same floor and writes it back into the object, which is why zero itself is
  // examined afterwards.
  zero.m_nScale = -3;
  std::string saved = Saved(zero);
  EXPECT_EQ(zero.m_nScale, 1);
}

TEST(FlowCmd, ShotOffsets) {
  cEdShot s;
  s.m_nOffsetX = 8;
  s.m_nOffsetXStep = 4;
  s.m_bFlipX = 1;
  // Base plus step times the first argument gives 8 + 4 * 3 = 20, and the flip negates it when the
  // second argument is 1.
  EXPECT_EQ(s.GetOffsetX(3, 1), -20.0);
  EXPECT_EQ(s.GetOffsetX(3, 0), 20.0);
  s.m_bFlipX = 0;
  EXPECT_EQ(s.GetOffsetX(3, 1), 20.0);
  s.m_nOffsetY = -2;
  s.m_nOffsetYStep = 1;
  s.m_bFlipY = 1;
  EXPECT_EQ(s.GetOffsetY(2, 1), 0.0);
  EXPECT_EQ(s.GetOffsetY(4, 1), -2.0);
}

TEST(FlowCmd, ParameterCounts) {
  const int counts[40] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 5, 0, 0, 0, 0, 0, 4, 9, 1, 18,
                          0, 16, 18, 3, 3, 2, 3, 1, 1, 8, 3, 3, 15, 8, 2, 1, 2, 0, 5, 2};
  for (int t = 0; t < 40; ++t) {
    cFlowCmd c;
    c.m_nType = static_cast<int8_t>(t);
    // Thirty values exceed the largest count of 18, so this loop tests cutting down. The item loop
    // below starts from an empty list and tests filling up.
    c.m_vParam.assign(30, 7);
    c.Normalize(nullptr);
    EXPECT_EQ(static_cast<int>(c.m_vParam.size()), counts[t]) << t;
  }
  for (int t = 0; t < 25; ++t) {
    cFlowCmd c;
    c.m_nSet = 1;
    c.m_nType = static_cast<int8_t>(t);
    c.Normalize(nullptr);
    // From type 2 on, an item command shares the count of the type 15 places higher in the first
    // table: item type 8 has the 3 of type 23. Types 0 and 1 have their own counts.
    const int want = t == 0 ? 0 : t == 1 ? 2 : counts[t + 15];
    EXPECT_EQ(static_cast<int>(c.m_vParam.size()), want) << "item " << t;
  }
  // A type outside its table keeps its number and no parameters.
  for (auto [set, type] : {std::pair{0, 40}, std::pair{0, -1}, std::pair{1, 25}, std::pair{5, 100}}) {
    cFlowCmd c;
    c.m_nSet = static_cast<int8_t>(set);
    c.m_nType = static_cast<int8_t>(type);
    c.m_vParam.assign(4, 1);
    c.Normalize(nullptr);
    EXPECT_EQ(c.m_nType, type);
    EXPECT_TRUE(c.m_vParam.empty());
  }
}

TEST(FlowCmd, Upgrades) {
  // Holds the stored type and parameters at version v, then what a load must turn them into. The
  // wanted list also shows the parameter count of the final type.
  struct Case {
    const char* what;
    uint32_t v;
    int set, type;
    std::vector<int32_t> params;
    int wantType;
    std::vector<int32_t> want;
  };
  // Some upgrades renumber the type, others change parameters, and a few do both. At 766 facing 5
  // becomes 11 while 1 stays, and INT32_MAX plus 6 wraps to INT32_MIN + 5. The inserted target
  // slot pushes 16 values along by one, so the last is cut off. In the status operation only the
  // subjects at positions 3 and 12 rise by 3; the 2 at position 6 is no subject and stays.
  const Case cases[] = {
      {"arrange thresholds", 720, 0, 37, {11, 12, 0, 0, 0}, 38, {11, 19, 0, 0, 0}},
      {"arrange of a type from 24", 733, 0, 37, {24, 0, 0, 0, 0}, 38, {25, 0, 0, 0, 0}},
      {"screen effect", 700, 0, 30, {4, 5, 6, 7, 8}, 31, {4, 5, 6}},
      {"facing toward target", 766, 0, 9, {5}, 9, {11}},
      {"facing left", 766, 0, 9, {1}, 9, {1}},
      {"target slot inserted", 766, 0, 21, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, 21,
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
      {"bgm loop flag", 165, 0, 35, {3}, 36, {3, 1}},
      {"status op subjects", 766, 0, 22, {0, 0, 0, 2, 0, 0, 2, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0}, 22,
       {0, 0, 0, 5, 0, 0, 2, 0, 0, 0, 0, 0, 6, 0, 0, 0, 0, 0}},
      {"stage clear by path", 721, 0, 17, {2, 0, 0, 0, 0, 0, 0, 0, 0}, 17, {3, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"message defaults", 500, 0, 19, {7}, 19, {7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0}},
      {"flow control", 759, 0, 16, {1, 2, 3, 4}, 16, {1, 2, 3, 0}},
      {"flow control 760 keeps p3", 760, 0, 16, {1, 2, 3, 4}, 16, {1, 2, 3, 4}},
      {"item picture", 700, 1, 16, {2}, 17, {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"item arrange", 733, 1, 22, {30, 0, 0, 0, 0}, 23, {31, 0, 0, 0, 0}},
      {"item flow change untouched", 100, 1, 1, {5, 6}, 1, {5, 6}},
      {"item vanish shift", 733, 1, 9, {1, 2, 3}, 10, {1, 2}},
      // Raising a stored value at the int limit wraps as 32-bit words do; it never overflows.
      {"arrange at the int limit", 720, 0, 37, {11, INT32_MAX, 0, 0, 0}, 38, {11, INT32_MIN, 0, 0, 0}},
      {"facing at the int limit", 766, 0, 9, {INT32_MAX}, 9, {INT32_MIN + 5}},
      {"sheet cell at the int limit", 218, 0, 25, {3, INT32_MAX, 0}, 26, {3, 119, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    CmdSpec s;
    s.set = k.set;
    s.type = k.type;
    s.params = k.params;
    cFlowCmd c;
    ASSERT_TRUE(LoadAt(c, CmdBytes(s, k.v), k.v));
    EXPECT_EQ(c.m_nType, k.wantType);
    EXPECT_EQ(std::vector<int32_t>(c.m_vParam.begin(), c.m_vParam.end()), k.want);
  }
}

TEST(FlowCmd, UpgradesTouchPartsOnlyWhenPresent) {
  // v760 flow control: a condition part that is off; v764 keeps what the file says.
  CmdSpec fc;
  fc.type = 16;
  // At 760 the load itself creates the condition part, switched off. At 764 the file has its own
  // count for it, which is 0 here, so no part may appear.
  fc.params = {0, 0, 0, 0};
  cFlowCmd c;
  ASSERT_TRUE(LoadAt(c, CmdBytes(fc, 760), 760));
  ASSERT_TRUE(c.m_pCondList);
  EXPECT_EQ(c.m_pCondList->m_bEnable, 0);
  cFlowCmd d;
  ASSERT_TRUE(LoadAt(d, CmdBytes(fc, 764), 764));
  EXPECT_FALSE(d.m_pCondList);

  // A warp's destination mode moved up when the target slots came; a shot's
  // graphic when the sheet gained a cell; a charge movement's angle reset.
  cEdMove move;
  // Mode 2 becomes 5, the same rise by 3 that the status operation subjects get at 766.
  move.m_nDestMode = 2;
  move.m_nAngle = 45;
  CmdSpec warp;
  warp.type = 20;
  warp.move = PartAt(move, 766);
  cFlowCmd w;
  ASSERT_TRUE(LoadAt(w, CmdBytes(warp, 766), 766));
  EXPECT_EQ(w.m_pMove->m_nDestMode, 5);
  CmdSpec charge;
  charge.type = 5;
  charge.move = PartAt(move, 513);
  cFlowCmd ch;
  ASSERT_TRUE(LoadAt(ch, CmdBytes(charge, 513), 513));
  EXPECT_EQ(ch.m_pMove->m_nAngle, 0);
  EXPECT_EQ(ch.m_pMove->m_bAngleMirror, 1);
  CmdSpec bare;
  // The same warp without a movement part: the upgrade has to test the pointer and must not create
  // a part just to change it.
  bare.type = 20;
  cFlowCmd nb;
  ASSERT_TRUE(LoadAt(nb, CmdBytes(bare, 766), 766));
  EXPECT_FALSE(nb.m_pMove);

  cEdShot shot;
  // For shots the shift still applies at 219, a version at which block definitions already keep
  // their number. As there, 119 stays and 5 becomes 6.
  shot.m_nGraphic = 119;
  CmdSpec sh;
  sh.type = 11;
  sh.shot = PartAt(shot, 219);
  cFlowCmd s;
  ASSERT_TRUE(LoadAt(s, CmdBytes(sh, 219), 219));
  EXPECT_EQ(s.m_pShot->m_nGraphic, 119);
  shot.m_nGraphic = 5;
  sh.shot = PartAt(shot, 219);
  ASSERT_TRUE(LoadAt(s, CmdBytes(sh, 219), 219));
  EXPECT_EQ(s.m_pShot->m_nGraphic, 6);
}

TEST(FlowCmd, NormalizeAgainstTheDatabase) {
  cLoadEnv env = DbEnv(10);
  struct Case {
    const char* what;
    int type, p0, anime;
    int32_t listSize;
    int wantP0, wantAnime;
  };
  // An anime set or a command's own anime out of range falls back to 0, but the run anime falls
  // back to 1. In a list with a single entry 1 would be invalid, so sound 17 goes to 0.
  const Case cases[] = {
      {"anime -1", 1, 0, -1, 10, 0, 0},
      {"anime in range", 1, 0, 9, 10, 0, 9},
      {"run anime at the count", 28, 10, 0, 10, 1, 0},
      {"run anime negative", 28, -1, 0, 10, 1, 0},
      {"anime set out of range", 27, 10, 0, 10, 0, 0},
      {"sound list of entry 0 alone", 35, 17, 0, 1, 0, 0},  // 1 would be out of range too
      {"picture in range", 32, 9, 0, 10, 9, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    cLoadEnv e = env;
    e.nSound = e.nAnime = e.nAnimeSet = e.nPicture = k.listSize;
    if (k.what == std::string("anime -1") || k.what == std::string("anime in range")) e.nAnime = 10;
    cFlowCmd c;
    c.m_nType = static_cast<int8_t>(k.type);
    c.m_nAnime = static_cast<int16_t>(k.anime);
    c.m_vParam.assign(1, k.p0);
    c.Normalize(&e);
    // Type 1 takes no parameters, so Normalize empties the list and reading element 0 would be out
    // of bounds.
    if (!c.m_vParam.empty()) {
      EXPECT_EQ(c.m_vParam[0], k.wantP0);
    }
    EXPECT_EQ(c.m_nAnime, k.wantAnime);
  }
  // The item set checks the same lists under its own numbers.
  cFlowCmd item;
  item.m_nSet = 1;
  // Item type 13 matches type 28 of the first set, 15 places higher, and falls back to 1 in the
  // same way.
  item.m_nType = 13;  // run anime
  item.m_vParam.assign(1, 50);
  item.Normalize(&env);
  EXPECT_EQ(item.m_vParam[0], 1);
  // Without the database nothing is clamped.
  cFlowCmd loose;
  loose.m_nType = 28;
  loose.m_nAnime = 500;
  loose.m_vParam.assign(1, 500);
  loose.Normalize(nullptr);
  EXPECT_EQ(loose.m_vParam[0], 500);
  EXPECT_EQ(loose.m_nAnime, 500);
}

TEST(FlowCmd, SwordDuration) {
  struct Case {
    std::vector<int32_t> frames;
    int moveType;
    int want;
  };
  // The duration is the sum of the frame times held between 0 and 9999. Thus 60000, which as a
  // signed 16-bit number would be -5536, ends at 9999, and -50 + 10 = -40 ends at 0.
  const Case cases[] = {
      {{5000, 6000}, 0, 9999},
      {{30000, 30000}, 0, 9999},  // never wraps to a negative time
      {{10, 20, 30}, 0, 60},
      {{10, 20}, 5, 30},  // an unknown sword type is type 0
      {{-50, 10}, 0, 0},
  };
  for (const Case& k : cases) {
    cLoadEnv e = DbEnv(4);
    // One list means that type 0 is the only known sword type; move type 5 is therefore set to 0
    // and takes that list's 30.
    e.vSwordFrameTimes = {k.frames};
    cFlowCmd c;
    c.m_nType = 12;
    NewEdShot(c.m_pShot);
    c.m_pShot->m_nMoveType = static_cast<int8_t>(k.moveType);
    c.Normalize(&e);
    EXPECT_EQ(c.m_nTime, k.want);
    EXPECT_EQ(c.m_pShot->m_nMoveType, 0);
  }
}

TEST(FlowCmd, CopiesAreDeep) {
  cFlowCmd a;
  a.m_nType = 2;
  NewEdMove(a.m_pMove);
  NewEdShot(a.m_pShot);
  NewCondList(a.m_pCondList);
  a.m_vFlow.resize(1);
  a.m_vFlow[0].m_vCmd.resize(1);
  NewEdMove(a.m_vFlow[0].m_vCmd[0].m_pMove);
  // The parts hang on pointers, so a copy of the pointers alone would let the changes to b show up
  // in a. The nested command checks that the copying goes down through the flows.
  cFlowCmd b = a;
  b.m_pMove->m_nSpeed = 99;
  b.m_pShot->m_nPower = 5;
  b.m_pCondList->m_nJoin = 1;
  b.m_vFlow[0].m_vCmd[0].m_pMove->m_nSpeed = 77;
  EXPECT_EQ(a.m_pMove->m_nSpeed, 10);
  EXPECT_EQ(a.m_pShot->m_nPower, 0);
  EXPECT_EQ(a.m_pCondList->m_nJoin, 0);
  EXPECT_EQ(a.m_vFlow[0].m_vCmd[0].m_pMove->m_nSpeed, 10);
  cFlowCmd c;
  c = b;
  EXPECT_EQ(Saved(c), Saved(b));
  EXPECT_NE(c.m_pMove.get(), b.m_pMove.get());
  // Three elements are copied in, and the fourth may force a new allocation. The speed of 99 shows
  // that the part arrived with its command.
  std::vector<cFlowCmd> list(3, a);
  list.push_back(b);  // growth moves the elements; their parts go with them
  EXPECT_EQ(list[3].m_pMove->m_nSpeed, 99);
}

TEST(FlowCmd, RoundTripAt816) {
  CmdSpec s;
  s.type = 12;
  cEdShot shot;
  shot.m_nPower = 12;
  shot.m_nTail[6] = 3;
  s.shot = PartAt(shot, 816);
  cEdMove move;
  // A quarter is exact in binary, so the loaded value can be compared without a tolerance.
  move.m_dInertiaFactor = 0.25;
  s.move = PartAt(move, 816);
  s.time = 30;
  // An empty flow inside a command survives loading, unlike one directly in a character, which is
  // removed. The byte comparison below depends on this.
  s.flows = {FlowBytes({})};
  ByteBuilder b = CmdBytes(s, 816);
  cFlowCmd c;
  ASSERT_TRUE(LoadAt(c, b, 816));
  EXPECT_EQ(c.m_pMove->m_dInertiaFactor, 0.25);
  EXPECT_EQ(Saved(c), b.AsString());
  // Damaged variants fail cleanly: every truncation, and a huge parameter count.
  for (size_t n = 0; n < b.Size(); n += 7) {
    cFlowCmd t;
    EXPECT_FALSE(LoadAt(t, b.Truncated(n), 816)) << n;
  }
  // Cutting the 44 bytes to 40 drops just the parameter count, which is then replaced by one that
  // no data follows.
  ByteBuilder huge = CmdBytes(CmdSpec{}, 816).Truncated(40);
  huge.I32(0x40000000);
  cFlowCmd h;
  EXPECT_FALSE(LoadAt(h, huge, 816));
}

TEST(FlowCmd, TestOnlySubFlows) {
  CmdSpec s;
  s.set = 1;
  s.type = 1;
  s.params = {5, 6};
  s.flows = {FlowBytes({}, 0, 1), FlowBytes({}, 1, 2), FlowBytes({}, 0, 3)};
  ByteBuilder b = CmdBytes(s, 816);
  cFlowCmd normal;
  ASSERT_TRUE(LoadAt(normal, b, 816));
  // The middle flow is the test-only one, so triggers 1 and 3 remain and 3 moves to index 1.
  ASSERT_EQ(normal.m_vFlow.size(), 2u);
  EXPECT_EQ(normal.m_vFlow[1].m_nTrigger, 3);
  EXPECT_EQ(normal.m_vParam.size(), 2u);
  for (int which = 0; which < 2; ++which) {
    // A new environment for each pass leaves just one switch on, proving that either is enough to
    // keep all three flows.
    cLoadEnv e;
    (which ? e.bKeepTestFlows : e.bEditorBoot) = true;
    cFlowCmd kept;
    ASSERT_TRUE(LoadAt(kept, b, 816, &e));
    EXPECT_EQ(kept.m_vFlow.size(), 3u);
  }
}

TEST(FlowCmd, NestingIsBounded) {
  // Flows inside commands inside flows ... far deeper than any editor writes.
  ByteBuilder cmd = CmdBytes(CmdSpec{}, 816);
  // Each turn puts the previous command into a flow of a new one. Loading follows that nesting, so
  // without a limit the file would decide how much stack is used; 200 levels must fail and 10 must
  // load.
  for (int i = 0; i < 200; ++i) {
    CmdSpec outer;
    outer.set = 1;
    outer.type = 1;
    outer.flows = {FlowBytes({cmd})};
    cmd = CmdBytes(outer, 816);
  }
  cFlowCmd c;
  EXPECT_FALSE(LoadAt(c, cmd, 816));
  // A modest depth loads.
  ByteBuilder ok = CmdBytes(CmdSpec{}, 816);
  for (int i = 0; i < 10; ++i) {
    CmdSpec outer;
    outer.set = 1;
    outer.type = 1;
    outer.flows = {FlowBytes({ok})};
    ok = CmdBytes(outer, 816);
  }
  cFlowCmd d;
  EXPECT_TRUE(LoadAt(d, ok, 816));
}

TEST(FlowCmd, PaletteReferences) {
  std::vector<cBlockDef> blocks(3);
  std::vector<cCharaDef> charas(2);
  std::vector<cItemDef> commonItems(4), stageItems(2);
  cLoadEnv e;
  e.common = {&blocks, &charas, &commonItems};
  e.stage = {&blocks, &charas, &stageItems};

  // Here 0 means the common palette and 1 the stage palette, unlike the item kinds, which use 1
  // and 2. Index 3 is valid among four common items but would not be among two stage items.
  cFlowCmd get;
  get.m_nType = 25;
  get.m_vParam = {1, 2};  // stage palette, index 2 of 2
  get.ValidatePaletteRefs(&e);
  EXPECT_EQ(get.m_vParam[1], 1);
  get.m_vParam = {0, 3};
  get.ValidatePaletteRefs(&e);
  EXPECT_EQ(get.m_vParam[1], 3);

  cFlowCmd shot;
  shot.m_nType = 11;
  NewEdShot(shot.m_pShot);
  // A negative index in a real palette clears both the kind and the index of the item.
  shot.m_pShot->m_nItemKind = 2;
  shot.m_pShot->m_nItemIndex = -1;
  shot.ValidatePaletteRefs(&e);
  EXPECT_EQ(shot.m_pShot->m_nItemKind, 0);
  EXPECT_EQ(shot.m_pShot->m_nItemIndex, 0);
  shot.m_pShot->m_nItemKind = 3;  // not a palette: left alone
  shot.m_pShot->m_nItemIndex = 50;
  shot.ValidatePaletteRefs(&e);
  EXPECT_EQ(shot.m_pShot->m_nItemIndex, 50);

  cFlowCmd summon;
  summon.m_nType = 14;
  NewEdShot(summon.m_pShot);
  summon.m_pShot->m_nSummonIndex = 2;  // common characters: 2 entries
  // The summon sits in a flow of another command, so its index is corrected only if the check
  // descends into the flows. With two characters index 2 becomes 1.
  cFlowCmd holder;
  holder.m_nSet = 1;
  holder.m_nType = 1;
  holder.m_vFlow.resize(1);
  holder.m_vFlow[0].m_vCmd.push_back(summon);
  holder.ValidatePaletteRefs(&e);
  EXPECT_EQ(holder.m_vFlow[0].m_vCmd[0].m_pShot->m_nSummonIndex, 1);
}

}  // namespace records_flow_cmd_test
