// The front end on the sample game: the title after its fade-in, and a visit
// to the options that changes the music switch and the volume and leaves
// them in user_data\Option.dat.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "player_process.h"

namespace e2e_front_e2e_test {

using e2e::LoadPicture;
using e2e::CopySample;
using e2e::PlayerProcess;
using e2e::ReadFile;
using e2e::TempDir;

TEST(FrontE2E, TitleShowsItsPictureOnceFadedIn) {
  TempDir dir;
  CopySample(dir);
  PlayerProcess p(dir.path(), {"--headless", "--frames", "15", "--screenshot", dir / "title.png"});
  ASSERT_EQ(p.Wait(), 0) << p.Stderr();
  host::DecodedImage shot = LoadPicture(dir / "title.png");
  host::DecodedImage title = LoadPicture(dir / "bmp/Title.bmp");
  ASSERT_EQ(shot.width, 640);
  ASSERT_EQ(shot.height, 480);
  ASSERT_EQ(title.pixels.size(), shot.pixels.size());
  // The title picture fills the screen; the menu and its cursor cover a little.
  size_t same = 0;
  for (size_t i = 0; i < shot.pixels.size(); ++i) same += (shot.pixels[i] & 0xFFFFFF) == (title.pixels[i] & 0xFFFFFF);
  EXPECT_GT(same, shot.pixels.size() * 9 / 10);
}

TEST(FrontE2E, OptionsChangeMusicAndVolumeAndSaveThem) {
  TempDir dir;
  CopySample(dir);
  // Title: five times down to the options, button 1. Options (faded in by
  // frame 62): the music row, up to switch it off, confirm; the volume row,
  // down one step, confirm; button 2 back to the title.
  std::ofstream(dir / "input.txt") << "20 down\n21\n24 down\n25\n28 down\n29\n32 down\n33\n36 down\n37\n40 b1\n41\n"
                                      "70 down\n71\n74 b1\n75\n78 up\n79\n82 b1\n83\n"
                                      "86 down\n87\n90 b1\n91\n94 down\n95\n98 b1\n99\n102 b2\n103\n";
  PlayerProcess p(dir.path(), {"--headless", "--frames", "130", "--input", dir / "input.txt"});
  ASSERT_EQ(p.Wait(), 0) << p.Stderr();
  const std::string option = ReadFile(dir / "user_data/Option.dat");
  // Version 816, the record's five fields: palette 0, music 0, volume 6 (from 7),
  // ranking mode 0, the name.
  const std::string want = std::string("\x30\x03\x00\x00\x04\x00\x00\x00", 8) +
                           std::string("\x00\x00\x00\x00\x00\x00\x00\x00\x06\x00\x00\x00\x00\x00\x00\x00", 16);
  ASSERT_GE(option.size(), want.size());
  EXPECT_EQ(option.substr(0, want.size()), want);
}

}  // namespace e2e_front_e2e_test
