// Direct3D at 16 bits: the formats and channel layouts of each screen mode,
// textures at A1R5G5B5 keyed on the start-up's 16-bit key colour, the back
// buffer shown at its own precision, and the transparent colour taken from
// an 8-bit palette image.
#include <gtest/gtest.h>

#include "draw/dd_depth16.h"
#include "draw_fixture.h"
#include "host/frame_mailbox.h"

using namespace drawtest;

namespace {

uint32_t Near(uint32_t v, uint32_t max) { return (v * max + 127) / 255 * 255 / max; }

class Direct3D16Test : public DrawTest {
 protected:
  void Start(int bpp, int bWindow) {
    DDRelease();
    DDFreeContexts();
    ASSERT_TRUE(DDInit(1, nullptr, 640, 480, bpp, 0, bWindow, 1, 60, 0, Surfaces, SurfaceDefs, kSurfaceCount, 0));
    LinkAliasSurfaces();
  }
};

TEST_F(Direct3D16Test, FormatsAndChannelsOfEachMode) {
  struct Case {
    int bpp, window, back, tex;
    int texCh[8], backCh[8];
  } cases[] = {
      {32, 1, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, {16, 8, 0, 24, 255, 255, 255, 255}, {0, 0, 0, 0, 0, 0, 0, 0}},
      {16, 1, D3DFMT_A1R5G5B5, D3DFMT_A1R5G5B5, {10, 5, 0, 15, 31, 31, 31, 1}, {10, 5, 0, 15, 31, 31, 31, 1}},
      {16, 0, D3DFMT_R5G6B5, D3DFMT_A1R5G5B5, {10, 5, 0, 15, 31, 31, 31, 1}, {11, 5, 0, 16, 31, 63, 31, 0}},
  };
  for (const Case& c : cases) {
    Start(c.bpp, c.window);
    EXPECT_EQ(lpDTCon->nBackFormat, c.back) << c.bpp << " " << c.window;
    EXPECT_EQ(lpDTCon->nTexFormat, c.tex) << c.bpp << " " << c.window;
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(TexChannels[i], c.texCh[i]) << c.bpp << " " << c.window << " " << i;
      EXPECT_EQ(BackChannels[i], c.backCh[i]) << c.bpp << " " << c.window << " " << i;
    }
  }
}

TEST_F(Direct3D16Test, PicturesAreKeyedOnTheSixteenBitKeyAndShownAtTheBackBuffersPrecision) {
  // Row 0: the key colour (10, 20, 30), a colour between 5-bit steps, the
  // 32-bit transparent colour (which is an ordinary colour at 16 bits).
  const std::vector<uint32_t> px = {0x000A141Eu, 0x00C86B13u, 0x00FF00FFu, 0x00010203u};
  WriteFile("p.bmp", MakeBmp24(4, 1, px));
  for (int window : {0, 1}) {
    Start(16, window);
    DDSetTransmit(31, 0, 31);
    lpDTCon->rgbKey_16 = {30, 20, 10};  // blue, green, red
    DDSURFACEDATA& sd = New();
    ASSERT_EQ(DDCreateSurfaceFromFile(&sd, "p.bmp", 1, 16, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0, 0, 0, 0), DDSURF_OK);
    cTexture* t = sd.Texture();
    EXPECT_EQ(t->Get(0, 0), 0u) << "the 16-bit key becomes transparent black";
    EXPECT_EQ(t->Get(1, 0), 0xFF000000u | Near(0xC8, 31) << 16 | Near(0x6B, 31) << 8 | Near(0x13, 31));
    EXPECT_EQ(t->Get(2, 0), 0xFFFF00FFu);
    // The back buffer as the present hands it on.
    BackBuffer.Texture()->Clear(0xFF000000u);
    DDBlt(&BackBuffer, 0, 0, 4, 1, &sd, 0, 0, 1);
    ASSERT_EQ(DDPresent(60, 0, nullptr), 1);
    std::vector<uint32_t> shown;
    ASSERT_TRUE(host::LastFrame(shown));
    const uint32_t gmax = window ? 31 : 63;
    EXPECT_EQ(shown[0], 0u) << window;
    EXPECT_EQ(shown[1], Near(0xC8, 31) << 16 | Near(Near(0x6B, 31), gmax) << 8 | Near(0x13, 31)) << window;
    EXPECT_EQ(shown[3], Near(1, 31) << 16 | Near(Near(2, 31), gmax) << 8 | Near(3, 31)) << window;
    DDReleaseSurfaceData(&sd);
  }
}

TEST_F(Direct3D16Test, TransparentColourFromAnEightBitPaletteImage) {
  // Colour table entry 0 is (40, 80, 120); the top-left pixel shows entry 1.
  std::vector<uint8_t> rows = {1, 0, 0, 0};
  WriteFile("pal.bmp", MakeBmp(1, 1, 8, 0, rows, {0x00285078u, 0x00F80800u}));
  Start(16, 0);
  ASSERT_EQ(DDSetTransmitFromFile("pal.bmp"), 1);
  EXPECT_EQ(lpDTCon->rgbKey_16.rgbtRed, 40);
  EXPECT_EQ(lpDTCon->rgbKey_16.rgbtGreen, 80);
  EXPECT_EQ(lpDTCon->rgbKey_16.rgbtBlue, 120);
  // (248, 8, 0) as an A1R5G5B5 word, and its 5-bit channels.
  EXPECT_EQ(dwTransColor, 0x8000u | 30u << 10 | 1u << 5 | 0u);
  EXPECT_EQ(lpDTCon->rgbTransmit.rgbtRed, 30);
  EXPECT_EQ(lpDTCon->rgbTransmit.rgbtGreen, 1);
  EXPECT_EQ(lpDTCon->dwBackClear, 0xFF000000u | (30u * 255 / 31) << 16 | (255u / 31) << 8);
}

}  // namespace
