// The story's front end on the sample game: a new story opens the world map,
// button 2 the world menu, and saving there writes the first story slot.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "player_process.h"

namespace {

using e2e::PlayerProcess;
using e2e::ReadFile;
using e2e::TempDir;

constexpr int kTimeoutMs = 60000;

TEST(WorldE2E, NewStoryMapMenuAndSave) {
  TempDir dir;
  std::filesystem::copy(std::string(TW_BUILD_DIR) + "/sample-game", dir.path(),
                        std::filesystem::copy_options::recursive);
  // Title (faded in by frame 11): button 1 on "new story". World map (faded
  // in by about frame 45): button 2. World menu (about frame 70): button 1
  // on "save", button 1 on slot 1, up to "save", button 1.
  std::ofstream(dir / "input.txt") << "20 b1\n21\n60 b2\n61\n90 b1\n91\n94 b1\n95\n98 up\n99\n102 b1\n103\n";
  PlayerProcess p(dir.path(), {"--headless", "--frames", "115", "--input", dir / "input.txt"});
  ASSERT_EQ(p.Wait(kTimeoutMs), 0) << p.Stderr();
  const std::string save = ReadFile(dir / "user_data/story/Story01.dat");
  ASSERT_GE(save.size(), 4u);
  EXPECT_EQ(save.substr(0, 4), std::string("\x30\x03\x00\x00", 4));  // version 816
  // After the block count and the carried flag, the map position of a new
  // story: the map's start cell (11, 14).
  ASSERT_GE(save.size(), 20u);
  EXPECT_EQ(save.substr(12, 8), std::string("\x0b\x00\x00\x00\x0e\x00\x00\x00", 8));
}

}  // namespace
