// A run that ends because of an error ends in order with exit status 1: an
// image a scene cannot load, a world map naming a stage flag past the save's
// flags (the checked access reports the bad index and closes).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/cp932.h"
#include "player_process.h"
#include "records/world_map.h"

namespace {

using e2e::PlayerProcess;
using e2e::ReadFile;
using e2e::TempDir;

void CopySample(const std::string& to) {
  std::filesystem::copy(std::string(TW_BUILD_DIR) + "/sample-game", to, std::filesystem::copy_options::recursive);
}

TEST(FatalE2E, ImageTheTitleNeedsIsMissing) {
  TempDir dir;
  CopySample(dir / "game");
  std::filesystem::remove(dir / "game/bmp/Title.bmp");
  PlayerProcess p(dir / "game", {"--headless", "--frames", "60"});
  EXPECT_EQ(p.Wait(), 1) << p.Stderr();
}

TEST(FatalE2E, BadIndexFromTheWorldMapEndsTheRunWithAnError) {
  TempDir dir;
  const std::string game = dir / "game";
  CopySample(game);
  {
    // Every world names stage flag 5000, past the save's 1000 flags.
    std::string path;
    ASSERT_TRUE(host::Utf8ToCp932(game + "/data/WorldMap.dat", path));
    cWorldMapData map;
    ASSERT_TRUE(map.LoadFromFile(path.c_str()));
    for (cWorldPoint& p : map.m_vPoint)
      for (cWorldEntry& e : p.m_vEntry) e.m_nStageNo = 5000;
    ASSERT_TRUE(map.SaveToFile(path.c_str()));
  }
  // Title: button 1 on "new story"; the map tests the worlds' flags.
  std::ofstream(game + "/input.txt") << "20 b1\n21\n";
  PlayerProcess p(game, {"--headless", "--frames", "200", "--input", game + "/input.txt"});
  EXPECT_EQ(p.Wait(), 1) << p.Stderr();
  EXPECT_NE(ReadFile(game + "/Report_Game.txt").find("err V[5000]"), std::string::npos);
  // Not a silent close: the report is shown in a box.
  EXPECT_NE(p.Stderr().find("err V[5000]"), std::string::npos) << p.Stderr();
}

}  // namespace
