// The end of a stage through the real player on the sample game: the short
// walk is cleared by walking to its flag; F3 on the clear screen asks for the
// ranking name, registers it, writes the ranking file and shows the table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/image_decode.h"
#include "player_process.h"

namespace {

using e2e::PlayerProcess;
using e2e::ReadFile;
using e2e::TempDir;

constexpr int kTimeoutMs = 60000;

host::DecodedImage Load(const std::string& path) {
  host::DecodedImage img;
  EXPECT_TRUE(host::LoadImageFile(path, img)) << path;
  return img;
}

uint32_t Pixel(const host::DecodedImage& img, int x, int y) {
  return img.pixels[static_cast<size_t>(y) * static_cast<size_t>(img.width) + static_cast<size_t>(x)] & 0xFFFFFFu;
}

// Title: "stage file" (three rows down), the short walk; the hero walks right
// from frame 200 to the flag and the stage is cleared.
const char* kClear = "20 down\n21\n24 down\n25\n28 down\n29\n32 b1\n33\n200 right\n260\n";

TEST(StageEndE2E, ClearRegisterTheNameAndSeeTheRanking) {
  TempDir dir;
  std::filesystem::copy(std::string(TW_BUILD_DIR) + "/sample-game", dir.path(),
                        std::filesystem::copy_options::recursive);
  std::ofstream(dir / "clear.txt") << kClear;
  std::ofstream(dir / "clear-answers") << "type goal.stg4_816\nkey enter\n";
  PlayerProcess clear(dir.path(), {"--headless", "--frames", "400", "--input", dir / "clear.txt", "--screenshot",
                                   dir / "clear.png"},
                      {"TW_DIALOG_SCRIPT=" + (dir / "clear-answers")});
  ASSERT_EQ(clear.Wait(kTimeoutMs), 0) << clear.Stderr();
  EXPECT_FALSE(std::filesystem::exists(dir / "user_data/free/goal.rkg"));

  // F3 on the clear screen: the name dialog takes "XYZ", the table shows it.
  std::ofstream(dir / "rank.txt") << kClear << "400 f3\n401\n";
  std::ofstream(dir / "rank-answers") << "type goal.stg4_816\nkey enter\ntype XYZ\nkey enter\n";
  PlayerProcess rank(dir.path(), {"--headless", "--frames", "430", "--input", dir / "rank.txt", "--screenshot",
                                  dir / "rank.png"},
                     {"TW_DIALOG_SCRIPT=" + (dir / "rank-answers")});
  ASSERT_EQ(rank.Wait(kTimeoutMs), 0) << rank.Stderr();
  const std::string file = ReadFile(dir / "user_data/free/goal.rkg");
  EXPECT_NE(file.find("XYZ"), std::string::npos);

  // The ranking table's window (184, 64 on) covers the sky the clear screen
  // shows there.
  const host::DecodedImage a = Load(dir / "clear.png"), b = Load(dir / "rank.png");
  int changed = 0;
  for (int y = 100; y < 380; y += 4)
    for (int x = 200; x < 440; x += 4) changed += Pixel(a, x, y) != Pixel(b, x, y);
  EXPECT_GT(changed, 3000);
}

// A new story: the map's cursor enters world 1 and the hero, right held from
// frame 330 on, walks into the pit. Three lives, two of them in reserve:
// the first two deaths open the continue menu, whose "Retry" (button 1)
// starts the stage again; the third is game over, and button 1 there goes
// back to the title.
TEST(StageEndE2E, DieRetryUntilGameOverThenTheTitle) {
  TempDir dir;
  std::filesystem::copy(std::string(TW_BUILD_DIR) + "/sample-game", dir.path(),
                        std::filesystem::copy_options::recursive);
  std::ofstream(dir / "input.txt") << "20 b1\n21\n60 right\n61\n80 right\n81\n100 right\n101\n130 b1\n131\n"
                                      "160 up\n161\n180 b1\n181\n330 right\n660 right b1\n661 right\n"
                                      "1120 right b1\n1121 right\n1600 b1\n1601\n";
  // The continue menu after the first and the second death, the game-over
  // banner after the third, the title after it.
  const int frames[] = {650, 1110, 1590, 1700};
  std::vector<host::DecodedImage> shots;
  for (int f : frames) {
    const std::string png = dir / ("at" + std::to_string(f) + ".png");
    PlayerProcess p(dir.path(), {"--headless", "--frames", std::to_string(f), "--input", dir / "input.txt",
                                 "--screenshot", png});
    ASSERT_EQ(p.Wait(kTimeoutMs), 0) << p.Stderr();
    shots.push_back(Load(png));
  }
  PlayerProcess fresh(dir.path(), {"--headless", "--frames", "19", "--screenshot", dir / "title.png"});
  ASSERT_EQ(fresh.Wait(kTimeoutMs), 0) << fresh.Stderr();
  const host::DecodedImage title = Load(dir / "title.png");

  auto differ = [](const host::DecodedImage& a, const host::DecodedImage& b, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += Pixel(a, x, y) != Pixel(b, x, y);
    return n;
  };
  // The same continue menu twice (window at 232-408, 272-304), one life
  // fewer in the status bar's last item the second time.
  EXPECT_EQ(differ(shots[0], shots[1], 232, 270, 410, 306), 0);
  EXPECT_GT(differ(shots[0], shots[1], 560, 3, 600, 19), 0);
  // The game-over banner (144 x 32 at 248, 224) where the menu had sky.
  EXPECT_GT(differ(shots[1], shots[2], 248, 224, 392, 256), 1000);
  EXPECT_EQ(differ(shots[1], shots[2], 0, 0, 640, 20), 0);  // no life left to lose
  // Back on the title, exactly as a fresh start shows it.
  ASSERT_EQ(shots[3].width, title.width);
  EXPECT_EQ(differ(shots[3], title, 0, 0, title.width, title.height), 0);
}

}  // namespace
