// Text and fades under DirectDraw: glyphs in the display's own value without
// antialiasing, the keyed copy through Work, the caches after a loss of the
// display, the 8-bit palette fade and the snapshot fade of 16 and 32 bits.
#include <gtest/gtest.h>

#include "draw/dd_fade.h"
#include "draw/dd_font.h"
#include "ddraw_fixture.h"

namespace draw_ddraw_text_test {

using namespace drawtest;

// Every glyph is two pixels at its origin: coverage 200 then 100.
class cHalfGlyphs final : public cGlyphSource {
 public:
  bool Glyph(const char*, int nBytes, DDGLYPH* out) override {
    out->nWidth = 2;
    out->nHeight = 1;
    out->nLeft = out->nTop = 0;
    out->nAdvance = nBytes == 1 ? 6 : 12;
    out->vCoverage = {200, 100};
    return true;
  }
};

class DDrawTextTest : public DDrawTest {
 protected:
  void SetUp() override {
    DDrawTest::SetUp();
    DDSetGlyphSourceFactory([](const char*, int, int) { return std::make_unique<cHalfGlyphs>(); });
    InitFontInfos();
    FadeAngles = DDFADEANGLES();
  }
  void TearDown() override {
    DDReleaseFonts();
    DDSetGlyphSourceFactory(nullptr);
    FadeAngles = DDFADEANGLES();
    DDrawTest::TearDown();
  }
};

TEST_F(DDrawTextTest, TextIsSolidInTheFirstIndexOfTheNearestColour) {
  Start(8);
  PalEntry[30] = PalEntry[241];  // the same colour at a lower index
  FontInfos[1].nCacheMode = 0;
  ASSERT_TRUE(Font16.Create(FontInfos[1]));
  EXPECT_EQ(Font16.m_nSerial, 0);
  DDSURFACEDATA& target = Blank(64, 16, 0);
  FillAll(target, 77);
  ASSERT_EQ(Font16.DrawText(&target, 2, 3, "A"), 1);
  // A single byte sits at (cell / 8, line / 16 - 1) of its cell.
  EXPECT_EQ(target.Texture()->Get(4, 3), 30u);
  EXPECT_EQ(target.Texture()->Get(5, 3), 77u);  // below half coverage: untouched
  EXPECT_EQ(target.Texture()->Get(2, 3), 77u);  // Work's transparent colour is skipped
}

class DDrawDepthTextTest : public DDrawTextTest, public ::testing::WithParamInterface<int> {};
INSTANTIATE_TEST_SUITE_P(Depths, DDrawDepthTextTest, ::testing::Values(8, 16, 32));

TEST_P(DDrawDepthTextTest, CachedTextSurvivesALossOfTheDisplay) {
  Start(GetParam());
  DDSetFontRestoreHandler(DDRestoreFontsAndDigits);
  FontInfos[1].nCacheMode = 1;
  ASSERT_TRUE(Font16.Create(FontInfos[1]));
  ASSERT_TRUE(Font16.HasCaches());
  // The double-byte cache fills the 640 x 480 display: 32 x 30 cells.
  EXPECT_EQ(Font16.m_lpFastFont_FullAdd->m_nCapacity, 32 * 30);
  uint32_t ink = DDRGBToPixel((Font16.m_dwColor >> 16) & 0xFF, (Font16.m_dwColor >> 8) & 0xFF,
                              Font16.m_dwColor & 0xFF);
  DDSURFACEDATA& target = Blank(64, 32, 0);
  const char* kana = "\x82\xa0";  // a double-byte character of the fixed list
  for (int round = 0; round < 2; ++round) {
    FillAll(target, PalNumToRGB(5));
    Font16.DrawText(&target, 0, 0, "A");
    Font16.DrawText(&target, 0, 16, kana);
    EXPECT_EQ(target.Texture()->Get(2, 0), ink) << round;
    EXPECT_EQ(target.Texture()->Get(3, 0), PalNumToRGB(5)) << round;
    EXPECT_EQ(target.Texture()->Get(0, 16), ink) << round;
    DDSimulateDeviceLoss();
    ASSERT_TRUE(DDRestore());
  }
}

TEST_F(DDrawTextTest, EightBitFadeSendsTheBlendedEntries) {
  Start(8);
  PALETTEENTRY out[256];
  // theta 90: level 256 reproduces the source.
  EXPECT_EQ(DDFadeOut(out, 0, 255, 0, 0, 0, 10.0, PalEntry, 0), 0);
  EXPECT_EQ(DevicePalette[100].peRed, 100);
  EXPECT_EQ(DevicePalette[100].peFlags, 1);
  // theta 80: level 252.
  EXPECT_EQ(DDFadeOut(out, 0, 255, 0, 0, 0, 10.0, PalEntry, 0), 0);
  EXPECT_EQ(DevicePalette[100].peRed, (100 * 252) >> 8);
  EXPECT_EQ(DevicePalette[200].peGreen, (55 * 252) >> 8);
}

TEST_F(DDrawTextTest, SnapshotFadeMixesTowardTheColour) {
  Start(32);
  FadeSD.Texture()->Clear(0x00C86432u);  // (200, 100, 50)
  BackBuffer.Texture()->Clear(0xAB000000u);
  ASSERT_EQ(DDFade_UnPal(&BackBuffer, 128, 0, 0, 0, &FadeSD), 1);
  EXPECT_EQ(BackBuffer.Texture()->Get(7, 7), 0xAB643219u);  // (100, 50, 25), fourth byte untouched
  ASSERT_EQ(DDFade_UnPal(&BackBuffer, 256, 0, 0, 0, &FadeSD), 1);
  EXPECT_EQ(BackBuffer.Texture()->Get(0, 0), 0xABC86432u);
  DDRelease();
  DDFreeContexts();
  Start(16);
  FadeSD.Texture()->Clear(0xFFFF);
  ASSERT_EQ(DDFade_UnPal(&BackBuffer, 128, 0, 0, 0, &FadeSD), 1);
  // v = 255, m = 127, back as 127 * 31 / 255 = 15 and 127 * 63 / 255 = 31.
  EXPECT_EQ(BackBuffer.Texture()->Get(0, 0), (15u << 11) | (31u << 5) | 15u);
}

TEST_F(DDrawTextTest, ThirtyTwoBitFadeShowsTheSnapshotWhateverIsDrawn) {
  Start(32);
  BackBuffer.Texture()->Clear(0x00C86432u);
  EXPECT_EQ(DDFadeOut(PalEntry_Org, 0, 255, 0, 0, 0, 45.0, PalEntry, 0), 0);  // snapshot, level 256
  BackBuffer.Texture()->Clear(0x00FFFFFFu);  // the scene draws during the fade
  EXPECT_EQ(DDFadeOut(PalEntry_Org, 0, 255, 0, 0, 0, 45.0, PalEntry, 0), 0);  // theta 45: level 181
  EXPECT_EQ(BackBuffer.Texture()->Get(0, 0), ((200u * 181) >> 8) << 16 | ((100u * 181) >> 8) << 8 | (50u * 181) >> 8);
}

}  // namespace draw_ddraw_text_test
