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

#include "host/image_file.h"
#include "player_process.h"
#include "records/item_def.h"
#include "records/stage_data.h"
#include "sample_common.h"

namespace e2e_jump_e2e_test {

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

// The cave's extra life, taken on the way to the pit past it: what it shows
// stays small, so that the way ahead and the hero stay in view. The hero
// starts on the cell before it and walks right; the screen 20 frames after
// he has taken it is compared with the same walk in a cave without it.
TEST_F(JumpGame, TheExtraLifeLeavesTheWayInView) {
  constexpr int kItemPicture = 17;  // "show a picture", item command set
  cStageData cave = Load("w02-2.stg4_816");
  const auto life = std::find_if(cave.m_vPlacedItems.begin(), cave.m_vPlacedItems.end(), [](const cItemDef& it) {
    return std::any_of(it.m_vCmd.begin(), it.m_vCmd.end(), [](const cFlowCmd& c) { return c.m_nType == kItemPicture; });
  });
  ASSERT_NE(life, cave.m_vPlacedItems.end()) << "no item of the cave shows a picture";
  cCharaDef& hero = cave.m_vPlacedCharas.At(static_cast<size_t>(cave.FindHero()));
  hero.m_nX = static_cast<int16_t>(life->m_nX - 1);
  hero.m_nY = life->m_nY;
  cave.m_bTimeLimit = 0;
  cave.m_bIntroBanner = 0;
  cave.m_bIntroBanner2 = 0;
  const std::string with = Save(cave, "life.stg4_816");
  cave.m_vPlacedItems.erase(cave.m_vPlacedItems.begin() + (life - cave.m_vPlacedItems.begin()));
  const std::string without = Save(cave, "nolife.stg4_816");

  // Walking from frame 20 at 3 pixels a frame, he reaches it within 11 frames.
  constexpr int kShot = 20 + 11 + 20;
  const std::string input = dir_ / "walk.txt";
  std::ofstream(input) << "20 right\n";
  const auto a = e2e::PicturesAt(game_, {"--input", input, with}, {kShot});
  const auto b = e2e::PicturesAt(game_, {"--input", input, without}, {kShot});
  ASSERT_TRUE(a.count(kShot) && b.count(kShot));
  const host::DecodedImage& x = a.at(kShot);
  const host::DecodedImage& y = b.at(kShot);
  ASSERT_EQ(x.pixels.size(), y.pixels.size());
  int changed = 0;
  for (size_t i = 0; i < x.pixels.size(); ++i) changed += (x.pixels[i] & 0xFFFFFFu) != (y.pixels[i] & 0xFFFFFFu);
  // Something shows (the lives and the badge), no more than a small badge
  // and the count of lives: the sign over the middle of the screen was
  // 256 x 160 pixels.
  EXPECT_GT(changed, 100) << "nothing shows the extra life";
  EXPECT_LT(changed, 2500) << "the extra life covers the way";
  EXPECT_GE(Cap(x).first, 0) << "the hero is hidden";
}

// The mill's lift, met by a hero who walks right along the stones and keeps
// walking: he ends at the foot of its shaft, against the tower, and stays
// there through its whole round (up, a rest, down, a rest: seven seconds)
// without being crushed, his cap in view at the foot every second. A hero
// crushed there would start again at the stage's left end.
TEST_F(JumpGame, TheMillsLiftNeverComesDownOnTheHero) {
  cStageData mill = Load("w04-1.stg4_816");
  const e2e::StageGrid g(mill);
  // The stones before the tower's foot: the last column with ground on the
  // hero's row before the wall.
  const cCharaDef& start = mill.m_vPlacedCharas.At(static_cast<size_t>(mill.FindHero()));
  const int floor = g.GroundBelow(start.m_nX, start.m_nY);
  int wall = start.m_nX;
  while (wall < g.Width() && g.Hit(wall, floor - 1) == 0) ++wall;
  ASSERT_LT(wall, g.Width());
  cCharaDef& hero = mill.m_vPlacedCharas.At(static_cast<size_t>(mill.FindHero()));
  hero.m_nX = static_cast<int16_t>(wall - 4);
  mill.m_bTimeLimit = 0;
  mill.m_bIntroBanner = 0;
  mill.m_bIntroBanner2 = 0;
  const std::string stage = Save(mill, "lift.stg4_816");

  const std::string input = dir_ / "walk.txt";
  std::ofstream(input) << "20 right\n";
  std::vector<int> frames;
  for (int f = 120; f <= 600; f += 60) frames.push_back(f);
  const auto shots = e2e::PicturesAt(game_, {"--input", input, stage}, frames);
  int x0 = -1;
  for (int f : frames) {
    ASSERT_TRUE(shots.count(f));
    const auto cap = Cap(shots.at(f));
    EXPECT_GT(cap.first, 200) << "frame " << f << ": the hero is not at the tower's foot";
    if (x0 < 0) x0 = cap.first;
    EXPECT_NEAR(cap.first, x0, 2) << "frame " << f;
  }
}

// The hills' dip before the door: two cells wide and two deep, past the
// flag blocks. A hero who has dropped into it walks on into its right wall
// and jumps there with right still held, as one does to climb a step; the
// jump takes him out onto the ground beyond, whatever frame of the push he
// jumps on.
TEST_F(JumpGame, TheHillsDipIsLeftWithRightHeldAndAJump) {
  const cStageData hills = Load("w02-1.stg4_816");
  const e2e::StageGrid g(hills);
  // The dip: the last run of empty columns of the ground row that has solid
  // ground under it two rows down.
  int ground = -1;
  for (int r = 0; r < g.Height() && ground < 0; ++r)
    if (g.Hit(0, r) == 1) ground = r;
  ASSERT_GE(ground, 0);
  int dip = -1;
  for (int x = g.Width() - 2; x > 0 && dip < 0; --x)
    if (g.Hit(x, ground) == 0 && g.Hit(x, ground + 1) == 0 && g.Hit(x, ground + 2) == 1 && g.Hit(x + 1, ground) == 1)
      dip = x;  // its right column, the wall beside it
  ASSERT_GE(dip, 1) << "no dip on the hills' ground";
  ASSERT_EQ(g.Hit(dip - 1, ground + 1), 0) << "the dip is two cells wide";

  // A screen's cut ending two cells past the wall, the dip's floor on its
  // bottom row; the hero in the dip's left column.
  const int col = dip + 3 - 19, row = ground + 2 - 14;
  std::vector<cBlockDef> cut;
  for (const cBlockDef& b : hills.m_vPlacedBlocks)
    if (b.m_nX >= col && b.m_nX < col + 20 && b.m_nY >= row && b.m_nY < row + 15) {
      cBlockDef c = b;
      c.m_nX = static_cast<int16_t>(b.m_nX - col);
      c.m_nY = static_cast<int16_t>(b.m_nY - row);
      cut.push_back(c);
    }
  cStageData s = OneScreen(hills, cut, dip - 1 - col, ground + 1 - row);
  const std::string stage = Save(s, "dip.stg4_816");

  // Right from frame 20: within ten frames he stands against the wall and
  // pushes. The jump pressed on any of twelve frames of the push lands him on
  // the ground right of the dip, standing there 46 frames on.
  constexpr int kWalk = 20;
  std::vector<int> press;
  for (int f = kWalk + 10; f < kWalk + 22; ++f) press.push_back(f);
  const int wall = dip + 1 - col, top = ground - row;
  for (size_t k = 0; k < press.size(); k += 4) {
    const std::vector<int> batch(press.begin() + static_cast<long>(k),
                                 press.begin() + static_cast<long>(std::min(k + 4, press.size())));
    const auto shots = ShotsAfter(stage, batch, 56, kWalk);
    for (size_t i = 0; i < shots.size(); ++i) {
      EXPECT_GE(Cap(shots[i], wall * 32 - 16, 640, top * 32 - 32, top * 32 - 27).first, 0)
          << "jump pressed " << batch[i] - kWalk << " frames into the walk stays in the dip";
    }
  }
}

// A jump the way through a stage needs, seen on a cut of the stage: the 20 x
// 15 cells from (col, row) with their blocks (no foe gets in the way, no
// goal ends the run) and the hero on cell (heroX, heroY) of the cut, its
// ledge ending before column `edge`, where it walks `walk` tenths of a pixel
// a frame. It has landed safely when it stands on the floor row `floor`
// between columns `from` and `to` of the cut. With `items` the cut keeps
// the items on the way, which the hero takes as he walks and jumps.
struct Jump {
  std::string what;
  std::string stage;
  int col = 0, row = 0;
  int heroX = 0, heroY = 0, edge = 0;
  int from = 0, to = 0, floor = 0;
  int walk = 30;
  bool items = false;
};

// An item that does more than add to values (a coin only counts): taking
// it may change what the screen shows or how the hero moves.
bool ChangesPlay(const cItemDef& item) {
  constexpr int kItemStatusOp = 7;
  return std::any_of(item.m_vCmd.begin(), item.m_vCmd.end(),
                     [](const cFlowCmd& c) { return c.m_nType != kItemStatusOp; });
}

// An item that clears the stage ends the run.
bool EndsTheStage(const cItemDef& item) {
  constexpr int kItemStageClear = 2;
  return std::any_of(item.m_vCmd.begin(), item.m_vCmd.end(),
                     [](const cFlowCmd& c) { return c.m_nType == kItemStageClear; });
}

// Every jump on the hero's way through `s`, walking right from where it
// starts: each run of columns where the way meets a deadly block or falls
// out of the stage, between the ledge before it and the floor after it.
// Where an item that changes play lies on the way to or over the landing,
// the jump is also taken with the items kept.
std::vector<Jump> JumpsOnTheWay(const cStageData& s, const std::string& file) {
  const e2e::StageGrid g(s);
  const int w = g.Width(), h = g.Height();
  const cCharaDef& hero = s.m_vPlacedCharas.At(static_cast<size_t>(s.FindHero()));
  int floor = g.GroundBelow(hero.m_nX, hero.m_nY);
  std::vector<int> top(static_cast<size_t>(w), -1);
  for (int x = hero.m_nX; x < w && floor >= 0; ++x) {
    top[static_cast<size_t>(x)] = g.Top(x, floor);
    if (top[static_cast<size_t>(x)] >= 0) floor = top[static_cast<size_t>(x)];
  }
  auto topAt = [&](int x) { return top[static_cast<size_t>(x)]; };
  auto special = [&](int x, int y) {
    for (const cBlockDef& b : s.m_vPlacedBlocks)
      if (b.m_nX == x && b.m_nY == y && b.m_vCond.empty()) return std::make_pair(int(b.m_nSpecial), b.m_nSpecialValue);
    return std::make_pair(0, 0);
  };
  std::vector<Jump> out;
  for (int g0 = hero.m_nX + 1; g0 < w; ++g0) {
    if (topAt(g0) >= 0 || topAt(g0 - 1) < 0) continue;
    int g1 = g0;
    while (g1 + 1 < w && topAt(g1 + 1) < 0) ++g1;
    if (g1 + 1 >= w) break;  // nothing to land on
    const int fl = topAt(g0 - 1), l0 = g1 + 1, fr = topAt(l0);
    int l1 = l0;
    while (l1 + 1 < w && topAt(l1 + 1) == fr) ++l1;
    // The run-up: the ledge's last cells of the same kind, at most six.
    const auto kind = special(g0 - 1, fl);
    int start = g0 - 1;
    while (start - 1 >= hero.m_nX && g0 - start < 6 && topAt(start - 1) == fl && special(start - 1, fl) == kind) --start;
    Jump j;
    j.stage = file;
    j.col = std::clamp(start - 1, 0, std::max(w - 20, 0));
    j.row = std::clamp(std::min(fl, fr) - 11, 0, std::max(h - 15, 0));
    j.heroX = start - j.col;
    j.heroY = fl - 1 - j.row;
    j.edge = g0 - j.col;
    j.from = l0 - j.col;
    j.to = std::min(l1, j.col + 19) - j.col;
    j.floor = fr - j.row;
    if (kind.first == 3) j.walk = 30 * kind.second / 100;  // a block that changes the walk
    j.what = file + ": the gap at columns " + std::to_string(g0) + "-" + std::to_string(g1);
    out.push_back(j);
    const int up = std::min(fl, fr) - 2;
    const bool items = std::any_of(s.m_vPlacedItems.begin(), s.m_vPlacedItems.end(), [&](const cItemDef& it) {
      return it.m_nX >= start && it.m_nX <= l0 && it.m_nY >= up && it.m_nY < std::max(fl, fr) && ChangesPlay(it) &&
             !EndsTheStage(it);
    });
    if (items) {
      j.items = true;
      j.what += ", taking the items on the way";
      out.push_back(j);
    }
    g0 = g1;
  }
  return out;
}

// The take-off frames are scanned from the last ones on the ledge back
// towards the start, until a window of twelve safe frames is found or the
// one found ends; runs go up to five at a time, each in a folder of its
// own, and never more than the window still needs: a run is mostly the
// player's start-up, and one past the window is a start-up spent for
// nothing. The jumps come from the stages a player meets, so a gap added
// to one is scanned without a word here.
TEST_F(JumpGame, EveryJumpTheWayNeedsHasATakeOffWindowOfTwelveFrames) {
  constexpr int kWalk = 20, kNeeded = 12, kBatch = 5;
  std::vector<Jump> jumps;
  for (const std::string& file : e2e::StagesAPlayerMeets())
    for (const Jump& j : JumpsOnTheWay(Load(file), file)) jumps.push_back(j);
  // The ways of the story's first two worlds alone have more than a dozen
  // gaps, one of them the cave's pit past the extra life.
  ASSERT_GE(jumps.size(), 12u);
  EXPECT_TRUE(std::any_of(jumps.begin(), jumps.end(), [](const Jump& j) {
    return j.stage == "w02-2.stg4_816" && j.items;
  }));
  for (const Jump& j : jumps) {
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
    if (j.items)
      for (const cItemDef& it : whole.m_vPlacedItems)
        if (it.m_nX >= j.col + j.heroX && it.m_nX < j.col + 20 && it.m_nY >= j.row && it.m_nY < j.row + 15 &&
            !EndsTheStage(it)) {
          cItemDef c = it;
          c.m_nX = static_cast<int16_t>(it.m_nX - j.col);
          c.m_nY = static_cast<int16_t>(it.m_nY - j.row);
          s.m_vPlacedItems.push_back(c);
        }
    const std::string stage = Save(s, "cut.stg4_816");

    int safe = 0, last = -1;
    // The hero's 16-pixel body is in the middle of its cell: past this frame
    // (and a few more for the start of play) it has left the ledge.
    const int first = kWalk + ((j.edge - j.heroX) * 32 - 8) * 10 / j.walk + 4;
    // Right is held until the hero has landed, at most 46 frames after the
    // take-off (on a stage's own gravity and sub-steps, a jump down a block
    // takes longer than the 29 frames above), so that a short floor is not
    // walked off; the picture is taken ten frames later.
    constexpr int kHold = 46;
    for (int top = first; top > kWalk && safe < kNeeded;) {
      std::vector<int> press;
      const int batch = std::min(kBatch, kNeeded - safe);
      for (int k = 0; k < batch && top - k > kWalk; ++k) press.push_back(top - k);
      top -= batch;
      const std::vector<host::DecodedImage> shots = ShotsAfter(stage, press, kHold + 10, kWalk);
      bool ended = false;
      for (size_t k = 0; k < press.size() && !ended && safe < kNeeded; ++k) {
        // Standing, the cap's top is 30 pixels above the floor (a pixel or
        // two more while it walks).
        if (Cap(shots[k], j.from * 32 - 16, j.to * 32 + 32, j.floor * 32 - 32, j.floor * 32 - 27).first >= 0) {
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

}  // namespace e2e_jump_e2e_test
