// The hero's jump through the real player, on stages the test writes from the
// sample game's own, one screen wide so that the screen shows the world as it
// is: its path frame by frame, and the take-off window of every jump the
// sample game's way needs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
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

  // One player run on `stage` with `keys` (the --input format) to frame
  // `last`: for each frame from `first` on, the top-left pixel of the hero's
  // red cap in the picture it showed, or (-1, -1) when no hero shows.
  std::map<int, std::pair<int, int>> HeroFrames(const std::string& stage, int first, int last,
                                                const std::string& keys) {
    const std::string input = dir_ / "input.txt";
    std::ofstream(input) << keys;
    std::vector<int> frames;
    for (int f = first; f <= last; ++f) frames.push_back(f);
    std::map<int, std::pair<int, int>> at;
    for (const auto& [f, img] : e2e::PicturesAt(game_, {"--input", input, stage}, frames)) at[f] = Cap(img);
    return at;
  }

  // Runs side by side, one per press: the hero walks right from frame
  // `walk`, presses jump at the press frame (held two frames), holds right
  // for `hold` frames more; the picture `hold` frames after each press.
  std::vector<host::DecodedImage> ShotsAfter(const std::string& stage, const std::vector<int>& press, int hold,
                                               int walk) {
    std::vector<std::unique_ptr<PlayerProcess>> runs;
    for (size_t k = 0; k < press.size(); ++k) {
      const std::string n = std::to_string(k);
      const int p = press[k];
      std::ofstream(dir_ / ("input" + n + ".txt"))
          << walk << " right\n" << p << " right b1\n" << p + 2 << " right\n" << p + hold - 10 << "\n";
      std::filesystem::remove(dir_ / ("shot" + n + ".png"));
      runs.push_back(std::make_unique<PlayerProcess>(
          game_,
          std::vector<std::string>{"--headless", "--frames", std::to_string(p + hold), "--input",
                                   dir_ / ("input" + n + ".txt"), "--screenshot", dir_ / ("shot" + n + ".png"),
                                   stage},
          std::vector<std::string>{"TW_LOCK_FILE=" + (dir_ / ("lock" + n))}));
    }
    std::vector<host::DecodedImage> shots(runs.size());
    for (size_t k = 0; k < runs.size(); ++k) {
      EXPECT_EQ(runs[k]->Wait(), 0) << runs[k]->Stderr();
      EXPECT_TRUE(host::LoadImageFile(dir_ / ("shot" + std::to_string(k) + ".png"), shots[k]));
    }
    return shots;
  }

  // The top-left pixel of the hero's red cap within the screen rectangle
  // [x0, x1) x [y0, y1) (the whole screen below the status bar by default),
  // or (-1, -1).
  static std::pair<int, int> Cap(const host::DecodedImage& img, int x0 = 0, int x1 = 640, int y0 = 24,
                                 int y1 = 480) {
    for (int y = std::max(y0, 0); y < std::min(y1, img.height); ++y)
      for (int x = std::max(x0, 0); x < std::min(x1, img.width); ++x)
        if ((img.pixels[static_cast<size_t>(y) * static_cast<size_t>(img.width) + static_cast<size_t>(x)] &
             0xFFFFFFu) == 0xD83131u)
          return {x, y};
    return {-1, -1};
  }
};

// `whole` cut down to one screen (20 x 15 cells, so the camera never moves)
// holding `blocks`, its hero alone on cell (x, y) and no item, with no
// banner and no time limit.
cStageData OneScreen(const cStageData& whole, const std::vector<cBlockDef>& blocks, int x, int y) {
  cStageData s = whole;
  cCharaDef hero = whole.m_vPlacedCharas.At(static_cast<size_t>(whole.FindHero()));
  hero.m_nX = static_cast<int16_t>(x);
  hero.m_nY = static_cast<int16_t>(y);
  s.m_vPlacedBlocks.assign(blocks.begin(), blocks.end());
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

// A flat floor on row 12 of the first stage's grass and earth, the sample
// hero standing on it at column 5.
cStageData FlatFloor(const cStageData& first) {
  std::vector<cBlockDef> floor;
  const cBlockDef* top = nullptr;
  const cBlockDef* below = nullptr;
  for (const cBlockDef& b : first.m_vPlacedBlocks) {
    if (b.m_nX == 0 && b.m_nY == 12) top = &b;
    if (b.m_nX == 0 && b.m_nY == 13) below = &b;
  }
  EXPECT_TRUE(top && below);
  if (!top || !below) return first;
  for (int x = 0; x < 20; ++x)
    for (int y = 12; y < 15; ++y) {
      cBlockDef b = y == 12 ? *top : *below;
      b.m_nX = static_cast<int16_t>(x);
      b.m_nY = static_cast<int16_t>(y);
      floor.push_back(b);
    }
  return OneScreen(first, floor, 5, 11);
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
  cStageData s = FlatFloor(Load("w01-1.stg4_816"));
  s.m_dGravity = 1.0;
  s.m_nHitLevel = 11;
  const std::string stage = Save(s, "jump.stg4_816");

  constexpr int kPress = 60;
  const std::string keys = std::to_string(kPress) + " b1\n" + std::to_string(kPress + 2) + "\n";
  // The frame before the press, the three after it where the jump may
  // start, and 35 frames of the jump.
  const auto hero = HeroFrames(stage, kPress - 1, kPress + 3 + 34, keys);
  const auto rest = hero.at(kPress - 1);
  ASSERT_GE(rest.second, 0) << "the hero does not show";

  // The first frame that shows the hero off the ground is frame 1 of the jump.
  int takeOff = -1;
  for (int f = kPress; f <= kPress + 3 && takeOff < 0; ++f)
    if (hero.at(f).second < rest.second) takeOff = f;
  ASSERT_GE(takeOff, 0) << "no jump within three frames of the press";

  struct Frame {
    int k, rise;  // frame of the jump, rows above the resting row
  };
  for (const Frame& f : {Frame{1, 14}, Frame{13, 104}, Frame{14, 105}, Frame{15, 105}, Frame{16, 103},
                         Frame{28, 13}, Frame{29, 0}, Frame{35, 0}}) {
    const auto at = hero.at(takeOff + f.k - 1);
    EXPECT_EQ(at.first, rest.first) << "frame " << f.k;
    EXPECT_EQ(rest.second - at.second, f.rise) << "frame " << f.k;
  }
}

// A jump the way through a stage needs, seen on a cut of the stage: the 20 x
// 15 cells from (col, row) with their blocks only (no foe gets in the way,
// no item ends the run) and the hero on cell (heroX, heroY) of the cut, its
// ledge ending before column `edge`. The hero walks right, jumps, and holds
// right for `hold` frames after the press; it has landed safely when, ten
// frames later, it stands on the floor row `floor` between columns `from`
// and `to` of the cut. The scan starts from the frame the hero leaves its
// ledge walking `walk` tenths of a pixel a frame.
struct Jump {
  const char* what;
  const char* stage;
  int col, row;
  int heroX, heroY, edge;
  int from, to, floor;
  int hold = 50;
  int walk = 30;
};

// Every jump across a gap that the story, the challenge and the hard course
// need (the course plays the hills stage), from the stages as the game ships
// them. The challenge's two stages, the village and the castle have whole
// floors; the mill's way out of its pit is the spring's.
const Jump kJumps[] = {
    {"meadow: the first water", "w01-1.stg4_816", 8, 0, 2, 11, 8, 11, 19, 12},
    {"meadow: the second water", "w01-1.stg4_816", 20, 0, 2, 11, 8, 11, 18, 12},
    {"meadow: the spiked pit", "w01-1.stg4_816", 32, 0, 1, 11, 7, 10, 15, 12, 46},
    {"meadow: the lava pit", "w01-1.stg4_816", 40, 0, 2, 11, 8, 11, 19, 12},
    {"hills: the water", "w02-1.stg4_816", 0, 9, 3, 11, 9, 12, 16, 12, 46},
    {"hills: the spiked gap, one block up", "w02-1.stg4_816", 10, 9, 2, 11, 7, 9, 18, 11, 44},
    {"hills: onto the ice", "w02-1.stg4_816", 20, 9, 2, 10, 9, 12, 19, 11, 46},
    // Ice takes the walk up by half (its factor 150).
    {"hills: off the ice, one block down", "w02-1.stg4_816", 30, 9, 3, 10, 11, 13, 19, 12, 50, 45},
    {"hills: the first island", "w02-1.stg4_816", 40, 9, 4, 11, 10, 13, 16, 12, 46},
    {"hills: the second island", "w02-1.stg4_816", 50, 9, 3, 11, 7, 10, 13, 12, 46},
    {"hills: the last island", "w02-1.stg4_816", 57, 9, 3, 11, 7, 10, 16, 12, 46},
    {"cave: the first stone", "w02-2.stg4_816", 0, 0, 1, 10, 7, 9, 14, 11, 46},
    {"cave: the second stone", "w02-2.stg4_816", 8, 0, 1, 10, 7, 9, 13, 11, 46},
    {"cave: the third stone", "w02-2.stg4_816", 16, 0, 1, 10, 6, 9, 14, 11, 46},
    {"cave: the fourth stone", "w02-2.stg4_816", 24, 0, 1, 10, 7, 10, 14, 11, 46},
    {"cave: the last stone", "w02-2.stg4_816", 32, 0, 2, 10, 7, 9, 18, 11, 46},
};

// The take-off frames are scanned from the last ones on the ledge back
// towards the start, until a window of ten safe frames is found or the one
// found ends; runs go up to five at a time, each in a folder of its own, and
// never more than the window still needs: a run is mostly the player's
// start-up, and one past the window is a start-up spent for nothing.
TEST_F(JumpGame, EveryJumpTheWayNeedsHasATakeOffWindowOfTenFrames) {
  constexpr int kWalk = 20, kNeeded = 10, kBatch = 5;
  for (const Jump& j : kJumps) {
    SCOPED_TRACE(j.what);
    const cStageData whole = Load(j.stage);
    std::vector<cBlockDef> cut;
    for (const cBlockDef& b : whole.m_vPlacedBlocks)
      if (b.m_nX >= j.col && b.m_nX < j.col + 20 && b.m_nY >= j.row && b.m_nY < j.row + 15) {
        cBlockDef c = b;
        c.m_nX = static_cast<int16_t>(b.m_nX - j.col);
        c.m_nY = static_cast<int16_t>(b.m_nY - j.row);
        cut.push_back(c);
      }
    cStageData s = OneScreen(whole, cut, j.heroX, j.heroY);
    const std::string stage = Save(s, "cut.stg4_816");

    int safe = 0, last = -1;
    // The hero's 16-pixel body is in the middle of its cell: past this frame
    // (and a few more for the start of play) it has left the ledge.
    const int first = kWalk + ((j.edge - j.heroX) * 32 - 8) * 10 / j.walk + 4;
    for (int top = first; top > kWalk && safe < kNeeded;) {
      std::vector<int> press;
      const int batch = std::min(kBatch, kNeeded - safe);
      for (int k = 0; k < batch && top - k > kWalk; ++k) press.push_back(top - k);
      top -= batch;
      const std::vector<host::DecodedImage> shots = ShotsAfter(stage, press, j.hold + 10, kWalk);
      bool ended = false;
      for (size_t k = 0; k < press.size() && !ended && safe < kNeeded; ++k) {
        // Standing, the cap's top is 30 pixels above the floor (a pixel or
        // two more while it walks).
        if (Cap(shots[k], j.from * 32 - 32, j.to * 32 + 32, j.floor * 32 - 32, j.floor * 32 - 27).first >= 0) {
          ++safe;
          last = press[k];
        } else if (safe > 0) {
          ended = true;
        }
      }
      if (ended) break;
    }
    EXPECT_GE(safe, kNeeded) << "safe take-off frames: " << safe << (last >= 0 ? " down to frame " : "")
                             << (last >= 0 ? std::to_string(last - kWalk) : std::string()) << " after the walk";
  }
}

}  // namespace
