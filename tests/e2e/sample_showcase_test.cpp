// The sample game's village, played by the real player headless: the
// greeter's message window, the shopkeeper's question and its answers, the
// notice board's picture, the juggler's character effects and the weather
// stone's screen effects, each caught in a screenshot. The pictures are kept in
// <build>/showcase for a person to look at; each is checked here by a few
// pixel facts against the same moment of a walk that asks for nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "host/image_file.h"
#include "player_process.h"

namespace e2e_sample_showcase_test {

using e2e::kMesFrame;
using e2e::kMesText;
namespace fs = std::filesystem;
using e2e::PlayerProcess;
using e2e::TempDir;

constexpr const char* kVillage = "data/stg4/w04-2.stg4_816";

constexpr uint32_t kBackFill = 0x0E1228;  // colour 16, what a moved screen uncovers

// The hero walks right from frame 200 and stops in front of a villager
// (`stopAt`), then holds UP for a few frames (`up`, 0 for none).
std::string Walk(int stopAt, int up) {
  std::string s = "200 right\n" + std::to_string(stopAt) + "\n";
  if (up) s += std::to_string(up) + " up\n" + std::to_string(up + 6) + "\n";
  return s;
}

// Stops in front of each: frames of walking from the start.
constexpr int kAtJuggler = 360, kAtStone = 424, kAtBoard = 488;
// The shows start the frame after UP; the juggler changes every 90 frames,
// the stone every 120, each effect lasting about 60. The pictures are taken
// 35 frames in: at 30 the spins have turned whole turns and look still.
constexpr int kUpJuggler = 365, kUpStone = 430, kUpBoard = 495;

class Showcase : public ::testing::Test {
 protected:
  TempDir dir_;
  const std::string out_ = std::string(TW_BUILD_DIR) + "/showcase";

  void SetUp() override {
    fs::copy(std::string(TW_BUILD_DIR) + "/sample-game", dir_.path(), fs::copy_options::recursive);
    fs::create_directories(out_);
  }

  // Plays `input` once, to the last of the moments, and takes a picture at
  // each (name, frame): showcase/<name>.png, in the order given.
  std::vector<host::DecodedImage> Shots(const std::vector<std::pair<std::string, int>>& moments,
                                        const std::string& input) {
    const std::string in = dir_ / "input.txt";
    std::ofstream(in) << input;
    int last = 0;
    std::vector<std::string> args = {"--headless", "--input", in, kVillage};
    for (const auto& [name, frame] : moments) {
      const std::string png = out_ + "/" + name + ".png";
      fs::remove(png);
      args.insert(args.end(), {"--screenshot-at", std::to_string(frame), png});
      last = std::max(last, frame);
    }
    args.insert(args.end(), {"--frames", std::to_string(last)});
    PlayerProcess p(dir_.path(), args);
    EXPECT_EQ(p.Wait(), 0) << p.Stderr();
    std::vector<host::DecodedImage> imgs(moments.size());
    for (size_t i = 0; i < moments.size(); ++i) {
      const std::string png = out_ + "/" + moments[i].first + ".png";
      EXPECT_TRUE(host::LoadImageFile(png, imgs[i])) << png;
    }
    return imgs;
  }
  host::DecodedImage Shot(const std::string& name, int frame, const std::string& input) {
    return Shots({{name, frame}}, input).front();
  }

  static uint32_t At(const host::DecodedImage& img, int x, int y) {
    return img.pixels[static_cast<size_t>(y) * static_cast<size_t>(img.width) + static_cast<size_t>(x)] & 0xFFFFFFu;
  }
  static int Count(const host::DecodedImage& img, uint32_t rgb, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += At(img, x, y) == rgb;
    return n;
  }
  // Pixels of the rectangle that differ between two pictures.
  static int Changed(const host::DecodedImage& a, const host::DecodedImage& b, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += At(a, x, y) != At(b, x, y);
    return n;
  }
};

// The greeter's window: a box high on the screen, clear of the banners in
// its middle, with two lines of plain English.
TEST_F(Showcase, GreeterWelcomesHighOnTheScreen) {
  const auto shots = Shots({{"message-before", 200}, {"message", 240}}, Walk(225, 0));
  const host::DecodedImage& img = shots[1];
  ASSERT_EQ(img.width, 640);
  // The frame surrounds the text; the text fills two lines.
  EXPECT_GT(Count(img, kMesFrame, 0, 24, 640, 160), 200);
  EXPECT_EQ(Count(img, kMesFrame, 0, 160, 640, 440), 0);
  int lines = 0;
  for (int row = 0; row < 3; ++row) lines += Count(img, kMesText, 64, 82 + row * 16, 576, 96 + row * 16) > 10;
  EXPECT_EQ(lines, 2);
  EXPECT_EQ(Count(shots[0], kMesFrame, 0, 24, 640, 440), 0);
}

// The notice board's poster: 256 x 160 in the screen's middle, framed.
TEST_F(Showcase, NoticeBoardShowsItsPicture) {
  const auto plain = Shot("picture-none", kUpBoard + 40, Walk(kAtBoard, 0));
  const auto img = Shot("picture", kUpBoard + 40, Walk(kAtBoard, kUpBoard));
  const uint32_t frame = At(img, 192, 160);
  EXPECT_EQ(At(img, 447, 319), frame);
  EXPECT_EQ(At(img, 320, 160), frame);
  const uint32_t paper = At(img, 200, 300);
  EXPECT_NE(paper, frame);
  EXPECT_GT(Count(img, paper, 193, 161, 447, 319), 20000);
  EXPECT_GT(Changed(img, plain, 192, 160, 448, 320), 30000);
}

// The poster, read and put away, then on to the flag: the clear's banner
// shows alone, as the word sheet draws it, with no poster left under it.
TEST_F(Showcase, TheClearsBannerShowsAloneAfterThePoster) {
  const auto img = Shot("clear-after-poster", 800,
                        Walk(kAtBoard, kUpBoard) + "503 b1\n505\n506 right\n");
  host::DecodedImage sign, words;
  ASSERT_TRUE(host::LoadImageFile(dir_ / "bmp/picture/Sign.bmp", sign));
  ASSERT_TRUE(host::LoadImageFile(dir_ / "bmp/Word.bmp", words));
  EXPECT_LT(Count(img, At(sign, 8, 8), 0, 24, 640, 480), 50) << "the poster is still shown";
  // The banner's cell of the sheet (0, 64, 128 x 32) at (256, 192).
  int off = 0, drawn = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 128; ++x) {
      const uint32_t want = At(words, x, 64 + y);
      if (want == (words.palette[0] & 0xFFFFFFu)) continue;
      ++drawn;
      off += At(img, 256 + x, 192 + y) != want;
    }
  EXPECT_GT(drawn, 1000);
  EXPECT_EQ(off, 0);
}

// The juggler's show: each character effect changes his own cell only.
TEST_F(Showcase, JugglerShowsCharacterEffects) {
  const int start = kUpJuggler + 1;
  struct Case {
    const char* name;
    int kind;
  } cases[] = {{"chara-07-spin", 7}, {"chara-11-zoom", 11}, {"chara-13-tint", 13}};
  std::vector<std::pair<std::string, int>> still, shown;
  for (const Case& c : cases) {
    const int frame = start + (c.kind - 1) * 90 + 35;
    still.emplace_back(c.kind == 7 ? std::string("chara-none") : std::string(c.name) + "-none", frame);
    shown.emplace_back(c.name, frame);
  }
  const auto stills = Shots(still, Walk(kAtJuggler, 0));
  const auto imgs = Shots(shown, Walk(kAtJuggler, kUpJuggler));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    // Around the juggler (he stands right of the hero on the ground row).
    EXPECT_GT(Changed(imgs[i], stills[i], 300, 320, 420, 390), 40);
    if (cases[i].kind == 13) {
      // The tint as the database's row gives it: level 1 toward palette
      // colour 16, whatever the scale. Level 1 mixes the sprite with
      // weight 128 / 255 and the colour with 127 / 255, so each changed
      // pixel is that mix of the same pixel of the still picture.
      int off = 0;
      for (int y = 320; y < 390; ++y)
        for (int x = 300; x < 420; ++x) {
          const uint32_t was = At(stills[i], x, y), now = At(imgs[i], x, y);
          if (was == now) continue;
          for (int shift : {0, 8, 16}) {
            const int sc = static_cast<int>(was >> shift & 0xFF), cc = static_cast<int>(kBackFill >> shift & 0xFF);
            const int want = (sc * 128 + cc * 127) / 255, got = static_cast<int>(now >> shift & 0xFF);
            off += std::abs(got - want) > 1;
          }
        }
      EXPECT_EQ(off, 0);
    }
    // The ground far from him is untouched.
    EXPECT_EQ(Changed(imgs[i], stills[i], 0, 400, 640, 480), 0);
  }
}

// The weather stone's show: every screen-effect kind in turn, each changing
// the play field below the notes.
TEST_F(Showcase, WeatherStoneShowsEveryScreenEffect) {
  const int start = kUpStone + 1;
  const char* names[14] = {"",        "01-slide", "02-shake-x", "03-shake-y", "04-blinds-x", "05-blinds-y", "06-wave-x",
                           "07-wave-y", "08-blink", "09-spin",   "10-iris",    "11-zoom",     "12-lens",     "13-mosaic"};
  std::vector<std::pair<std::string, int>> still, shown;
  for (int kind = 1; kind <= 13; ++kind) {
    // The blink is caught on one of its dark frames.
    const int frame = start + (kind - 1) * 120 + (kind == 8 ? 25 : 35);
    still.emplace_back(std::string("screen-") + names[kind] + "-none", frame);
    shown.emplace_back(std::string("screen-") + names[kind], frame);
  }
  const auto stills = Shots(still, Walk(kAtStone, 0));
  const auto imgs = Shots(shown, Walk(kAtStone, kUpStone));
  for (int kind = 1; kind <= 13; ++kind) {
    SCOPED_TRACE(names[kind]);
    const host::DecodedImage& img = imgs[static_cast<size_t>(kind - 1)];
    EXPECT_GT(Changed(img, stills[static_cast<size_t>(kind - 1)], 0, 300, 640, 480), 500);
    if (kind == 1) {
      // The slide uncovers the left of the screen.
      EXPECT_EQ(At(img, 2, 300), kBackFill);
      EXPECT_EQ(At(img, 2, 470), kBackFill);
    }
  }
}

// The shopkeeper's question names its answers, and they work: the game goes
// on while he asks, UP buys the tonic with the Score that the column of
// coins on the way gives (or tells what it costs), DOWN declines, and
// walking away takes the question back. Each answer takes the question's
// place high on the screen and is told by the size of its window: the
// message font gives a letter a cell of 16 x 16 pixels, and the window is
// its text with a pixel of frame on each side.
TEST_F(Showcase, TheShopkeeperAnswersTheKeysHisQuestionNames) {
  // To the shop, with a jump under the coins on the way or without; the
  // hero stops in front of the shopkeeper, and UP asks him.
  const std::string withCoins = "200 right\n266 right b1\n268 right\n296\n300 up\n301\n";
  const std::string noCoins = "200 right\n296\n300 up\n301\n";
  struct Case {
    const char* name;
    std::string keys;
    int cells, lines;
  } cases[] = {
      {"shop-buys", withCoins + "320 up\n321\n", 35, 1},         // "Thank you! Drink it in good health."
      {"shop-too-poor", noCoins + "320 up\n321\n", 32, 3},       // "You need 30 points in this stage" ...
      {"shop-declined", withCoins + "320 down\n321\n", 11, 1},  // "Come again!"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const host::DecodedImage img = Shot(c.name, 345, c.keys);
    int left = 640, right = -1, top = 480, bottom = -1;
    for (int y = 24; y < 200; ++y)
      for (int x = 0; x < 640; ++x)
        if (At(img, x, y) == kMesFrame) left = std::min(left, x), right = std::max(right, x),
                                        top = std::min(top, y), bottom = std::max(bottom, y);
    EXPECT_EQ(right - left + 1, c.cells * 16 + 2);
    EXPECT_EQ(bottom - top + 1, c.lines * 16 + 2);
  }
  // The question stands over the shop while the hero walks away, and is gone
  // once he is off.
  const auto shots = Shots({{"shop-asks", 335}, {"shop-left", 390}}, noCoins + "330 right\n");
  EXPECT_GT(Count(shots[0], kMesFrame, 0, 200, 640, 400), 200);
  EXPECT_EQ(Count(shots[0], kMesFrame, 0, 24, 640, 200), 0);
  EXPECT_EQ(Count(shots[1], kMesFrame, 0, 24, 640, 440), 0);
}

}  // namespace e2e_sample_showcase_test
