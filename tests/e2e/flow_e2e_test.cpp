// Event flows through the real player on the sample game's flow yard: the
// slime patrols between two stone walls, the bird circles, and the hero's
// walk is a flow started by a key trigger. Positions are found by pixels.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "host/image_decode.h"
#include "player_process.h"

namespace e2e_flow_e2e_test {

using e2e::Box;
using e2e::Find;
using e2e::kHeroCap;
using e2e::PlayerProcess;
using e2e::TempDir;

constexpr const char* kYard = "data/stg4/f01-1.stg4_816";

class FlowYard : public ::testing::Test {
 protected:
  TempDir dir_;

  void SetUp() override {
    std::filesystem::copy(std::string(TW_BUILD_DIR) + "/sample-game", dir_.path(),
                          std::filesystem::copy_options::recursive);
  }

  // The frames the player presents at `frames`, from one run with `input`.
  std::map<int, host::DecodedImage> Shots(const std::vector<int>& frames, const std::string& input = "") {
    const std::string in = dir_ / "input.txt";
    std::ofstream(in) << input;
    return e2e::PicturesAt(dir_.path(), {"--input", in, kYard}, frames);
  }
};

constexpr uint32_t kSlime = 0x3FAC3F;
constexpr uint32_t kBird = 0xD97E24;
constexpr uint32_t kBat = 0x8748BE;

// The slime walks by a ground-turn flow and turns when a wall touches its
// side (triggers 11 and 12): left first, back at the left wall (cell 7,
// pixels 224-255), on to the right wall (cell 15, 480-511) and back again.
TEST_F(FlowYard, SlimePatrolsBetweenTwoWalls) {
  // Around the turn at the right wall, then around the turn at the left one.
  const std::vector<int> frames = {420, 460, 500, 620, 660, 700};
  const auto shots = Shots(frames);
  int x[6];
  for (int i = 0; i < 6; ++i) {
    // Between the walls only: the bat, which shares the slime's green,
    // waits by the hero.
    const Box b = Find(shots.at(frames[i]), kSlime, 340, 384, 200, 540);
    ASSERT_TRUE(b.found()) << frames[i];
    EXPECT_GE(b.left, 250) << frames[i];  // never into the left wall
    EXPECT_LE(b.right, 480) << frames[i];  // nor into the right one
    x[i] = b.left;
  }
  EXPECT_LT(x[0], x[1]);
  EXPECT_GT(x[1], x[2]);
  EXPECT_GT(x[1], 440);  // it reached the right wall
  EXPECT_GT(x[3], x[4]);
  EXPECT_LT(x[4], x[5]);
  EXPECT_LT(x[4], 270);  // and the left one
}

// The bird runs one circle of three half blocks every 4 s: after a whole
// turn it is back where it was, half a turn later about two radii away. It
// flies above y = 300; below, an effect near the hero shows the same
// orange.
TEST_F(FlowYard, BirdCircles) {
  const auto shots = Shots({190, 310, 430});
  const Box a = Find(shots.at(190), kBird, 24, 300);
  const Box half = Find(shots.at(310), kBird, 24, 300);
  const Box whole = Find(shots.at(430), kBird, 24, 300);
  ASSERT_TRUE(a.found() && half.found() && whole.found());
  EXPECT_EQ(whole.left, a.left);
  EXPECT_EQ(whole.top, a.top);
  const int dx = half.left - a.left, dy = half.top - a.top;
  EXPECT_NEAR(dx * dx + dy * dy, 96 * 96, 30 * 96);
}

// The bat homes on the hero (target slot 1, the hero by default) while the
// hero is within eight half blocks: it closes in on both axes.
TEST_F(FlowYard, BatChasesTheHero) {
  const auto shots = Shots({150, 210});
  const Box hero = Find(shots.at(150), kHeroCap, 340, 384);
  const Box before = Find(shots.at(150), kBat);
  const Box after = Find(shots.at(210), kBat);
  ASSERT_TRUE(hero.found() && before.found() && after.found());
  EXPECT_LT(after.left, before.left);
  EXPECT_GT(after.top, before.top);
  EXPECT_LT(std::abs(after.left - hero.left) + std::abs(after.top - hero.top),
            std::abs(before.left - hero.left) + std::abs(before.top - hero.top) - 40);
}

// Holding right starts the hero's walk flow (a key trigger in repeat mode):
// 3 pixels a frame.
TEST_F(FlowYard, KeyTriggerStartsTheWalk) {
  const Box still = Find(Shots({200}, "0\n").at(200), kHeroCap, 340, 384);
  const Box walked = Find(Shots({200}, "170 right\n").at(200), kHeroCap, 340, 384);
  ASSERT_TRUE(still.found() && walked.found());
  EXPECT_EQ(walked.left - still.left, 3 * 30);
}

}  // namespace e2e_flow_e2e_test
