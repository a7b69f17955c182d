// Palette colours, fills, pixels, circles, frames, window boxes and numbers.
#include <gtest/gtest.h>

#include "draw/dd_frame.h"
#include "draw_fixture.h"

namespace draw_fill_test {

using namespace drawtest;

void SetPal(int n, uint8_t r, uint8_t g, uint8_t b) { PalEntry[n] = {r, g, b, 0}; }

TEST_F(DrawTest, PaletteNumbersToColours) {
  SetPal(0, 9, 9, 9);
  SetPal(5, 0x12, 0x34, 0x56);
  EXPECT_EQ(PalNumToRGB(0), 0u);  // transparent black, not entry 0
  EXPECT_EQ(PalNumToRGB(5), 0xFF123456u);
  EXPECT_EQ(PalNumToRGB(300), 0u);
  // A number above 255 fills with 0: nothing shows on a render target.
  FillAll(BackBuffer, 0xFF0A0A0A);
  DDFillRectPal(&BackBuffer, 0, 0, 4, 4, 300);
  DDFillRectPal(&BackBuffer, 0, 0, 4, 4, 0);  // palette 0 leaves the back buffer alone
  EXPECT_EQ(Px(BackBuffer, 1, 1), 0xFF0A0A0Au);
  DDFillRectPal(&BackBuffer, 0, 0, 4, 4, 5);
  EXPECT_EQ(Px(BackBuffer, 3, 3), 0xFF123456u);
  EXPECT_EQ(Px(BackBuffer, 4, 4), 0xFF0A0A0Au);
}

TEST_F(DrawTest, FillsOfKeyedTargetsWithTheClearColourAreClears) {
  SetPal(7, 1, 2, 3);
  DDSURFACEDATA& keyed = Make(4, 1, std::vector<uint32_t>(4, 0xFF777777), 1);
  DDBeginFillBatch();
  DDFillRectPal(&keyed, 0, 0, 2, 1, 0);  // a clear: at once, even in the batch
  DDFillRectPal(&keyed, 2, 0, 2, 1, 7);  // a quad: queued
  EXPECT_EQ(Px(keyed, 0, 0), 0u);
  EXPECT_EQ(Px(keyed, 2, 0), 0xFF777777u);
  DDEndFillBatch();
  EXPECT_EQ(Px(keyed, 3, 0), 0xFF010203u);
  // Unkeyed targets blend the transparent colour: nothing changes.
  DDSURFACEDATA& plain = Make(2, 1, std::vector<uint32_t>(2, 0xFF777777));
  DDFillRectPal(&plain, 0, 0, 2, 1, 0);
  EXPECT_EQ(Px(plain, 0, 0), 0xFF777777u);
  // System textures take the colour as it is, alpha and all.
  DDSURFACEDATA& sys = Make(2, 1, std::vector<uint32_t>(2, 0xFF777777), 1, DTMEMORYTYPE_SYSTEM);
  DDFillRectColor(&sys, -3, 0, 4, 1, 0x40ABCDEF);
  EXPECT_EQ(Px(sys, 0, 0), 0x40ABCDEFu);
  EXPECT_EQ(Px(sys, 1, 0), 0xFF777777u);
  // A half-transparent fill of a render target blends; its alpha accumulates.
  DDFillRectColor(&plain, 0, 0, 1, 1, 0x80FFFFFF);
  EXPECT_EQ(Px(plain, 0, 0), 0xBFBBBBBBu);
}

TEST_F(DrawTest, PixelsAndCircles) {
  SetPal(9, 255, 255, 255);
  DDSURFACEDATA& sd = Make(9, 9, {});
  DDSetPixel(&sd, -1, 0, 9);
  DDSetPixel(&sd, 9, 0, 9);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x) ASSERT_EQ(Px(sd, x, y), 0u);
  DDSetPixel(&sd, 8, 8, 9);
  EXPECT_EQ(Px(sd, 8, 8), 0xFFFFFFFFu);
  DDSURFACEDATA& c = Make(9, 9, {});
  DDDrawCircle(&c, 4, 4, 1, 9);
  std::vector<std::pair<int, int>> lit;
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x)
      if (Px(c, x, y)) lit.emplace_back(x, y);
  EXPECT_EQ(lit, (std::vector<std::pair<int, int>>{{4, 3}, {3, 4}, {5, 4}, {4, 5}}));
  // A circle crossing the edges plots only what lies inside.
  DDSURFACEDATA& e = Make(4, 4, {});
  DDDrawCircle(&e, 0, 0, 3, 9);
  EXPECT_EQ(Px(e, 0, 3), 0xFFFFFFFFu);
  EXPECT_EQ(Px(e, 0, 0), 0u);
  DDDrawCircle(&e, 1, 1, 0, 9);  // radius below 1: nothing
  EXPECT_EQ(Px(e, 1, 1), 0u);
}

TEST_F(DrawTest, FramesAndWindowBoxes) {
  SetPal(3, 0, 0, 255);
  DDSURFACEDATA& sd = Make(10, 10, {});
  DDDrawFrame(&sd, 2, 2, 6, 5, 1, 3);
  EXPECT_EQ(Px(sd, 2, 2), 0xFF0000FFu);
  EXPECT_EQ(Px(sd, 7, 6), 0xFF0000FFu);
  EXPECT_EQ(Px(sd, 3, 3), 0u);
  EXPECT_EQ(Px(sd, 8, 2), 0u);
  // Thickness 0 draws only the background of the window box.
  DDSURFACEDATA& back = Make(4, 4, std::vector<uint32_t>(16, 0xFF00FF00));
  DDSURFACEDATA& w = Make(10, 10, {});
  DDDrawWindow(&w, 3, 3, 4, 4, &back, 0, 3);
  EXPECT_EQ(Px(w, 3, 3), 0xFF00FF00u);
  EXPECT_EQ(Px(w, 2, 2), 0u);
  EXPECT_EQ(Px(w, 7, 7), 0u);
  DDDrawWindow(&w, 3, 3, 4, 4, &back, 1, 3);
  EXPECT_EQ(Px(w, 2, 2), 0xFF0000FFu);
  EXPECT_EQ(Px(w, 7, 7), 0xFF0000FFu);
  EXPECT_EQ(Px(w, 4, 4), 0xFF00FF00u);
}

TEST_F(DrawTest, NumbersFromADigitStrip) {
  // Digit d is a 2 x 1 cell of colour 0xFF0000d0.
  std::vector<uint32_t> strip(20);
  for (int i = 0; i < 20; ++i) strip[static_cast<size_t>(i)] = 0xFF0000D0u + static_cast<uint32_t>(i / 2);
  DDSURFACEDATA& digits = Make(20, 1, strip);
  auto draw = [&](int value, int minDigits, int centre) {
    DDSURFACEDATA& sd = Make(16, 1, {});
    DDDrawNumber(&sd, 2, 0, 2, 1, &digits, 0, 0, 0, value, minDigits, centre);
    std::string s;
    for (int x = 0; x < 16; x += 2) {
      uint32_t p = Px(sd, x, 0);
      s += p ? static_cast<char>('0' + (p & 0xF)) : '.';
    }
    return s;
  };
  EXPECT_EQ(draw(0, 3, 0), "...0....");    // x + 2 * dw
  EXPECT_EQ(draw(0, 3, 1), "..0.....");    // x + dw
  EXPECT_EQ(draw(12345, 3, 0), ".12345..");  // starts at x
  EXPECT_EQ(draw(907, 1, 0), ".907....");
  EXPECT_EQ(draw(-42, 2, 0), "..0.....");  // a negative value shows as 0
}

}  // namespace draw_fill_test
