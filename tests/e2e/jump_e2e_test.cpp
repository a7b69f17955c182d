// The hero's jump through the real player, on stages the test writes from the
// sample game's own: its path in a stage of one screen, where the screen
// shows the world as it is.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "host/image_decode.h"
#include "player_process.h"
#include "records/stage_data.h"
#include "sample_common.h"

namespace {

using e2e::PlayerProcess;
using e2e::TempDir;

// Generous: sanitizer builds on a busy machine run the player many times
// slower; a run that ends within it never fails the test for its time.
constexpr int kTimeoutMs = 300000;

// The sample game copied into a temporary folder, with the player's records
// loaded from it (the stage writer below runs inside it).
class JumpGame : public ::testing::Test {
 protected:
  TempDir dir_;
  std::string game_;
  std::filesystem::path old_;
  e2e::SampleCommon data_;

  void SetUp() override {
    game_ = dir_ / "game";
    std::filesystem::copy(std::string(TW_BUILD_DIR) + "/sample-game", game_,
                          std::filesystem::copy_options::recursive);
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(game_);
    ASSERT_EQ(data_.Load(), 1);
  }
  void TearDown() override { std::filesystem::current_path(old_); }

  // One of the game's stages as the player reads it.
  cStageData Load(const std::string& file) {
    cStageData s;
    cLoadEnv e = data_.env;
    e.pStageInPlay = &s;
    EXPECT_EQ(s.LoadFromFile(("data\\stg4\\" + file).c_str(), &e), 1) << file;
    return s;
  }

  // Written as data\stg4\`file`; returns the path to give the player.
  std::string Save(cStageData& s, const std::string& file) {
    cLoadEnv e = data_.env;
    e.pStageInPlay = &s;
    EXPECT_EQ(s.SaveToFile(("data\\stg4\\" + file).c_str(), &e), 1) << file;
    return "data/stg4/" + file;
  }

  // The player run on `stage` for `frames` frames with `keys` (the --input
  // format): the top-left pixel of the hero's red cap in the last frame, or
  // (-1, -1) when no hero shows.
  std::pair<int, int> HeroAfter(const std::string& stage, int frames, const std::string& keys) {
    const std::string input = dir_ / "input.txt", shot = dir_ / "shot.png";
    std::ofstream(input) << keys;
    std::filesystem::remove(shot);
    PlayerProcess p(game_, {"--headless", "--frames", std::to_string(frames), "--input", input, "--screenshot",
                            shot, stage});
    EXPECT_EQ(p.Wait(kTimeoutMs), 0) << p.Stderr();
    host::DecodedImage img;
    if (!host::LoadImageFile(shot, img)) {
      ADD_FAILURE() << "no picture after " << frames << " frames";
      return {-1, -1};
    }
    return Cap(img);
  }

  // The top-left pixel of the hero's red cap, or (-1, -1).
  static std::pair<int, int> Cap(const host::DecodedImage& img) {
    for (int y = 24; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x)
        if ((img.pixels[static_cast<size_t>(y) * static_cast<size_t>(img.width) + static_cast<size_t>(x)] &
             0xFFFFFFu) == 0xD83131u)
          return {x, y};
    return {-1, -1};
  }
};

// A stage of one screen (20 x 15 cells, so the camera never moves) with a
// flat floor on row 12, the sample hero standing on it at column 5, no
// banner and no time limit; everything else as in the first stage.
cStageData OneScreen(cStageData s) {
  std::vector<cBlockDef> floor;
  const cBlockDef* top = nullptr;
  const cBlockDef* below = nullptr;
  for (const cBlockDef& b : s.m_vPlacedBlocks) {
    if (b.m_nX == 0 && b.m_nY == 12) top = &b;
    if (b.m_nX == 0 && b.m_nY == 13) below = &b;
  }
  EXPECT_TRUE(top && below);
  if (!top || !below) return s;
  for (int x = 0; x < 20; ++x)
    for (int y = 12; y < 15; ++y) {
      cBlockDef b = y == 12 ? *top : *below;
      b.m_nX = static_cast<int16_t>(x);
      b.m_nY = static_cast<int16_t>(y);
      floor.push_back(b);
    }
  cCharaDef hero = s.m_vPlacedCharas.At(static_cast<size_t>(s.FindHero()));
  hero.m_nX = 5;
  hero.m_nY = 11;
  s.m_vPlacedBlocks.assign(floor.begin(), floor.end());
  s.m_vPlacedCharas.assign(1, hero);
  s.m_vPlacedItems.clear();
  s.m_nWidth = 20;
  s.m_nHeight = 15;
  s.m_nViewExtraX = 640;
  s.m_nViewExtraY = 480;
  s.m_bIntroBanner = 0;
  s.m_bIntroBanner2 = 0;
  s.m_bTimeLimit = 0;
  return s;
}

// The sample hero's jump (type 0, seven half blocks) with gravity 1.0 and
// one sub-step per frame (level 11: the speed limit of 60 stays out of the
// way). Its take-off speed is v x (0.99 - 1.0 x 0.025) with
// v = (-1 - sqrt(1 x (1 + 8 x 112))) x 0.5 = -15.474979, so -14.933355.
// Each frame adds the gravity and then moves: after k frames its y has
// changed by k x v' + k (k + 1) / 2 (negative is up), which gives
//   k:       1        13         14         15         16        28       29
//   dy: -13.9334 -103.1336 -104.0670 -104.0003 -102.9337 -12.1339  +1.9327
// so it rises 14 frames to its apex 104.067 pixels up and lands in frame 29
// (back on the floor's top). The screen row is the truncated y, so the cap
// shows floor(dy) rows off its resting row. Without the hero's factor it would take off at
// -15.474979, peak 112.125 pixels up in frame 15 and land in frame 30.
TEST_F(JumpGame, TheHerosJumpPeaksAndLandsOnTheFramesItsSpeedGives) {
  cStageData s = OneScreen(Load("w01-1.stg4_816"));
  s.m_dGravity = 1.0;
  s.m_nHitLevel = 11;
  const std::string stage = Save(s, "jump.stg4_816");

  constexpr int kPress = 60;
  const std::string keys = std::to_string(kPress) + " b1\n" + std::to_string(kPress + 2) + "\n";
  const auto rest = HeroAfter(stage, kPress - 1, keys);
  ASSERT_GE(rest.second, 0) << "the hero does not show";

  // The first frame that shows the hero off the ground is frame 1 of the jump.
  int takeOff = -1;
  for (int f = kPress; f <= kPress + 3 && takeOff < 0; ++f)
    if (HeroAfter(stage, f, keys).second < rest.second) takeOff = f;
  ASSERT_GE(takeOff, 0) << "no jump within three frames of the press";

  struct Frame {
    int k, rise;  // frame of the jump, rows above the resting row
  };
  for (const Frame& f : {Frame{1, 14}, Frame{13, 104}, Frame{14, 105}, Frame{15, 105}, Frame{16, 103},
                         Frame{28, 13}, Frame{29, 0}, Frame{35, 0}}) {
    const auto at = HeroAfter(stage, takeOff + f.k - 1, keys);
    EXPECT_EQ(at.first, rest.first) << "frame " << f.k;
    EXPECT_EQ(rest.second - at.second, f.rise) << "frame " << f.k;
  }
}

}  // namespace
