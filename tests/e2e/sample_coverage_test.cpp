// The sample game shows the whole system to a player: every character and
// item command type, every trigger, every condition and compare kind, every
// character-effect and screen-effect kind appears in what a player meets on
// the way through the game: the stages the world map leads to (with their
// further parts), the challenge course, and what their characters give,
// summon or hand over. The stages that only the tests start do not count.
// Read from the written game with the player's own record classes.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "flow/move_fields.h"
#include "sample_common.h"
#include "records/database.h"
#include "records/palette_data.h"
#include "records/stage_data.h"
#include "records/system_data.h"
#include "records/world_map.h"

namespace e2e_sample_coverage_test {

using e2e::InGameFolder;
using e2e::kGame;
namespace fs = std::filesystem;

// What one stage (or the common palette) holds, by palette list.
struct Lists {
  const std::vector<cBlockDef>* blocks;
  const std::vector<cCharaDef>* charas;
  const std::vector<cItemDef>* items;
};

// Walks what a player meets: placed objects, and every palette entry that a
// met command hands over (an item taken, a character, block or item summoned).
class Coverage {
 public:
  std::set<int> charaCmds, itemCmds, triggers, condKinds, compares, charaFx, scrFx;

  explicit Coverage(const cDatabase& db) : m_db(db) {}

  void Stage(const cStageData& s, const Lists& common) {
    m_common = common;
    m_stage = {&s.m_vPalBlocks, &s.m_vPalCharas, &s.m_vPalItems};
    m_seen.clear();
    for (const cBlockDef& b : s.m_vPlacedBlocks) Conds(b.m_vCond);
    for (const cCharaDef& c : s.m_vPlacedCharas) Chara(c);
    for (const cItemDef& i : s.m_vPlacedItems) Item(i);
  }

 private:
  const cDatabase& m_db;
  Lists m_common{}, m_stage{};
  std::set<const void*> m_seen;  // palette entries walked once

  template <class T>
  const T* Entry(const std::vector<T>* list, int index) {
    if (!list || index < 1 || static_cast<size_t>(index) >= list->size()) return nullptr;
    const T* e = &(*list)[static_cast<size_t>(index)];
    return m_seen.insert(e).second ? e : nullptr;
  }

  void Conds(const std::vector<cCond>& v) {
    for (const cCond& c : v) {
      condKinds.insert(c.m_nKind);
      if (c.m_nKind >= 1 && c.m_nKind <= 4) compares.insert(c.m_nCompare);
    }
  }
  void Chara(const cCharaDef& c) {
    Conds(c.m_vCond);
    for (const cFlow& f : c.m_vFlow) Flow(f);
  }
  void Item(const cItemDef& i) {
    Conds(i.m_vCond);
    for (const cFlowCmd& c : i.m_vCmd) Command(c);
  }
  void Flow(const cFlow& f) {
    triggers.insert(f.m_nTrigger);
    Conds(f.m_vCond);
    for (const cFlowCmd& c : f.m_vCmd) Command(c);
  }
  void Command(const cFlowCmd& c) {
    // Item types 2-24 are the character types 17-39.
    const int type = c.m_nSet == 0 ? c.m_nType : (c.m_nType >= 2 ? c.m_nType + 15 : -1);
    (c.m_nSet == 0 ? charaCmds : itemCmds).insert(c.m_nType);
    auto param = [&c](size_t i) { return i < c.m_vParam.size() ? c.m_vParam[i] : 0; };
    if (type == 30 && param(0) > 0 && static_cast<size_t>(param(0)) < m_db.m_vCharaEffect.size())
      charaFx.insert(m_db.m_vCharaEffect[static_cast<size_t>(param(0))].m_nKind);
    if (type == 31 && param(0) > 0 && static_cast<size_t>(param(0)) < m_db.m_vScrEffect.size())
      scrFx.insert(m_db.m_vScrEffect[static_cast<size_t>(param(0))].m_nKind);
    if (type == 25) {
      const Lists& from = param(0) == 0 ? m_common : m_stage;
      if (const cItemDef* i = Entry(from.items, param(1))) Item(*i);
    }
    if (type >= 13 && type <= 15 && c.m_pShot) {
      const Lists& from = SummonPalette(*c.m_pShot) == 0 ? m_common : m_stage;
      const int index = SummonIndex(*c.m_pShot);
      if (type == 13)
        if (const cBlockDef* b = Entry(from.blocks, index)) Conds(b->m_vCond);
      if (type == 14)
        if (const cCharaDef* ch = Entry(from.charas, index)) Chara(*ch);
      if (type == 15)
        if (const cItemDef* i = Entry(from.items, index)) Item(*i);
    }
    if (c.m_pCondList) Conds(c.m_pCondList->m_vCond);
    for (const cFlow& f : c.m_vFlow) Flow(f);
  }
};

// "name: 3, 7" for the numbers of [first, last] that `have` lacks; empty when none.
std::string Missing(const char* name, const std::set<int>& have, int first, int last) {
  std::ostringstream out;
  for (int i = first; i <= last; ++i)
    if (!have.count(i)) out << (out.tellp() ? ", " : "") << i;
  return out.tellp() ? std::string(name) + " missing: " + out.str() : std::string();
}

TEST(SampleGameCoverage, WhatAPlayerMeetsUsesEveryCommandTriggerConditionAndEffect) {
  if (!fs::exists(kGame + "/data/System.dat")) GTEST_SKIP() << "the sample game was not built";
  InGameFolder in;
  e2e::SampleCommon data;
  ASSERT_EQ(data.Load(), 1);
  cDatabase& db = Database;
  cLoadEnv& env = data.env;
  cPaletteData& common = data.common;
  const Lists commonLists{&common.m_vBlock, &common.m_vChara, &common.m_vItem};

  cWorldMapData w;
  ASSERT_EQ(w.LoadFromFile("data\\WorldMap.dat"), 1);
  cSystemData sys;
  ASSERT_EQ(sys.LoadFromFile("data\\System.dat"), 1);
  std::set<std::string> files;
  for (const cWorldPoint& p : w.m_vPoint)
    for (const cWorldEntry& e : p.m_vEntry)
      if (e.m_nEntryKind == WORLD_ENTRY_WORLD)
        for (const std::string& f : e2e::StageParts(e.m_strStageFile)) files.insert(f);
  // The challenge course: stages "c01" on, as many as the system lists.
  for (int n = 1; n <= sys.m_nChallengeStages; ++n) {
    char first[32];
    std::snprintf(first, sizeof first, "c%02d-1.stg4_816", n);
    for (const std::string& f : e2e::StageParts(first)) files.insert(f);
  }
  for (const char* f : {"w01-1.stg4_816", "w02-2.stg4_816", "w03-1.stg4_816", "w04-1.stg4_816", "w04-2.stg4_816",
                        "c01-2.stg4_816"})
    EXPECT_TRUE(files.count(f)) << f << " is not reached from the map or the challenge";

  Coverage cover(db);
  for (const std::string& f : files) {
    SCOPED_TRACE(f);
    cStageData s;
    cLoadEnv e = env;
    e.pStageInPlay = &s;
    ASSERT_EQ(s.LoadFromFile(("data\\stg4\\" + f).c_str(), &e), 1);
    cover.Stage(s, commonLists);
  }
  std::string missing;
  for (const std::string& m : {Missing("character command types", cover.charaCmds, 1, 39),
                               Missing("item command types", cover.itemCmds, 1, 24),
                               Missing("triggers", cover.triggers, 0, 22),
                               Missing("condition kinds", cover.condKinds, 1, 7),
                               Missing("compare kinds", cover.compares, 0, 7),
                               Missing("character-effect kinds", cover.charaFx, 1, 16),
                               Missing("screen-effect kinds", cover.scrFx, 1, 13)})
    if (!m.empty()) missing += m + "\n";
  EXPECT_EQ(missing, "");
}

}  // namespace e2e_sample_coverage_test
