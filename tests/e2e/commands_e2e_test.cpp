// Flow commands through the real player on the sample game's workshop: the
// sage's question in a message window that holds the game, the answer that
// warps the hero onto the ledge, the switch whose stage variable opens the
// door, and the keeper whose flow clears the stage. Found by pixels.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "host/image_decode.h"
#include "player_process.h"

namespace e2e_commands_e2e_test {

using e2e::Box;
using e2e::Find;
using e2e::kHeroCap;
using e2e::kMesFrame;
using e2e::kMesText;
using e2e::PlayerProcess;
using e2e::TempDir;

constexpr const char* kWorkshop = "data/stg4/m01-1.stg4_816";

constexpr uint32_t kDoorCrate = 0xC67321;  // the door's panels
constexpr uint32_t kClearBanner = 0x297029;

// Walk left into the sage, confirm the question, then hold UP.
constexpr const char* kAskSage = "200 left\n260\n320 b1\n330\n360 up\n400\n";
constexpr const char* kWalkRight = "200 right\n";

class Workshop : public ::testing::Test {
 protected:
  TempDir dir_;

  void SetUp() override {
    std::filesystem::copy(std::string(TW_BUILD_DIR) + "/sample-game", dir_.path(),
                          std::filesystem::copy_options::recursive);
  }

  // The pictures of `frames` from one run on the workshop with `input`.
  std::map<int, host::DecodedImage> Shots(const std::vector<int>& frames, const std::string& input) {
    const std::string in = dir_ / "input.txt";
    std::ofstream(in) << input;
    return e2e::PicturesAt(dir_.path(), {"--input", in, kWorkshop}, frames);
  }
};

// The question stays on screen while the game waits for the confirm key:
// 60 frames after the touch the window with its three lines of text is still
// there in the screen's middle, and the hero has not moved on.
TEST_F(Workshop, MessageWindowHoldsTheGame) {
  const auto shots = Shots({200, 280, 300}, kAskSage);
  const auto& before = shots.at(200);
  EXPECT_FALSE(Find(before, kMesText, 24, 440).found());
  const auto& asked = shots.at(300);
  const Box text = Find(asked, kMesText, 24, 440);
  const Box frame = Find(asked, kMesFrame, 24, 440);
  ASSERT_TRUE(text.found() && frame.found());
  EXPECT_GT(text.count, 100);
  EXPECT_GE(text.left, frame.left);
  EXPECT_LE(text.right, frame.right);
  EXPECT_NEAR((frame.top + frame.bottom) / 2, 240, 20);  // centred
  EXPECT_GE(frame.bottom - frame.top, 3 * 16);           // three lines
  const Box hero = Find(asked, kHeroCap, 300, 400);
  ASSERT_TRUE(hero.found());
  EXPECT_EQ(hero.left, Find(shots.at(280), kHeroCap, 300, 400).left);
}

// UP after the question gives the warp scroll: the hero stands on the ledge
// (stage cell 7, 6), the window is gone.
TEST_F(Workshop, AnswerWarpsTheHeroOntoTheLedge) {
  const auto img = Shots({520}, kAskSage).at(520);
  const Box hero = Find(img, kHeroCap);
  ASSERT_TRUE(hero.found());
  EXPECT_LT(hero.top, 230);  // up on the ledge, not on the ground row (354)
  EXPECT_GE(hero.left, 192);
  EXPECT_LE(hero.right, 288);
  EXPECT_FALSE(Find(img, kMesFrame, 24, 440).found());
}

// The switch sets S1; the door, whose flow waits for S1 = 1, vanishes and
// the hero walks through to the keeper, whose flow clears the stage.
TEST_F(Workshop, SwitchOpensTheDoorAndTheKeeperClearsTheStage) {
  const auto shots = Shots({260, 330, 480}, kWalkRight);
  EXPECT_TRUE(Find(shots.at(260), kDoorCrate).found());
  const auto& opened = shots.at(330);
  EXPECT_FALSE(Find(opened, kDoorCrate).found());
  EXPECT_FALSE(Find(opened, kClearBanner, 190, 230, 256, 384).found());
  const auto& cleared = shots.at(480);
  const Box banner = Find(cleared, kClearBanner, 190, 230, 256, 384);
  EXPECT_GT(banner.count, 1000);
  const Box hero = Find(cleared, kHeroCap, 300, 400);
  ASSERT_TRUE(hero.found());
  EXPECT_GT(hero.left, 480);  // beyond the door's column
}

}  // namespace e2e_commands_e2e_test
