// Direct3D at 16 bits: the formats and channel layouts of each screen mode,
// textures at A1R5G5B5 keyed on the start-up's 16-bit key colour, the back
// buffer shown at its own precision, the transparent colour taken from an
// 8-bit palette image, pictures that keep only their format's values, and the
// locked routines' arithmetic on the 16-bit words.
#include <gtest/gtest.h>

#include "draw/dd_blend.h"
#include "draw/dd_depth16.h"
#include "draw/dd_device.h"
#include "draw/dd_filter.h"
#include "draw/dd_lens.h"
#include "draw_fixture.h"
#include "host/frame_mailbox.h"

namespace draw_depth16_test {

using namespace drawtest;

uint32_t Near(uint32_t v, uint32_t max) { return (v * max + 127) / 255 * 255 / max; }

// A 16-bit word as the 8-bit channels it stands for, and back: A1R5G5B5
// (alpha from bit 15) or, for the full-screen back buffer, R5G6B5.
uint32_t Expand(uint32_t word, bool r5g6b5) {
  if (r5g6b5)
    return 0xFF000000u | ((word >> 11) & 31) * 255 / 31 << 16 | ((word >> 5) & 63) * 255 / 63 << 8 |
           (word & 31) * 255 / 31;
  return ((word & 0x8000) ? 0xFF000000u : 0u) | ((word >> 10) & 31) * 255 / 31 << 16 |
         ((word >> 5) & 31) * 255 / 31 << 8 | (word & 31) * 255 / 31;
}
uint32_t Word(uint32_t px, bool r5g6b5) {
  auto d = [](uint32_t v, uint32_t max) { return (v * max + 127) / 255; };
  uint32_t r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
  if (r5g6b5) return d(r, 31) << 11 | d(g, 63) << 5 | d(b, 31);
  return ((px >> 24) >= 128 ? 0x8000u : 0u) | d(r, 31) << 10 | d(g, 31) << 5 | d(b, 31);
}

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

TEST_F(Direct3D16Test, LockedRoutinesWorkOnTheWords) {
  // Source (20, 10, 4) with its alpha bit; tint colour (255, 0, 128), which
  // is (31, 0, 15) at five bits. The expected words follow the routines'
  // formulas at channel precision: level 1 halves, levels 2-4 weigh the source
  // by 64, 32, 16 times 0.003921569 in single precision; into the full-screen
  // back buffer green is doubled (or, at level 1, left unhalved).
  enum Dst { kTexture, kFullScreenBack, kWindowBack };
  struct Case {
    const char* what;
    Dst dst;
    int tint;  // 0: half blend
    int key;
    uint32_t src, dst0, expect;
  } cases[] = {
      {"tint 1", kTexture, 1, 1, 0xD144, 0x8000, 0xE4A9},
      {"tint 2", kTexture, 2, 1, 0xD144, 0x8000, 0xF04C},
      {"tint 3", kTexture, 3, 1, 0xD144, 0x8000, 0xF42D},
      {"tint 4", kTexture, 4, 1, 0xD144, 0x8000, 0xF80E},
      {"tint 1 full screen", kFullScreenBack, 1, 1, 0xD144, 0x0000, 0xC949},
      {"tint 2 full screen", kFullScreenBack, 2, 1, 0xD144, 0x0000, 0xE08C},
      {"tint 4 full screen", kFullScreenBack, 4, 1, 0xD144, 0x0000, 0xF00E},
      {"tint of a transparent texel", kTexture, 1, 1, 0x1FFF, 0x8FDF, 0x8FDF},
      {"half", kTexture, 0, 1, 0xD144, 0x8FDF, 0xAE91},
      {"half window", kWindowBack, 0, 1, 0xD144, 0x8FDF, 0xAE91},
      {"half full screen", kFullScreenBack, 0, 1, 0xD144, 0x1FBF, 0x5D11},
      // Bit 13 alone keeps a texel whose alpha bit is clear.
      {"half, only bit 13", kTexture, 0, 1, 0x2000, 0x8FDF, 0x95EF},
      {"half, 0x1FFF keyed", kTexture, 0, 1, 0x1FFF, 0x8FDF, 0x8FDF},
      {"half, 0x1FFF unkeyed", kTexture, 0, 0, 0x1FFF, 0x8FDF, 0x97DF},
  };
  PALETTEENTRY pal[256];
  pal[200] = {255, 0, 128, 0};
  for (const Case& c : cases) {
    Start(16, c.dst == kWindowBack ? 1 : 0);
    const bool r5g6b5 = c.dst == kFullScreenBack;
    // A system-memory source: the device cannot draw it as a quad.
    DDSURFACEDATA& src = Make(1, 1, {Expand(c.src, false)}, 1, DTMEMORYTYPE_SYSTEM);
    DDSURFACEDATA* dst = &BackBuffer;
    if (c.dst == kTexture) dst = &Make(1, 1, {}, 0, DTMEMORYTYPE_SYSTEM);
    dst->Texture()->Row32(0)[0] = Expand(c.dst0, r5g6b5);
    if (c.tint) DDTintBlt(dst, 0, 0, 1, 1, &src, 0, 0, c.key, pal, BlendTable, 200, c.tint);
    else DDHalfBlt(dst, 0, 0, 1, 1, &src, 0, 0, c.key, BlendTable);
    uint32_t got = Word(dst->Texture()->Get(0, 0), r5g6b5);
    if (c.dst == kWindowBack) got |= 0x8000;  // the back buffer stores no alpha
    EXPECT_EQ(got, c.expect) << c.what << std::hex << " got " << got;
  }
  // Blur (radius 1: pixel (1, 1) is the mean of the four), mosaic (block 2:
  // the top-left sample everywhere), lens (radius 1, depth 0) and rotation
  // (angle 0) read the source's top-left texel into pixel (1, 1) too; green
  // 31 doubled is 62 in the full-screen back buffer, not the 63 a conversion
  // would give. The lens and the rotation copy what the key lets through:
  // the lens keys on bits 15 and 13, the rotation on the word dwTransColor.
  enum Kind { kBlur, kMosaic, kLens, kRotate };
  struct Filter {
    const char* what;
    Dst dst;
    Kind kind;
    int key;
    uint32_t src[4];
    uint32_t expect;
  } filters[] = {
      {"blur", kTexture, kBlur, 1, {0x87E0, 0x8BC0, 0x8C00, 0x9403}, 0x89E0},
      {"blur full screen", kFullScreenBack, kBlur, 1, {0x87E0, 0x8BC0, 0x8C00, 0x9403}, 0x13C0},
      {"mosaic", kTexture, kMosaic, 1, {0xD3E4, 0x8000, 0x8000, 0x8000}, 0xD3E4},
      {"mosaic full screen", kFullScreenBack, kMosaic, 1, {0xD3E4, 0x8000, 0x8000, 0x8000}, 0xA7C4},
      {"lens full screen", kFullScreenBack, kLens, 1, {0xD3E4}, 0xA7C4},
      {"lens, only bit 13", kTexture, kLens, 1, {0x2000}, 0x2000},
      {"lens, 0x1FFF keyed", kTexture, kLens, 1, {0x1FFF}, 0x0000},
      {"lens, 0x1FFF unkeyed", kTexture, kLens, 0, {0x1FFF}, 0x1FFF},
      {"rotation full screen", kFullScreenBack, kRotate, 1, {0xD3E4}, 0xA7C4},
      {"rotation, the transparent word", kTexture, kRotate, 1, {0x8FDF}, 0x0000},
      {"rotation, the transparent word unkeyed", kTexture, kRotate, 0, {0x8FDF}, 0x8FDF},
  };
  const uint32_t savedTrans = dwTransColor;
  for (const Filter& c : filters) {
    Start(16, 0);
    dwTransColor = 0x8FDF;
    const bool r5g6b5 = c.dst == kFullScreenBack;
    std::vector<uint32_t> px;
    for (uint32_t w : c.src) px.push_back(Expand(w, false));
    DDSURFACEDATA& src = Make(2, 2, px, 1, DTMEMORYTYPE_SYSTEM);
    DDSURFACEDATA* dst = c.dst == kTexture ? &Make(2, 2, {}, 0, DTMEMORYTYPE_SYSTEM) : &BackBuffer;
    dst->Texture()->Row32(1)[1] = 0;
    switch (c.kind) {
      case kBlur: DDBlur(dst, 0, 0, 2, 2, 1, 1, &src, 0, 0, c.key); break;
      case kMosaic: DDMosaic(dst, 0, 0, 2, 2, 2, &src, 0, 0, c.key); break;
      case kLens: DDLensBlt(dst, 1, 1, 1, 0, &src, 0, 0, c.key, 0); break;
      case kRotate: DDRotateBlt(dst, 1, 1, 1, 1, 0, 0, 0, &src, 0, 0, c.key); break;
    }
    const uint32_t got = Word(dst->Texture()->Get(1, 1), r5g6b5);
    EXPECT_EQ(got, c.expect) << c.what << std::hex << " got " << got;
  }
  dwTransColor = savedTrans;
}

TEST_F(Direct3D16Test, PicturesAreStoredAndShownAtTheProfilesDepth) {
  // A grey gradient with the key colour at its left end, drawn through a
  // render-target texture at half brightness and then onto the back buffer.
  std::vector<uint32_t> px(256);
  for (uint32_t x = 0; x < 256; ++x) px[x] = x * 0x010101u;
  px[0] = 0x000A141Eu;
  WriteFile("g.bmp", MakeBmp24(256, 1, px));
  struct Mode {
    int bpp, window;
  } modes[] = {{32, 0}, {16, 1}, {16, 0}};
  for (const Mode& m : modes) {
    Start(m.bpp, m.window);
    DDSetTransmit(31, 0, 31);
    lpDTCon->rgbKey_16 = {30, 20, 10};
    lpDTCon->rgbTransmit = {30, 20, 10};
    DDSURFACEDATA& pic = New();
    ASSERT_EQ(DDCreateSurfaceFromFile(&pic, "g.bmp", 1, m.bpp, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0, 0, 0, 0), DDSURF_OK);
    DDSURFACEDATA& work = Make(256, 1, {}, 1);
    DDSetDrawColor(0xFF808080u);
    DDBlt(&work, 0, 0, 256, 1, &pic, 0, 0, 1);
    DDResetDrawColor();
    BackBuffer.Texture()->Clear(0xFF000000u);
    DDBlt(&BackBuffer, 0, 0, 256, 1, &work, 0, 0, 1);
    ASSERT_EQ(DDPresent(60, 0, nullptr), 1);
    std::vector<uint32_t> shown;
    ASSERT_TRUE(host::LastFrame(shown));
    const bool sixteen = m.bpp == 16;
    const uint32_t gmax = m.window ? 31 : 63;
    EXPECT_EQ(Px(pic, 0, 0), 0u) << "the key colour is transparent black";
    EXPECT_EQ(shown[0], 0u);
    for (uint32_t x = 1; x < 256; ++x) {
      // The loaded texel, the texel of the render target, the shown pixel.
      uint32_t t = sixteen ? Near(x, 31) : x;
      uint32_t half = (t * 128 + 127) / 255;
      uint32_t w = sixteen ? Near(half, 31) : half;
      ASSERT_EQ(Px(pic, static_cast<int>(x), 0), 0xFF000000u | t * 0x010101u) << m.bpp << " " << x;
      ASSERT_EQ(Px(work, static_cast<int>(x), 0), 0xFF000000u | w * 0x010101u) << m.bpp << " " << x;
      uint32_t g = sixteen ? Near(w, gmax) : w;
      ASSERT_EQ(shown[x], w << 16 | g << 8 | w) << m.bpp << " " << m.window << " " << x;
    }
  }
}

}  // namespace draw_depth16_test
