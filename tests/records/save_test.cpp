// Save data and save slots: the gated layout, upgrades and mends of old
// saves, the stage-name and result bookkeeping, story and challenge files.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <vector>

#include "core/text.h"
#include "host/cp932.h"
#include "ja_text.h"
#include "records/save_data.h"
#include "records/save_slots.h"
#include "records/stage_data.h"
#include "records/stage_file.h"
#include "records/world_map.h"
#include "user_file_env.h"

namespace records_save_test {

using fixture::ByteBuilder;

// Counts what a registration lists.
struct CountFields : cFields {
  int blocks = 0, strings = 0;
  void Block(void*, int, int) override { ++blocks; }
  void String(std::string&) override { ++strings; }
};

// The numeric fields of a save in file order, with the version that added each.
const std::vector<std::pair<std::string, uint32_t>> kSaveInts = {
    {"Carried", 0},     {"MapX", 0},         {"MapY", 0},        {"WorldEntry", 0},  {"Lap", 0},
    {"Course", 758},    {"CourseA", 758},    {"CourseB", 758},   {"StageNo", 0},     {"PartNo", 0},
    {"LifeStart", 0},   {"Life", 0},         {"Score", 0},       {"Result1", 0},     {"ResultTotal", 0},
    {"Result2", 0},     {"Result3", 0},      {"Result4", 182},   {"Result5", 182},   {"MultiPart", 0},
    {"Bgm", 0},         {"BgmLoop", 166},    {"WorldFlag1", 194}, {"BackUncleared", 190}, {"PrevMapX", 191},
    {"PrevMapY", 191},  {"ChallengeReach", 0}, {"Slot", 0},      {"AutoSave", 169},  {"RankView", 0},
    {"RankKind", 0},    {"NextStart", 678},  {"NextStartX", 678}, {"NextStartY", 678}, {"NextStartDir", 679}};

struct SaveSpec {
  uint32_t version = 816;
  std::map<std::string, int> ints;
  int carriedCount = 25;
  int carryCount = 0;  // carry entries are not built here
  std::vector<int> flags = std::vector<int>(1000, 0);
  std::vector<int> vars = std::vector<int>(1001, 0);
};

ByteBuilder BuildSave(const SaveSpec& s) {
  ByteBuilder b;
  b.I32(s.version);
  int n = 0;
  for (const auto& [name, gate] : kSaveInts) n += s.version >= gate;
  b.I32(n);
  for (const auto& [name, gate] : kSaveInts) {
    if (s.version < gate) continue;
    auto it = s.ints.find(name);
    b.I32(it == s.ints.end() ? 0 : it->second);
  }
  if (s.version >= 724) b.Strings({"st.", "st.", "bob"});
  else b.Strings({"st.", "bob"});
  b.I16(2026).I16(12).I16(4).I16(10).I16(14).I16(5).I16(30).I16(250);
  if (s.version >= 501) {
    b.I32(s.carriedCount);
    for (int i = 0; i < s.carriedCount; ++i) b.I32(0);
  }
  b.I32(s.carryCount);
  b.I32(0);  // stage scores
  b.I32(0);  // challenge records
  b.I32(static_cast<int>(s.flags.size()));
  for (int v : s.flags) b.I32(v);
  b.I32(static_cast<int>(s.vars.size()));
  for (int v : s.vars) b.I32(v);
  return b;
}

class SaveTest : public fixture::UserFileTest {
 protected:
  void SetUp() override {
    fixture::UserFileTest::SetUp();
    SaveRules = cSaveRules{};
    WorldMapData = cWorldMapData{};
    SaveSlots.assign(kSaveSlots, cSaveSlot{});
    SetStageErrorBoxSink([this](const std::string& text) { m_boxes.push_back(text); });
    SetLocalTimeSource([] {
      cSysTime t;
      t.wYear = 2026; t.wMonth = 12; t.wDayOfWeek = 4; t.wDay = 10; t.wHour = 14; t.wMinute = 5; t.wSecond = 7;
      t.wMilliseconds = 123;
      return t;
    });
  }
  void TearDown() override {
    SetStageErrorBoxSink(nullptr);
    SetLocalTimeSource(nullptr);
    fixture::UserFileTest::TearDown();
  }
  std::vector<std::string> m_boxes;
};

TEST(SaveLayout, BlockCountsFollowTheVersions) {
  struct Case {
    uint32_t version;
    int blocks, strings;
  };
  for (const Case& c : {Case{165, 20, 2}, Case{169, 22, 2}, Case{181, 22, 2}, Case{182, 24, 2}, Case{189, 24, 2},
                        Case{191, 27, 2}, Case{193, 27, 2}, Case{678, 31, 2}, Case{679, 32, 2}, Case{723, 32, 2},
                        Case{724, 32, 3}, Case{757, 32, 3}, Case{758, 35, 3}, Case{816, 35, 3}}) {
    cSaveData save;
    CountFields count;
    save.RegisterFields(count, c.version);
    EXPECT_EQ(count.blocks, c.blocks) << c.version;
    EXPECT_EQ(count.strings, c.strings) << c.version;
  }
}

TEST(SaveLayout, NewSaveRecordPartAndTime) {
  cSaveData save;
  save.m_stSaveTime = {2026, 12, 4, 10, 14, 5, 7, 123};
  cWriter w;
  save.Save(w);
  const std::string& d = w.Data();
  // N = 35, 140 bytes of numbers, M = 3: "", "", "aaa".
  ASSERT_GE(d.size(), 164u + 16u);
  EXPECT_EQ(d.substr(0, 4), std::string("\x23\x00\x00\x00", 4));
  EXPECT_EQ(d.substr(4 + 27 * 4, 4), std::string("\xFF\xFF\xFF\xFF", 4));  // m_nSlot, the 28th number
  EXPECT_EQ(d.substr(144, 20), std::string("\x03\0\0\0\x01\0\0\0\x01\0\0\0\x04\0\0\0aaa\0", 20));
  EXPECT_EQ(d.substr(164, 16), std::string("\xEA\x07\x0C\x00\x04\x00\x0A\x00\x0E\x00\x05\x00\x07\x00\x7B\x00", 16));
}

TEST(SaveNames, SetStageFileCutsTheName) {
  struct Case {
    const char* name;
    int course, a, b;
    const char* file;
    const char* base;
    int multi;
  };
  for (const Case& c : {Case{"c03-1.stg4", 0, 0, 0, "c03.", "c03.", 1}, Case{"bonus.stg4", 0, 0, 0, "bonus.", "bonus.", 0},
                        Case{"bonus.stg4", 1, 5, 2, "bonus.", "bonus_c005_2.", 0}, Case{"noext", 0, 0, 0, "", "", 0},
                        Case{"stage-10.stg4", 0, 0, 0, "stage.", "stage.", 1},
                        Case{"c01-1.stg4", 1, 12, 34, "c01.", "c01_c012_34.", 1}}) {
    cSaveData save;
    save.SetStageFile(c.name, c.course, c.a, c.b);
    EXPECT_EQ(save.m_strStageFile, c.file) << c.name;
    EXPECT_EQ(save.m_strStageBase, c.base) << c.name;
    EXPECT_EQ(save.m_bMultiPart, c.multi) << c.name;
  }
  std::string s = "x";
  AppendCourseSuffix(s, 1, 7, 0);
  EXPECT_EQ(s, "x_c007_0");
}

TEST(SaveResults, RecordStageResultKeepsTheBest) {
  cSaveData save;
  save.RecordStageResult("a.", "a.", 0, 0, 0, 100);
  save.RecordStageResult("b.", "b.", 0, 0, 0, 50);
  EXPECT_EQ(save.m_nResultTotal, 150);
  save.RecordStageResult("a.", "a.", 0, 0, 0, 80);
  EXPECT_EQ(save.m_nResultTotal, 150);
  EXPECT_EQ(save.GetStageResult("a."), 100);
  save.RecordStageResult("a.", "a.", 0, 0, 0, 130);
  EXPECT_EQ(save.m_nResultTotal, 180);
  EXPECT_EQ(save.GetStageResult("a."), 130);
  EXPECT_EQ(save.GetStageResult("zz."), 0);

  // Only stages the map still holds count in a recount.
  WorldMapData = cWorldMapData{};
  cWorldPoint p;
  p.m_vEntry[0].m_strStageFile = "a-1.stg4_816";
  WorldMapData.m_vPoint.push_back(p);
  save.RecalcResultTotal();
  EXPECT_EQ(save.m_nResultTotal, 130);
}

TEST(SaveRanking, StepRankingKindSkipsDisabledKinds) {
  SaveRules = cSaveRules{};
  struct Case {
    int flags[5];
    int from, step, to;
  };
  for (const Case& c : {Case{{0, 0, 0, 1, 0}, 3, 1, 3}, Case{{1, 1, 1, 1, 1}, 4, 1, 0}, Case{{1, 1, 1, 1, 1}, 0, -1, 4},
                        Case{{1, 0, 1, 0, 1}, 0, 2, 4}, Case{{1, 0, 1, 0, 1}, 1, 0, 2}, Case{{0, 1, 0, 0, 0}, 3, -7, 1},
                        Case{{1, 0, 1, 0, 0}, 0, 1000001, 2}, Case{{0, 0, 0, 0, 0}, 2, 1, 2}}) {
    for (int k = 0; k < 5; ++k) SaveRules.vRankKinds[1][k] = c.flags[k];
    cSaveData save;
    save.m_nRankKind = c.from;
    save.StepRankingKind(1, c.step);
    EXPECT_EQ(save.m_nRankKind, c.to) << c.from << " " << c.step;
  }
  SaveRules = cSaveRules{};
}

TEST_F(SaveTest, OldSavesAreUpgradedAndPadded) {
  SaveSpec s;
  s.version = 500;
  s.vars.assign(1000, 0);
  s.vars[999] = 42;
  s.ints = {{"Life", 3}};
  Write("user_data/story/Story01.dat", BuildSave(s));
  cSaveData save;
  ASSERT_EQ(save.LoadStory(0), 1);
  EXPECT_EQ(save.m_vCarried, cVector<int32_t>(25, 1));
  EXPECT_EQ(save.m_bBgmLoop, 0);  // stored from 166, the file had it
  ASSERT_EQ(save.m_vVars.size(), 1001u);
  EXPECT_EQ(save.m_vVars[999], 42);
  EXPECT_EQ(save.m_vVars.At(1000), 0);
  EXPECT_EQ(save.m_vStageFlags[0], 1);
  EXPECT_EQ(save.m_strPlayerName, "bob");
  EXPECT_EQ(save.m_strStageBase, "");  // no base before 724

  // A v753 save comes back with 1001 variables (C1000 at index 1000).
  s.version = 753;
  Write("user_data/story/Story01.dat", BuildSave(s));
  ASSERT_EQ(save.LoadStory(0), 1);
  EXPECT_EQ(save.m_vVars.size(), 1001u);

  // Short or empty lists are padded; longer ones kept.
  s.version = 816;
  s.carriedCount = 0;
  s.flags.clear();
  s.vars.assign(1200, 7);
  Write("user_data/story/Story01.dat", BuildSave(s));
  ASSERT_EQ(save.LoadStory(0), 1);
  EXPECT_EQ(save.m_vCarried.size(), 25u);
  EXPECT_EQ(save.m_vCarry.size(), 1u);
  EXPECT_EQ(save.m_vStageFlags.size(), 1000u);
  EXPECT_EQ(save.m_vStageFlags[0], 0);  // at 804 and above entry 0 is as stored
  EXPECT_EQ(save.m_vVars.size(), 1200u);
  save.TakeRetrySnapshot();
  EXPECT_EQ(save.m_vVarsSnap.size(), 1200u);

  // Version 165 had no music loop flag: loops.
  s.version = 165;
  s.flags.assign(10, 0);
  Write("user_data/story/Story01.dat", BuildSave(s));
  ASSERT_EQ(save.LoadStory(0), 1);
  EXPECT_EQ(save.m_bBgmLoop, 1);
  EXPECT_EQ(save.m_vStageFlags[0], 1);
  EXPECT_EQ(save.m_vStageFlags.size(), 1000u);
}

TEST_F(SaveTest, MapCellsOffTheMapBecomeTheStart) {
  WorldMapData.m_nStartX = 4;
  WorldMapData.m_nStartY = 6;
  struct Case {
    int x, y, ex, ey;
  };
  for (const Case& c : {Case{3, 2, 3, 2}, Case{20, 2, 4, 2}, Case{-1, 2, 4, 2}, Case{3, 15, 3, 6}, Case{3, -5, 3, 6}}) {
    SaveSpec s;
    s.ints = {{"MapX", c.x}, {"MapY", c.y}};
    Write("user_data/challenge/Challenge.dat", BuildSave(s));
    cSaveData save;
    ASSERT_EQ(save.LoadChallenge(), 1);
    EXPECT_EQ(save.m_nMapX, c.ex);
    EXPECT_EQ(save.m_nMapY, c.ey);
  }
}

TEST_F(SaveTest, LivesRuleOfTheMode) {
  SaveRules.vInitLives[1] = 3;
  SaveSpec s;
  s.ints = {{"Life", 999999}, {"LifeStart", 999999}};
  Write("user_data/challenge/Challenge.dat", BuildSave(s));
  cSaveData save;
  ASSERT_EQ(save.LoadChallenge(), 1);
  EXPECT_EQ(save.m_nLife, 3);
  SaveRules.vUnlimitedLives[1] = 1;
  s.ints = {{"Life", 2}};
  Write("user_data/challenge/Challenge.dat", BuildSave(s));
  ASSERT_EQ(save.LoadChallenge(), 1);
  EXPECT_EQ(save.m_nLife, 999999);
  EXPECT_EQ(save.m_nLifeStart, 999999);
}

TEST_F(SaveTest, RoundTripIsByteIdentical) {
  SaveRules.nChallengeStages = 3;
  cSaveData save;
  save.SetStageFile("c02-1.stg4", 1, 4, 2);
  save.m_nLife = 5;
  save.m_vVars[1000] = 77;
  save.RecordStageResult("c02.", "c02_c004_2.", 1, 4, 2, 90);
  save.m_vChallengeRecs.resize(3);
  save.m_vChallengeRecs[1].m_nFirst = 1;
  ASSERT_EQ(save.SaveStory(4), 1);
  const std::string first = Read("user_data/story/Story05.dat");
  cSaveData again;
  ASSERT_EQ(again.LoadStory(4), 1);
  ASSERT_EQ(again.SaveStory(5), 1);
  EXPECT_TRUE(Read("user_data/story/Story06.dat") == first);
  EXPECT_EQ(again.m_vScores.at(0).m_strBase, "c02_c004_2.");
  EXPECT_EQ(again.m_vVars[1000], 77);
}

// A player killed while saving leaves its temporary file; the first save into
// that folder removes the files of players that no longer run, whoever owns
// them, and only those, named as this version or earlier ones named them; the
// folder is read once in a run.
TEST_F(SaveTest, ASaveRemovesTheTemporaryFilesOfKilledPlayers) {
  pid_t gone = fork();
  ASSERT_GE(gone, 0);
  if (gone == 0) _exit(0);
  ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
  const std::string g = std::to_string(gone);
  const std::vector<std::string> dead = {"user_data/story/.tumblewright-" + g + "-0.part",
                                         "user_data/story/.tw-save-" + g + "-3.part",
                                         "user_data/story/.tw-" + g + "-4294967295.part"};
  const std::vector<std::string> kept = {
      "user_data/story/.tumblewright-" + std::to_string(getpid()) + "-900.part",  // this run's
      "user_data/story/.tumblewright-1-4.part",                                   // init never ends
      "user_data/story/.tw-save-x-1.part",
      "user_data/story/tw-save-5-1.part",
      "user_data/story/Story02.dat",
      // Not the pattern in full: another file of the same start.
      "user_data/story/.tumblewright-" + g + "-3.part.old",
      "user_data/story/.tumblewright-" + g + "-3-1.part",
      "user_data/story/.tumblewright-0" + g + "-3.part",
      "user_data/story/.tumblewright-" + g + "-.part",
      "user_data/story/.tumblewright-0-3.part",
      "user_data/story/.tumblewright-" + g + "-03.part",
      "user_data/story/.tw-" + g + "-4294967296.part",
      "user_data/story/.tw-" + g + "-12345678901.part",
      "user_data/story/.tw-data-" + g + "-3.part",
  };
  // A writer whose process number means nothing here (another container, another
  // machine on a shared folder) holds its file's lock. Another user's file (root's
  // save of that user's file gives its temporary file away) goes where this user
  // may open it and remove it: as root.
  const std::string locked = "user_data/story/.tumblewright-" + g + "-5.part";
  const std::string others = "user_data/story/.tumblewright-" + g + "-6.part";
  for (const std::string& f : dead) Write(f, fixture::ByteBuilder().I32(1));
  for (const std::string& f : kept) Write(f, fixture::ByteBuilder().I32(1));
  Write(locked, fixture::ByteBuilder().I32(1));
  const int writer = open(locked.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(flock(writer, LOCK_EX), 0);
  const bool root = geteuid() == 0;
  if (root) {
    Write(others, fixture::ByteBuilder().I32(1));
    ASSERT_EQ(chown(others.c_str(), 65534, 65534), 0);
  }
  cSaveData save;
  ASSERT_EQ(save.SaveStory(0), 1);
  for (const std::string& f : dead) EXPECT_FALSE(std::filesystem::exists(f)) << f;
  for (const std::string& f : kept) EXPECT_TRUE(std::filesystem::exists(f)) << f;
  EXPECT_TRUE(std::filesystem::exists(locked));
  if (root) {
    EXPECT_FALSE(std::filesystem::exists(others));
  }
  // Another dead run's file after the first save stays for the next run: the
  // folder is not read again.
  close(writer);
  Write(dead[0], fixture::ByteBuilder().I32(1));
  ASSERT_EQ(save.SaveStory(1), 1);
  EXPECT_TRUE(std::filesystem::exists(dead[0]));
  EXPECT_TRUE(std::filesystem::exists(locked));
  EXPECT_TRUE(std::filesystem::exists("user_data/story/Story02.dat"));
}

// A save keeps what the user set on it: a save made private stays private,
// and one kept elsewhere through a link (a synced folder) is written there,
// the link kept; a dangling link names the file to create.
TEST_F(SaveTest, ASaveKeepsItsPermissionsAndItsLink) {
  cSaveData save;
  ASSERT_EQ(save.SaveStory(0), 1);
  ASSERT_EQ(chmod("user_data/story/Story01.dat", 0600), 0);
  ASSERT_EQ(save.SaveStory(0), 1);
  struct stat st;
  ASSERT_EQ(stat("user_data/story/Story01.dat", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u) << std::oct << (st.st_mode & 07777);

  std::filesystem::create_directory("synced");
  std::filesystem::create_symlink("../../synced/Story02.dat", "user_data/story/Story02.dat");
  host::InvalidatePathCache();
  for (int round = 0; round < 2; ++round) {  // the file made, then replaced
    SCOPED_TRACE(round);
    save.m_nScore = 100 + round;
    ASSERT_EQ(save.SaveStory(1), 1);
    EXPECT_TRUE(std::filesystem::is_symlink("user_data/story/Story02.dat"));
    EXPECT_EQ(Read("synced/Story02.dat"), fixture::FileBytes(save));
  }
  cSaveData loaded;
  ASSERT_EQ(loaded.LoadStory(1), 1);
  EXPECT_EQ(loaded.m_nScore, 101);
}

TEST_F(SaveTest, FailedLoadsReportAndKeepTheRecord) {
  cSaveData save;
  save.m_nScore = 1234;
  // Missing.
  EXPECT_EQ(save.LoadStory(7), 0);
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_EQ(m_boxes[0], StrF(ja::ReadFailed, "user_data/story/Story08.dat"));
  // Too new.
  ByteBuilder tooNew = BuildSave(SaveSpec{});
  tooNew.Data()[0] = 0x31;  // 817
  Write("user_data/story/Story08.dat", tooNew);
  EXPECT_EQ(save.LoadStory(7), 0);
  ASSERT_EQ(m_boxes.size(), 2u);
  EXPECT_EQ(m_boxes[1], StrF(ja::ReadFailed, "user_data/story/Story08.dat") + ja::TooNewVersion);
  // Damaged: truncated, or a count that the file cannot hold.
  const ByteBuilder good = BuildSave(SaveSpec{});
  for (size_t n : {size_t{10}, size_t{170}, good.Size() - 1}) {
    Write("user_data/story/Story08.dat", good.Truncated(n));
    EXPECT_EQ(save.LoadStory(7), 0) << n;
    EXPECT_EQ(save.m_nScore, 1234);
  }
  EXPECT_EQ(save.LoadChallenge(), 0);
  EXPECT_EQ(save.m_nScore, 1234);
}

TEST_F(SaveTest, StorySaveMarksTheSlotOnlyWhenWritten) {
  cSaveData save;
  ASSERT_EQ(save.SaveStory(2), 1);
  EXPECT_EQ(SaveSlots[2].m_bUsed, 1);
  EXPECT_EQ(SaveSlots[2].m_stTime.wMinute, 5);
  EXPECT_EQ(SlotDateText(SaveSlots[2]), "2026/12/10 14:05\n");

  std::filesystem::remove_all("user_data/story");
  host::InvalidatePathCache();
  EXPECT_EQ(save.SaveStory(3), 0);
  EXPECT_EQ(SaveSlots[3].m_bUsed, 0);
  // The player is told which save failed.
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_EQ(host::Cp932ToUtf8(m_boxes[0]),
            "user_data/story/Story04.dat の保存に失敗しました！\n以前に保存された内容はそのまま残っています。");
}

TEST_F(SaveTest, SlotScan) {
  cSaveData save;
  ASSERT_EQ(save.SaveStory(4), 1);  // Story05.dat
  EXPECT_EQ(StorySlotPath(98), "user_data\\story\\Story99.dat");
  EXPECT_EQ(StorySlotPath(0), "user_data\\story\\Story01.dat");

  // A damaged slot after a good one: used, but without the good one's time;
  // a slot of a newer version is taken too (a save there keeps it aside).
  Write("user_data/story/Story06.dat", BuildSave(SaveSpec{}).Truncated(100));
  Write("user_data/story/Story07.dat", ByteBuilder().I32(817).I32(0));
  cVector<cSaveSlot> slots(kSaveSlots);
  slots[9].m_bUsed = 1;  // no file: becomes empty
  ScanSaveSlots(slots);
  for (int i = 0; i < kSaveSlots; ++i) EXPECT_EQ(slots[i].m_bUsed, i >= 4 && i <= 6 ? 1 : 0) << i;
  EXPECT_EQ(slots[4].m_stTime.wYear, 2026);
  EXPECT_EQ(slots[5].m_stTime.wYear, 0);
  EXPECT_EQ(slots[6].m_stTime.wYear, 0);
  EXPECT_EQ(SlotDateText(slots[0]), "");
}

TEST(SaveRetry, SnapshotRestoresByTheModesSetting) {
  SaveRules = cSaveRules{};
  SaveRules.bStoryRetryRestore = 1;
  cSaveData save;
  save.m_vVars[5] = 1;
  save.m_nLife = 3;
  save.m_nResult1 = 10;
  save.TakeRetrySnapshot();
  auto change = [&] {
    save.m_vVars[5] = 9;
    save.m_nLife = 1;
    save.m_nResult1 = 99;
  };
  change();
  EXPECT_EQ(save.RestoreRetrySnapshot(0, 0, 0), 10);
  EXPECT_EQ(save.m_vVars[5], 1);
  EXPECT_EQ(save.m_nLife, 1);
  change();
  save.RestoreRetrySnapshot(0, 1, 0);  // challenge keeps the variables
  EXPECT_EQ(save.m_vVars[5], 9);
  save.RestoreRetrySnapshot(0, 3, 0);  // replay playback always restores
  EXPECT_EQ(save.m_vVars[5], 1);
  change();
  save.RestoreRetrySnapshot(1, 1, 0);
  EXPECT_EQ(save.m_vVars[5], 1);
  EXPECT_EQ(save.m_nLife, 3);
  SaveRules = cSaveRules{};
}

// The carried status: stored at a clear for the groups the project carries,
// kept through the save file (with its embedded definition), and restored
// into the next stage's hero, the stage and the lives.
TEST_F(SaveTest, CarriedStatusReachesTheNextStage) {
  for (int g : {0, 4, 11, 13, 21, 22, 23, 24}) SaveRules.vCarryFlags[g] = 1;
  cCharaDef hero;
  hero.m_nGraphicNo = 0;
  hero.m_nGraphicKind = 2;
  hero.m_nMaxHP = 50;
  hero.m_nMaxSP = 9;
  cSaveData save;
  save.StoreCarriedStatus(0, hero, 31, 7, 4, 1, 0, 120, 3, 6);
  EXPECT_EQ(save.m_bCarried, 1);
  EXPECT_EQ(save.m_vCarried.At(13), 1);
  EXPECT_EQ(save.m_vCarried.At(14), 0);
  ASSERT_EQ(save.SaveToFile("user_data\\story\\Story01.dat"), 1);
  cSaveData loaded;
  ASSERT_EQ(loaded.LoadFromFile("user_data\\story\\Story01.dat"), 1);
  EXPECT_TRUE(fixture::FileBytes(loaded) == fixture::FileBytes(save));

  cCharaDef next;
  next.m_nMaxSP = 1;
  cStageData stage;
  loaded.m_nLife = 9;
  loaded.RestoreCarriedStatus(0, next, stage);
  EXPECT_EQ(next.m_nGraphicNo, 1);  // a stored picture 0 comes back as 1
  EXPECT_EQ(next.m_nGraphicKind, 2);
  EXPECT_EQ(next.m_nMaxHP, 50);
  EXPECT_EQ(next.m_nMaxSP, 1);  // not carried
  EXPECT_EQ(next.m_nStartFx, 4);
  EXPECT_EQ(next.m_nStartFxMode, 1);
  EXPECT_EQ(next.m_bStartFxLoop, 0);
  EXPECT_EQ(stage.m_nTimeLimit, 120);
  EXPECT_EQ(stage.m_nBgm, 6);
  EXPECT_EQ(loaded.m_nLife, 3);
  int hp = 0, sp = 0;
  loaded.RestoreCarriedValues(0, hp, sp);
  EXPECT_EQ(hp, 31);
  EXPECT_EQ(sp, 0);  // SP is not carried

  // Nothing comes back before anything was stored.
  cSaveData fresh;
  cCharaDef untouched;
  fresh.RestoreCarriedStatus(0, untouched, stage);
  EXPECT_EQ(untouched.m_nMaxHP, 10);
}

// The next start a stage clear leaves: facing 2 is the hero's facing then.
TEST(SaveNextStart, FacingTwoTakesTheHeros) {
  const struct {
    int on, dir, heroDir, wantOn, wantDir;
  } starts[] = {{1, 0, 1, 1, 0}, {1, 2, 1, 1, 1}, {1, 2, 0, 1, 0}, {0, 1, 1, 0, 0}};
  for (const auto& c : starts) {
    cSaveData s;
    s.SetNextStart(c.on, 4, 6, c.dir, c.heroDir);
    EXPECT_EQ(s.m_bNextStart, c.wantOn);
    EXPECT_EQ(s.m_nNextStartDir, c.wantDir);
    EXPECT_EQ(s.m_nNextStartX, c.on ? 4 : 0);
  }
}

}  // namespace records_save_test
