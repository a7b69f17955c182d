// The end of a stage through the real player on the sample game: the short
// walk is cleared by walking to its flag; F3 on the clear screen asks for the
// ranking name, registers it, writes the ranking file and shows the table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "host/image_file.h"
#include "player_process.h"
#include "records/stage_data.h"
#include "sample_common.h"

namespace e2e_stage_end_e2e_test {

using e2e::Pixel;
using e2e::LoadPicture;
using e2e::PlayerProcess;
using e2e::ReadFile;
using e2e::TempDir;

// Generous: a guard against a hang, and sanitizer builds on a busy machine
// run the player many times slower.

// "F KEY\nG\n": KEY held on frame F, released on frame G.
std::string Press(int f, const char* key, int g) {
  return std::to_string(f) + " " + key + "\n" + std::to_string(g) + "\n";
}

// Title: "stage file" (three rows down), the short walk; the hero walks right
// from frame 200 to the flag and the stage is cleared.
const char* kClear = "20 down\n21\n24 down\n25\n28 down\n29\n32 b1\n33\n200 right\n260\n";
// With kClear, about the first frame of the short walk's clear screen (its
// banner zooms in over 25 frames and stands from then on); kPart2, a frame of
// that clear screen after its banner; kClear2, about the first frame of the
// clear screen of a second part walked from kPart2 + 200.
constexpr int kClear1 = 280, kPart2 = 400, kClear2 = 690;

TEST(StageEndE2E, ClearRegisterTheNameAndSeeTheRanking) {
  TempDir dir;
  std::filesystem::copy(std::string(TW_BUILD_DIR) + "/sample-game", dir.path(),
                        std::filesystem::copy_options::recursive);
  std::ofstream(dir / "clear.txt") << kClear;
  std::ofstream(dir / "clear-answers") << "type goal.stg4_816\nkey enter\n";
  PlayerProcess clear(dir.path(), {"--headless", "--frames", "400", "--input", dir / "clear.txt", "--screenshot",
                                   dir / "clear.png"},
                      {"TW_DIALOG_SCRIPT=" + (dir / "clear-answers")});
  ASSERT_EQ(clear.Wait(), 0) << clear.Stderr();
  EXPECT_FALSE(std::filesystem::exists(dir / "user_data/free/goal.rkg"));

  // F3 on the clear screen: the name dialog takes "XYZ", the table shows it.
  std::ofstream(dir / "rank.txt") << kClear << "400 f3\n401\n";
  std::ofstream(dir / "rank-answers") << "type goal.stg4_816\nkey enter\ntype XYZ\nkey enter\n";
  PlayerProcess rank(dir.path(), {"--headless", "--frames", "430", "--input", dir / "rank.txt", "--screenshot",
                                  dir / "rank.png"},
                     {"TW_DIALOG_SCRIPT=" + (dir / "rank-answers")});
  ASSERT_EQ(rank.Wait(), 0) << rank.Stderr();
  const std::string file = ReadFile(dir / "user_data/free/goal.rkg");
  EXPECT_NE(file.find("XYZ"), std::string::npos);

  // The ranking table's window (184, 64 on) covers the sky the clear screen
  // shows there.
  const host::DecodedImage a = LoadPicture(dir / "clear.png"), b = LoadPicture(dir / "rank.png");
  int changed = 0;
  for (int y = 100; y < 380; y += 4)
    for (int x = 200; x < 440; x += 4) changed += Pixel(a, x, y) != Pixel(b, x, y);
  EXPECT_GT(changed, 3000);
}

// A two-part stage started as a stage file: its first part is the short walk
// with the hills' door where its flag was, its second the short walk itself. Ranking is on
// for stage files, but a part that continues is not ranked: its clear screen
// shows the banner and no results box (whose values would not be that
// clear's), while the last part's clear shows the box with the totals. The
// stage file is named with its folder, and its second part is found beside
// it all the same.
TEST(StageEndE2E, APartThatContinuesShowsNoResultsBox) {
  TempDir dir;
  std::filesystem::copy(std::string(TW_BUILD_DIR) + "/sample-game", dir.path(),
                        std::filesystem::copy_options::recursive);
  {
    const std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    e2e::SampleCommon data;
    ASSERT_EQ(data.Load(), 1);
    auto load = [&data](const char* file, cStageData& s) {
      cLoadEnv e = data.env;
      e.pStageInPlay = &s;
      return s.LoadFromFile((std::string("data\\stg4\\") + file).c_str(), &e) == 1;
    };
    auto save = [&data](const char* file, cStageData& s) {
      cLoadEnv e = data.env;
      e.pStageInPlay = &s;
      return s.SaveToFile((std::string("data\\stg4\\") + file).c_str(), &e) == 1;
    };
    cStageData walk, hills;
    ASSERT_TRUE(load("goal.stg4_816", walk));
    ASSERT_TRUE(load("w02-1.stg4_816", hills));
    ASSERT_EQ(walk.m_vPlacedItems.size(), 1u);
    cStageData first = walk;
    bool door = false;
    for (const cItemDef& item : hills.m_vPlacedItems)
      if (item.m_strName == "Door") {
        cItemDef d = item;
        d.m_nX = walk.m_vPlacedItems.At(0).m_nX;
        d.m_nY = walk.m_vPlacedItems.At(0).m_nY;
        first.m_vPlacedItems.assign(1, d);
        door = true;
        break;
      }
    ASSERT_TRUE(door);
    EXPECT_TRUE(save("two-1.stg4_816", first));
    EXPECT_TRUE(save("two-2.stg4_816", walk));
    std::filesystem::current_path(old);
  }
  // The first part is cleared at the door; button 1 on its clear screen goes
  // on to the second, cleared at the flag.
  std::ofstream(dir / "input.txt") << kClear << Press(kPart2, "b1", kPart2 + 1) << kPart2 + 200 << " right\n"
                                   << kPart2 + 260 << "\n";
  std::ofstream(dir / "answers") << "type two-1.stg4_816\nkey enter\n";
  const int frames[] = {kClear1 + 10, kClear1 + 90, kClear2 + 10, kClear2 + 90};
  std::vector<std::string> args = {"--headless", "--frames", std::to_string(kClear2 + 90), "--input",
                                   dir / "input.txt"};
  for (int f : frames) args.insert(args.end(), {"--screenshot-at", std::to_string(f), dir / (std::to_string(f) + ".png")});
  PlayerProcess run(dir.path(), args, {"TW_DIALOG_SCRIPT=" + (dir / "answers")});
  ASSERT_EQ(run.Wait(), 0) << run.Stderr();
  std::vector<host::DecodedImage> shot;
  for (int f : frames) shot.push_back(LoadPicture(dir / (std::to_string(f) + ".png")));

  // The box's place (its window at 336, 224, five rows of 16): on a frozen
  // clear screen it changes only when the box comes, once the banner has
  // zoomed in.
  auto boxArea = [](const host::DecodedImage& a, const host::DecodedImage& b) {
    int n = 0;
    for (int y = 226; y < 302; ++y)
      for (int x = 338; x < 630; ++x) n += Pixel(a, x, y) != Pixel(b, x, y);
    return n;
  };
  EXPECT_EQ(boxArea(shot[0], shot[1]), 0) << "a results box on the clear of a part that continues";
  EXPECT_GT(boxArea(shot[2], shot[3]), 3000) << "no results box on the last part's clear";
}

// A new story, saved at once to slot 1 from the world menu; then the map's
// cursor enters world 1 and the hero, right held, walks into the pit. Three
// lives, two of them in reserve: the first two deaths open the continue
// menu, whose "Retry" (button 1) starts the stage again; the third is game
// over, and button 1 there goes back to the title. The title's "Continue"
// loads slot 1 and the same happens again, frame for frame.
TEST(StageEndE2E, DieRetryUntilGameOverThenTheTitle) {
  TempDir dir;
  std::filesystem::copy(std::string(TW_BUILD_DIR) + "/sample-game", dir.path(),
                        std::filesystem::copy_options::recursive);
  // From the map into world 1 and right into the pit; retries on the two
  // continue menus; button 1 on game over. `at` is the map's first frame.
  auto round = [](int at) {
    std::string out;
    const int keys[][2] = {{30, 0}, {50, 0}, {70, 0}, {100, 1}, {130, 2}, {150, 1}};
    const char* names[] = {"right", "b1", "up"};
    for (const auto& k : keys) out += Press(at + k[0], names[k[1]], at + k[0] + 1);
    out += std::to_string(at + 300) + " right\n";
    out += std::to_string(at + 630) + " right b1\n" + std::to_string(at + 631) + " right\n";
    out += std::to_string(at + 1090) + " right b1\n" + std::to_string(at + 1091) + " right\n";
    out += Press(at + 1570, "b1", at + 1571);
    return out;
  };
  // New game; world menu (button 2), "Save", slot 1, "Save" (one row up),
  // back twice to the map; later the title's "Continue" (one row down) and
  // slot 1.
  std::ofstream(dir / "input.txt") << "20 b1\n21\n50 b2\n51\n80 b1\n81\n100 b1\n101\n120 up\n121\n130 b1\n131\n"
                                      "160 b2\n161\n190 b2\n191\n"
                                   << round(230) << "1920 down\n1921\n1940 b1\n1941\n1960 b1\n1961\n" << round(2000);
  // The map after the save; the continue menus after the first and second
  // death; game over; the title; the map of the continued story; its game
  // over and the title again. All taken from one run as they are shown.
  const auto shot = e2e::PicturesAt(dir.path(), {"--input", dir / "input.txt"},
                                    {230, 850, 1310, 1790, 1900, 2010, 3560, 3670});
  ASSERT_EQ(shot.size(), 8u);
  EXPECT_TRUE(std::filesystem::exists(dir / "user_data/story/Story01.dat"));
  PlayerProcess fresh(dir.path(), {"--headless", "--frames", "19", "--screenshot", dir / "title.png"});
  ASSERT_EQ(fresh.Wait(), 0) << fresh.Stderr();
  const host::DecodedImage title = LoadPicture(dir / "title.png");

  auto differ = [](const host::DecodedImage& a, const host::DecodedImage& b, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += Pixel(a, x, y) != Pixel(b, x, y);
    return n;
  };
  auto whole = [&differ](const host::DecodedImage& a, const host::DecodedImage& b) {
    return a.width == b.width && a.height == b.height ? differ(a, b, 0, 0, a.width, a.height) : -1;
  };
  // The same continue menu twice (window at 232-408, 272-304), one life
  // fewer in the status bar's last item the second time.
  EXPECT_EQ(differ(shot.at(850), shot.at(1310), 232, 270, 410, 306), 0);
  EXPECT_GT(differ(shot.at(850), shot.at(1310), 560, 3, 600, 19), 0);
  // The game-over banner (144 x 32 at 248, 224) where the menu had sky; no
  // life left to lose.
  EXPECT_GT(differ(shot.at(1310), shot.at(1790), 248, 224, 392, 256), 1000);
  EXPECT_EQ(differ(shot.at(1310), shot.at(1790), 0, 0, 640, 20), 0);
  // Back on the title, exactly as a fresh start shows it.
  EXPECT_EQ(whole(shot.at(1900), title), 0);
  // The continued story starts on the map as it was saved, and plays the
  // same way to the same game over.
  EXPECT_EQ(whole(shot.at(2010), shot.at(230)), 0);
  EXPECT_EQ(whole(shot.at(3560), shot.at(1790)), 0);
  // The title again, its pointer on "Continue" (the left column only).
  EXPECT_GT(differ(shot.at(3670), title, 180, 240, 212, 310), 0);
  EXPECT_EQ(differ(shot.at(3670), title, 212, 0, 640, 480) + differ(shot.at(3670), title, 0, 0, 180, 480), 0);
}

}  // namespace e2e_stage_end_e2e_test
