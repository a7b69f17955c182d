// Fades (the quad alphas at each step, re-arming, skipping, stopping half
// way), palette blends and rotations, and the colour overlay.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "draw/dd_fade.h"
#include "draw_fixture.h"

namespace draw_fade_test {

using namespace drawtest;

class FadeTest : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    FadeAngles = DDFADEANGLES();
  }
  // The quad alpha one call draws over a white screen, and its result.
  static std::pair<int, int> Step(bool in, double step, uint8_t skip = 0) {
    BackBuffer.Texture()->Clear(0xFFFFFFFFu);
    uint8_t r = in ? DDFadeIn(PalEntry_Org, 0, 255, 0, 0, 0, step, PalEntry, skip)
                   : DDFadeOut(PalEntry_Org, 0, 255, 0, 0, 0, step, PalEntry, skip);
    return {255 - static_cast<int>(BackBuffer.Texture()->Get(5, 5) & 0xFF), r};
  }
  static std::vector<int> Run(bool in, double step, int calls, std::vector<int>* results = nullptr) {
    std::vector<int> alphas;
    for (int i = 0; i < calls; ++i) {
      auto [a, r] = Step(in, step);
      alphas.push_back(a);
      if (results) results->push_back(r);
    }
    return alphas;
  }
};

TEST_F(FadeTest, OutAndInDrawTheirAlphasAndRearm) {
  std::vector<int> res;
  EXPECT_EQ(Run(false, 10, 10, &res), (std::vector<int>{0, 4, 16, 35, 60, 92, 128, 168, 211, 255}));
  EXPECT_EQ(res, (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(Step(false, 10).first, 0);  // the next fade-out starts again at 90

  res.clear();
  std::vector<int> in = Run(true, 7, 14, &res);
  EXPECT_EQ(in.front(), 255);  // 0 degrees: black
  EXPECT_EQ(in[1], 255 - 31);  // 7 degrees: k = 31
  EXPECT_EQ(in[12], 2);        // 84 degrees: k = 253
  EXPECT_EQ(in.back(), 0);     // 90 degrees, clamped: the picture unchanged
  EXPECT_EQ(res.back(), 1);
  EXPECT_EQ(std::count(res.begin(), res.end(), 1), 1);
}

TEST_F(FadeTest, SkipCompletesAndAnUnfinishedFadeContinues) {
  EXPECT_EQ(Step(false, 10, 1), std::make_pair(255, 1));
  EXPECT_EQ(Step(true, 10, 1), std::make_pair(0, 1));
  Run(false, 30, 2);                        // 90, 60: stopped half way
  EXPECT_EQ(Step(false, 30).first, 128);    // continues at 30
  EXPECT_EQ(Step(false, 30), std::make_pair(255, 1));
}

TEST_F(FadeTest, PaletteBlendAndRotation) {
  PALETTEENTRY src[256], out[256];
  for (int i = 0; i < 256; ++i) src[i] = {static_cast<uint8_t>(i), 100, 200, 0};
  for (auto& e : out) e = {7, 7, 7, 7};
  DDBlendPalette(out, 10, 20, 256, 0, 0, 0, src);
  EXPECT_EQ(out[10].peRed, 10);
  EXPECT_EQ(out[20].peBlue, 200);
  EXPECT_EQ(out[20].peFlags, 1);
  EXPECT_EQ(out[21].peRed, 7);
  DDBlendPalette(out, 0, 0, 128, 255, 0, 0, src);
  EXPECT_EQ(out[0].peRed, 127);
  EXPECT_EQ(out[0].peGreen, 50);
  DDBlendPalette(out, -5, 999, 0, 1, 2, 3, src);  // clamped to the palette
  EXPECT_EQ(out[255].peBlue, 3);

  struct Case {
    int first, last, n, dir;
    std::vector<std::pair<int, int>> moves;  // source entry -> output entry
  } cases[] = {
      {16, 207, 32, 1, {{48, 16}, {16, 176}, {47, 207}, {0, 0}, {208, 208}}},
      {16, 207, 32, 0, {{16, 48}, {176, 16}, {207, 47}}},
      {0, 3, 99, 0, {{0, 0}, {3, 3}}},  // n clamped to the span: a full turn
      {5, 9, 1, 2, {{5, 5}, {9, 9}}},   // another direction: the plain copy
  };
  for (const Case& c : cases) {
    PALETTEENTRY rot[256];
    DDRotatePalette(rot, c.first, c.last, c.n, c.dir, src);
    for (auto [from, to] : c.moves) EXPECT_EQ(rot[to].peRed, from) << c.first << " " << c.dir;
  }
  // In place, as the palette set-up calls it.
  PALETTEENTRY same[256];
  std::copy(src, src + 256, same);
  DDRotatePalette(same, 16, 207, 32, 1, same);
  EXPECT_EQ(same[16].peRed, 48);
  EXPECT_EQ(same[176].peRed, 16);
}

TEST_F(FadeTest, ChangeColorOverlaysTheColour) {
  BackBuffer.Texture()->Clear(0xFFC86432u);
  DDChangeColor(&BackBuffer, 0, 0, 640, 480, 128, 0, 0, 255);  // opacity 127/255
  EXPECT_EQ(BackBuffer.Texture()->Get(3, 3), 0xFF643298u);
  DDSURFACEDATA& dst = Make(2, 1, {0xFF000000u, 0xFF000000u});
  DDSURFACEDATA& src = Make(2, 1, {0xFFFFFFFFu, 0x00FFFFFFu});
  DDChangeColor_Src(&dst, 0, 0, 2, 1, &src, 0, 0, 255, 0);
  EXPECT_EQ(Px(dst, 0, 0), 0xFF00FF00u);  // the texel modulated by the colour
  EXPECT_EQ(Px(dst, 1, 0), 0xFF000000u);  // a transparent texel leaves the pixel
}

}  // namespace draw_fade_test
