// Reading the ten database files, the failure reports, the empty-list mend and
// the start-up preparation.
#include <gtest/gtest.h>

#include <cmath>

#include "core/log.h"
#include "db_parts.h"
#include "host/cp932.h"
#include "ja_text.h"
#include "records/anime_steps.h"
#include "records/database.h"
#include "records/effect_params.h"
#include "records/stage_file.h"

namespace records_database_load_test {

using namespace dbtest;

// A project with the ten files (minus `skip`) and a report log to read back.
struct DbProject : TempProject {
  // The default skip of -1 matches no index, so all ten files are written. A skip of 4 leaves out
  // file 4 alone, and the load then meets a path with no file.
  explicit DbProject(int skip = -1, std::vector<std::vector<uint8_t>> files = DatabaseFiles()) {
    for (int i = 0; i < 10; ++i) {
      if (i != skip) Write(DbFile(i), files[static_cast<size_t>(i)]);
    }
    InitReportLog((Root() + "/Report_Game.txt").c_str());
    // The lambda captures this, so the project must stay at one address while the sink is set. Box
    // texts arrive in CP932 and are kept as UTF-8, so they compare equal to the literals of this
    // source file.
    SetStageErrorBoxSink([this](const std::string& text) { boxes.push_back(host::Cp932ToUtf8(text)); });
  }
  // Taking the sink out here, before the members are destroyed, keeps a later error box from
  // writing into a dead boxes vector.
  ~DbProject() { SetStageErrorBoxSink(nullptr); }
  std::string Log() const { return Read("Report_Game.txt"); }
  std::vector<std::string> boxes;  // the error boxes of the read failures
};

std::string Utf8(const char* cp932) { return host::Cp932ToUtf8(cp932); }

TEST(DatabaseLoad, DefaultsOfANewProject) {
  cDatabase db;
  ASSERT_EQ(db.m_vAnimeSet.size(), 1u);
  EXPECT_EQ(db.m_vAnimeSet[0].m_vMotion.size(), 4u);
  EXPECT_EQ(db.m_vAnimeSet[0].m_vMotion[1].m_strName, ja::MotionWalk);
  ASSERT_EQ(db.m_vAnime.size(), 2u);
  EXPECT_EQ(db.m_vAnime[0].m_strName, ja::MotionNone);
  EXPECT_EQ(db.m_vAnime[1].m_strName, ja::MotionActionA);
  EXPECT_EQ(db.m_vBmpCharaExc.size(), 2u);
  EXPECT_EQ(db.m_vSwordType.size(), 1u);
  EXPECT_EQ(db.m_vBgm.size(), 2u);
  EXPECT_EQ(db.m_vBgm[1].m_nVolume, 100);
  EXPECT_TRUE(db.m_vCharaEffectRev.empty());
}

TEST(DatabaseLoad, AllTenFiles) {
  DbProject project;
  cDatabase db;
  ASSERT_EQ(db.Load(), 1);
  EXPECT_EQ(db.m_vAnimeSet[0].m_strName, "set");
  EXPECT_EQ(db.m_vAnime[1].m_strName, "run");
  EXPECT_EQ(db.m_vBmpCharaExc[1].m_nCellSize, 3);
  EXPECT_EQ(db.m_vBgm[1].m_nVolume, 60);
  // Entry 0 of the effect lists means no effect, whatever the files stored.
  EXPECT_EQ(db.m_vCharaEffect[0].m_nKind, 0);
  EXPECT_EQ(db.m_vScrEffect[0].m_nKind, 0);
  EXPECT_EQ(db.m_vCharaEffect[1].m_nKind, 7);
  // The reversed lists are made as full copies, one record for each forward record, so one index
  // serves both directions.
  db.MakeReversedCopies();
  EXPECT_EQ(db.m_vCharaEffectRev.size(), db.m_vCharaEffect.size());
  EXPECT_EQ(db.m_vScrEffectRev.size(), db.m_vScrEffect.size());
  EXPECT_EQ(project.Log(), "");
}

TEST(DatabaseLoad, MissingFileStopsTheLoad) {
  auto files = DatabaseFiles();
  // File 5 holds three records where a new database has two. A size of 2 after the failed load
  // therefore shows that its contents were not taken over.
  files[5] = File(816, List({FxDef(3, {1, 2, 3, 4, 5}), FxDef(3, {}), FxDef(3, {})}));
  DbProject project(4, files);  // no Effect.dat
  cDatabase db;
  EXPECT_EQ(db.Load(), 0);
  // Read before the failure ...
  EXPECT_EQ(db.m_vAnimeSet[0].m_strName, "set");
  EXPECT_EQ(db.m_vSwordType[0].m_strName, "s");
  // ... and CharaEffect.dat never opened.
  EXPECT_EQ(db.m_vCharaEffect.size(), 2u);
  // The log ends its line with CR LF, while the box gets the same sentence with no line break at
  // the end.
  EXPECT_EQ(project.Log(), Utf8("data/database/Effect.dat") + " の読み込みに失敗しました！\r\n");
  EXPECT_EQ(project.boxes, std::vector<std::string>{"data/database/Effect.dat の読み込みに失敗しました！"});
}

TEST(DatabaseLoad, StartupFailureReportsBothLines) {
  DbProject project(4);
  // This works on the global Database rather than a local one, and adds its own line to the log
  // after the one naming the file.
  ASSERT_EQ(LoadAndPrepareDatabase(), 0);
  EXPECT_EQ(project.Log(), "data/database/Effect.dat の読み込みに失敗しました！\r\nデータベースの読み込みに失敗…\r\n");
  // The global outlives the test, so the records read before the failure are replaced by the
  // defaults for the tests that follow.
  Database.SetDefaults();
}

TEST(DatabaseLoad, StartupPreparation) {
  DbProject project;
  for (int run = 0; run < 2; ++run) {
    // Running it again remakes the reversed copies first, so it reverses once.
    ASSERT_EQ(LoadAndPrepareDatabase(), 1);
    ASSERT_EQ(CharaEffectParams.size(), Database.m_vCharaEffect.size());
    ASSERT_EQ(CharaEffectParamsRev.size(), Database.m_vCharaEffectRev.size());
    // The reversed screen slots are measured against the forward list, which has the same length
    // as its reversed copy.
    ASSERT_EQ(ScrEffectParamsRev.size(), Database.m_vScrEffect.size());
    // Reversing kind 7 exchanges parameters 1 and 2, so 0 and 1440 become 1440 and 0. Done twice
    // it would bring the 0 back, which the second run would show here.
    EXPECT_EQ(Database.m_vCharaEffectRev[1].m_anParam[1], 1440) << run;
    EXPECT_EQ(Database.m_vCharaEffect[1].m_anParam[1], 0) << run;
    // A prepared slot points into the database list instead of holding its own record, so a list
    // that is resized needs its slots prepared again.
    EXPECT_EQ(CharaEffectParamsRev[1].m_pDef, &Database.m_vCharaEffectRev[1]);
    EXPECT_EQ(ScrEffectParamsRev[1].m_nPhase, 640) << run;
  }
  // The slots hold pointers into these lists, so lists and slots are reset together. Otherwise
  // later tests could meet slots whose records are gone.
  Database.SetDefaults();
  Database.m_vCharaEffectRev.clear();
  Database.m_vScrEffectRev.clear();
  CharaEffectParams.clear();
  CharaEffectParamsRev.clear();
  ScrEffectParams.clear();
  ScrEffectParamsRev.clear();
}

TEST(DatabaseLoad, TooNewFileAddsTheVersionLine) {
  auto files = DatabaseFiles();
  // The version is stored low byte first: 816 is 0x0330, so changing the first byte from 0x30 to
  // 0x31 gives 0x0331.
  files[4][0] = 0x31;  // version 817
  DbProject project(-1, files);
  cDatabase db;
  EXPECT_EQ(db.Load(), 0);
  EXPECT_EQ(project.Log(),
            "data/database/Effect.dat の読み込みに失敗しました！\r\nソフトより上位のバージョンのファイルは使用できません。\r\n");
  // The box joins both sentences with a single line feed, unlike the log, where each one ends in
  // CR LF.
  EXPECT_EQ(project.boxes, std::vector<std::string>{
                               "data/database/Effect.dat の読み込みに失敗しました！\nソフトより上位のバージョンのファイルは使用できません。"});
}

TEST(DatabaseLoad, DamagedFilesFailCleanly) {
  // File 6 is ScrEffect.dat. An intact copy is needed so that one case can lose just its last
  // three bytes.
  auto good = DatabaseFiles()[6];
  std::vector<std::vector<uint8_t>> damaged = {
      {},                                                      // empty file
      {0x30, 0x03},                                            // shorter than its version
      File(816, Bytes().I32(1)),                               // count with no record
      File(816, Bytes().I32(-1)),                              // negative count
      File(816, Bytes().I32(0x7FFFFFFF).Add(FxDef(1, {}))),    // count far beyond the bytes
      File(816, Bytes().I32(1).I32(2).I32(1)),                 // record cut short
      std::vector<uint8_t>(good.begin(), good.end() - 3),      // last string cut short
      File(816, Bytes().I32(1).I32(3).I32(1).I32(0).I32(0).I32(0).I32(0)),  // block count of another layout
  };
  for (size_t i = 0; i < damaged.size(); ++i) {
    // Each round starts from a fresh set, so file 6 is the sole damaged one and the load gets past
    // the files before it.
    auto files = DatabaseFiles();
    files[6] = damaged[i];
    DbProject project(-1, files);
    cDatabase db;
    EXPECT_EQ(db.Load(), 0) << i;
    // The list keeps what it held; the failure names the file.
    EXPECT_EQ(db.m_vScrEffect.size(), 2u) << i;
    // A completed load leaves kind 0 in entry 0. The 1 of a new database shows that the failed
    // load ended before that entry was rewritten.
    EXPECT_EQ(db.m_vScrEffect[0].m_nKind, 1) << i;
    EXPECT_NE(project.Log().find("ScrEffect.dat の読み込みに失敗しました！"), std::string::npos) << i;
  }
}

TEST(DatabaseLoad, ListReaderLoadsOverWhatItHolds) {
  // Count 0 empties the list.
  cVector<cCharaFxDef> fx(2);
  Bytes empty = Bytes().I32(0);
  // The list readers get the version as an argument because these bytes begin directly with the
  // count, with no version in front.
  cReader r0(empty.d.data(), empty.d.size(), 816);
  ASSERT_TRUE(ReadCharaFxDefs(fx, r0));
  EXPECT_TRUE(fx.empty());

  // A count of 3 over a two-entry list gives three records, all from the file.
  cVector<cPictureDef> pics(2);
  // This name marks the record held before the read; it would still be there if the reader only
  // appended.
  pics[0].m_strName = "old";
  Bytes three = List({NameFile("a", 1, "a"), NameFile("b", 2, "b"), NameFile("c", 3, "c")});
  cReader r3(three.d.data(), three.d.size(), 816);
  ASSERT_TRUE(ReadPictureDefs(pics, r3));
  ASSERT_EQ(pics.size(), 3u);
  EXPECT_EQ(pics[0].m_strName, "a");
  EXPECT_EQ(pics[2].m_nAttr, 3);

  // Fields an old file lacks keep the previous value: the two default records
  // keep cell size 2, appended ones come from the cleared prototype.
  cVector<cBmpCharaExcDef> bmp(2);
  Bytes old = List({BmpCharaExc("a", 0, "a", 0, 0, 171), BmpCharaExc("b", 0, "b", 0, 0, 171),
                    BmpCharaExc("c", 0, "c", 0, 0, 171), BmpCharaExc("d", 0, "d", 0, 0, 171)});
  cReader r4(old.d.data(), old.d.size(), 171);
  ASSERT_TRUE(ReadBmpCharaExcDefs(bmp, r4));
  ASSERT_EQ(bmp.size(), 4u);
  int sizes[4] = {bmp[0].m_nCellSize, bmp[1].m_nCellSize, bmp[2].m_nCellSize, bmp[3].m_nCellSize};
  EXPECT_EQ(std::vector<int>(sizes, sizes + 4), (std::vector<int>{2, 2, 0, 0}));
  for (auto& b : bmp) EXPECT_EQ(b.m_bCellSize, 0);

  // AnimeSet before 119 keeps the flight offset of the default set (0).
  cVector<cAnimeSetDef> sets(1);
  Bytes sets118 = List({AnimeSetDef("a", 1, 2, 0, {"x"}, 118), AnimeSetDef("b", 1, 2, 0, {"y"}, 118)});
  cReader r5(sets118.d.data(), sets118.d.size(), 118);
  ASSERT_TRUE(ReadAnimeSetDefs(sets, r5));
  EXPECT_EQ(sets[0].m_nFlightOfs, 0);
  EXPECT_EQ(sets[1].m_nFlightOfs, 0);
}

TEST(DatabaseLoad, OldBgmKeepsFullVolume) {
  cVector<cBgmDef> bgm(2);
  Bytes old = List({BgmDef("", 0, "", 0, 813), BgmDef("a", 4, "a.mid", 0, 813), BgmDef("b", 4, "b.mid", 0, 813)});
  cReader r(old.d.data(), old.d.size(), 813);
  ASSERT_TRUE(ReadBgmDefs(bgm, r));
  ASSERT_EQ(bgm.size(), 3u);
  // The third record was appended, yet it has volume 100 as well: the prototype for music carries
  // full volume, unlike the cell size above, which is 0 in its prototype.
  for (auto& b : bgm) EXPECT_EQ(b.m_nVolume, 100);
  EXPECT_EQ(bgm[1].m_nAttr, 4);
  // The sound number lies 16 above the list index in both samples: 1 gives 17 and 4 gives 20.
  EXPECT_EQ(DataSoundNumber(1), 17);
  EXPECT_EQ(DataSoundNumber(4), 20);
}

TEST(DatabaseLoad, EmptyListsGetTheirPrototype) {
  auto files = DatabaseFiles();
  // A count of 0 is valid input, so the load succeeds and then gives each list checked below one
  // entry, which makes index 0 usable.
  for (int i = 0; i < 10; ++i) files[static_cast<size_t>(i)] = File(816, Bytes().I32(0));
  DbProject project(-1, files);
  cDatabase db;
  ASSERT_EQ(db.Load(), 1);
  EXPECT_EQ(db.m_vAnime.size(), 1u);
  EXPECT_EQ(db.m_vSound.size(), 1u);
  ASSERT_EQ(db.m_vCharaEffect.size(), 1u);
  EXPECT_EQ(db.m_vCharaEffect[0].m_nKind, 0);
  EXPECT_EQ(db.m_vScrEffect[0].m_nKind, 0);
  // A new record has cell size 2. The 0 shows that the added entry comes from the cleared
  // prototype.
  EXPECT_EQ(db.m_vBmpCharaExc[0].m_nCellSize, 0);
  EXPECT_EQ(db.m_vBgm[0].m_nVolume, 100);
}

TEST(DatabaseLoad, StepLists) {
  cVector<cAnimeDef> anime(2);
  anime[0].m_vFrame.assign(3, cAnimeFrame());
  for (int j = 0; j < 3; ++j) {
    anime[0].m_vFrame[j].m_nValue = 10 + j;
    anime[0].m_vFrame[j].m_nTime = j + 1;
  }
  int times[3] = {2, 1, 4}, flags[3] = {0, 1, 0};
  anime[1].m_vFrame.assign(3, cAnimeFrame());
  for (int j = 0; j < 3; ++j) {
    anime[1].m_vFrame[j].m_nValue = 20 + j;
    anime[1].m_vFrame[j].m_nTime = times[j];
    anime[1].m_vFrame[j].m_nFlag = flags[j];
  }
  cSeqSteps steps;
  MakeAnimeSteps(anime, steps);
  ASSERT_EQ(steps.size(), 2u);
  auto tuple = [](const cSeqStep& s) { return std::vector<int>{s.nValue, s.nTime, s.nLock}; };
  std::vector<std::vector<int>> e0, e1;
  for (auto& s : steps[0]) e0.push_back(tuple(s));
  for (auto& s : steps[1]) e1.push_back(tuple(s));
  // Entry 0 is treated apart: its times 1, 2 and 3 are dropped for 0, each step is locked, and the
  // closing step is -2 instead of -4.
  EXPECT_EQ(e0, (std::vector<std::vector<int>>{{10, 0, 1}, {11, 0, 1}, {12, 0, 1}, {-2, 0, 1}}));
  // Times are multiplied by 6, so 2, 1 and 4 become 12, 6 and 24. The flag of the second frame
  // locks that step and the third one too, although the third has flag 0; the closing step is
  // unlocked again.
  EXPECT_EQ(e1, (std::vector<std::vector<int>>{{20, 12, 0}, {21, 6, 1}, {22, 24, 1}, {-4, 0, 0}}));

  cVector<cEffectDef> fx(2);
  fx[1].m_vFrame.assign(1, cEffectFrame());
  fx[1].m_vFrame[0].m_nTime = 400000000;  // beyond int32 once in frames
  // steps still holds the animation result, where entry 1 had four steps. The size of 2 below, one
  // frame and the closing step, shows that old contents are replaced.
  MakeEffectSteps(fx, steps);
  ASSERT_EQ(steps[1].size(), 2u);
  // 400000000 times 6 is 2400000000, so the time is held at the largest int32 instead of wrapping
  // to a negative number.
  EXPECT_EQ(steps[1][0].nTime, 2147483647);
  EXPECT_EQ(steps[1][0].nLock, 0);
  EXPECT_EQ(steps[1][1].nValue, -4);
  EXPECT_EQ(steps[0][0].nLock, 1);
  EXPECT_EQ(steps[0][1].nValue, -2);
}

TEST(DatabaseLoad, PreparedEffectParameters) {
  cDatabase db;
  db.m_vCharaEffect.assign(4, cCharaFxDef());
  int k7[5] = {10, 0, 1440, 0, 0}, k6[5] = {10, 2, 7, 0, 0};
  db.m_vCharaEffect[1].m_nKind = 7;
  std::copy(k7, k7 + 5, db.m_vCharaEffect[1].m_anParam);
  db.m_vCharaEffect[2].m_nKind = 6;
  std::copy(k6, k6 + 5, db.m_vCharaEffect[2].m_anParam);
  db.m_vCharaEffect[3].m_nKind = 1;  // a new record: every parameter 0
  db.m_vCharaEffect[3].m_anParam[2] = 5;
  db.m_vScrEffect.assign(2, cScrFxDef());
  int s1[5] = {10, 0, 0, 640, 0};
  db.m_vScrEffect[1].m_nKind = 1;
  std::copy(s1, s1 + 5, db.m_vScrEffect[1].m_anParam);
  // The first entries are fixed before copying, so that the reversed lists take over the fixed
  // records.
  db.FixFirstEntries();
  db.MakeReversedCopies();

  cVector<cCharaEffectParam> cf, cr;
  cVector<cScrEffectParam> sf, sr;
  // The slots keep pointers to the records, so the reversed copies must exist by now and the lists
  // must not be resized while the slots are in use.
  SyncCharaEffectSlots(db, cf, cr);
  SyncScrEffectSlots(db, sf, sr);
  ASSERT_EQ(cf.size(), 4u);
  ASSERT_EQ(cr.size(), 4u);
  ASSERT_EQ(sr.size(), 2u);

  auto params = [](const cFxDef& d) { return std::vector<int>(d.m_anParam, d.m_anParam + 5); };
  EXPECT_EQ(params(db.m_vCharaEffectRev[1]), (std::vector<int>{10, 1440, 0, 0, 0}));
  EXPECT_EQ(params(db.m_vCharaEffect[1]), (std::vector<int>{10, 0, 1440, 0, 0}));
  // Kind 6 has no direction to turn round: 2 and 7 stay in place, where an exchange as for kind 7
  // would give 7 and 2.
  EXPECT_EQ(params(db.m_vCharaEffectRev[2]), (std::vector<int>{10, 2, 7, 0, 0}));
  // For screen kind 1 the exchanged pair is parameters 1 and 3, not 1 and 2.
  EXPECT_EQ(params(db.m_vScrEffectRev[1]), (std::vector<int>{10, 640, 0, 0, 0}));

  EXPECT_EQ(cf[1].m_pDef, &db.m_vCharaEffect[1]);
  EXPECT_EQ(cr[1].m_pDef, &db.m_vCharaEffectRev[1]);
  EXPECT_EQ(cf[1].m_nStart, 0);
  EXPECT_EQ(cr[1].m_nStart, 1440);
  // A running time of 10 tenths is 60 frames, so covering 1440 takes 24 per frame.
  EXPECT_DOUBLE_EQ(cf[1].m_dStep, 1440.0 / 60.0);
  EXPECT_EQ(cf[2].m_nEnd, 10);
  // Kind 6 counts up to its running time in tenths: 60 frames of one sixth each reach the end
  // value 10.
  EXPECT_DOUBLE_EQ(cf[2].m_dStep, 1.0 / 6.0);
  // A running time of 0 is held at the editor's minimum of 1 tenth.
  EXPECT_EQ(db.m_vCharaEffect[3].m_anParam[0], 1);
  // One tenth is 6 frames, so the 5 in parameter 2 is spread as 5/6 per frame. With the stored 0
  // there would be no frames to divide by.
  EXPECT_DOUBLE_EQ(cf[3].m_dStep, 5.0 / 6.0);
  // The phase starts from parameter 1 of the reversed record, where the exchange put the 640.
  EXPECT_EQ(sr[1].m_nPhase, 640);
  EXPECT_EQ(sr[1].m_nSecond, 0);
  EXPECT_EQ(cf[0].m_pDef, &db.m_vCharaEffect[0]);
}

}  // namespace records_database_load_test
