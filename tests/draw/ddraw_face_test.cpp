// DirectDraw text with the installed Japanese face, pinned by a reference
// picture: Latin and Japanese lines in each of the three font sizes, black on
// white, as hinted black-and-white glyphs. Set TW_UPDATE_REFERENCES=1 to
// write the picture again after a deliberate change (and look at it).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "draw/dd_font.h"
#include "ddraw_fixture.h"
#include "host/cp932.h"
#include "host/image_file.h"
#include "host/png_file.h"

namespace draw_ddraw_face_test {

using namespace drawtest;

const std::string kReference = std::string(TW_SOURCE_DIR) + "/tests/draw/reference/ddraw_text.png";

std::string Sjis(const char* utf8) {
  std::string out;
  EXPECT_TRUE(host::Utf8ToCp932(utf8, out)) << utf8;
  return out;
}

class DDrawFaceTest : public DDrawTest {
 protected:
  void SetUp() override {
    DDrawTest::SetUp();
    InitFontInfos();  // the system's rows: "ＭＳ ゴシック" at 9, 16 and 30 pixels
  }
  void TearDown() override {
    DDReleaseFonts();
    DDrawTest::TearDown();
  }
};

TEST_F(DDrawFaceTest, TextInEachSizeMatchesTheReferencePicture) {
  Start(32);
  PalEntry[241] = {0, 0, 0, 0};
  ASSERT_TRUE(DDCreateFonts(Fonts, FontInfos, 3));
  ASSERT_TRUE(Font10.m_lpGlyphs) << "fonts-ipafont-gothic is not installed";
  constexpr int kW = 400, kH = 150;
  DDSURFACEDATA& target = Blank(kW, kH, 0);
  uint32_t white = DDRGBToPixel(255, 255, 255);
  FillAll(target, white);
  // Font10 and Font16 draw through their glyph caches, Font32 directly.
  struct Line {
    Font* font;
    int y;
    const char* utf8;
  };
  const Line lines[] = {
      {&Font10, 2, "FPS 60.0  Score 0123456789  HP 100/100"},
      {&Font10, 13, "ゲームオーバー　残り時間 ｽﾃｰｼﾞ 1-2"},
      {&Font16, 26, "Press Button 1 to start!"},
      {&Font16, 44, "はじめから　つづきから　オプション"},
      {&Font32, 64, "Stage Clear"},
      {&Font32, 98, "日本語のテキスト"},
  };
  for (const Line& l : lines) ASSERT_EQ(l.font->DrawText(&target, 4, l.y, Sjis(l.utf8).c_str()), 1) << l.utf8;

  cTexture* t = target.Texture();
  std::vector<uint32_t> got(static_cast<size_t>(kW) * kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) got[static_cast<size_t>(y) * kW + x] = t->Get(x, y) & 0xFFFFFFu;
  // Only the two colours: nothing is blended at the edges of a glyph.
  for (uint32_t px : got) ASSERT_TRUE(px == 0u || px == 0xFFFFFFu) << std::hex << px;

  if (const char* up = std::getenv("TW_UPDATE_REFERENCES"); up && *up == '1') {
    ASSERT_TRUE(host::WritePng(kReference, got.data(), kW, kH));
    GTEST_SKIP() << "wrote " << kReference;
  }
  host::DecodedImage ref;
  ASSERT_TRUE(host::LoadImageFile(kReference, ref)) << kReference;
  ASSERT_EQ(ref.width, kW);
  ASSERT_EQ(ref.height, kH);
  int differ = 0, firstX = -1, firstY = -1;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if ((ref.pixels[static_cast<size_t>(y) * kW + x] & 0xFFFFFFu) != got[static_cast<size_t>(y) * kW + x]) {
        if (differ++ == 0) firstX = x, firstY = y;
      }
  EXPECT_EQ(differ, 0) << "pixels differ from " << kReference << ", first at (" << firstX << ", " << firstY << ")";
}

}  // namespace draw_ddraw_face_test
