// One stage of the sample game through the real player in each renderer
// profile: the hills with their eight background layers, the hero walking
// right and jumping. Direct3D, 8-bit DirectDraw (palette numbers shown
// through the palette) and 32-bit DirectDraw draw the same play field, with
// the status bar on top.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/image_file.h"
#include "player_process.h"

namespace e2e_play_profiles_e2e_test {

using e2e::Pixel;
using e2e::PlayerProcess;
using e2e::ReadFile;
using e2e::TempDir;

TEST(PlayProfilesE2E, TheHillsLookTheSameInEveryProfile) {
  struct Profile {
    const char* name;
    const char* ini;
  } profiles[] = {
      {"Direct3D", "Direct3D=1\nWindowMode=1\nBpp=0\n"},
      {"DirectDraw 8 bits", "Direct3D=0\nWindowMode=0\nBpp=8\n"},
      {"DirectDraw 32 bits", "Direct3D=0\nWindowMode=0\nBpp=32\n"},
  };
  std::vector<host::DecodedImage> shots;
  for (const Profile& pr : profiles) {
    TempDir dir;
    std::filesystem::copy(std::string(TW_BUILD_DIR) + "/sample-game", dir.path(),
                          std::filesystem::copy_options::recursive);
    std::ofstream(dir / "System.ini") << pr.ini << "VSync=2\nShowFps=0\nDD_VideoStretch=0\nExit\n";
    std::ofstream(dir / "input.txt") << "100 right\n200 right b1\n230 right\n";
    PlayerProcess p(dir.path(), {"--headless", "--frames", "300", "--input", dir / "input.txt", "--screenshot",
                                 dir / "shot.png", "data/stg4/w02-1.stg4_816"});
    ASSERT_EQ(p.Wait(), 0) << pr.name << "\n" << p.Stderr();
    const bool d3d = ReadFile(dir / "Report_Game.txt").find("Device HAL") != std::string::npos;
    EXPECT_EQ(d3d, std::string(pr.name) == "Direct3D") << pr.name;
    host::DecodedImage shot;
    ASSERT_TRUE(host::LoadImageFile(dir / "shot.png", shot)) << pr.name;
    ASSERT_EQ(shot.width, 640);
    ASSERT_EQ(shot.height, 480);
    host::DecodedImage bar;
    ASSERT_TRUE(host::LoadImageFile(dir / "bmp/StatusWindow.bmp", bar)) << pr.name;
    for (int x : {1, 30, 639}) EXPECT_EQ(Pixel(shot, x, 1), Pixel(bar, x, 1)) << pr.name << " at " << x;
    shots.push_back(std::move(shot));
  }
  // The field between the status bar and the hint line: text is drawn by
  // each profile's own font path, everything else is the same picture.
  for (size_t i = 1; i < shots.size(); ++i) {
    int differ = 0;
    for (int y = 24; y < 448; ++y)
      for (int x = 0; x < 640; ++x) differ += Pixel(shots[i], x, y) != Pixel(shots[0], x, y);
    EXPECT_LT(differ, 640 * 424 / 200) << profiles[i].name;
  }
}

}  // namespace e2e_play_profiles_e2e_test
