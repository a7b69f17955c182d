// The golem fought as a newcomer fights it, knowing only what the game
// shows: the castle started as a test play, the hero walked right up to the
// golem, which wakes with its picture saying that only the sword hurts it,
// and the sword (C) swung at it again and again with a person's uneven
// timing (every key change a few frames off). Each blow shows on the
// golem's gauge, and it falls: the ending picture comes.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "host/image_file.h"
#include "player_process.h"

namespace e2e_golem_e2e_test {

using e2e::Pixel;
using e2e::LoadPicture;
using e2e::TempDir;

constexpr const char* kCastle = "data/stg4/w03-1.stg4_816";

// The share of a centred picture's pixels (on a grid) that the screen shows
// as they are in the picture's file.
double Shows(const host::DecodedImage& screen, const host::DecodedImage& picture) {
  const int x0 = (640 - picture.width) / 2, y0 = (480 - picture.height) / 2;
  int same = 0, all = 0;
  for (int y = 0; y < picture.height; y += 3)
    for (int x = 0; x < picture.width; x += 3) {
      ++all;
      same += Pixel(screen, x0 + x, y0 + y) == Pixel(picture, x, y);
    }
  return all ? static_cast<double>(same) / all : 0;
}

// A character's HP gauge cut short: somewhere a row of the bar's colour
// followed, within the gauge's 50 pixels, by the dark empty track or the
// bright part just lost. The length of the bar, or 0 when none shows.
int ShortGauge(const host::DecodedImage& img, uint32_t bar, uint32_t track, uint32_t lost) {
  for (int y = 24; y < img.height; ++y)
    for (int x = 0; x + 50 <= img.width; ++x) {
      if (Pixel(img, x, y) != bar || (x > 0 && Pixel(img, x - 1, y) == bar)) continue;
      int n = 0;
      while (n < 50 && Pixel(img, x + n, y) == bar) ++n;
      if (n == 50) continue;
      bool rest = true;
      for (int k = n; k < 50 && rest; ++k) rest = Pixel(img, x + k, y) == track || Pixel(img, x + k, y) == lost;
      if (rest) return n;
    }
  return 0;
}

// A newcomer's input: right held from the start until the hero stands in
// front of the golem, then C pressed every ten frames or so, each press and
// release moved by up to three frames either way.
std::string Newcomer(uint32_t seed, int stop, int end) {
  uint64_t state = seed;
  auto off = [&]() {  // splitmix64, -3..3
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<int>((z ^ (z >> 31)) % 7) - 3;
  };
  std::ostringstream s;
  s << "0 right\n";
  int t = stop + off();
  s << t << "\n";
  for (t += 10; t < end; t += 10 + off()) {
    const int up = t + 2 + (off() + 3) / 2;
    s << t << " b3\n" << up << "\n";
  }
  return s.str();
}

// The sample game in a scratch folder, and the two pictures of the golem's
// fight: the boss's and the ending's.
struct GolemGame {
  TempDir dir;
  host::DecodedImage boss, ending;
  GolemGame() {
    std::filesystem::copy(std::string(TW_BUILD_DIR) + "/sample-game", dir.path(),
                          std::filesystem::copy_options::recursive);
    boss = LoadPicture(dir / "bmp/picture/Boss.bmp");
    ending = LoadPicture(dir / "bmp/picture/Ending.bmp");
  }
};

TEST(GolemE2E, ANewcomerWithTheHintBringsItDown) {
  const GolemGame game;
  const TempDir& dir = game.dir;
  const host::DecodedImage& boss = game.boss;
  const host::DecodedImage& ending = game.ending;
  const host::DecodedImage sheet = LoadPicture(dir / "bmp/Accessory.bmp");
  // The character gauge's rows of the accessory sheet: track, bar, lost part.
  const uint32_t track = Pixel(sheet, 0, 208), bar = Pixel(sheet, 0, 210), lost = Pixel(sheet, 0, 214);
  EXPECT_NE(track, bar) << "a gauge whose empty track is the bar's colour looks full whatever it shows";

  // The hero reaches the golem's front about frame 380 (play starts after
  // the stage banner); the golem has woken by 420.
  const std::string input = dir / "newcomer.txt";
  std::ofstream(input) << Newcomer(7, 380, 1500);
  std::vector<int> frames = {420};
  for (int f = 450; f <= 1500; f += 50) frames.push_back(f);
  const auto shots = e2e::PicturesAt(dir.path(), {"--input", input, kCastle}, frames);

  EXPECT_GT(Shows(shots.at(420), boss), 0.9) << "the golem's waking picture with its hint";
  int fell = 0, shortGauges = 0;
  for (const auto& [frame, shot] : shots) {
    if (frame == 420) continue;
    if (Shows(shot, ending) > 0.8) {
      fell = frame;
      break;
    }
    shortGauges += ShortGauge(shot, bar, track, lost) > 0;
  }
  EXPECT_GT(fell, 0) << "no ending by frame 1500: the golem stood";
  // Its wounds show: a gauge cut short in several pictures of the fight.
  EXPECT_GE(shortGauges, 3);
}

// A newcomer who stops as soon as the golem's edge shows at the right of the
// screen (the hero some 250 pixels short of it) and waits there, swinging
// the sword now and then toward it: it wakes as it comes into view, comes to
// him, and falls to his blade.
TEST(GolemE2E, ItComesToAHeroWhoStopsWhereHeSeesIt) {
  const GolemGame game;
  const TempDir& dir = game.dir;
  const host::DecodedImage& boss = game.boss;
  const host::DecodedImage& ending = game.ending;
  constexpr int kStop = 306, kEnd = 2200;
  std::ostringstream keys;
  keys << "0 right\n" << kStop << "\n";
  for (int t = kStop + 10; t < kEnd; t += 10) keys << t << " b3\n" << t + 3 << "\n";
  const std::string input = dir / "wait.txt";
  std::ofstream(input) << keys.str();
  std::vector<int> frames = {kStop + 40};
  for (int f = 400; f <= kEnd; f += 100) frames.push_back(f);
  const auto shots = e2e::PicturesAt(dir.path(), {"--input", input, kCastle}, frames);

  EXPECT_GT(Shows(shots.at(kStop + 40), boss), 0.9) << "the golem in view did not wake";
  int fell = 0;
  for (const auto& [frame, shot] : shots)
    if (frame > kStop + 40 && Shows(shot, ending) > 0.8) {
      fell = frame;
      break;
    }
  EXPECT_GT(fell, 0) << "no ending by frame " << kEnd << ": the golem never came";
}

}  // namespace e2e_golem_e2e_test
