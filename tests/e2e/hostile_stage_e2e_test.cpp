// Damaged and hostile stage files through the real player, on the sample
// game's short walk: a map size or a stored index the stage cannot hold is
// refused at load with the stage-file error that names the file, and the run
// ends as an error; a flow just under the command limit neither freezes the
// stage start nor keeps a close request waiting; a frame's block toggles cost
// the same however many the attempt has made. Large legal files are no
// damage: a stage of long messages past 64 MB plays, and a backdrop with
// megabytes of metadata is drawn.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/png_chunks.h"
#include "fixtures/png_claiming_size.h"
#include "fixtures/png_writer.h"
#include "flow/move_fields.h"
#include "host/cp932.h"
#include "host/image_file.h"
#include "player_process.h"
#include "records/ed_shot.h"
#include "records/flow.h"
#include "records/flow_cmd.h"
#include "records/stage_data.h"

namespace e2e_hostile_stage_e2e_test {

using e2e::kReadFailed;
using e2e::PlayerProcess;
using e2e::TempDir;

// Only against a hang: a stage start that unrolls its loops one copy at a
// time takes many minutes under the sanitizers.
constexpr int kHangGuardMs = 15 * 60 * 1000;
constexpr const char* kStage = "data/stg4/goal.stg4_816";
// The first stage of the world map, over the meadow backdrop.
constexpr const char* kMeadowWalk = "data/stg4/w01-1.stg4_816";
// The stage-file error's text after the name, as the headless box prints it.

// The placed hero, made to keep its own values (it inherits every group from
// its palette entry otherwise).
cCharaDef& OwnHero(cStageData& s) {
  cCharaDef& h = s.m_vPlacedCharas.At(s.FindHero());
  h.m_nInheritKind = 0;
  return h;
}

class HostileStage : public ::testing::Test {
 protected:
  TempDir dir_;

  void SetUp() override {
    std::filesystem::copy(std::string(TW_BUILD_DIR) + "/sample-game", dir_.path(),
                          std::filesystem::copy_options::recursive);
  }

  // Reads a stage (the short walk unless told) as the sample game wrote it,
  // lets `edit` change it and writes it in its place.
  void Edit(const std::function<void(cStageData&)>& edit, const char* stage = kStage) {
    std::string from, to;
    ASSERT_TRUE(host::Utf8ToCp932(std::string(TW_BUILD_DIR) + "/sample-game/" + stage, from));
    ASSERT_TRUE(host::Utf8ToCp932(dir_ / stage, to));
    auto s = std::make_unique<cStageData>();
    ASSERT_TRUE(s->LoadFromFile(from.c_str()));
    edit(*s);
    ASSERT_TRUE(s->SaveToFile(to.c_str()));
  }


  // A flow that nothing starts, holding `cmds`.
  static cFlow IdleFlow(std::vector<cFlowCmd> cmds) {
    cFlow f;
    f.m_nTrigger = 22;
    f.m_vCmd.assign(cmds.begin(), cmds.end());
    return f;
  }
  static cFlowCmd Cmd(int type, std::vector<int32_t> params = {}) {
    cFlowCmd c;
    c.m_nType = static_cast<int8_t>(type);
    c.m_vParam.assign(params.begin(), params.end());
    c.m_nTime = 1;
    return c;
  }
};

// The stage-file error names the file; the run ends with status 1.
void ExpectRefused(PlayerProcess& p, const std::string& what) {
  EXPECT_EQ(p.Wait(), 1) << what << "\n" << p.Stderr();
  const std::string err = p.Stderr();
  EXPECT_NE(err.find(std::string("goal.stg4_816") + kReadFailed), std::string::npos) << what << "\n" << err;
}

// A map is bounded by the cells it has (width x height, at most 2^21) and
// each side by what a placement can name (32767), not by the rows it takes in
// memory: 2029 x 1000, 2048 x 1024, 32749 x 15 and 32767 x 64 play (their
// rows padded to a power of two were refused, then took up to 780 MB).
// Anything larger, or a negative side, is refused before the map is built; a
// map too large says so with its size. Both sides at their extremes at once
// are judged without overflow.
TEST_F(HostileStage, MapSizesAreCheckedAtLoad) {
  struct Case {
    int w, h, status;
    bool tooLarge;
  } cases[] = {
      {20, INT_MAX, 1, true},       {INT_MAX, 15, 1, true},       {4000, 4000, 1, true},
      {70000, 15, 1, true},         {20, 70000, 1, true},         {2048, 1025, 1, true},
      {INT_MAX, INT_MAX, 1, true},  {INT_MIN, INT_MIN, 1, false}, {INT_MAX, INT_MIN, 1, false},
      {INT_MIN, INT_MAX, 1, false}, {-1, 15, 1, false},           {20, -20, 1, false},
      {1000, 15, 0, false},         {3000, 15, 0, false},         {20, 3000, 0, false},
      {2029, 1000, 0, false},       {32749, 15, 0, false},        {32767, 64, 0, false},
      {2048, 1024, 0, false},
  };
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.w) + " x " + std::to_string(c.h);
    Edit([&](cStageData& s) {
      s.m_nWidth = c.w;
      s.m_nHeight = c.h;
    });
    PlayerProcess p(dir_.path(), {"--headless", "--frames", "30", kStage});
    if (c.status == 1) ExpectRefused(p, what);
    else EXPECT_EQ(p.Wait(), 0) << what << "\n" << p.Stderr();
    const std::string says = "マップが大きすぎます（" + std::to_string(c.w) + " × " + std::to_string(c.h) + " マス）";
    EXPECT_EQ(p.Stderr().find(says) != std::string::npos, c.tooLarge) << what << "\n" << p.Stderr();
  }
}

// Numbers that play uses as indexes (target slots 0-3, attack groups 0-26,
// teams 0-7, the one input record the hero reads) are checked where the stage
// is read; the largest legal values still play. A player number is read only
// by the hero's placement: on another player character or a palette entry
// any number plays.
TEST_F(HostileStage, StoredIndexesAreCheckedAtLoad) {
  auto withMove = [](int slot) {
    cFlowCmd c = Cmd(2);
    c.m_pMove.Create().m_nTargetSlot = static_cast<int8_t>(slot);
    return c;
  };
  auto withShot = [](int aim, int target) {
    cFlowCmd c = Cmd(11);
    c.m_pShot.Create();
    c.m_pShot->m_nAimSlot = static_cast<int8_t>(aim);
    c.m_pShot->m_nTargetSlot = static_cast<int8_t>(target);
    return c;
  };
  auto flow = [](int group, int other, std::vector<cFlowCmd> cmds) {
    cFlow f = IdleFlow(std::move(cmds));
    f.m_nAttackGroup = static_cast<int8_t>(group);
    f.m_nOtherSlot = static_cast<int8_t>(other);
    return f;
  };
  // The stage palette's first player character (the hero's own entry).
  auto playerEntry = [](cStageData& s) -> cCharaDef& {
    for (cCharaDef& d : s.m_vPalCharas)
      if (d.m_nControl == 0 && d.m_nGraphicNo != 0) return d;
    throw std::runtime_error("no player character in the stage palette");
  };
  struct Case {
    const char* what;
    std::function<void(cCharaDef&)> edit;  // on the placed hero
    int status;
    std::function<void(cStageData&)> editStage = nullptr;  // after it
  } cases[] = {
      {"team 8", [](cCharaDef& h) { h.m_nTeam = 8; }, 1},
      {"player 1", [](cCharaDef& h) { h.m_nPlayerNo = 1; }, 1},
      {"player -1", [](cCharaDef& h) { h.m_nPlayerNo = -1; }, 1},
      {"attack group 27", [&](cCharaDef& h) { h.m_vFlow.push_back(flow(27, 0, {Cmd(1)})); }, 1},
      {"attack group -1", [&](cCharaDef& h) { h.m_vFlow.push_back(flow(-1, 0, {Cmd(1)})); }, 1},
      {"other slot 4", [&](cCharaDef& h) { h.m_vFlow.push_back(flow(0, 4, {Cmd(1)})); }, 1},
      {"move target slot 4", [&](cCharaDef& h) { h.m_vFlow.push_back(flow(0, 0, {withMove(4)})); }, 1},
      {"shot aim slot -1", [&](cCharaDef& h) { h.m_vFlow.push_back(flow(0, 0, {withShot(-1, 0)})); }, 1},
      {"shot target slot 4", [&](cCharaDef& h) { h.m_vFlow.push_back(flow(0, 0, {withShot(0, 4)})); }, 1},
      {"largest legal values",
       [&](cCharaDef& h) {
         h.m_nTeam = 7;
         h.m_vFlow.push_back(flow(26, 3, {withMove(3), withShot(3, 3)}));
       },
       0},
      {"a second placed player character with player 1", [](cCharaDef&) {}, 0,
       [](cStageData& s) {
         cCharaDef d = s.m_vPlacedCharas.At(s.FindHero());
         d.m_nPlayerNo = 1;
         d.m_nX = static_cast<int16_t>(d.m_nX + 2);
         s.m_vPlacedCharas.push_back(d);
       }},
      {"a stage-palette player character with player 1", [](cCharaDef&) {}, 0,
       [&](cStageData& s) { playerEntry(s).m_nPlayerNo = 1; }},
      {"the hero inheriting player 1 from its palette entry", [](cCharaDef&) {}, 1,
       [&](cStageData& s) {
         cCharaDef& h = s.m_vPlacedCharas.At(s.FindHero());
         h.m_nInheritKind = 2;  // the stage palette
         h.m_vInherit.At(1) = 1;  // control and player number
         h.m_nInheritIndex = static_cast<int16_t>(&playerEntry(s) - &s.m_vPalCharas.At(0));
         playerEntry(s).m_nPlayerNo = 1;
       }},
  };
  for (const Case& c : cases) {
    Edit([&](cStageData& s) {
      c.edit(OwnHero(s));
      if (c.editStage) c.editStage(s);
    });
    PlayerProcess p(dir_.path(), {"--headless", "--frames", "30", kStage});
    if (c.status == 1) ExpectRefused(p, c.what);
    else EXPECT_EQ(p.Wait(), 0) << c.what << "\n" << p.Stderr();
  }
}

// Header values play computes with are refused at load when they would
// overflow its arithmetic or index outside its lists (a NaN gravity became a
// position of INT_MIN, a hit-check count of 2^31 - 1 made a two-billion-step
// loop at the start); every field at the edge of its range at once plays.
TEST_F(HostileStage, HeaderFieldsAreCheckedAtLoad) {
  struct Case {
    const char* what;
    std::function<void(cStageData&)> edit;
    int status;
  } cases[] = {
      {"hit checks 2^31 - 1", [](cStageData& s) { s.m_nHitChecks = INT_MAX; }, 1},
      {"hit checks one above the most sub-steps", [](cStageData& s) { s.m_nHitChecks = kMaxSubSteps + 1; }, 1},
      {"gravity NaN", [](cStageData& s) { s.m_dGravity = std::nan(""); }, 1},
      {"gravity -inf", [](cStageData& s) { s.m_dGravity = -HUGE_VAL; }, 1},
      {"hero size 2^31 - 1", [](cStageData& s) { s.m_nHeroW = INT_MAX; }, 1},
      {"character box -2^31", [](cStageData& s) { s.m_nCharaBoxAH = INT_MIN; }, 1},
      {"view extra -2^31", [](cStageData& s) { s.m_nViewExtraY = INT_MIN; }, 1},
      {"removal margin 2^31 - 1", [](cStageData& s) { s.m_vArea[4].m_nRight = INT_MAX; }, 1},
      {"per-attacker invincibility 2^31 - 1", [](cStageData& s) { s.m_nCharaPerAttackerInv = INT_MAX; }, 1},
      {"hit-box colour 8", [](cStageData& s) { s.m_vHitBoxColor[2] = 8; }, 1},
      // Pairs at their extremes at once.
      {"hero size 2^31 - 1 by 2^31 - 1", [](cStageData& s) { s.m_nHeroW = s.m_nHeroH = INT_MAX; }, 1},
      {"view extras both -2^31", [](cStageData& s) { s.m_nViewExtraX = s.m_nViewExtraY = INT_MIN; }, 1},
      {"left and top limits -2^31",
       [](cStageData& s) {
         s.m_nLimitLeft = s.m_nLimitTop = INT_MIN;
         s.m_bLimitLeft = s.m_bLimitTop = 1;
       },
       1},
      {"hit level and hit checks 2^31 - 1", [](cStageData& s) { s.m_nHitLevel = s.m_nHitChecks = INT_MAX; }, 1},
      {"hit level 2^31 - 1 and the most hit checks",
       [](cStageData& s) {
         s.m_nHitLevel = INT_MAX;
         s.m_nHitChecks = kMaxHitChecks;
       },
       0},
      {"right and bottom limits 2^31 - 1 (lowered to the map's far side)",
       [](cStageData& s) {
         s.m_nLimitRight = s.m_nLimitBottom = INT_MAX;
         s.m_bLimitRight = s.m_bLimitBottom = 1;
       },
       0},
      {"every field at its edge",
       [](cStageData& s) {
         s.m_nHitLevel = 1000;  // the most sub-steps
         s.m_nHitChecks = kMaxHitChecks;
         s.m_dGravity = kMaxGravity;
         s.m_nHeroW = s.m_nHeroBox1H = s.m_nCharaW3 = s.m_nShotW2 = kMaxBoxSide;
         s.m_nItemH = s.m_nHeroBoxAW = -kMaxBoxSide;
         s.m_nViewExtraX = kMaxWorldPixel;
         s.m_nViewExtraY = -kMaxWorldPixel;
         s.m_nLimitLeft = -kMaxWorldPixel / 32;
         s.m_bLimitLeft = 1;
         s.m_nLimitBottom = INT_MAX;  // lowered to the map's last row
         s.m_vArea[0].Set(1, 1, 1, 1, kMaxWorldPixel / 32, -kMaxWorldPixel / 32, 0, 0);
         s.m_nHeroPerAttackerInv = s.m_nHeroInv = kMaxInvincibleFrames;
         s.m_nCharaInv = -kMaxInvincibleFrames;
         s.m_vHitBoxShow[0] = kHitBoxShowModes - 1;
         s.m_vHitBoxColor[0] = kHitBoxColors - 1;
       },
       0},
  };
  for (const Case& c : cases) {
    Edit(c.edit);
    PlayerProcess p(dir_.path(), {"--headless", "--frames", "30", kStage});
    if (c.status == 1) ExpectRefused(p, c.what);
    else EXPECT_EQ(p.Wait(), 0) << c.what << "\n" << p.Stderr();
  }
}

// Every registered header value and removal margin of the arena at the edges
// of its type (ints at -2^31, -1, 0, 2^31 - 1; doubles at NaN, +-inf, 1e308),
// on the arena as it is and with its switches on, one run of 400 frames each
// with the hero fighting: each run plays or is
// refused with the stage-file error, and none shows a sanitizer report or
// stalls. About a thousand runs: on demand only, with
// --gtest_also_run_disabled_tests --gtest_filter=*HeaderSweep (TW_SWEEP_JOBS
// runs at once, 4 by default; TW_SWEEP_FIELDS picks fields).
TEST_F(HostileStage, DISABLED_HeaderSweep) {
  constexpr const char* kArena = "data/stg4/a01-1.stg4_816";
  // The hero's shots and slashes in the arena (as the combat tests play it).
  const std::string input = dir_ / "input.txt";
  std::ofstream(input) << "150 b2\n151\n165 b2\n166\n240 right\n312\n315 b3\n316\n330 b3\n331\n345 b3\n346\n"
                          "370 right\n390\n";
  // The fields in registration order: the header's, then the five areas'.
  struct FieldList : cFields {
    std::vector<std::pair<void*, int>> v;
    void Block(void* p, int n, int size) override {
      if (p)
        for (int i = 0; i < n; ++i) v.emplace_back(static_cast<char*>(p) + i * size, size);
    }
    void String(std::string&) override {}
  };
  auto fieldsOf = [](cStageData& s) {
    FieldList f;
    s.RegisterFields(f, nFileVersion);
    for (cStageIntSet& a : s.m_vArea) a.RegisterFields(f, nFileVersion);
    return f.v;
  };
  struct Run {
    std::string what, file;
    std::unique_ptr<PlayerProcess> p;
  };
  std::vector<Run> runs;
  {
    std::string from;
    ASSERT_TRUE(host::Utf8ToCp932(std::string(TW_BUILD_DIR) + "/sample-game/" + kArena, from));
    auto arena = std::make_unique<cStageData>();
    ASSERT_TRUE(arena->LoadFromFile(from.c_str()));
    // The arena as it is, and with every switch on that makes play read a
    // value it otherwise skips (scroll limits, time limit, auto-scroll,
    // carried status, every removal side).
    auto switched = std::make_unique<cStageData>(*arena);
    cStageData& w = *switched;
    w.m_bLimitLeft = w.m_bLimitRight = w.m_bLimitTop = w.m_bLimitBottom = 1;
    w.m_bTimeLimit = w.m_bAutoScrollX = w.m_bAutoScrollY = w.m_bCarryIn = w.m_bCarryOut = 1;
    w.m_nScrollSpeedX = 5;
    for (cStageIntSet& a : w.m_vArea) a.m_bLeft = a.m_bRight = a.m_bTop = a.m_bBottom = 1;
    const size_t n = fieldsOf(*arena).size();
    // TW_SWEEP_FIELDS="3,21" limits the sweep to those field numbers.
    const char* only = std::getenv("TW_SWEEP_FIELDS");
    auto wanted = [&](size_t f) {
      if (!only) return true;
      const std::string list = std::string(",") + only + ",";
      return list.find("," + std::to_string(f) + ",") != std::string::npos;
    };
    for (size_t i = 0; i < 2 * n; ++i) {
      if (!wanted(i % n)) continue;
      const cStageData& base = i < n ? *arena : *switched;
      for (int k = 0; k < 4; ++k) {
        auto s = std::make_unique<cStageData>(base);
        auto [p, size] = fieldsOf(*s)[i % n];
        std::string value;
        if (size == 4) {
          const int32_t v[] = {INT_MIN, -1, 0, INT_MAX};
          *static_cast<int32_t*>(p) = v[k];
          value = std::to_string(v[k]);
        } else {
          const double v[] = {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e308};
          *static_cast<double*>(p) = v[k];
          value = std::to_string(v[k]);
        }
        Run r;
        r.what = std::string(i < n ? "" : "switched ") + "field " + std::to_string(i % n) + " = " + value;
        r.file = "data/stg4/sweep" + std::to_string(i) + "_" + std::to_string(k) + ".stg4_816";
        std::string to;
        ASSERT_TRUE(host::Utf8ToCp932(dir_ / r.file, to));
        ASSERT_TRUE(s->SaveToFile(to.c_str()));
        runs.push_back(std::move(r));
      }
    }
  }
  const char* jobsEnv = std::getenv("TW_SWEEP_JOBS");
  const size_t jobs = jobsEnv ? std::max(1, std::atoi(jobsEnv)) : 4;
  int played = 0, refused = 0;
  auto finish = [&](Run& r) {
    const int status = r.p->Wait(std::chrono::milliseconds(120 * 1000));
    const std::string err = r.p->Stderr();
    const bool report = err.find("runtime error") != std::string::npos || err.find("Sanitizer") != std::string::npos;
    const std::string name = r.file.substr(r.file.rfind('/') + 1);
    const bool named = err.find(name + kReadFailed) != std::string::npos;
    if (status == 0 && !report) ++played;
    else if (status == 1 && named && !report) ++refused;
    else ADD_FAILURE() << r.what << ": status " << status << "\n" << err;
    r.p.reset();
  };
  size_t next = 0, done = 0;
  while (done < runs.size()) {
    while (next < runs.size() && next - done < jobs) {
      Run& r = runs[next];
      r.p = std::make_unique<PlayerProcess>(
          dir_.path(), std::vector<std::string>{"--headless", "--frames", "400", "--input", input, r.file},
          std::vector<std::string>{"TW_LOCK_FILE=" + (dir_ / "lock" + std::to_string(next))});
      ++next;
    }
    finish(runs[done++]);
  }
  std::printf("header sweep: %zu runs, %d played, %d refused\n", runs.size(), played, refused);
}

// A stage whose characters hold a loop of 64,998 repetitions of one command
// (two under the limit of an unrolled flow): the hero and three computer
// characters.
void AddLoopedCharacters(cStageData& s, const cFlow& looped) {
  OwnHero(s).m_vFlow.push_back(looped);
  int placed = 0;
  for (const cCharaDef& entry : s.m_vPalCharas) {
    if (placed == 3) break;
    if (entry.m_nControl == 0 || entry.m_nGraphicNo == 0 || entry.m_bBlockChara) continue;
    cCharaDef d = entry;
    d.m_nInheritKind = 0;
    d.m_nX = static_cast<int16_t>(8 + 3 * placed);
    d.m_nY = 11;
    d.m_nDropItem = -1;
    d.m_vFlow.push_back(looped);
    s.m_vPlacedCharas.push_back(d);
    ++placed;
  }
  ASSERT_EQ(placed, 3);
}

// The stage starts and plays: the loops unroll in time linear in the result,
// once per definition. No timing is asserted; only a hang fails.
TEST_F(HostileStage, LoopJustUnderTheCommandLimitStartsTheStage) {
  Edit([&](cStageData& s) { AddLoopedCharacters(s, IdleFlow({Cmd(39, {64998, 1}), Cmd(1)})); });
  PlayerProcess p(dir_.path(), {"--headless", "--frames", "60", kStage});
  EXPECT_EQ(p.Wait(), 0) << p.Stderr();
}

// A layer's picture beyond the picture bound (8192 x 8192: 256 MB of pixels,
// seven of them took 15 s and 5.8 GB to load) is refused from its header
// with a box that names it and says why; the stage plays without it.
TEST_F(HostileStage, LayerPictureBeyondTheBoundIsNamedAndLeftOut) {
  std::ofstream(dir_ / "bmp/back/Huge.png", std::ios::binary) << fixture::PngClaimingSize(8192, 8192);
  Edit([](cStageData& s) {
    s.m_vBgLayers.resize(7);
    for (cBgLayer& l : s.m_vBgLayers) {
      l.m_bShow = 1;
      l.m_bFill = 0;
      l.m_strImage = "bmp\\back\\Huge.png";
    }
  });
  PlayerProcess p(dir_.path(), {"--headless", "--frames", "30", kStage});
  EXPECT_EQ(p.Wait(), 0) << p.Stderr();
  EXPECT_NE(p.Stderr().find("画像 bmp/back/Huge.png が大きすぎます（8192 × 8192 ピクセル）。"), std::string::npos)
      << p.Stderr();
}

// A picture's metadata is no part of what its size bounds: the meadow
// backdrop as an indexed PNG with an 8 MB text chunk before its data (which
// was refused, the stage drawn without it) is drawn exactly as the same PNG
// without the chunk.
TEST_F(HostileStage, LayerPictureWithLargeMetadataIsDrawn) {
  host::DecodedImage meadow;
  ASSERT_TRUE(host::LoadImageFile(dir_ / "bmp/back/Meadow.bmp", meadow));
  ASSERT_EQ(meadow.indices.size(), static_cast<size_t>(meadow.width) * meadow.height);
  const std::vector<uint8_t> indices(meadow.indices.begin(), meadow.indices.end());
  const std::vector<uint8_t> png = fixture::IndexedPng(meadow.width, meadow.height, meadow.palette, indices);
  std::vector<uint8_t> text = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0};
  text.resize(8u << 20, 'x');
  const std::vector<uint8_t> files[2] = {png, fixture::WithChunkBeforeIdat(png, fixture::PngChunk("tEXt", text))};
  std::map<int, host::DecodedImage> shots[2];
  for (int i = 0; i < 2; ++i) {
    std::ofstream(dir_ / "bmp/back/Meadow.bmp", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(files[i].data()), static_cast<std::streamsize>(files[i].size()));
    shots[i] = e2e::PicturesAt(dir_.path(), {kMeadowWalk}, {60});
  }
  ASSERT_EQ(shots[0].count(60) + shots[1].count(60), 2u);
  const host::DecodedImage &plain = shots[0].at(60), &withText = shots[1].at(60);
  ASSERT_EQ(plain.pixels.size(), withText.pixels.size());
  EXPECT_TRUE(std::equal(plain.pixels.begin(), plain.pixels.end(), withText.pixels.begin()));
}

// A backdrop saved by another program at 16 bits a sample draws as the same
// picture at 8: interlaced (its rows came out mixed across the passes, off
// by up to 250) and with a colour profile the decoder does not know as sRGB
// (drawn as linear light, up to 72 levels lighter).
TEST_F(HostileStage, SixteenBitBackdropsDrawAsTheirEightBitTwin) {
  host::DecodedImage meadow;
  ASSERT_TRUE(host::LoadImageFile(dir_ / "bmp/back/Meadow.bmp", meadow));
  std::vector<uint16_t> eight, sixteen;
  for (uint32_t p : meadow.pixels) {
    for (int shift : {16, 8, 0}) {
      eight.push_back(static_cast<uint16_t>(p >> shift & 0xFF));
      sixteen.push_back(static_cast<uint16_t>((p >> shift & 0xFF) * 257));
    }
  }
  const int w = meadow.width, h = meadow.height;
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
  } cases[] = {
      {"8-bit", fixture::WrittenPng(w, h, 8, PNG_COLOR_TYPE_RGB, false, eight)},
      {"16-bit interlaced", fixture::WrittenPng(w, h, 16, PNG_COLOR_TYPE_RGB, true, sixteen)},
      {"16-bit with a profile",
       fixture::WrittenPng(w, h, 16, PNG_COLOR_TYPE_RGB, false, sixteen, {fixture::UnknownProfileChunk()})},
  };
  std::vector<host::DecodedImage> shots;
  for (const Case& c : cases) {
    ASSERT_FALSE(c.file.empty()) << c.name;
    std::ofstream(dir_ / "bmp/back/Meadow.bmp", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(c.file.data()), static_cast<std::streamsize>(c.file.size()));
    std::map<int, host::DecodedImage> shot = e2e::PicturesAt(dir_.path(), {kMeadowWalk}, {60});
    ASSERT_EQ(shot.count(60), 1u) << c.name;
    shots.push_back(shot.at(60));
  }
  for (size_t i = 1; i < shots.size(); ++i) {
    ASSERT_EQ(shots[i].pixels.size(), shots[0].pixels.size()) << cases[i].name;
    EXPECT_TRUE(std::equal(shots[0].pixels.begin(), shots[0].pixels.end(), shots[i].pixels.begin())) << cases[i].name;
  }
}

// Pictures are read to their decoders' own ends, however much metadata
// comes first: the meadow backdrop as a JPEG with a camera's APP1 and APP2
// before its frame (drawn to its first rows, grey below, and counted as
// drawn) and the items as an indexed PNG with a 5 MB colour profile (the run
// ended: "bmp/Item.bmp の読み込みに失敗！") are drawn exactly as the same
// pictures without them.
TEST_F(HostileStage, PicturesWithLargeMetadataAreDrawnWhole) {
  host::DecodedImage meadow, item;
  ASSERT_TRUE(host::LoadImageFile(dir_ / "bmp/back/Meadow.bmp", meadow));
  ASSERT_TRUE(host::LoadImageFile(dir_ / "bmp/Item.bmp", item));
  ASSERT_EQ(item.indices.size(), static_cast<size_t>(item.width) * item.height);
  // The backdrop with a fine grain, so that its coded data runs well past the first 64 KB.
  std::vector<uint32_t> grain(meadow.pixels.begin(), meadow.pixels.end());
  for (size_t i = 0; i < grain.size(); ++i) grain[i] ^= (static_cast<uint32_t>(i * 2654435761u) >> 8) & 0x0F0F0F;
  std::vector<uint8_t> jpg;
  ASSERT_TRUE(host::EncodeJpeg(grain.data(), meadow.width, meadow.height, 100, jpg));
  std::vector<uint8_t> camera;
  for (const auto& [marker, bytes] : {std::pair<uint8_t, size_t>{0xE1, 40 << 10}, {0xE2, 30 << 10}}) {
    camera.insert(camera.end(), {0xFF, marker, static_cast<uint8_t>((bytes + 2) >> 8), static_cast<uint8_t>(bytes + 2)});
    camera.resize(camera.size() + bytes, marker);
  }
  std::vector<uint8_t> jpgWithCamera = jpg;
  jpgWithCamera.insert(jpgWithCamera.begin() + 2, camera.begin(), camera.end());
  const std::vector<uint8_t> png = fixture::IndexedPng(item.width, item.height, item.palette,
                                                       std::vector<uint8_t>(item.indices.begin(), item.indices.end()));
  std::vector<uint8_t> profile = {'I', 'C', 'C', 0, 0};
  profile.resize(5u << 20, 0x5A);
  const std::vector<uint8_t> iccp = fixture::PngChunk("iCCP", profile);
  std::vector<uint8_t> pngWithProfile = png;
  pngWithProfile.insert(pngWithProfile.begin() + 33, iccp.begin(), iccp.end());  // right after IHDR
  auto put = [this](const char* name, const std::vector<uint8_t>& bytes) {
    std::ofstream(dir_ / name, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  };
  std::map<int, host::DecodedImage> shots[2];
  for (int i = 0; i < 2; ++i) {
    put("bmp/back/Meadow.bmp", i == 0 ? jpg : jpgWithCamera);
    put("bmp/Item.bmp", i == 0 ? png : pngWithProfile);
    shots[i] = e2e::PicturesAt(dir_.path(), {kMeadowWalk}, {60});
  }
  ASSERT_EQ(shots[0].count(60) + shots[1].count(60), 2u);
  const host::DecodedImage &plain = shots[0].at(60), &withMetadata = shots[1].at(60);
  ASSERT_EQ(plain.pixels.size(), withMetadata.pixels.size());
  EXPECT_TRUE(std::equal(plain.pixels.begin(), plain.pixels.end(), withMetadata.pixels.begin()));
}

// Resident memory of a running process in MB, or -1 once it has gone.
long ResidentMb(pid_t pid) {
  std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
  long size = 0, resident = -1;
  if (!(statm >> size >> resident)) return -1;
  return resident * 4 / 1024;
}

// A close request (SIGTERM) at any point of the start, the stage's read and
// build included, ends the run in order, and soon: the unrolling of long
// loops looks for it as it goes. A request sent while the largest maps are
// made (2029 x 1000 takes 4 M cells, its rows padded) ends the run too.
TEST_F(HostileStage, CloseRequestDuringTheStartEndsTheRunInOrder) {
  // A close request ends a run within a few seconds: one that ends in order
  // takes a fraction of this, sanitizers included; one that finishes its map
  // first takes longer.
  constexpr auto kCloseGuard = std::chrono::seconds(5);
  struct Case {
    const char* what;
    std::function<void(cStageData&)> edit;
    std::vector<int> delaysMs;  // after the player's start, or after growing by 100 MB
    bool whileGrowing;
  } cases[] = {
      {"loops just under the command limit",
       [](cStageData& s) { AddLoopedCharacters(s, IdleFlow({Cmd(39, {64998, 1}), Cmd(1)})); }, {0, 500, 1500},
       false},
      {"a 2029 x 1000 map",
       [](cStageData& s) {
         s.m_nWidth = 2029;
         s.m_nHeight = 1000;
       },
       {0, 100}, false},
  };
  for (const Case& c : cases) {
    Edit(c.edit);
    for (int delayMs : c.delaysMs) {
      SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(delayMs) + " ms");
      std::filesystem::remove(dir_ / "Report_Game.txt");
      PlayerProcess p(dir_.path(), {"--headless", "--frames", "100000", kStage});
      // The report log is created once the player runs its own start-up.
      while (!std::filesystem::exists(dir_ / "Report_Game.txt") && p.Running())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      if (c.whileGrowing) {
        const long from = ResidentMb(p.Pid());
        while (p.Running() && ResidentMb(p.Pid()) < from + 100)
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(p.Running()) << p.Stderr();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
      p.Signal(SIGTERM);
      EXPECT_EQ(p.Wait(c.whileGrowing ? kCloseGuard : std::chrono::milliseconds(kHangGuardMs)), 128 + SIGTERM)
          << p.Stderr();
    }
  }
}

// A command stored in the set given, with the parameters given (the save fits
// their number to that set's table).
cFlowCmd SetCmd(int set, int type, std::vector<int32_t> params = {}) {
  cFlowCmd c;
  c.m_nSet = static_cast<int8_t>(set);
  c.m_nType = static_cast<int8_t>(type);
  c.m_vParam.assign(params.begin(), params.end());
  c.m_nTime = 1;
  return c;
}

// A stage-palette character entry that nothing places, holding `flow`.
void AddUnplacedEntry(cStageData& s, const cFlow& flow) {
  cCharaDef d = s.m_vPalCharas.At(1);
  d.m_nInheritKind = 0;
  d.m_vFlow.push_back(flow);
  s.m_vPalCharas.push_back(d);
}

// An item placed in the top left corner, out of the short walk's way,
// running `cmds` when taken.
void AddPlacedItem(cStageData& s, std::vector<cFlowCmd> cmds) {
  cItemDef d = s.m_vPalItems.size() > 1 ? s.m_vPalItems[1] : cItemDef();
  d.m_nInheritKind = 0;
  d.m_nX = 1;
  d.m_nY = 1;
  d.m_vCmd.assign(cmds.begin(), cmds.end());
  s.m_vPlacedItems.push_back(d);
}

// Flows unrolled past what a stage start can hold are refused where the
// stage is read, with words that say so: 200 flows of a 65,000-repetition
// loop on one character took 2 GB and seconds to start (and 600, all the
// memory), each flow under the limit of one flow. Wherever the character is:
// placed, or a stage-palette entry that nothing places yet.
TEST_F(HostileStage, FlowsUnrolledPastTheStageBoundAreRefused) {
  std::vector<cFlow> flows(200, IdleFlow({Cmd(39, {65000, 1}), Cmd(1)}));
  struct Case {
    const char* what;
    std::function<void(cStageData&)> edit;
  } cases[] = {
      {"the hero", [&](cStageData& s) { OwnHero(s).m_vFlow.assign(flows.begin(), flows.end()); }},
      {"an unplaced palette entry",
       [&](cStageData& s) {
         AddUnplacedEntry(s, flows[0]);
         s.m_vPalCharas.back().m_vFlow.assign(flows.begin(), flows.end());
       }},
      // Each under the character's bound, together over the stage's.
      {"four placed characters of five flows each",
       [&](cStageData& s) {
         cCharaDef d = s.m_vPalCharas.At(1);
         d.m_nInheritKind = 0;
         d.m_nControl = 1;
         d.m_nX = 10;
         d.m_nY = 2;
         d.m_vFlow.assign(flows.begin(), flows.begin() + 5);
         for (int i = 0; i < 4; ++i) s.m_vPlacedCharas.push_back(d);
       }},
  };
  for (const Case& c : cases) {
    Edit(c.edit);
    PlayerProcess p(dir_.path(), {"--headless", "--frames", "30", kStage});
    ExpectRefused(p, c.what);
    EXPECT_NE(p.Stderr().find("フローのループを展開したコマンドが多すぎます。"), std::string::npos)
        << c.what << "\n" << p.Stderr();
  }
}

// A stage's size is no sign of damage below any data file's 256 MB: the
// kit writes a message command with its longest text (5,119 bytes) in over
// 5 KB, so a stage within every bound of its read passes 64 MB and 1 KB a
// cell (which refused it as damaged from its ends) with some fourteen
// thousand of them. Written by the stage's own writer, it loads and plays.
TEST_F(HostileStage, StageOfLongMessagesPastSixtyFourMegabytesPlays) {
  long long oldBound = 0;
  Edit(
      [&](cStageData& s) {
        oldBound = (64LL << 20) + int64_t{s.m_nWidth} * s.m_nHeight * 1024;
        cFlowCmd say = Cmd(19);
        say.m_strText.assign(5000, 'a');
        AddUnplacedEntry(s, IdleFlow(std::vector<cFlowCmd>(static_cast<size_t>(oldBound / 5000) + 1, say)));
      },
      kMeadowWalk);
  const auto size = static_cast<long long>(std::filesystem::file_size(dir_ / kMeadowWalk));
  ASSERT_GT(size, oldBound);
  ASSERT_LT(size, 256LL << 20);
  PlayerProcess p(dir_.path(), {"--headless", "--frames", "60", kMeadowWalk});
  EXPECT_EQ(p.Wait(), 0) << p.Stderr();
  EXPECT_EQ(p.Stderr().find("破損"), std::string::npos) << p.Stderr();
}

// Loops whose blocks are only loops (unrolling one re-creates the next)
// used to spin the stage start for ever, wherever the flow was: a
// definition's flows are unrolled before anything is placed. Each of these
// stages starts and plays.
TEST_F(HostileStage, LoopsThatReCreateThemselvesLetTheStageStart) {
  const std::vector<cFlowCmd> nested = {Cmd(39, {2, 1}), Cmd(39, {2, 1}), Cmd(1)};
  struct Case {
    const char* what;
    std::function<void(cStageData&)> edit;
  } cases[] = {
      {"the hero's flow", [&](cStageData& s) { OwnHero(s).m_vFlow.push_back(IdleFlow(nested)); }},
      {"an unplaced palette entry", [&](cStageData& s) { AddUnplacedEntry(s, IdleFlow(nested)); }},
      {"an unplaced entry, inner loop over a loop",
       [&](cStageData& s) {
         AddUnplacedEntry(s, IdleFlow({Cmd(1), Cmd(39, {3, 2}), Cmd(39, {2, 1}), Cmd(39, {2, 1}), Cmd(1)}));
       }},
      {"a placed item's commands",
       [&](cStageData& s) { AddPlacedItem(s, {SetCmd(1, 24, {2, 1}), SetCmd(1, 24, {2, 1}), SetCmd(1, 0)}); }},
  };
  for (const Case& c : cases) {
    Edit(c.edit);
    PlayerProcess p(dir_.path(), {"--headless", "--frames", "30", kStage});
    EXPECT_EQ(p.Wait(), 0) << c.what << "\n" << p.Stderr();
  }
}

// A flow runs every command by the character set's table and an item by the
// item set's, whatever set the command was stored in, and reads parameters by
// the number that executor reads: a command of the other set can hold fewer,
// which ended the run in play with a box naming no file ("err V[0] ( 0 , 4 )").
// Such a command is refused where the stage is read; one that holds all its
// executor reads (the values read first decide the rest) still plays.
TEST_F(HostileStage, CommandsHoldingFewerParametersThanTheyReadAreRefused) {
  auto inFlow = [](cFlowCmd cmd) {
    return [cmd](cStageData& s) { OwnHero(s).m_vFlow.push_back(IdleFlow({cmd})); };
  };
  auto inItem = [](cFlowCmd cmd) { return [cmd](cStageData& s) { AddPlacedItem(s, {cmd}); }; };
  // The item set's flow change, adding a flow that holds `cmd`.
  auto inGivenFlow = [](cFlowCmd cmd) {
    return [cmd](cStageData& s) {
      cFlowCmd change = SetCmd(1, 1, {0, 0});
      change.m_vFlow.push_back(IdleFlow({cmd}));
      cItemDef d = s.m_vPalItems.At(1);
      d.m_nInheritKind = 0;
      d.m_vCmd.assign(1, change);
      s.m_vPalItems.push_back(d);
    };
  };
  struct Case {
    const char* what;
    std::function<void(cStageData&)> edit;
    int status;
  } cases[] = {
      // Item type 25 has no row: no parameters; the item-get command reads one.
      {"flow: item set 25", inFlow(SetCmd(1, 25)), 1},
      // Item type 19 (background, 2) run as the message (reads 16 or 18).
      {"flow: item set 19", inFlow(SetCmd(1, 19)), 1},
      // Item type 16 (screen effect, 3) run as the flow operation: scope 2
      // reads a fourth.
      {"flow: item set 16, scope 2", inFlow(SetCmd(1, 16, {0, 2, 0})), 1},
      {"flow: item set 16, scope 1", inFlow(SetCmd(1, 16, {0, 1, 0})), 0},
      // Item type 9 (vanish, 3) run as the facing change (reads 1).
      {"flow: item set 9", inFlow(SetCmd(1, 9, {1, 0, 0})), 0},
      // Character type 17 (stage clear, 9) run as the picture (reads 14 or 15).
      {"item: character set 17", inItem(SetCmd(0, 17)), 1},
      // Character type 1 (wait, none) run as the flow change (reads 2).
      {"item: character set 1", inItem(SetCmd(0, 1)), 1},
      // Character type 10 (jump, 5) run as the item get (reads 2).
      {"item: character set 10", inItem(SetCmd(0, 10, {1, 0, 0, 0, 0})), 0},
      {"given flow: item set 25", inGivenFlow(SetCmd(1, 25)), 1},
      {"given flow: item set 9", inGivenFlow(SetCmd(1, 9, {1, 0, 0})), 0},
  };
  for (const Case& c : cases) {
    Edit(c.edit);
    PlayerProcess p(dir_.path(), {"--headless", "--frames", "30", kStage});
    if (c.status == 1) ExpectRefused(p, c.what);
    else EXPECT_EQ(p.Wait(), 0) << c.what << "\n" << p.Stderr();
  }
}

// A hero whose flow toggles the cells of a 2048 x 1024 map in volleys: a
// block summon in toggle mode, in the lightning formation (lines of 127
// blocks a cell apart), moved off to the right of the view and down to the
// middle rows, so that every cell is inside the map and none is where the
// hero stands. A toggle costs what it does, not what the attempt did before
// it: the first volley of 127 x 1024 cells takes about eight times the work
// of one of 127 x 128. When each toggle looked through every cell toggled
// so far, the larger took some sixty times as much (seconds of one frame,
// and more than a minute for a run of a few volleys). Judged by the frame thread's own work in
// each run's worst frame (the volley's), from --fps-report.
TEST_F(HostileStage, TogglesOfAFrameDoNotGrowWithTheAttempt) {
  // Only against a hang: each run takes a few seconds where the search
  // through the toggled cells took minutes.
  constexpr auto kGuard = std::chrono::seconds(60);
  auto volley = [this, kGuard](int lines) -> double {
    Edit([lines](cStageData& s) {
      s.m_nWidth = 2048;
      s.m_nHeight = 1024;
      s.m_bIntroBanner = s.m_bIntroBanner2 = 0;  // play from the first frames
      cBlockDef wall;
      wall.Reset();
      wall.m_nGraphicNo = 1;
      s.m_vPalBlocks.push_back(wall);
      cFlowCmd toggle = Cmd(13);
      toggle.m_nTime = 0;  // fires at once: the flow starts again on every frame
      cEdShot& shot = toggle.m_pShot.Create();
      ShotPerRow(shot) = 127;
      ShotFormation(shot) = 3;  // lightning
      ShotFormParam(shot, 1) = static_cast<int16_t>(lines);
      ShotFormParam(shot, 2) = 2;  // 32 pixels apart
      ShotFormTarget(shot) = 2;    // around the hero itself
      ShotDirCode(shot) = 3;       // rightward
      shot.m_nOffsetX = 1000;      // 31 cells right of the view's left side
      shot.m_nOffsetY = 16000;     // the middle rows
      SummonPalette(shot) = 1;
      SummonIndex(shot) = static_cast<int16_t>(s.m_vPalBlocks.size() - 1);
      SummonBlockMode(shot) = 2;
      cFlow always;
      always.m_nTrigger = 0;
      always.m_vCmd.assign(1, toggle);
      OwnHero(s).m_vFlow.push_back(always);
    });
    // The first volley comes on frame 12.
    PlayerProcess p(dir_.path(), {"--headless", "--frames", "20", "--fps-report", kStage});
    const auto until = std::chrono::steady_clock::now() + kGuard;
    while (p.Running() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(p.Running()) << "still running after " << kGuard.count() << " s, at frame " << p.Frames();
    EXPECT_EQ(p.Wait(), 0) << p.Stderr();
    const std::string out = p.Stdout();
    const size_t at = out.find(" max_ms ");
    double ms = 0;
    EXPECT_TRUE(at != std::string::npos && std::sscanf(out.c_str() + at, " max_ms %lf", &ms) == 1) << out;
    return ms;
  };
  const double eighth = volley(128), whole = volley(1024);
  ASSERT_GT(eighth, 0);
  // Eight times the toggles: about eight times the work, far from sixty-four.
  // Both bounds are wide: a frame's work is measured on a busy machine, and
  // the smaller volley's frame holds the frame's other work too.
  EXPECT_GT(whole / eighth, 2.0) << eighth << " ms, then " << whole << " ms";
  EXPECT_LT(whole / eighth, 20.0) << eighth << " ms, then " << whole << " ms";
}

}  // namespace e2e_hostile_stage_e2e_test
