// The DirectDraw profile: display-format surfaces at 8, 16 and 32 bits, the
// device palette, the colour key, fills, the shown frame, the 8-bit palette
// set-up and cycling, and the restore after a loss of the display.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/ini_setting.h"
#include "draw/palette_cycle.h"
#include "draw/dd_frame.h"
#include "draw/dd_services.h"
#include "ddraw_fixture.h"
#include "records/system_data.h"

namespace draw_ddraw_test {

using namespace drawtest;

class DDrawDepthTest : public DDrawTest, public ::testing::WithParamInterface<int> {};

TEST_F(DDrawTest, StartCodesAndTheirNames) {
  for (int code : {0, 8, 9, 13, -1}) EXPECT_TRUE(DDCheckInitError(code)) << code;
  for (int code : {1, 2, 3, 4, 5, 6, 7, 10, 11, 12}) EXPECT_FALSE(DDCheckInitError(code)) << code;
}

TEST_P(DDrawDepthTest, StartsTheDisplayAtItsDepth) {
  Start(GetParam());
  EXPECT_EQ(lpDTCon, nullptr);
  ASSERT_NE(lpDDCon, nullptr);
  EXPECT_EQ(nScreenBpp, GetParam());
  for (DDSURFACEDATA* sd : {&BackBuffer, &PrimarySD, &FadeSD}) {
    ASSERT_NE(sd->Texture(), nullptr);
    EXPECT_EQ(sd->nWidth, 640);
    EXPECT_EQ(sd->nHeight, 480);
    EXPECT_TRUE(sd->strFileName.empty());
  }
  EXPECT_EQ(FadeSD.nDDMemType, 1);
  EXPECT_EQ(BackBuffer.nDDMemType, 0);
  // The draw state belongs to Direct3D: its setters change nothing here.
  DDSetDrawColor(0x12345678);
  DDFillRectColor(&BackBuffer, 0, 0, 4, 4, 0xFFFFFFFF);
  EXPECT_EQ(BackBuffer.Texture()->Get(0, 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(Depths, DDrawDepthTest, ::testing::Values(8, 16, 32));

TEST_F(DDrawTest, SixteenBitLayoutAndPaletteNumbers) {
  Start(16);
  const int expect[8] = {11, 5, 0, 0, 31, 63, 31, 0};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(TexChannels[i], expect[i]) << i;
  // The 16-bit palette holds the display's precision: numbers are masked, not scaled.
  PalEntry[7] = {31, 63, 31, 0};
  EXPECT_EQ(PalNumToRGB(7), 0xFFFFu);
  EXPECT_EQ(DDPalToRGB16(&PalEntry[7]), 0xFFFF);
  PalEntry[8] = {1, 2, 3, 0};
  EXPECT_EQ(PalNumToRGB(8), (1u << 11) | (2u << 5) | 3u);
  // The swatch gave channels at 5 and 6 bits: entry 200 = (200, 55, 100) scaled down.
  EXPECT_EQ(PalEntry[200].peRed, 200 * 31 / 255);
  EXPECT_EQ(PalEntry[200].peGreen, 55 * 63 / 255);
  EXPECT_EQ(PalEntry[200].peBlue, 100 * 31 / 255);
}

TEST_F(DDrawTest, PaletteNumbersAtEightAndThirtyTwoBits) {
  Start(8);
  EXPECT_EQ(PalNumToRGB(77), 77u);
  DDRelease();
  DDFreeContexts();
  Start(32);
  EXPECT_EQ(PalNumToRGB(77), (77u << 16) | (178u << 8) | 38u);
}

TEST_F(DDrawTest, EightBitPaletteComesFromTheColourTable) {
  Start(8);
  EXPECT_EQ(PalEntry[100].peRed, 100);
  EXPECT_EQ(PalEntry[100].peGreen, 155);
  EXPECT_EQ(PalEntry[100].peBlue, 50);
  for (int i : {0, 9, 246, 255}) EXPECT_EQ(PalEntry[i].peFlags, 2) << i;
  for (int i : {10, 245}) EXPECT_EQ(PalEntry[i].peFlags, 1) << i;
  // All 256 entries went to the device palette.
  EXPECT_EQ(DevicePalette[255].peRed, 255);
  EXPECT_EQ(DevicePalette[255].peGreen, 0);
  // The transparent colour is the index at the top-left of the palette image.
  EXPECT_EQ(dwTransColor, 0u);
  // A palette image without a colour table leaves nothing to take at 8 bits.
  WriteFile("bmp/plt/True.bmp", MakeBmp24(16, 24, std::vector<uint32_t>(16 * 24, 0x123456)));
  PALETTEENTRY pal[256];
  EXPECT_FALSE(DDLoadPaletteFromFile(pal, "bmp\\plt\\True.bmp"));
}

TEST_F(DDrawTest, TransparentColourAtEachDepth) {
  Start(32);
  DDSetTransmit(255, 0, 0);
  EXPECT_EQ(dwTransColor, 0x00FF0000u);
  EXPECT_EQ(lpDDCon->rgbTransmit.rgbtBlue, 0);
  EXPECT_EQ(lpDDCon->rgbTransmit.rgbtRed, 255);
  DDRelease();
  DDFreeContexts();
  Start(16);
  // Taken from the palette image: entry 0 = (0, 255, 0) at 5/6 bits, and that
  // 8-bit colour becomes the key of 24-bit images.
  EXPECT_EQ(dwTransColor, 63u << 5);
  EXPECT_EQ(lpDDCon->rgbProject.rgbtGreen, 255);
  DDSetTransmit(255, 0, 255);
  EXPECT_EQ(dwTransColor, 0xF81Fu);
}

TEST_F(DDrawTest, EightBitImagesCopyIndicesInEitherRowOrder) {
  Start(8);
  std::vector<uint8_t> idx = {1, 2, 3, 4, 5, 6};
  WriteFile("a.bmp", MakeBmp8(3, 2, idx, TestPalette()));
  WriteFile("b.bmp", MakeBmp8(3, 2, idx, TestPalette(), true));
  // A 24-bit image maps each pixel to the nearest palette index, lowest on ties.
  WriteFile("c.bmp", MakeBmp24(3, 1, {(40u << 16) | (215u << 8) | 20u, (41u << 16) | (214u << 8) | 20u,
                                      (40u << 16) | (214u << 8) | 20u}));
  for (const char* f : {"a.bmp", "b.bmp"}) {
    DDSURFACEDATA& sd = New();
    ASSERT_EQ(DDCreateSurfaceFromFile(&sd, f, 1, 8, 0, 0, 0, 0, 0, 0, 0), DDSURF_OK) << f;
    for (int i = 0; i < 6; ++i) EXPECT_EQ(sd.Texture()->Get(i % 3, i / 3), idx[static_cast<size_t>(i)]) << f << i;
    EXPECT_EQ(sd.strFileName, f);
    EXPECT_TRUE(sd.strName.empty());
  }
  DDSURFACEDATA& c = New();
  ASSERT_EQ(DDCreateSurfaceFromFile(&c, "c.bmp", 1, 8, 0, 0, 0, 0, 0, 0, 0), DDSURF_OK);
  EXPECT_EQ(c.Texture()->Get(0, 0), 40u);
  EXPECT_EQ(c.Texture()->Get(1, 0), 41u);
  EXPECT_EQ(c.Texture()->Get(2, 0), 40u);  // as near to 40 as to 41
  // A reload after the file changed size copies nothing and fails.
  WriteFile("c.bmp", MakeBmp24(2, 1, {1, 2}));
  EXPECT_FALSE(DDReloadSurface(&c, 8));
  EXPECT_EQ(c.Texture()->Get(0, 0), 40u);
}

TEST_F(DDrawTest, SixteenBitKeyAndTheOneStepInBlue) {
  Start(16);
  struct Case {
    uint32_t key;       // the project's colour, 0xRRGGBB
    uint32_t near;      // another colour with the same 16-bit value
    uint32_t expected;  // what that colour becomes
  };
  // Blue moves up, or down when it is at its maximum.
  const Case cases[] = {{0x00FF00, 0x01FF03, (63u << 5) | 1u}, {0x00FFFF, 0x01FFFE, (63u << 5) | 30u}};
  for (const Case& c : cases) {
    lpDDCon->rgbProject = {static_cast<uint8_t>(c.key), static_cast<uint8_t>(c.key >> 8),
                           static_cast<uint8_t>(c.key >> 16)};
    dwTransColor = DDRGBToPixel(c.key >> 16, (c.key >> 8) & 0xFF, c.key & 0xFF);
    WriteFile("k.bmp", MakeBmp24(2, 1, {c.key, c.near}));
    DDSURFACEDATA& sd = New();
    ASSERT_EQ(DDCreateSurfaceFromFile(&sd, "k.bmp", 1, 16, 0, 0, 0, 0, 0, 0, 0), DDSURF_OK);
    EXPECT_EQ(sd.Texture()->Get(0, 0), dwTransColor) << c.key;
    EXPECT_EQ(sd.Texture()->Get(1, 0), c.expected) << c.key;
  }
}

TEST_F(DDrawTest, MirroredRowsAreBuiltAtLoadEvenWithAPartialCell) {
  Start(32);
  // Width 5 with cells of 2: cells {0,1} {2,3} and the partial cell {4}.
  WriteFile("m.bmp", MakeBmp24(5, 1, {1, 2, 3, 4, 5}));
  DDSURFACEDATA& sd = New();
  ASSERT_EQ(DDCreateSurfaceFromFile(&sd, "m.bmp", 1, 32, 0, 0, 0, 0, 2, 0, 0), DDSURF_OK);
  const uint32_t expect[5] = {2, 1, 4, 3, 5};
  for (int x = 0; x < 5; ++x) EXPECT_EQ(sd.Texture()->Get(x, 0), expect[x]) << x;
  EXPECT_EQ(sd.nMirrorW, 2);
  // Cells of a height likewise: rows {0,1} {2} with cells of 2.
  WriteFile("v.bmp", MakeBmp24(1, 3, {1, 2, 3}));
  DDSURFACEDATA& v = New();
  ASSERT_EQ(DDCreateSurfaceFromFile(&v, "v.bmp", 1, 32, 0, 0, 0, 0, 0, 2, 0), DDSURF_OK);
  for (int y = 0; y < 3; ++y) EXPECT_EQ(v.Texture()->Get(0, y), (y == 0 ? 2u : y == 1 ? 1u : 3u)) << y;
}

TEST_F(DDrawTest, SixteenBitIndexMapsMatchThePaletteAtDisplayPrecision) {
  Start(16);
  // Entries hold 5/6-bit channels; a pixel maps to the first entry equal to
  // its own channels, and the transparent pixel 0 of a keyed surface to 0.
  PalEntry[3] = {1, 2, 3, 0};
  PalEntry[4] = {1, 2, 3, 0};
  DDSURFACEDATA& sd = Blank(2, 1, 1);
  Put(sd, {(1u << 11) | (2u << 5) | 3u, 0u});
  std::vector<uint8_t> map;
  ASSERT_EQ(DDMakePalIndexMap(&map, &sd), 1);
  EXPECT_EQ(map[0], 3);
  EXPECT_EQ(map[1], 0);
}

TEST_P(DDrawDepthTest, KeyedBlitsSkipTheTransparentColour) {
  Start(GetParam());
  uint32_t key = dwTransColor, a = PalNumToRGB(20), b = PalNumToRGB(30);
  DDSURFACEDATA& src = Blank(2, 1);
  Put(src, {key, a});
  DDSURFACEDATA& dst = Blank(2, 1, 0);
  Put(dst, {b, b});
  DDBlt(&dst, 0, 0, 2, 1, &src, 0, 0, DDBLT_TRANS);
  EXPECT_EQ(dst.Texture()->Get(0, 0), b);
  EXPECT_EQ(dst.Texture()->Get(1, 0), a);
  // An opaque copy takes the transparent colour as it is.
  DDBlt(&dst, 0, 0, 2, 1, &src, 0, 0, 0);
  EXPECT_EQ(dst.Texture()->Get(0, 0), key);
  if (GetParam() == 32) {
    // The fourth byte of a 32-bit display pixel is never written.
    for (uint32_t v : {a, b, key}) EXPECT_EQ(v >> 24, 0u);
  }
}

TEST_F(DDrawTest, BlitsAreClippedOnBothEdgesAndStretchByTruncation) {
  Start(32);
  DDSURFACEDATA& src = Blank(8, 1, 0);
  Put(src, {1, 2, 3, 4, 5, 6, 7, 8});
  DDSURFACEDATA& dst = Blank(4, 2, 0);
  // x = -2, w = 8 draws source columns 2..5 into the four columns.
  DDBlt(&dst, -2, 0, 8, 1, &src, 0, 0, 0);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.Texture()->Get(x, 0), 3u + x) << x;
  // Stretch 4 -> 3 samples trunc(k * 4 / 3): columns 0, 1, 2.
  DDStretchBlt(&dst, 0, 1, 3, 1, &src, 4, 0, 4, 1, 0);
  EXPECT_EQ(dst.Texture()->Get(0, 1), 5u);
  EXPECT_EQ(dst.Texture()->Get(1, 1), 6u);
  EXPECT_EQ(dst.Texture()->Get(2, 1), 7u);
  // Nothing for a rectangle wholly outside, nor for a mirrored source size.
  FillAll(dst, 9);
  DDBlt(&dst, 4, 0, 2, 1, &src, 0, 0, 0);
  DDStretchBlt(&dst, 0, 0, 2, 1, &src, 2, 0, -2, 1, 0);
  DDStretchBlt(&dst, -3, 0, 3, 1, &src, 0, 0, 6, 1, 0);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.Texture()->Get(x, 0), 9u) << x;
}

TEST_F(DDrawTest, FillsClipBothEdgesInPaletteColours) {
  Start(8);
  DDSURFACEDATA& sd = Blank(4, 4, 1);
  EXPECT_EQ(sd.Texture()->Get(3, 3), 0u);  // new surfaces hold palette colour 0
  DDFillRectPal(&sd, -2, 1, 100, 2, 9);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(sd.Texture()->Get(x, y), y == 1 || y == 2 ? 9u : 0u) << x << "," << y;
  DDSetPixel(&sd, -1, 0, 5);
  DDSetPixel(&sd, 3, 0, 5);
  EXPECT_EQ(sd.Texture()->Get(3, 0), 5u);
  EXPECT_EQ(sd.Texture()->Get(0, 0), 0u);
}

TEST_F(DDrawTest, WindowsFramesAndNumbersInPaletteIndices) {
  Start(8);
  DDSURFACEDATA& back = Blank(4, 4, 0);
  FillAll(back, 3);
  DDSURFACEDATA& sd = Blank(10, 10, 0);
  DDDrawWindow(&sd, 3, 3, 4, 4, &back, 1, 9);
  EXPECT_EQ(sd.Texture()->Get(2, 2), 9u);  // the frame around the box
  EXPECT_EQ(sd.Texture()->Get(3, 3), 3u);
  EXPECT_EQ(sd.Texture()->Get(7, 7), 9u);
  EXPECT_EQ(sd.Texture()->Get(8, 8), 0u);
  // Digit k of the strip is the index 100 + k; a negative value shows as 0.
  DDSURFACEDATA& strip = Blank(10, 1, 0);
  for (int k = 0; k < 10; ++k) strip.Texture()->Row32(0)[k] = 100u + static_cast<uint32_t>(k);
  DDSURFACEDATA& num = Blank(4, 1, 0);
  DDDrawNumber(&num, 0, 0, 1, 1, &strip, 0, 0, 0, 307, 4, 0);
  const uint32_t expect[4] = {0, 103, 100, 107};
  for (int x = 0; x < 4; ++x) EXPECT_EQ(num.Texture()->Get(x, 0), expect[x]) << x;
  DDDrawNumber(&num, 0, 0, 1, 1, &strip, 0, 0, 0, -5, 1, 0);
  EXPECT_EQ(num.Texture()->Get(0, 0), 100u);
}

TEST_F(DDrawTest, BitmapSizeCheckReadsTheFile) {
  Start(32);
  WriteFile("s.bmp", MakeBmp24(5, 3, std::vector<uint32_t>(15, 1)));
  struct Case {
    int w, h, result, flag;
  };
  for (const Case& c : {Case{5, 3, 1, 0}, Case{4, 3, 1, 1}, Case{5, 2, 1, 1}}) {
    int flag = -1;
    EXPECT_EQ(DDCheckBitmapSize(&flag, "s.bmp", c.w, c.h), c.result);
    EXPECT_EQ(flag, c.flag) << c.w << "x" << c.h;
  }
  int flag = -1;
  EXPECT_EQ(DDCheckBitmapSize(&flag, "none.bmp", 1, 1), 0);
  EXPECT_EQ(flag, 0);
}

TEST_F(DDrawTest, TheShownFrameUsesTheDevicePaletteAsItIsNow) {
  Start(8);
  host::ClearFrames();
  DDFillRectPal(&BackBuffer, 0, 0, 640, 480, 100);
  EXPECT_EQ(DDPresent(60, 0, nullptr), 1);  // DirectDraw presents through the shell
  ASSERT_EQ(DDShowFrame(), 1);
  EXPECT_EQ(Shown()[0], (100u << 16) | (155u << 8) | 50u);
  // A palette change recolours the whole picture at the next show.
  PALETTEENTRY pal[256] = {};
  pal[100] = {1, 2, 3, 0};
  DDSetPaletteEntries(pal, 100, 1);
  ASSERT_EQ(DDShowFrame(), 1);
  EXPECT_EQ(Shown()[640 * 479 + 639], 0x010203u);
  // The back buffer keeps its picture after a show.
  EXPECT_EQ(BackBuffer.Texture()->Get(5, 5), 100u);
}

TEST_F(DDrawTest, AnOpenFileChooserBlackensEntryZeroAtEightBitsOnly) {
  for (int bpp : {8, 32}) {
    Start(bpp);
    PalEntry_Org[0] = {5, 6, 7, 0};
    DDSetPaletteEntries(PalEntry_Org, 0, 1);
    DDFileDialogPalette(true);
    EXPECT_EQ(DevicePalette[0].peRed + DevicePalette[0].peGreen + DevicePalette[0].peBlue, bpp == 8 ? 0 : 18) << bpp;
    DDFileDialogPalette(false);
    EXPECT_EQ(DevicePalette[0].peBlue, 7) << bpp;
    DDRelease();
  }
}

TEST_F(DDrawTest, SixteenBitFramesScaleEachChannelUp) {
  Start(16);
  host::ClearFrames();
  BackBuffer.Texture()->Clear((31u << 11) | (32u << 5) | 1u);
  ASSERT_EQ(DDShowFrame(), 1);
  EXPECT_EQ(Shown()[0], (255u << 16) | ((32u * 255 / 63) << 8) | (255u / 31));
}

// ---- 8-bit palette set-up, cycling and the blend table ----

class DDrawPaletteTest : public DDrawTest {
 protected:
  void WriteTable(int variant, size_t size = kBlendTableSize) {
    std::vector<uint8_t> t(size);
    for (size_t i = 0; i < size; ++i) t[i] = static_cast<uint8_t>(i * 7 + static_cast<size_t>(variant));
    char name[32];
    std::snprintf(name, sizeof name, "bmp/hbt/hbt%02d.dat", variant);
    WriteFile(name, t);
  }
};

TEST_F(DDrawPaletteTest, VariantsArrangeEntriesSixteenToTwoHundredSeven) {
  Start(8);
  struct Case {
    int variant;
    int entry;
    int red;  // the colour table's entry that lands there (red = index)
  };
  const Case cases[] = {
      {0, 16, 16},   {0, 207, 207}, {5, 16, 96},  {5, 127, 207}, {5, 128, 16},
      {12, 16, 16},  {12, 47, 31},  {12, 200, 24}, {23, 16, 192}, {23, 207, 207},
      {99, 16, 192},  // clamped to 23
  };
  for (const Case& c : cases) {
    WriteTable(std::clamp(c.variant, 0, 23));
    ASSERT_EQ(Setup8BitPalette(c.variant), 1) << c.variant;
    EXPECT_EQ(PalEntry[c.entry].peRed, c.red) << c.variant << " entry " << c.entry;
    EXPECT_EQ(PalEntry_Org[c.entry].peRed, c.red) << c.variant;
    EXPECT_EQ(DevicePalette[c.entry].peRed, c.red) << c.variant;
    EXPECT_EQ(PalEntry[208].peRed, 208);  // the cycle entries stay put
  }
  EXPECT_EQ(BlendTable[1], static_cast<uint8_t>(7 + 23));
  EXPECT_TRUE(m_boxes.empty());
}

TEST_F(DDrawPaletteTest, AMissingBlendTableFailsAndAShortOneFillsItsLength) {
  Start(8);
  EXPECT_EQ(Setup8BitPalette(3), 0);
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_NE(m_boxes[0].find("bmp/hbt/hbt03.dat"), std::string::npos);
  WriteTable(4, 300);
  std::fill(BlendTable, BlendTable + kBlendTableSize, uint8_t{0xEE});
  EXPECT_EQ(DDLoadBlendTable(BlendTable, "bmp\\hbt\\hbt04.dat"), 1);
  EXPECT_EQ(BlendTable[1], static_cast<uint8_t>(7 + 4));  // read from the file
  EXPECT_EQ(BlendTable[299], static_cast<uint8_t>(299 * 7 + 4));
  EXPECT_EQ(BlendTable[300], 0xEE);  // past its end the table keeps what it held
  EXPECT_EQ(BlendTable[kBlendTableSize - 1], 0xEE);
  EXPECT_EQ(Setup8BitPalette(4), 1);  // the 8-bit start-up goes on
  EXPECT_EQ(m_boxes.size(), 1u);
}

TEST_F(DDrawPaletteTest, OnlyTheEightBitDisplayUsesTheTable) {
  ASSERT_TRUE(DDInit(1, nullptr, 640, 480, 32, 0, 1, 1, 60, 0, Surfaces, SurfaceDefs, kSurfaceCount, 0));
  EXPECT_EQ(DDLoadBlendTable(BlendTable, "bmp\\hbt\\none.dat"), 1);  // Direct3D reads nothing
  IniSetting.DD_VideoStretch = 1;
  EXPECT_FALSE(DDVideoStretch());
  DDRelease();
  DDFreeContexts();
  Start(32);
  EXPECT_EQ(Setup8BitPalette(5), 1);
  EXPECT_EQ(PalEntry[16].peRed, 16);
  EXPECT_TRUE(DDVideoStretch());
  DDRelease();
  DDFreeContexts();
  Start(8);
  EXPECT_FALSE(DDVideoStretch());  // never at 8 bits
  IniSetting.DD_VideoStretch = 0;
}

TEST_F(DDrawPaletteTest, CycleRotatesTheGroupsEverySixthCall) {
  Start(8);
  SystemData.m_bPalCycle = 1;
  // The counter starts where earlier tests left it: bring it to a known place.
  while (!CyclePaletteTick()) {
  }
  for (int call = 1; call <= 6; ++call) {
    CyclePalette();
    int expect = call < 6 ? 208 : 209;
    EXPECT_EQ(PalEntry_Org[208].peRed, expect) << call;
    EXPECT_EQ(DevicePalette[208].peRed, expect) << call;
  }
  EXPECT_EQ(PalEntry_Org[211].peRed, 208);
  EXPECT_EQ(PalEntry_Org[236].peRed, 237);
  EXPECT_EQ(PalEntry[208].peRed, 208);  // the loaded colours stay
  // Without the system data's switch nothing moves.
  SystemData.m_bPalCycle = 0;
  for (int i = 0; i < 12; ++i) CyclePalette();
  EXPECT_EQ(PalEntry_Org[208].peRed, 209);
}

// ---- loss of the display ----

TEST_F(DDrawTest, RestoreWithNothingLostDoesNoWork) {
  Start(8);
  DDSURFACEDATA& sd = Blank(2, 2, 1, 0);
  FillAll(sd, 7);
  int fonts = 0;
  DDSetFontRestoreHandler([&] { ++fonts; });
  EXPECT_TRUE(DDRestore());
  EXPECT_EQ(fonts, 0);
  EXPECT_EQ(sd.bLost, 0);
  EXPECT_EQ(sd.Texture()->Get(0, 0), 7u);
}

TEST_F(DDrawTest, ALostDisplayReloadsFilesMarksBlanksAndResendsThePalette) {
  Start(8);
  WriteFile("bmp/Block.bmp", MakeBmp8(2, 1, {3, 4}, TestPalette()));
  const int rows[] = {2, 3, 63, 65};
  ASSERT_TRUE(DDLoadSurfaces(Surfaces, rows, 4));
  FillAll(Surfaces[63], 11);
  FillAll(Surfaces[65], 12);
  DDSURFACEDATA& owned = Blank(2, 2, 1, 0);
  FillAll(owned, 13);
  PalEntry_Org[50] = {7, 7, 7, 0};
  int fonts = 0;
  DDSetFontRestoreHandler([&] { ++fonts; });

  DDSimulateDeviceLoss();
  EXPECT_TRUE(DDIsDeviceLost());
  EXPECT_TRUE(DDRestore());
  EXPECT_FALSE(DDIsDeviceLost());
  EXPECT_EQ(fonts, 1);
  // Rows 2 (video) and 3 (system memory, its own surface here) keep the picture.
  for (int r : {2, 3}) {
    EXPECT_EQ(Surfaces[r].Texture()->Get(0, 0), 3u) << r;
    EXPECT_EQ(Surfaces[r].Texture()->Get(1, 0), 4u) << r;
    EXPECT_EQ(Surfaces[r].bLost, 0) << r;
  }
  // Row 63 lives in system memory and survives; nothing of it is lost.
  EXPECT_EQ(Surfaces[63].Texture()->Get(0, 0), 11u);
  EXPECT_EQ(Surfaces[63].bLost, 0);
  // All 256 entries of the working palette are sent again.
  EXPECT_EQ(DevicePalette[50].peRed, 7);
  // A record outside the table comes back through its owner.
  EXPECT_EQ(owned.bLost, 0);
  EXPECT_TRUE(RestoreSurface(owned));
  EXPECT_EQ(owned.bLost, 1);
  EXPECT_EQ(owned.Texture()->Get(0, 0), 0u);
  EXPECT_TRUE(RestoreSurface(owned));  // a second call finds nothing lost
  // A second restore does nothing.
  EXPECT_TRUE(DDRestore());
  EXPECT_EQ(fonts, 1);
}

TEST_F(DDrawTest, ALostVideoBlankInTheTableIsMarkedForItsOwner) {
  Start(16);
  const int rows[] = {67};
  ASSERT_TRUE(DDLoadSurfaces(Surfaces, rows, 1));
  FillAll(Surfaces[67], 0x1234);
  DDSimulateDeviceLoss();
  ASSERT_TRUE(DDRestore());
  EXPECT_EQ(Surfaces[67].bLost, 1);
  EXPECT_EQ(Surfaces[67].Texture()->Get(0, 0), 0u);
}

}  // namespace draw_ddraw_test
