/*
 * Builds the bytes of a system data body as a chosen version would hold them, so that a reader can
 * be run against any version. One table lists the header fields with the versions that hold them,
 * and a second structure carries the titles, lists and menus that follow the header, with defaults
 * a test can change. The body builder walks the table first and then the lists, and leaves out
 * whatever the version lacks. A header value depends only on the field's row in the table, so a
 * test can work out the expected number without parsing the bytes.
 */
#pragma once
// data\System.dat fixtures of any version, built byte by byte from the field
// table of the file format (independent of the class's own registration).
#include <string>
#include <vector>

#include "db_test_util.h"
#include "records/system_data.h"

namespace dbtest {

// One header field: present in files from `from` up to (not including) `until`.
struct SysField {
  const char* name;
  uint32_t from;
  uint32_t until;
  // At most one of the two member pointers is set, and it also picks the stored width: four bytes
  // for i32, one for u8. The "discarded" row has neither; it still takes four bytes in the body,
  // so code that goes through these pointers must test them for null first.
  int32_t cSystemData::*i32;
  uint8_t cSystemData::*u8;
  // After an upgrade of a file that lacks the field: its value (-1: depends).
  int absent;
};

// Each macro fills two neighbouring initialisers, i32 and then u8, so a row matches SysField only
// while those two members stay adjacent and in this order.
#define I(m) &cSystemData::m, nullptr
#define B(m) nullptr, &cSystemData::m
constexpr uint32_t kAll = 0xFFFFFFFF;
inline const std::vector<SysField>& SysFields() {
  // Row order is the order in the body, not the order of versions: PalCycleStep (515) stands
  // before PalCycle (289), and the two AutoDepth rows (670) come last. Sorting the rows would
  // change the layout, and inserting one shifts the values FieldValue gives to all later rows. An
  // absent value of -2 stands in the rows that start at version 0, which no version lacks, and in
  // the discarded row, which has no member to check.
  static const std::vector<SysField> t = {
      {"ExtraLife", 185, kAll, I(m_bExtraLife), 1},
      {"ExtraLifeScore", 0, kAll, I(m_nExtraLifeScore), -2},
      {"PauseHideField", 0, kAll, I(m_bPauseHideField), -2},
      {"IconLetters", 0, kAll, I(m_bIconLetters), -2},
      {"FontFace", 205, kAll, I(m_nFontFace), 60},
      {"CenterChars", 170, kAll, I(m_bCenterChars), 0},
      {"KeepTestFlows", 113, kAll, I(m_bKeepTestFlows), 0},
      {"Replay", 184, kAll, I(m_bReplay), 1},
      {"TitleMenuCentre", 157, kAll, I(m_bTitleMenuCentre), 0},
      {"StoryKeepLives", 0, kAll, I(m_bStoryKeepLives), -2},
      {"StoryContinue", 191, kAll, I(m_bStoryContinue), 0},
      {"StoryShowLives", 191, kAll, I(m_bStoryShowLives), 0},
      {"ChallengeStages", 0, kAll, I(m_nChallengeStages), -2},
      {"ChallengeAllOpen", 0, kAll, I(m_bChallengeAllOpen), -2},
      {"StoryShowScore", 167, kAll, I(m_bStoryShowScore), 1},
      {"StoryShowTotal", 167, kAll, I(m_bStoryShowTotal), 1},
      {"StoryRetryRestore", 188, kAll, I(m_bStoryRetryRestore), 1},
      {"StoryPauseRetry", 224, kAll, I(m_bStoryPauseRetry), 0},
      {"ChallengeShowHigh", 167, kAll, I(m_bChallengeShowHigh), 1},
      {"ChallengeShowTotal", 167, kAll, I(m_bChallengeShowTotal), 1},
      {"ChallengeRetryRestore", 188, kAll, I(m_bChallengeRetryRestore), 1},
      {"ChallengePauseRetry", 224, kAll, I(m_bChallengePauseRetry), 0},
      {"FreeRetryRestore", 188, kAll, I(m_bFreeRetryRestore), 1},
      {"TestRetryRestore", 192, kAll, I(m_bTestRetryRestore), 1},
      {"ColorMode", 187, kAll, I(m_nColorMode), 0},
      {"TransR", 187, kAll, B(m_byTransR), 0},
      {"TransG", 187, kAll, B(m_byTransG), 177},
      {"TransB", 187, kAll, B(m_byTransB), 0},
      {"NoScrollSync", 214, kAll, I(m_bNoScrollSync), 1},
      {"discarded", 221, 260, nullptr, nullptr, -2},
      {"OldScaleShift", 261, kAll, I(m_bOldScaleShift), 1},
      {"KeepDefeated", 272, kAll, I(m_bKeepDefeated), 0},
      {"CharaBlend", 287, kAll, I(m_bCharaBlend), 0},
      {"PalCycleStep", 515, kAll, I(m_nPalCycleStep), 16},
      {"PalCycle", 289, kAll, I(m_bPalCycle), -1},
      {"StoryPauseMap", 757, kAll, I(m_bStoryPauseMap), 0},
      {"OldTrigger525", 525, kAll, I(m_bOldTrigger525), 1},
      {"OldShot555", 555, kAll, I(m_bOldShot555), 1},
      {"OldBlockSet", 637, kAll, I(m_bOldBlockSet), -1},
      {"Old669", 669, kAll, I(m_bOld669), 1},
      {"OldFloor", 677, kAll, I(m_bOldFloor), 1},
      {"OldMoveTime", 695, kAll, I(m_bOldMoveTime), 1},
      {"Old696", 696, kAll, I(m_bOld696), 1},
      {"OldActivity", 697, kAll, I(m_bOldActivity), 1},
      {"OldWarp", 721, kAll, I(m_bOldWarp), 1},
      {"OldCharge", 728, kAll, I(m_bOldCharge), 1},
      {"OldRange", 733, kAll, I(m_bOldRange), 1},
      {"OldTrigger744", 744, kAll, I(m_bOldTrigger744), 1},
      {"OldJump", 749, kAll, I(m_bOldJump), 1},
      {"OldExpr", 752, kAll, I(m_bOldExpr), 1},
      {"OldBodyHitFlows", 763, kAll, I(m_bOldBodyHitFlows), 1},
      {"OldHitSound", 763, kAll, I(m_bOldHitSound), 1},
      {"OldPlacement", 768, kAll, I(m_bOldPlacement), 1},
      {"OldStraight773", 773, kAll, I(m_bOldStraight773), 1},
      {"OldHeadBump", 781, kAll, I(m_bOldHeadBump), 1},
      {"OldRange782", 782, kAll, I(m_bOldRange782), 1},
      {"OldStraight783", 783, kAll, I(m_bOldStraight783), 1},
      {"OldGroundStick", 793, kAll, I(m_bOldGroundStick), 1},
      {"OldTurnMove", 805, kAll, I(m_bOldTurnMove), 1},
      {"OldSolidPush", 808, kAll, I(m_bOldSolidPush), 1},
      {"AutoDepthD3D", 670, kAll, I(m_nAutoDepthD3D), 0},
      {"AutoDepthDD", 670, kAll, I(m_nAutoDepthDD), 2},
  };
  return t;
}
#undef I
#undef B

// The upper bound is exclusive: the discarded field is present at 259 but not at 260.
inline bool Present(const SysField& f, uint32_t v) { return v >= f.from && v < f.until; }

// The distinct value a fixture stores in field i.
inline int FieldValue(size_t i, const SysField& f) { return f.u8 ? static_cast<int>(200 + i) : static_cast<int>(1000 + i); }

// The last three numbers depend on the version: showValue is written from 204 on, warn and pct
// from 587 on.
struct SysItem {
  int show, icon, width, showValue, warn, pct;
  std::string name;
};
// Members are not in body order: SysBody writes both numbers first, then both strings.
struct SysKey {
  int kind;
  std::string key;
  int def;
  std::string text;
};
struct SysMode {
  int ranking;
  std::vector<int> kinds;
};

// The lists of a fixture; each is written only when the version holds it.
struct SysLists {
  // Sizes here are defaults, not limits. SysBody writes each list's actual size as its count, so a
  // test can shorten or lengthen a list and still get a consistent body.
  std::string title = "Game";
  std::vector<int> carry = std::vector<int>(25, 1);
  std::vector<int> drop = std::vector<int>(25, 0);
  std::vector<SysItem> items = std::vector<SysItem>(5, SysItem{1, 1, 2, 1, 9, 1, "it"});
  std::vector<int> lives = {3, 3, 3, 3};
  std::vector<int> unlimited = {0, 1, 0, 1};
  std::vector<SysMode> modes = std::vector<SysMode>(4, SysMode{1, {1, 0, 1, 0, 1}});
  std::vector<std::string> texts = std::vector<std::string>(29, "t");
  std::vector<std::string> sounds = std::vector<std::string>(17, "s.wav");
  std::vector<int> music = {1, 0, 1, 0};
  std::vector<int> loop = {0, 1, 0, 1};
  std::vector<std::pair<int, std::string>> title_menu = std::vector<std::pair<int, std::string>>(7, {1, "m"});
  std::vector<std::pair<int, std::string>> world_menu = std::vector<std::pair<int, std::string>>(4, {0, "w"});
  std::vector<std::pair<int, std::string>> option_menu = std::vector<std::pair<int, std::string>>(6, {1, "o"});
  std::vector<std::string> rank_modes = {"r0", "r1", "r2", "r3"};
  std::vector<SysKey> keys = std::vector<SysKey>(10, SysKey{0, "K", 5, ""});
};

inline Bytes SysBody(uint32_t v, const SysLists& L) {
  Bytes b;
  const auto& fields = SysFields();
  // The count is of fields, not bytes, so a one-byte field adds one like any other. It must use
  // the same Present test as the loop below, or the count and the values would disagree. Version
  // 100 gives 6, the rows that start at 0.
  int n = 0;
  for (const auto& f : fields) n += Present(f, v) ? 1 : 0;
  b.I32(n);
  for (size_t i = 0; i < fields.size(); ++i) {
    const auto& f = fields[i];
    if (!Present(f, v)) continue;
    // Byte fields sit at indexes 25 to 27 and so store 225 to 227. Moving one past index 55 would
    // push its value over 255, and it would no longer fit.
    if (f.u8) b.I8(FieldValue(i, f));
    else b.I32(FieldValue(i, f));
  }
  b.I32(1).Str(L.title);
  // The count takes four bytes but each element only one, unlike the ints helper; swapping the two
  // would shift everything after the list.
  auto bytes = [&](const std::vector<int>& x) {
    b.I32(static_cast<int64_t>(x.size()));
    for (int e : x) b.I8(e);
  };
  auto ints = [&](const std::vector<int>& x) {
    b.I32(static_cast<int64_t>(x.size()));
    for (int e : x) b.I32(e);
  };
  auto strings = [&](const std::vector<std::string>& x) {
    b.I32(static_cast<int64_t>(x.size()));
    for (const auto& e : x) b.Str(e);
  };
  auto menu = [&](const std::vector<std::pair<int, std::string>>& x) {
    b.I32(static_cast<int64_t>(x.size()));
    // Each entry is a count of numbers, the number, a count of strings, then the string.
    for (const auto& e : x) b.I32(1).I32(e.first).I32(1).Str(e.second);
  };
  bytes(L.carry);
  if (v >= 501) bytes(L.drop);
  b.I32(static_cast<int64_t>(L.items.size()));
  for (const auto& it : L.items) {
    // The leading count must equal the numbers that follow: 3 for version 203, 4 for 204 and 6 for
    // 587.
    b.I32(v < 204 ? 3 : v < 587 ? 4 : 6).I32(it.show).I32(it.icon).I32(it.width);
    if (v >= 204) b.I32(it.showValue);
    if (v >= 587) b.I32(it.warn).I32(it.pct);
    b.I32(1).Str(it.name);
  }
  ints(L.lives);
  if (v >= 191) ints(L.unlimited);
  if (v >= 186) {
    b.I32(static_cast<int64_t>(L.modes.size()));
    for (const auto& m : L.modes) {
      // One number, no strings, then the kinds as a byte list with its own count.
      b.I32(1).I32(m.ranking).I32(0);
      bytes(m.kinds);
    }
  }
  strings(L.texts);
  strings(L.sounds);
  ints(L.music);
  if (v >= 202) bytes(L.loop);
  menu(L.title_menu);
  menu(L.world_menu);
  menu(L.option_menu);
  if (v >= 674) strings(L.rank_modes);
  b.I32(static_cast<int64_t>(L.keys.size()));
  for (const auto& k : L.keys) b.I32(2).I32(k.kind).I32(k.def).I32(2).Str(k.key).Str(k.text);
  return b;
}

}  // namespace dbtest
