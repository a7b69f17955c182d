// data\System.dat: layout, round trips, defaults of a new project, the lengths
// the readers rely on, and every upgrade step of older files.
#include <gtest/gtest.h>

#include <set>

#include "core/ini_setting.h"
#include "ja_text.h"
#include "records/load_env.h"
#include "records/system_data.h"
#include "sys_parts.h"

namespace records_system_data_test {

using namespace dbtest;

// Builds System.dat bodies in memory for a chosen version, loads them into a cSystemData and
// compares the result with the data the body was made from. LoadSys is the usual path: SysBody
// writes the bytes, a cReader walks them, and Load must succeed with the reader in good order and
// no byte left over, so a field read under the wrong version gate tends to show as a failed load.
// SysFields, Present and FieldValue say what a scalar must hold, while a test edits SysLists to
// shape the lists. Tests of damaged data drive cReader themselves, because there a failure is the
// expected outcome.
bool LoadSys(cSystemData& s, uint32_t v, const SysLists& lists = SysLists(), const cLoadEnv* env = nullptr) {
  Bytes b = SysBody(v, lists);
  cReader r(b.d.data(), b.d.size(), v, true, env);
  return s.Load(r) && r.Ok() && r.Left() == 0;
}

// Takes the names in row order, so that one comparison covers the number of rows, their order and
// their spelling.
std::vector<std::string> Keys(const cSystemData& s) {
  std::vector<std::string> k;
  for (const auto& row : s.m_vIniKeys) k.push_back(row.m_strKey);
  return k;
}

// The versions every upgrade step is tested on: just below and at its number.
const uint32_t kSteps[] = {113, 157, 167, 168, 169, 170, 181, 184, 185, 187, 188, 191, 192, 193, 201, 202, 205,
                           210, 214, 224, 261, 272, 286, 287, 289, 501, 515, 525, 555, 567, 568, 587, 637, 669,
                           670, 672, 677, 695, 696, 697, 721, 728, 733, 744, 749, 752, 756, 757, 763, 768, 773,
                           781, 782, 783, 793, 805, 808};

// 3D000000 is the block count 61 stored low byte first. The blocks are not all four bytes wide: 61
// times 4 would be 244, not 235.
TEST(SystemData, LayoutAt816) {
  cSystemData s;
  cWriter w;
  s.Save(w);
  const std::string& d = w.Data();
  ASSERT_GT(d.size(), 243u);
  // Record part: 61 blocks (235 bytes) and then the one string.
  EXPECT_EQ(Bytes::Hex("3D000000"), std::vector<uint8_t>(d.begin(), d.begin() + 4));
  // The four count bytes and the 235 bytes of blocks put the strings at offset 239. The first 1 is
  // the number of strings, the second the length of an empty string, which counts its closing
  // zero.
  EXPECT_EQ(Bytes::Hex("01000000 01000000"), std::vector<uint8_t>(d.begin() + 239, d.begin() + 247));
}

TEST(SystemData, RoundTripAt816IsByteIdentical) {
  SysLists lists;
  lists.texts[3] = "abc";
  // Row 8 has kind 1, whose default is the text and not the number; the settings reader must hand
  // it on as ini.FreeStage further down.
  lists.keys[8] = SysKey{1, "FreeStage", 0, "x.stg4"};
  lists.modes[2].kinds = {1, 1, 0, 0, 1, 1, 1};  // longer lists are kept
  Bytes body = SysBody(816, lists);
  cSystemData s;
  ASSERT_TRUE(LoadSys(s, 816, lists));
  cWriter w;
  s.Save(w);
  // Saving must bring back the very bytes that were loaded, but two fields swapped in both Load
  // and Save would still pass, so the loop below checks the members one by one.
  EXPECT_EQ(ToBytes(w), body.d);
  // Every field went to its member.
  const auto& fields = SysFields();
  for (size_t i = 0; i < fields.size(); ++i) {
    const auto& f = fields[i];
    // A table row points to an int member, to a byte member or to neither. A row with neither
    // stands for a block that is read and dropped, so there is no member to compare.
    if (f.i32) {
      EXPECT_EQ(s.*f.i32, FieldValue(i, f)) << f.name;
    }
    if (f.u8) {
      EXPECT_EQ(s.*f.u8, FieldValue(i, f)) << f.name;
    }
  }
  EXPECT_EQ(s.m_vIniKeys[8].m_strDefault, "x.stg4");
  // The settings reader takes the loaded rows where they lie.
  cIniSetting ini;
  SetSystemIniDefault(ini, s.m_vIniKeys);
  EXPECT_EQ(ini.VSync, 5);
  EXPECT_EQ(ini.FreeStage, "x.stg4");
}

// Loads a body just below and at each step number and checks the scalars: a field the version
// holds must keep the file's value, a field it lacks must get its upgrade value.
TEST(SystemData, FieldsOfOlderFilesAndTheirUpgrades) {
  // The set removes the doubles that neighbouring steps produce: 167 and 168 both ask for version
  // 167. The numbers listed here add the oldest and newest bodies and some bounds that are not in
  // kSteps.
  std::set<uint32_t> versions = {100, 220, 230, 259, 260, 616, 620, 815, 816};
  for (uint32_t n : kSteps) {
    versions.insert(n - 1);
    versions.insert(n);
  }
  const auto& fields = SysFields();
  for (uint32_t v : versions) {
    // A new object for each version, so that a value left by the load before cannot pass for an
    // upgrade.
    cSystemData s;
    ASSERT_TRUE(LoadSys(s, v)) << v;
    const int colorMode = s.m_nColorMode;
    for (size_t i = 0; i < fields.size(); ++i) {
      const auto& f = fields[i];
      if (!f.i32 && !f.u8) continue;
      // Byte members are widened to int, so both widths share the comparisons below.
      const int got = f.i32 ? s.*f.i32 : s.*f.u8;
      if (Present(f, v)) {
        // A value the file holds is never overwritten by an upgrade.
        EXPECT_EQ(got, FieldValue(i, f)) << f.name << " v" << v;
        continue;
      }
      // The table's absent value is what a missing field must become, except for the two members
      // below, whose upgrade depends on something else.
      int expect = f.absent;
      // The palette switch is derived from the colour mode of the same load: mode 0 turns it on,
      // any other mode turns it off. The mode therefore has to be final before this upgrade runs.
      if (f.i32 == &cSystemData::m_bPalCycle) expect = colorMode == 0 ? 1 : 0;
      // The bound is inclusive: a file of version 616 gets 1, while one of 620 that lacks the
      // field gets 0.
      if (f.i32 == &cSystemData::m_bOldBlockSet) expect = v <= 616 ? 1 : 0;
      EXPECT_EQ(got, expect) << f.name << " v" << v;
    }
  }
}

TEST(SystemData, DiscardedFieldOfVersions221To259) {
  for (uint32_t v : {220u, 230u, 260u}) {
    Bytes b = SysBody(v, SysLists());
    // 230 holds the discarded block right after the scroll switch (its last
    // field); 220 and 260 do not.
    const int n = b.d[0] | (b.d[1] << 8);
    // Without the discarded block, version 230 has 29 blocks, the same number as 260. This checks
    // the test body itself before the load is judged.
    EXPECT_EQ(n, v == 220 ? 27 : v == 230 ? 30 : 29) << v;
    cSystemData s;
    ASSERT_TRUE(LoadSys(s, v)) << v;
    // The scroll switch must hold its own value in all three versions, whether or not a discarded
    // block follows it; that block's value must not end up here.
    EXPECT_EQ(s.m_bNoScrollSync, 1028) << v;
  }
}

TEST(SystemData, DefaultsOfANewProject) {
  cSystemData s;
  std::vector<std::string> keys = {"Direct3D",      "WindowMode",      "Bpp",     "VSync",     "D3D_FontCache",
                                   "DD_FontCache",  "DD_VideoStretch", "ShowFps", "FreeStage", "English"};
  EXPECT_EQ(Keys(s), keys);
  // In the order of the keys above: Direct3D and VSync start at 2, DD_FontCache and ShowFps at 1,
  // the rest at 0.
  int defaults[10] = {2, 0, 0, 2, 0, 1, 0, 1, 0, 0};
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(s.m_vIniKeys[i].m_nDefault, defaults[i]) << i;
    EXPECT_EQ(s.m_vIniKeys[i].m_nKind, i == 8 ? 1 : 0) << i;
    EXPECT_EQ(s.m_vIniKeys[i].m_strDefault, "");
  }
  ASSERT_EQ(s.m_vTexts.size(), 29u);
  EXPECT_EQ(s.m_vTexts[16], ja::SysText16);
  EXPECT_EQ(s.m_vTexts[25], ja::SysText25);
  // Looks at the expected constant itself and not at the loaded object.
  EXPECT_EQ(std::string(ja::SysText25).substr(0, 1), "V");
  EXPECT_EQ(std::vector<int>(s.m_vInitLives.begin(), s.m_vInitLives.end()), (std::vector<int>{5, 5, 5, 99}));
  EXPECT_EQ(std::vector<int>(s.m_vUnlimitedLives.begin(), s.m_vUnlimitedLives.end()), (std::vector<int>{1, 1, 1, 1}));
  EXPECT_EQ(s.m_nFontFace, 60);
  EXPECT_EQ(s.m_nChallengeStages, 40);
  EXPECT_EQ(s.m_nAutoDepthDD, 2);
  EXPECT_EQ(s.m_bOldSolidPush, 0);
  EXPECT_EQ(s.CountRankingKinds(0), 5);
  EXPECT_EQ(s.CountRankingKinds(3), 0);
  // Collects the positions that are set, so a failure prints the wrong positions instead of 25
  // separate results.
  std::vector<int> carryOn;
  for (int i = 0; i < 25; ++i) {
    if (s.m_vCarryFlags[i]) carryOn.push_back(i);
  }
  EXPECT_EQ(carryOn, (std::vector<int>{0, 1, 13, 14, 16, 17, 19, 20, 21}));
  EXPECT_EQ(s.m_vCarryDropFlags[11] + s.m_vCarryDropFlags[12], 2);
  ASSERT_EQ(s.m_vStatusItems.size(), 5u);
  EXPECT_EQ(s.m_vStatusItems[4].m_strName, ja::SysStatusLives);
  EXPECT_EQ(s.m_vStatusItems[0].m_nWidth, 4);
  EXPECT_EQ(s.m_vTitleMenu.size(), 7u);
  EXPECT_EQ(s.m_vWorldMenu[1].m_strText, ja::SysWorldAutoSave);
  EXPECT_EQ(s.m_vOptionMenu.size(), 6u);
  EXPECT_EQ(s.m_vOptionMenu[5].m_strText, "");
  EXPECT_EQ(s.m_vRankEntryModes.size(), 4u);
  EXPECT_EQ(s.m_vSoundFiles.size(), 17u);
  EXPECT_EQ(s.m_vMusicLoop[3], 1);
}

TEST(SystemData, TextInsertionsOfOldFiles) {
  SysLists lists;
  // Numbered texts show where each one came from after the insertions have moved it.
  for (int i = 0; i < 29; ++i) lists.texts[static_cast<size_t>(i)] = "f" + std::to_string(i);
  // Twelve texts do not reach positions 14 to 16 or 22 to 24, so the list must be brought to 29
  // entries for those texts to land at their places.
  lists.texts.resize(12);  // a very old file held fewer texts
  // The auto-save item goes in at position 1: "save" stays at 0, while "back" and "title" move to
  // 2 and 3.
  lists.world_menu = {{1, "save"}, {1, "back"}, {1, "title"}};
  cSystemData s;
  ASSERT_TRUE(LoadSys(s, 168, lists));
  ASSERT_EQ(s.m_vWorldMenu.size(), 4u);
  EXPECT_EQ(s.m_vWorldMenu[0].m_strText, "save");
  EXPECT_EQ(s.m_vWorldMenu[1].m_strText, ja::SysWorldAutoSave);
  EXPECT_EQ(s.m_vWorldMenu[1].m_bEnable, 1);
  EXPECT_EQ(s.m_vWorldMenu[2].m_strText, "back");
  EXPECT_EQ(s.m_vWorldMenu[3].m_strText, "title");
  ASSERT_EQ(s.m_vTexts.size(), 29u);
  EXPECT_EQ(s.m_vTexts[8], ja::SysText8);
  EXPECT_EQ(s.m_vTexts[9], ja::SysText9);
  EXPECT_EQ(s.m_vTexts[14], ja::SysText14);
  EXPECT_EQ(s.m_vTexts[15], ja::SysText15);
  EXPECT_EQ(s.m_vTexts[16], ja::SysText16);
  EXPECT_EQ(s.m_vTexts[22], ja::SysText22);  // "マップへ戻る"
  EXPECT_EQ(s.m_vTexts[23], ja::SysText21);  // "リトライ"
  EXPECT_EQ(s.m_vTexts[24], ja::SysText22);

  // Between 181 and 193 only the two pause texts and the map text move in.
  lists = SysLists();
  for (int i = 0; i < 29; ++i) lists.texts[static_cast<size_t>(i)] = "f" + std::to_string(i);
  // The two pause texts and the map text push f22 from 22 to 25. The list stays at 29 entries, so
  // f25 ends up last and f26 to f28 fall off. SysText22 stands at both 22 and 24 because two
  // different steps bring it in.
  ASSERT_TRUE(LoadSys(s, 192, lists));
  EXPECT_EQ(s.m_vTexts[21], "f21");
  EXPECT_EQ(s.m_vTexts[22], ja::SysText22);
  EXPECT_EQ(s.m_vTexts[23], ja::SysText21);
  EXPECT_EQ(s.m_vTexts[24], ja::SysText22);
  EXPECT_EQ(s.m_vTexts[25], "f22");
  EXPECT_EQ(s.m_vTexts[28], "f25");

  // At 755 the pause texts are already the file's own and only the map text goes in, moving f22 by
  // one place. At 756 nothing moves.
  ASSERT_TRUE(LoadSys(s, 755, lists));
  EXPECT_EQ(s.m_vTexts[22], ja::SysText22);
  EXPECT_EQ(s.m_vTexts[23], "f22");
  ASSERT_TRUE(LoadSys(s, 756, lists));
  EXPECT_EQ(s.m_vTexts[22], "f22");
}

TEST(SystemData, CarryFlagInsertions) {
  // Insert-and-drop-last, written independently of the code under test.
  auto insert = [](std::vector<int> v, int k, int value) {
    v.insert(v.begin() + k, value);
    v.pop_back();
    return v;
  };
  // Values from 30 to 54 cannot be mistaken for the inserted 0 and 1.
  std::vector<int> file(25);
  for (int i = 0; i < 25; ++i) file[static_cast<size_t>(i)] = 30 + i;
  // The innermost call runs first, so the step for the oldest files comes first and later
  // insertions shift its result. For version 167 the 1 put in at 16 moves to 17 and then to 18,
  // and the 0 put in at 14 moves to 15. The list ends with 46 to 51 at positions 19 to 24, and 52
  // to 54 are gone.
  struct Case {
    uint32_t v;
    std::vector<int> expect;
  } cases[] = {
      {210, file},
      {209, insert(file, 9, 0)},
      {200, insert(insert(file, 14, 0), 9, 0)},
      {167, insert(insert(insert(file, 16, 1), 14, 0), 9, 0)},
  };
  for (const auto& c : cases) {
    SysLists lists;
    lists.carry = file;
    cSystemData s;
    ASSERT_TRUE(LoadSys(s, c.v, lists));
    EXPECT_EQ(std::vector<int>(s.m_vCarryFlags.begin(), s.m_vCarryFlags.end()), c.expect) << c.v;
  }
  // A short old list is first brought to 25.
  SysLists lists;
  lists.carry = std::vector<int>(20, 1);
  cSystemData s;
  ASSERT_TRUE(LoadSys(s, 167, lists));
  EXPECT_EQ(s.m_vCarryFlags.size(), 25u);
  // Filling up must come before the insertions. Then the three dropped entries are filler zeros
  // and the 20 ones survive; the other way round, real flags would be cut off the end.
  std::vector<int> expect(20, 1);
  expect.resize(25, 0);
  expect = insert(insert(insert(expect, 16, 1), 14, 0), 9, 0);
  EXPECT_EQ(std::vector<int>(s.m_vCarryFlags.begin(), s.m_vCarryFlags.end()), expect);
}

TEST(SystemData, KeyTableUpgrades) {
  SysLists lists;
  // Five rows in an order of their own, FreeStage before ShowFps. The upgrade adds the missing
  // keys around them and keeps that order, so the result differs from the table of a new project.
  lists.keys = {{0, "WindowMode", 0, ""}, {0, "Bpp", 16, ""}, {0, "VSync", 3, ""}, {1, "FreeStage", 0, ""}, {0, "ShowFps", 1, ""}};
  cSystemData s;
  ASSERT_TRUE(LoadSys(s, 285, lists));
  std::vector<std::string> expect = {"Direct3D", "WindowMode", "Bpp", "VSync", "D3D_FontCache", "DD_FontCache",
                                     "DD_VideoStretch", "FreeStage", "ShowFps", "English"};
  EXPECT_EQ(Keys(s), expect);
  // An upgraded file gets 1 for Direct3D, where a new project has 2. VSync was 3 in the file and
  // is changed to 2.
  EXPECT_EQ(s.m_vIniKeys[0].m_nDefault, 1);
  EXPECT_EQ(s.m_vIniKeys[3].m_nDefault, 2);
  EXPECT_EQ(s.m_vIniKeys[5].m_nDefault, 1);

  // Version 100: every step; rows that nothing fills stay empty keys.
  ASSERT_TRUE(LoadSys(s, 100, lists));
  EXPECT_EQ(s.m_vIniKeys.size(), 10u);
  EXPECT_EQ(s.m_vIniKeys[0].m_strKey, "Direct3D");
  EXPECT_EQ(s.m_vIniKeys[4].m_strKey, "D3D_FontCache");
  EXPECT_EQ(s.m_vIniKeys[5].m_strKey, "DD_FontCache");
  EXPECT_EQ(s.m_vIniKeys[6].m_strKey, "DD_VideoStretch");
  EXPECT_EQ(s.m_vIniKeys[9].m_strKey, "English");
  EXPECT_EQ(s.m_vCarryFlags.size(), 25u);
  EXPECT_EQ(s.m_vTexts.size(), 29u);

  // Ten equal rows make a replaced row stand out: below 672 the last one becomes English and row 8
  // stays as it was.
  lists.keys.assign(10, SysKey{0, "K", 5, ""});
  ASSERT_TRUE(LoadSys(s, 671, lists));
  EXPECT_EQ(s.m_vIniKeys[9].m_strKey, "English");
  EXPECT_EQ(s.m_vIniKeys[8].m_strKey, "K");
  ASSERT_TRUE(LoadSys(s, 672, lists));
  EXPECT_EQ(s.m_vIniKeys[9].m_strKey, "K");
}

TEST(SystemData, ListUpgradesAndGatedLists) {
  SysLists lists;
  // Returns a fresh object for each version. The check inside is an EXPECT because a fatal ASSERT
  // cannot be used in a function that returns a value.
  auto load = [&](uint32_t v) {
    cSystemData s;
    EXPECT_TRUE(LoadSys(s, v, lists)) << v;
    return s;
  };
  cSystemData s;
  // Status items: 3 blocks below 204 (the number is then shown), warnings below 587.
  s = load(203);
  EXPECT_EQ(s.m_vStatusItems[1].m_bShowValue, 1);
  EXPECT_EQ(s.m_vStatusItems[2].m_nWarnLevel, 33);
  EXPECT_EQ(s.m_vStatusItems[3].m_bWarnPercent, 1);
  EXPECT_EQ(s.m_vStatusItems[1].m_nWarnLevel, 0);
  s = load(587);
  EXPECT_EQ(s.m_vStatusItems[2].m_nWarnLevel, 9);

  // Mode flags: defaults kept below 186, kinds 3 and 4 off below 181.
  s = load(185);
  EXPECT_EQ(s.CountRankingKinds(0), 5);
  // Turning kinds 3 and 4 off leaves 3 of the 5 defaults. Version 186 also gives 3, but from other
  // flags: the file has positions 0, 2 and 4 set.
  s = load(180);
  EXPECT_EQ(s.CountRankingKinds(0), 3);
  EXPECT_EQ(s.CountRankingKinds(3), 0);
  s = load(186);
  EXPECT_EQ(s.CountRankingKinds(0), 3);  // the file's {1,0,1,0,1}

  // Unlimited lives below 191, music loop below 202, carry drops below 501.
  s = load(190);
  EXPECT_EQ(std::vector<int>(s.m_vUnlimitedLives.begin(), s.m_vUnlimitedLives.end()), (std::vector<int>{0, 0, 0, 1}));
  s = load(201);
  EXPECT_EQ(std::vector<int>(s.m_vMusicLoop.begin(), s.m_vMusicLoop.end()), (std::vector<int>{1, 1, 1, 1}));
  s = load(202);
  EXPECT_EQ(s.m_vMusicLoop[0], 0);
  cSystemData fresh;
  // Starts with every flag set, so the zeros expected after the load prove that the upgrade clears
  // the list and does not just leave it alone.
  fresh.m_vCarryDropFlags.assign(25, 1);
  ASSERT_TRUE(LoadSys(fresh, 500, lists));
  EXPECT_EQ(std::vector<int>(fresh.m_vCarryDropFlags.begin(), fresh.m_vCarryDropFlags.end()), std::vector<int>(25, 0));

  // Ranking registration labels: defaults below 674, the file's from 674.
  cSystemData a, b;
  ASSERT_TRUE(LoadSys(a, 673, lists));
  EXPECT_EQ(a.m_vRankEntryModes[0], ja::SysRankManualAsk);
  ASSERT_TRUE(LoadSys(b, 674, lists));
  EXPECT_EQ(b.m_vRankEntryModes[0], "r0");
}

TEST(SystemData, ShortListsAreMendedLongOnesKept) {
  SysLists lists;
  lists.texts = {"a", "b", "c"};
  lists.texts.resize(31, "z");
  lists.keys.clear();
  // One mode with two kinds: the file's 1 and 0 stay, the missing kinds and the three missing
  // modes come from the defaults.
  lists.modes = {SysMode{1, {1, 0}}};
  lists.music.clear();
  lists.title_menu.clear();
  lists.sounds.clear();
  lists.carry.clear();
  lists.items.resize(2);
  // Missing entries are taken from the same positions of the default list {5, 5, 5, 99}, so 7
  // replaces the first 5 and the 99 stays last.
  lists.lives = {7};
  cSystemData s;
  ASSERT_TRUE(LoadSys(s, 816, lists));
  EXPECT_EQ(s.m_vTexts.size(), 31u);
  EXPECT_EQ(s.m_vIniKeys.size(), 10u);
  EXPECT_EQ(s.m_vIniKeys[3].m_strKey, "VSync");
  ASSERT_EQ(s.m_vModeFlags.size(), 4u);
  EXPECT_EQ(s.m_vModeFlags[0].m_vRankKinds.size(), 5u);
  EXPECT_EQ(s.m_vModeFlags[0].m_vRankKinds[1], 0);
  EXPECT_EQ(s.m_vModeFlags[0].m_vRankKinds[4], 1);
  EXPECT_EQ(s.CountRankingKinds(3), 0);
  EXPECT_EQ(s.m_vMusic.size(), 4u);
  EXPECT_EQ(s.m_vTitleMenu.size(), 7u);
  EXPECT_EQ(s.m_vTitleMenu[6].m_strText, ja::SysTitleQuit);
  EXPECT_EQ(s.m_vSoundFiles.size(), 17u);
  EXPECT_EQ(s.m_vCarryFlags.size(), 25u);
  EXPECT_EQ(s.m_vStatusItems.size(), 5u);
  EXPECT_EQ(s.m_vStatusItems[1].m_strName, "it");
  EXPECT_EQ(s.m_vStatusItems[4].m_strName, ja::SysStatusLives);
  EXPECT_EQ(std::vector<int>(s.m_vInitLives.begin(), s.m_vInitLives.end()), (std::vector<int>{7, 5, 5, 99}));
}

TEST(SystemData, MusicSlotsCheckedAgainstTheDatabase) {
  SysLists lists;
  lists.music = {3, 99, 0, 2};
  cLoadEnv env;
  env.bHasDatabase = true;
  // With 10 tunes known, the numbers 0 to 9 are valid. 9 stays, while 10, 99 and -1 become 0.
  env.nBgm = 10;
  cSystemData s;
  ASSERT_TRUE(LoadSys(s, 816, lists, &env));
  EXPECT_EQ(std::vector<int>(s.m_vMusic.begin(), s.m_vMusic.end()), (std::vector<int>{3, 0, 0, 2}));
  lists.music = {-1, 9, 10, 1};
  ASSERT_TRUE(LoadSys(s, 816, lists, &env));
  EXPECT_EQ(std::vector<int>(s.m_vMusic.begin(), s.m_vMusic.end()), (std::vector<int>{0, 9, 0, 1}));
  // Without a known database the numbers stay as stored.
  cSystemData t;
  ASSERT_TRUE(LoadSys(t, 816, lists));
  EXPECT_EQ(t.m_vMusic[0], -1);
}

TEST(SystemData, DamagedFilesAndStrippedTexts) {
  SysLists lists;
  lists.texts[2] = "a\r\nb";
  cSystemData s;
  ASSERT_TRUE(LoadSys(s, 816, lists));
  EXPECT_EQ(s.m_vTexts[2], "a\nb");

  Bytes good = SysBody(816, SysLists());
  // A text whose length field is 0, and a text count beyond the file.
  Bytes zeroLen = good;
  Bytes hugeCount = good;
  // Gives the offset of the list's count: the marker is the count 29 followed by the first text
  // with its length. If the search finds nothing, the offset equals the body size, and the ASSERT
  // below stops the test before bytes are changed out of range.
  const size_t textsAt = [&] {
    // The text list starts after the mode flags; find it by its 29 "t" strings.
    Bytes marker;
    marker.I32(29).Str("t");
    auto it = std::search(good.d.begin(), good.d.end(), marker.d.begin(), marker.d.end());
    return static_cast<size_t>(it - good.d.begin());
  }();
  ASSERT_LT(textsAt, good.d.size());
  zeroLen.d[textsAt + 4] = 0;
  // The highest byte of the count, which makes it 0x7000001D: still positive as a signed number,
  // but far more texts than the file can hold.
  hugeCount.d[textsAt + 3] = 0x70;
  for (const Bytes* b : {&zeroLen, &hugeCount}) {
    cReader r(b->d.data(), b->d.size(), 816);
    cSystemData d;
    EXPECT_FALSE(d.Load(r) && r.Ok());
  }
  // The cuts fall inside the first block count, inside the record part and just before the last
  // byte.
  for (size_t cut : {size_t{3}, size_t{100}, good.d.size() - 1}) {
    cReader r(good.d.data(), cut, 816);
    cSystemData d;
    EXPECT_FALSE(d.Load(r) && r.Ok()) << cut;
  }
}

TEST(SystemData, MenuItemLookup) {
  cVector<cCmd> items = {cCmd(0, "a"), cCmd(0, "b"), cCmd(1, "c"), cCmd(1, "d")};
  EXPECT_EQ(cCmd::GetEnableNum(items), 2);
  // GetCmdNum turns a place among the enabled items into an index of the whole list: place 0 is
  // item 2, place 1 is item 3. A place past the last enabled item gives 0, even though item 0 is
  // disabled here.
  EXPECT_EQ(cCmd::GetCmdNum(0, items), 2);
  EXPECT_EQ(cCmd::GetCmdNum(1, items), 3);
  EXPECT_EQ(cCmd::GetCmdNum(2, items), 0);
  cCmd c(1, "ab");
  // One block with the enable flag, then one string: its length 3 counts the closing zero after
  // "ab".
  EXPECT_EQ(SavePart(c), Bytes::Hex("01000000 01000000 01000000 03000000 616200"));
}

}  // namespace records_system_data_test
