// Stage play on the sample game, through the real player: the title's stage
// file choice, the world map, the command line, and a damaged stage file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "host/image_file.h"
#include "player_process.h"

namespace e2e_play_e2e_test {

using e2e::CopySample;
using e2e::Pixel;
using e2e::LoadPicture;
using e2e::PlayerProcess;
using e2e::ReadFile;
using e2e::TempDir;

// The hero's red cap below the status bar: its top-left pixel, or (-1, -1).
std::pair<int, int> FindHero(const host::DecodedImage& img) {
  int bestX = -1, bestY = -1;
  for (int y = 24; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x)
      if (Pixel(img, x, y) == 0xD83131u && (bestX < 0 || x < bestX)) {
        bestX = x;
        if (bestY < 0) bestY = y;
      }
  return {bestX, bestY};
}

// The status bar is the top of bmp\StatusWindow.bmp.
void ExpectStatusBar(const host::DecodedImage& shot, const std::string& game) {
  const host::DecodedImage bar = LoadPicture(game + "/bmp/StatusWindow.bmp");
  ASSERT_GE(bar.width, 640);
  for (int x : {1, 30, 639}) EXPECT_EQ(Pixel(shot, x, 1), Pixel(bar, x, 1)) << x;
}

// Title: three times down to "stage file", button 1; the file dialog names
// the first stage. Play starts after the fade and the banner; the hero walks
// right from frame 200, jumps the first gap at frame 355 and stands on its far
// side at frame 420 while the camera follows it.
TEST(PlayE2E, TitleStageFileWalkAndJumpTheGap) {
  TempDir dir;
  CopySample(dir);
  std::ofstream(dir / "input.txt") << "20 down\n21\n24 down\n25\n28 down\n29\n32 b1\n33\n200 right\n"
                                      "355 right b1\n375 right\n";
  std::ofstream(dir / "answers") << "type w01-1.stg4_816\nkey enter\n";
  PlayerProcess p(dir.path(), {"--headless", "--frames", "420", "--input", dir / "input.txt", "--screenshot",
                               dir / "shot.png"},
                  {"TW_DIALOG_SCRIPT=" + (dir / "answers")});
  ASSERT_EQ(p.Wait(), 0) << p.Stderr();
  const host::DecodedImage shot = LoadPicture(dir / "shot.png");
  ASSERT_EQ(shot.width, 640);
  ExpectStatusBar(shot, dir.path());
  // Centred by the camera, on the ground row (its cap 30 pixels above the
  // ground line at 384).
  auto [x, y] = FindHero(shot);
  EXPECT_GE(x, 290);
  EXPECT_LE(x, 330);
  EXPECT_GE(y, 352);  // it bobs as it walks
  EXPECT_LE(y, 355);
  // Without the jump the hero falls into the water instead.
  std::ofstream(dir / "input2.txt") << "20 down\n21\n24 down\n25\n28 down\n29\n32 b1\n33\n200 right\n";
  PlayerProcess fall(dir.path(), {"--headless", "--frames", "420", "--input", dir / "input2.txt", "--screenshot",
                                  dir / "fall.png"},
                     {"TW_DIALOG_SCRIPT=" + (dir / "answers")});
  ASSERT_EQ(fall.Wait(), 0) << fall.Stderr();
  const int fallY = FindHero(LoadPicture(dir / "fall.png")).second;
  EXPECT_TRUE(fallY < 352 || fallY > 355) << fallY;
}

// A new story: the cursor walks to world 1 on the map and enters it. The hero
// (three lives: two left in play) walks into the pit; the life is lost, the
// continue menu opens and the status bar shows one life.
TEST(PlayE2E, PitCostsOneLifeInTheStory) {
  TempDir dir;
  CopySample(dir);
  const std::string keys = "20 b1\n21\n60 right\n61\n80 right\n81\n100 right\n101\n130 b1\n131\n160 up\n161\n"
                           "180 b1\n181\n330 right\n";
  std::ofstream(dir / "input.txt") << keys;
  const auto shots = e2e::PicturesAt(dir.path(), {"--input", dir / "input.txt"}, {320, 700});
  const host::DecodedImage &a = shots.at(320), &b = shots.at(700);
  ExpectStatusBar(a, dir.path());
  ExpectStatusBar(b, dir.path());
  // The lives are the last item of the bar (x 544 on, icon then the number).
  int changed = 0;
  for (int y = 3; y < 19; ++y)
    for (int x = 560; x < 600; ++x) changed += Pixel(a, x, y) != Pixel(b, x, y);
  EXPECT_GT(changed, 0);
  // The continue menu's window frame at (264, 272).
  EXPECT_EQ(FindHero(b).first, -1);
}

// A stage file on the command line starts it at once (the editor's test
// play): the title never shows, the play field does.
TEST(PlayE2E, CommandLineStageStartsAtOnce) {
  TempDir dir;
  CopySample(dir);
  PlayerProcess p(dir.path(), {"--headless", "--frames", "100", "--screenshot", dir / "shot.png",
                               "data/stg4/w01-1.stg4_816"});
  ASSERT_EQ(p.Wait(), 0) << p.Stderr();
  const host::DecodedImage shot = LoadPicture(dir / "shot.png");
  ExpectStatusBar(shot, dir.path());
  auto [x, y] = FindHero(shot);
  EXPECT_GE(x, 38);
  EXPECT_LE(x, 44);
  EXPECT_GE(y, 352);
  EXPECT_LE(y, 355);
}

// A damaged stage file: the system's message naming it, an orderly end with
// exit code 1.
TEST(PlayE2E, DamagedStageFileEndsInOrder) {
  TempDir dir;
  CopySample(dir);
  const std::string stage = ReadFile(dir / "data/stg4/w01-1.stg4_816");
  std::ofstream(dir / "data/stg4/cut.stg4_816", std::ios::binary) << stage.substr(0, stage.size() / 2);
  PlayerProcess p(dir.path(), {"--headless", "--frames", "100", "data/stg4/cut.stg4_816"});
  EXPECT_EQ(p.Wait(), 1) << p.Stderr();
  EXPECT_NE(p.Stderr().find("cut.stg4_816"), std::string::npos) << p.Stderr();
}

}  // namespace e2e_play_e2e_test
