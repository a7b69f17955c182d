// Pixel effects under DirectDraw: tint and half blend (the blend table at 8
// bits), blur, mosaic, lens and rotation on the display's own pixel values.
#include <gtest/gtest.h>

#include "draw/dd_blend.h"
#include "draw/dd_filter.h"
#include "draw/dd_lens.h"
#include "draw/dd_transition.h"
#include "ddraw_fixture.h"

namespace draw_ddraw_effect_test {

using namespace drawtest;

// A made-up blend table, so that each lookup shows in the result.
class DDrawEffectTest : public DDrawTest {
 protected:
  uint8_t table[kBlendTableSize];
  void SetUp() override {
    DDrawTest::SetUp();
    for (int i = 0; i < kBlendTableSize; ++i) table[i] = static_cast<uint8_t>((i * 31 + 7) & 0xFF);
  }
  uint8_t T(int i) const { return table[i]; }
  uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) const { return DDRGBToPixel(r, g, b); }
  DDSURFACEDATA& One(uint32_t px, int key = 1) {
    DDSURFACEDATA& sd = Blank(1, 1, key);
    FillAll(sd, px);
    return sd;
  }
};

TEST_F(DDrawEffectTest, ThirtyTwoBitTintHalvesTheDistanceEachLevel) {
  Start(32);
  PALETTEENTRY pal[256] = {};
  pal[9] = {0, 0, 255, 0};
  struct Case {
    int level;
    uint32_t expect;
  };
  for (const Case& c : {Case{1, 0x64327Fu}, Case{2, 0x3219BFu}, Case{4, 0x0C06EFu}}) {
    DDSURFACEDATA& src = One(0x00C86400u);  // (200, 100, 0)
    DDSURFACEDATA& dst = One(0xAB000000u, 0);
    ASSERT_EQ(DDTintBlt(&dst, 0, 0, 1, 1, &src, 0, 0, 1, pal, BlendTable, 9, c.level), 1);
    EXPECT_EQ(dst.Texture()->Get(0, 0), 0xAB000000u | c.expect) << c.level;  // the fourth byte stays
  }
}

TEST_F(DDrawEffectTest, SixteenBitTintHalvesTheDistanceAtEightBitsEachLevel) {
  // The source (20, 40, 4) and the colour (31, 0, 15) of an R5G6B5 display
  // are brought to 0-255 (x * 255 / max), halved toward the colour once per
  // level and written back as v * max / 255.
  Start(16);
  PALETTEENTRY pal[256] = {};
  pal[9] = {31, 0, 15, 0};
  struct Case {
    int level;
    uint32_t expect;
  };
  for (const Case& c : {Case{1, 0xCA69u}, Case{2, 0xE12Cu}, Case{3, 0xE88Du}, Case{4, 0xF04Eu}}) {
    DDSURFACEDATA& src = One(20u << 11 | 40u << 5 | 4u);
    DDSURFACEDATA& dst = One(0, 0);
    ASSERT_EQ(DDTintBlt(&dst, 0, 0, 1, 1, &src, 0, 0, 1, pal, BlendTable, 9, c.level), 1);
    EXPECT_EQ(dst.Texture()->Get(0, 0), c.expect) << c.level;
  }
  // The transparent colour is left out under the key flag.
  DDSURFACEDATA& key = One(dwTransColor);
  DDSURFACEDATA& dst = One(0x1234, 0);
  DDTintBlt(&dst, 0, 0, 1, 1, &key, 0, 0, 1, pal, BlendTable, 9, 1);
  EXPECT_EQ(dst.Texture()->Get(0, 0), 0x1234u);
}

TEST_F(DDrawEffectTest, EightBitTintAndHalfBlendLookUpTheTable) {
  Start(8);
  DDSURFACEDATA& src = One(5);
  DDSURFACEDATA& dst = One(0, 0);
  ASSERT_EQ(DDTintBlt(&dst, 0, 0, 1, 1, &src, 0, 0, 1, PalEntry, table, 9, 2), 1);
  EXPECT_EQ(dst.Texture()->Get(0, 0), T(T(5 * 256 + 9) * 256 + 9));
  // The half blend: a destination of index 0 takes the source ...
  FillAll(dst, 0);
  DDHalfBlt(&dst, 0, 0, 1, 1, &src, 0, 0, 1, table);
  EXPECT_EQ(dst.Texture()->Get(0, 0), 5u);
  // ... any other looks up [s + d * 256] ...
  FillAll(dst, 7);
  DDHalfBlt(&dst, 0, 0, 1, 1, &src, 0, 0, 1, table);
  EXPECT_EQ(dst.Texture()->Get(0, 0), T(5 + 7 * 256));
  // ... and a source index 0 is skipped under the key flag.
  FillAll(dst, 7);
  DDSURFACEDATA& clear = One(0);
  DDHalfBlt(&dst, 0, 0, 1, 1, &clear, 0, 0, 1, table);
  EXPECT_EQ(dst.Texture()->Get(0, 0), 7u);
}

TEST_F(DDrawEffectTest, HalfBlendOverTheTransparentColourTakesTheSource) {
  for (int bpp : {16, 32}) {
    Start(bpp);
    DDSURFACEDATA& src = One(Rgb(200, 100, 50));
    DDSURFACEDATA& dst = One(dwTransColor, 0);
    DDHalfBlt(&dst, 0, 0, 1, 1, &src, 0, 0, 1, BlendTable);
    EXPECT_EQ(dst.Texture()->Get(0, 0), src.Texture()->Get(0, 0)) << bpp;
    FillAll(dst, Rgb(0, 0, 0));
    DDHalfBlt(&dst, 0, 0, 1, 1, &src, 0, 0, 1, BlendTable);
    if (bpp == 32) EXPECT_EQ(dst.Texture()->Get(0, 0), 0x643219u);
    else EXPECT_EQ(dst.Texture()->Get(0, 0), Rgb(0, 0, 0) | (((24u * 255 / 31) >> 1) * 31 / 255) << 11 |
                                                  (((24u * 255 / 63) >> 1) * 63 / 255) << 5 |
                                                  (((6u * 255 / 31) >> 1) * 31 / 255));
    DDRelease();
    DDFreeContexts();
  }
}

TEST_F(DDrawEffectTest, BlurIsRefusedAtEightBitsAndAveragesDisplayChannels) {
  Start(8);
  DDSURFACEDATA& s8 = Blank(2, 1, 0);
  Put(s8, {10, 20});
  DDSURFACEDATA& d8 = Blank(2, 1, 0);
  EXPECT_EQ(DDBlur(&d8, 0, 0, 2, 1, 1, 1, &s8, 0, 0, 0), 0);
  EXPECT_EQ(d8.Texture()->Get(1, 0), 0u);
  DDRelease();
  DDFreeContexts();
  Start(16);
  DDSURFACEDATA& src = Blank(2, 1, 1);
  Put(src, {(2u << 11) | (10u << 5) | 4u, (4u << 11) | (20u << 5) | 8u});
  DDSURFACEDATA& dst = Blank(2, 1, 0);
  ASSERT_EQ(DDBlur(&dst, 0, 0, 2, 1, 1, 1, &src, 0, 0, 1), 1);
  // Pixel 1 averages itself and its left neighbour at 5/6-bit precision.
  EXPECT_EQ(dst.Texture()->Get(1, 0), (3u << 11) | (15u << 5) | 6u);
}

TEST_F(DDrawEffectTest, MosaicKeepsTheFourthByte) {
  Start(32);
  DDSURFACEDATA& src = Blank(4, 1, 1);
  Put(src, {0x112233, 0x445566, dwTransColor, 0x778899});
  DDSURFACEDATA& dst = Blank(4, 1, 0);
  FillAll(dst, 0xAB000000u);
  ASSERT_EQ(DDMosaic(&dst, 0, 0, 4, 1, 2, &src, 0, 0, 1), 1);
  EXPECT_EQ(dst.Texture()->Get(1, 0), 0xAB112233u);
  EXPECT_EQ(dst.Texture()->Get(3, 0), 0xAB000000u);  // a transparent sample leaves its block
}

TEST_F(DDrawEffectTest, LensNeverCopiesTheTransparentColourAndRotationCopiesIndices) {
  Start(8);
  DDSURFACEDATA& src = Blank(3, 3, 1);
  Put(src, {1, 2, 3, 4, dwTransColor, 6, 7, 8, 9});
  DDSURFACEDATA& dst = Blank(3, 3, 0);
  FillAll(dst, 50);
  // r = 1, d = 0: every pixel of the disc but the rim takes the centre, which is transparent.
  ASSERT_EQ(DDLensBlt(&dst, 1, 1, 1, 0, &src, 1, 1, 0, 0), 1);
  EXPECT_EQ(dst.Texture()->Get(1, 1), 50u);
  EXPECT_EQ(dst.Texture()->Get(2, 1), 6u);  // a rim pixel takes its own offset
  EXPECT_EQ(dst.Texture()->Get(0, 0), 50u);  // outside the disc
  // Angle 90 turns the rectangle clockwise about its pivot.
  FillAll(dst, 50);
  ASSERT_EQ(DDRotateBlt(&dst, 1, 1, 3, 3, 1, 1, 90, &src, 0, 0, 0), 1);
  EXPECT_EQ(dst.Texture()->Get(2, 0), 1u);
  EXPECT_EQ(dst.Texture()->Get(0, 0), 7u);
  EXPECT_EQ(dst.Texture()->Get(1, 1), dwTransColor);  // copied: the key flag is off
}

TEST_F(DDrawEffectTest, SplitQuartersMoveApartAsKeyedIndexBlits) {
  Start(8);
  DDSURFACEDATA& src = Blank(4, 4, 1);
  Put(src, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, dwTransColor, 16});
  DDSURFACEDATA& dst = Blank(6, 6, 0);
  FillAll(dst, 50);
  DDSplitBlt(&dst, 1, 1, 4, 4, &src, 0, 0, 1, DDBLT_TRANS);
  EXPECT_EQ(dst.Texture()->Get(0, 0), 1u);  // the top-left quarter, one pixel up and left
  EXPECT_EQ(dst.Texture()->Get(5, 0), 4u);
  EXPECT_EQ(dst.Texture()->Get(5, 5), 16u);
  EXPECT_EQ(dst.Texture()->Get(4, 5), 50u);  // the transparent index is skipped
  EXPECT_EQ(dst.Texture()->Get(2, 2), 50u);  // the gap between the quarters
}

}  // namespace draw_ddraw_effect_test
