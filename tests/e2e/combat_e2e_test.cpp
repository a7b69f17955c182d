// Fighting through the real player on the sample game's arena: the hero
// rides the ferry over the pit, a gunner's arrows hurt it and it blinks while
// invincible, and it shoots (X) and slashes (C) the gunner down, which hands
// over the coin it carries and drops a heart. Positions and values are read from pixels.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "host/image_decode.h"
#include "player_process.h"

namespace e2e_combat_e2e_test {

using e2e::Box;
using e2e::Pixel;
using e2e::Find;
using e2e::kHeroCap;
using e2e::PlayerProcess;
using e2e::TempDir;

constexpr const char* kArena = "data/stg4/a01-1.stg4_816";

constexpr uint32_t kGunnerSteel = 0x878790;
constexpr uint32_t kCoin = 0xFAE054;
// The shades of the hero's HP bar in the status bar.
constexpr uint32_t kHpGreens[] = {0x44BB44, 0x3FAC3F, 0x7AD07A, 0x96DA96, 0x5DC65D, 0x399D39};

// The hero's shots and slashes: two shots from the ferry, a walk onto the
// ground when the ferry is at its right end, three slashes at the gunner.
constexpr const char* kAttack =
    "150 b2\n151\n165 b2\n166\n240 right\n312\n315 b3\n316\n330 b3\n331\n345 b3\n346\n370 right\n390\n";

class Arena : public ::testing::Test {
 protected:
  TempDir dir_;

  void SetUp() override {
    std::filesystem::copy(std::string(TW_BUILD_DIR) + "/sample-game", dir_.path(),
                          std::filesystem::copy_options::recursive);
  }

  // The pictures of `frames` from one run on the arena with `input`.
  std::map<int, host::DecodedImage> Shots(const std::vector<int>& frames, const std::string& input = "") {
    const std::string in = dir_ / "input.txt";
    std::ofstream(in) << input;
    return e2e::PicturesAt(dir_.path(), {"--input", in, kArena}, frames);
  }

  // The hero's cap: the leftmost red of the play field's lower half (the
  // gunner, to its right, wears the same red).
  static Box Hero(const host::DecodedImage& img) { return Find(img, kHeroCap, 240, 480, 0, 300); }
  static int HpBar(const host::DecodedImage& img) {
    int n = 0;
    for (int y = 3; y < 19; ++y)
      for (int x = 318; x < 366; ++x)
        for (uint32_t g : kHpGreens) n += Pixel(img, x, y) == g;
    return n;
  }
  static int Differences(const host::DecodedImage& a, const host::DecodedImage& b, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += Pixel(a, x, y) != Pixel(b, x, y);
    return n;
  }
};

// Without a key the hero stands on the ferry, which carries it one and a half
// cells to the right over the pit and holds it at the same height.
TEST_F(Arena, TheFerryCarriesTheHero) {
  const auto shots = Shots({160, 240});
  const host::DecodedImage &a = shots.at(160), &b = shots.at(240);
  const Box ha = Hero(a), hb = Hero(b);
  ASSERT_TRUE(ha.found());
  ASSERT_TRUE(hb.found());
  EXPECT_GE(hb.left - ha.left, 40);
  EXPECT_LE(hb.left - ha.left, 64);
  EXPECT_NEAR(hb.top, ha.top, 2);  // it bobs as it stands
}

// The gunner's first fan reaches the hero on the ferry: the HP bar shortens,
// and for a second afterwards the hero is drawn two frames in four.
TEST_F(Arena, AnEnemyShotHurtsTheHeroWhoBlinks) {
  const auto shots = Shots({150, 320, 321, 322, 323, 340});
  const int full = HpBar(shots.at(150));
  EXPECT_GT(full, 0);
  EXPECT_LT(HpBar(shots.at(340)), full);
  int shown = 0, hidden = 0;
  for (int f = 320; f < 324; ++f) (Hero(shots.at(f)).found() ? shown : hidden) += 1;
  EXPECT_GT(shown, 0);
  EXPECT_GT(hidden, 0);
}

// Shots from the ferry and slashes on the ground defeat the gunner, which
// the arrows had hurt the hero on the way: it leaves the field, the score
// rises, the coin it carried is handed over at once (its picture pops up over
// the hero), and the heart it drops at the hero's feet is picked up (the HP
// bar grows back).
TEST_F(Arena, ShootAndSlashTheGunnerDown) {
  const auto shots = Shots({200, 318, 350}, kAttack);
  const host::DecodedImage& before = shots.at(200);
  EXPECT_TRUE(Find(before, kGunnerSteel, 300, 390).found());
  const host::DecodedImage& hurt = shots.at(318);
  EXPECT_TRUE(Find(hurt, kGunnerSteel, 300, 390).found());
  EXPECT_LT(HpBar(hurt), HpBar(before));
  const host::DecodedImage& down = shots.at(350);
  EXPECT_FALSE(Find(down, kGunnerSteel, 300, 390).found());
  // The score is the status bar's second item.
  EXPECT_GT(Differences(before, down, 190, 3, 260, 19), 0);
  // The coin's picture over the hero's head.
  const Box hero = Find(down, kHeroCap, 240, 480);
  ASSERT_TRUE(hero.found());
  EXPECT_TRUE(Find(down, kCoin, hero.top - 40, hero.bottom + 1, hero.left - 16, hero.right + 16).found());
  EXPECT_GT(HpBar(down), HpBar(hurt));
}

}  // namespace e2e_combat_e2e_test
