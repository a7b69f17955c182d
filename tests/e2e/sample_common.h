#pragma once
// The sample game's database and common palette as the player loads them,
// for the tests that read the written game (run inside its folder).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "records/block_def.h"
#include "records/chara_def.h"
#include "records/database.h"
#include "records/item_def.h"
#include "records/load_env.h"
#include "records/palette_data.h"
#include "records/project_load.h"
#include "records/stage_data.h"
#include "records/system_data.h"
#include "records/world_map.h"

namespace e2e {

// The sample game the build wrote.
inline const std::string kGame = std::string(TW_BUILD_DIR) + "/sample-game";

// Runs the body inside the sample game's folder: game paths are relative.
class InGameFolder {
 public:
  InGameFolder() : m_old(std::filesystem::current_path()) { std::filesystem::current_path(kGame); }
  ~InGameFolder() { std::filesystem::current_path(m_old); }

 private:
  std::filesystem::path m_old;
};

struct SampleCommon {
  // The stage in play while the common palette loads: one default entry in
  // each list, as at start-up.
  std::vector<cBlockDef> noBlocks = std::vector<cBlockDef>(1);
  std::vector<cCharaDef> noCharas = std::vector<cCharaDef>(1);
  std::vector<cItemDef> noItems = std::vector<cItemDef>(1);
  cLoadEnv env;
  cPaletteData common;

  // Database, then data\CommonPalette.cplt4; 1 on success.
  int Load() {
    if (Database.Load() != 1) return 0;
    Database.FillLoadEnv(env);
    env.stage = {&noBlocks, &noCharas, &noItems};
    return LoadCommonPalette(common, env);
  }
};

// The stage files of a world or course entry: its file, then "-2", "-3", ...
// while such a part exists, as the play scene looks for further parts.
inline std::vector<std::string> StageParts(const std::string& file) {
  std::vector<std::string> out;
  const size_t dash = file.rfind('-'), dot = file.find('.', dash == std::string::npos ? 0 : dash);
  if (dash == std::string::npos || dot == std::string::npos) return {file};
  for (int part = 1;; ++part) {
    const std::string name = file.substr(0, dash + 1) + std::to_string(part) + file.substr(dot);
    if (!std::filesystem::exists("data/stg4/" + name)) break;
    out.push_back(name);
  }
  return out;
}

// The stages a player meets, sorted and each once: every world of the map
// with its further parts, and the challenge course (stages "c01" on, as
// many as the system lists). Empty when the map or the system data does
// not load.
inline std::vector<std::string> StagesAPlayerMeets() {
  cWorldMapData w;
  cSystemData sys;
  if (w.LoadFromFile("data\\WorldMap.dat") != 1 || sys.LoadFromFile("data\\System.dat") != 1) return {};
  std::vector<std::string> files;
  for (const cWorldPoint& p : w.m_vPoint)
    for (const cWorldEntry& e : p.m_vEntry)
      if (e.m_nEntryKind == WORLD_ENTRY_WORLD)
        for (const std::string& f : StageParts(e.m_strStageFile)) files.push_back(f);
  for (int n = 1; n <= sys.m_nChallengeStages; ++n) {
    char first[32];
    std::snprintf(first, sizeof first, "c%02d-1.stg4_816", n);
    for (const std::string& f : StageParts(first)) files.push_back(f);
  }
  std::sort(files.begin(), files.end());
  files.erase(std::unique(files.begin(), files.end()), files.end());
  return files;
}

// A stage's blocks by cell, as the hero meets them on his way. Blocks that
// wait for a condition are left out (they are not there at the start).
class StageGrid {
 public:
  explicit StageGrid(const cStageData& s)
      : m_w(s.m_nWidth), m_h(s.m_nHeight), m_hit(static_cast<size_t>(std::max(m_w * m_h, 0)), 0) {
    for (const cBlockDef& b : s.m_vPlacedBlocks)
      if (b.m_vCond.empty() && b.m_nX >= 0 && b.m_nX < m_w && b.m_nY >= 0 && b.m_nY < m_h)
        m_hit[static_cast<size_t>(b.m_nY * m_w + b.m_nX)] = b.m_nHitKind;
  }
  int Width() const { return m_w; }
  int Height() const { return m_h; }
  // 0 nothing to stand on (empty, ladder, water), 1 solid, 2 deadly.
  int Hit(int x, int y) const {
    return x >= 0 && x < m_w && y >= 0 && y < m_h ? m_hit[static_cast<size_t>(y * m_w + x)] : 0;
  }
  // The first row at or below `y` in column x with something to stand on,
  // or -1.
  int GroundBelow(int x, int y) const {
    for (int r = std::max(y, 0); r < m_h; ++r)
      if (Hit(x, r)) return r;
    return -1;
  }
  // The row of the block the hero stands on in column x when he comes from
  // a floor on row `floor`: what he lands on walking or falling, or a wall
  // of up to two blocks that he climbs; -1 when he meets a deadly block or
  // falls out of the stage there.
  int Top(int x, int floor) const {
    int r = GroundBelow(x, floor);
    if (r < 0 || Hit(x, r) == 2) return -1;
    while (r - 1 >= floor - 2 && Hit(x, r - 1) == 1) --r;
    if (Hit(x, r - 1) == 2) return -1;
    return r;
  }

 private:
  int m_w, m_h;
  std::vector<uint8_t> m_hit;
};

}  // namespace e2e
