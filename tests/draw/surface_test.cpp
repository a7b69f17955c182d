// Device start, the surface table, creation and loading of surfaces, the
// transparent colour and the palette image.
#include <gtest/gtest.h>

#include "draw/dd_lock.h"
#include "draw_fixture.h"
#include "host/close_request.h"
#include "host/cp932.h"
#include "host/image_decode.h"
#include "ja_text.h"

namespace draw_surface_test {

using namespace drawtest;

// The fixture has already started the device, so the first checks read the state as the start left
// it. The setters then move all three values away from their defaults, because a reset that did
// nothing would otherwise pass unnoticed.
TEST_F(DrawTest, DeviceStartsWithTheDefaultDrawState) {
  ASSERT_NE(lpDTCon, nullptr);
  EXPECT_EQ(bDDReady, 1);
  EXPECT_EQ(lpDTCon->dwTexClear, 0u);
  EXPECT_EQ(lpDTCon->dwDrawColor, 0xFFFFFFFFu);
  EXPECT_EQ(lpDTCon->dwColorOp, 4u);
  EXPECT_EQ(lpDTCon->dwAlphaOp, 2u);
  EXPECT_EQ(lpDTCon->nFontSerial, 0);
  EXPECT_EQ(BackBuffer.strName, "BackBuffer");
  EXPECT_EQ(VirBackBuffer.strName, "VirBackBuffer");
  EXPECT_EQ(WorkSD.strName, "WorkSD");
  // The two work surfaces made at start took serials 1 and 2.
  EXPECT_EQ(VirBackBuffer.lpDT->nSerial, 1);
  EXPECT_EQ(WorkSD.lpDT->nSerial, 2);
  DDSetDrawColor(0x12345678);
  DDSetColorOp(7);
  DDSetAlphaOp(1);
  DDResetDrawColor();
  DDResetColorOp();
  DDResetAlphaOp();
  EXPECT_EQ(lpDTCon->dwDrawColor, 0xFFFFFFFFu);
  EXPECT_EQ(lpDTCon->dwColorOp, 4u);
  EXPECT_EQ(lpDTCon->dwAlphaOp, 2u);
}

// A plain TEST, since the body calls DDInit itself. Depth 24 makes the start fail, yet lpDTCon
// stays allocated, so a caller has to run DDRelease after a false result too; that call is what
// sets the pointer back to null.
TEST(DrawDevice, UnsupportedDepthFailsAndReleasesCleanly) {
  EXPECT_FALSE(DDInit(1, nullptr, 640, 480, 24, 0, 1, 1, 60, 0, Surfaces, SurfaceDefs, kSurfaceCount, 0));
  EXPECT_NE(lpDTCon, nullptr);  // the context exists after the failure
  DDRelease();
  EXPECT_EQ(lpDTCon, nullptr);
}

TEST(SurfaceTable, RowsAsTheSystemDescribesThem) {
  ASSERT_EQ(kSurfaceCount, 71);
  EXPECT_EQ(SurfaceDefs[0].strFile, "bmp\\plt\\Palette.bmp");
  EXPECT_EQ(SurfaceDefs[0].bColorKey, 0);
  for (int r : {63, 64}) {
    EXPECT_EQ(SurfaceDefs[r].strFile, "E");
    EXPECT_EQ(SurfaceDefs[r].nWidth, 256);
    EXPECT_EQ(SurfaceDefs[r].nHeight, 960);
  }
  for (int r = 65; r <= 68; ++r) {
    EXPECT_EQ(SurfaceDefs[r].nWidth, 640);
    EXPECT_EQ(SurfaceDefs[r].nHeight, 480);
    EXPECT_EQ(SurfaceDefs[r].bColorKey, r == 66 ? 0 : 1);
  }
  // The memory number decides the kind of surface made from the row: the next test sees 2 become a
  // video render target and 1 a system-memory surface.
  EXPECT_EQ(SurfaceDefs[69].nDTMemory, 2);
  EXPECT_EQ(SurfaceDefs[70].nDTMemory, 1);
  EXPECT_EQ(SurfaceDefs[5].nMirrorW, 32);
  EXPECT_EQ(SurfaceDefs[21].nMirrorW, 16);
  EXPECT_EQ(SurfaceDefs[6].bOptional, 1);
  EXPECT_EQ(SurfaceDefs[4].bOptional, 0);
  // The table holds its file names in code page 932, so they are converted before being compared
  // with the UTF-8 literals here.
  EXPECT_EQ(host::Cp932ToUtf8(SurfaceDefs[55].strFile), "背景その1.bmp");
  EXPECT_EQ(host::Cp932ToUtf8(SurfaceDefs[62].strFile), "背景その8.bmp");
  int aliases = 0;
  // The alias flag and SurfaceAliasRow are two statements of the same fact and must agree on every
  // row: a flagged row names a row of 0 or more, an unflagged one gives a negative number. Summing
  // the flags counts the aliases only while each flag is 0 or 1.
  for (int r = 0; r < kSurfaceCount; ++r) {
    EXPECT_EQ(SurfaceDefs[r].bAlias != 0, SurfaceAliasRow(r) >= 0) << r;
    aliases += SurfaceDefs[r].bAlias;
  }
  EXPECT_EQ(aliases, 31);
  EXPECT_EQ(SurfaceAliasRow(68), 67);
  EXPECT_EQ(SurfaceAliasRow(23), 4);
}

TEST_F(DrawTest, BlankRowsGetTheirKindsAndAliasesShareThePicture) {
  const int rows[] = {63, 66, 67, 68, 69, 70};
  ASSERT_TRUE(DDLoadSurfaces(Surfaces, rows, 6));
  EXPECT_EQ(Surfaces[63].strName, "OffScreen");
  EXPECT_EQ(Surfaces[63].strFileName, "E");
  EXPECT_EQ(Surfaces[63].nTexWidth, 256);
  EXPECT_EQ(Surfaces[63].nTexHeight, 960);
  EXPECT_EQ(Surfaces[69].lpDT->bRenderTarget, 1);
  EXPECT_EQ(Surfaces[69].lpDT->nMemoryType, DTMEMORYTYPE_VIDEO_RT);
  EXPECT_EQ(Surfaces[70].lpDT->bRenderTarget, 0);
  EXPECT_EQ(Surfaces[70].lpDT->nMemoryType, DTMEMORYTYPE_SYSTEM);
  EXPECT_EQ(Surfaces[66].lpDT->bColorKey, 0);
  // An alias record holds a pointer to the row it shares and no texture of its own, so code that
  // needs the pixels has to go through lpAlias. Its size is still filled in.
  EXPECT_EQ(Surfaces[68].lpAlias, &Surfaces[67]);
  EXPECT_EQ(Surfaces[68].Texture(), nullptr);
  EXPECT_EQ(Surfaces[68].nWidth, 640);

  // Drawing through the alias draws into the shared picture.
  DDSURFACEDATA& red = Make(4, 4, std::vector<uint32_t>(16, 0xFFFF0000));
  DDBlt(&Surfaces[68], 10, 10, 4, 4, &red, 0, 0, 0);
  EXPECT_EQ(Px(Surfaces[67], 11, 11), 0xFFFF0000u);
  // Releasing the alias (twice) leaves the shared picture drawable.
  DDReleaseSurfaceData(&Surfaces[68]);
  DDReleaseSurfaceData(&Surfaces[68]);
  ASSERT_NE(Surfaces[67].Texture(), nullptr);
  DDSURFACEDATA& blue = Make(2, 2, std::vector<uint32_t>(4, 0xFF0000FF));
  DDBlt(&Surfaces[67], 0, 0, 2, 2, &blue, 0, 0, 0);
  EXPECT_EQ(Px(Surfaces[67], 1, 1), 0xFF0000FFu);
  // The owner may be released twice as well, and its lpDT ends null. The alias went first, so no
  // record still points at the picture when it is freed.
  DDReleaseSurfaceData(&Surfaces[67]);
  DDReleaseSurfaceData(&Surfaces[67]);
  EXPECT_EQ(Surfaces[67].lpDT, nullptr);
}

TEST_F(DrawTest, LoadedImageTakesTheKeyOnlyWhereExactlyTheTransparentColour) {
  DDSetTransmit(0, 255, 0);
  EXPECT_EQ(lpDTCon->dwTexClear, 0u);
  EXPECT_EQ(lpDTCon->dwBackClear, 0xFF00FF00u);
  EXPECT_EQ(dwTransColor, 0u);
  // Three pixels around the key: 00FF00 matches and becomes 0, 00FE00 is one step of green away
  // and stays as opaque 0xFF00FE00, and 123456 only gains full alpha.
  WriteFile("bmp/Block.bmp", MakeBmp24(3, 1, {0x00FF00, 0x00FE00, 0x123456}));
  DDSURFACEDATA& sd = New();
  // The result is an error code, not a truth value: 0 is success, and a missing file gives 8
  // further down.
  ASSERT_EQ(DDCreateSurfaceFromFile(&sd, "bmp\\Block.bmp", 1, 32, 0, 0, 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(sd.strName, "OffScreenFromFile");
  EXPECT_EQ(sd.strFileName, "bmp\\Block.bmp");
  EXPECT_EQ(sd.nWidth, 3);
  EXPECT_EQ(sd.lpDT->bRenderTarget, 0);
  EXPECT_EQ(Px(sd, 0, 0), 0u);
  EXPECT_EQ(Px(sd, 1, 0), 0xFF00FE00u);
  EXPECT_EQ(Px(sd, 2, 0), 0xFF123456u);
  // Without the key flag the colour stays.
  DDSURFACEDATA& plain = New();
  ASSERT_EQ(DDCreateSurfaceFromFile(&plain, "bmp\\Block.bmp", 0, 32, 0, 0, 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(Px(plain, 0, 0), 0xFF00FF00u);
  // A PNG under a bitmap's name is recognised by its content and keeps its alpha.
  std::vector<uint32_t> px = {0x80FF0000, 0xFF00FF00};
  std::vector<uint8_t> png;
  ASSERT_TRUE(host::EncodePng(px.data(), 2, 1, png));
  WriteFile("bmp/Item.bmp", png);
  DDSURFACEDATA& p = New();
  // The key applies to a PNG too: pixel 1 is exactly the opaque key colour and becomes 0, while
  // pixel 0 keeps its alpha of 0x80.
  ASSERT_EQ(DDCreateSurfaceFromFile(&p, "bmp\\Item.bmp", 1, 32, 0, 0, 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(Px(p, 0, 0), 0x80FF0000u);
  EXPECT_EQ(Px(p, 1, 0), 0u);
  // A missing file is code 8 and leaves the record empty.
  DDSURFACEDATA& missing = New();
  EXPECT_EQ(DDCreateSurfaceFromFile(&missing, "bmp\\None.bmp", 1, 32, 0, 0, 0, 0, 0, 0, 0), 8);
  EXPECT_EQ(missing.lpDT, nullptr);
}

TEST_F(DrawTest, LoadSurfacesHandlesOptionalRequiredAndBlankFailures) {
  WriteFile("bmp/Character1.bmp", MakeBmp24(64, 32, std::vector<uint32_t>(64 * 32, 0x102030)));
  const int optional[] = {4, 5, 6, 7};
  // Only Character1.bmp is written here, so row 4 gets a picture while rows 6 and 7 find no file.
  // The load still returns true and raises no message box.
  EXPECT_TRUE(DDLoadSurfaces(Surfaces, optional, 4));
  EXPECT_NE(Surfaces[4].Texture(), nullptr);
  EXPECT_EQ(Surfaces[5].nMirrorW, 32);
  EXPECT_EQ(Surfaces[6].lpDT, nullptr);  // missing optional sheet: empty
  EXPECT_EQ(Surfaces[7].lpDT, nullptr);
  EXPECT_TRUE(m_boxes.empty());

  const int required[] = {2};
  EXPECT_FALSE(DDLoadSurfaces(Surfaces, required, 1));
  ASSERT_EQ(m_boxes.size(), 1u);
  // The words name the file and say why the reader failed.
  EXPECT_EQ(m_boxes[0], StrF(ja::DrawLoadFailed, "bmp/Block.bmp") + "\n(cannot open file)");

  // Counted after the missing-file failure above, so the difference of one belongs to the blank
  // row alone.
  int closes = host::CloseRequestCount();
  SurfaceDefs[65].nWidth = -5;  // a blank row that cannot be made
  const int blank[] = {65};
  EXPECT_FALSE(DDLoadSurfaces(Surfaces, blank, 1));
  EXPECT_EQ(m_boxes.back(), ja::OutOfMemory);
  EXPECT_EQ(host::CloseRequestCount(), closes + 1);
}

TEST_F(DrawTest, OwnerListsInsertAppendAndRemove) {
  cList<DDSURFACEDATA> l;
  cList<DDSURFACEINFO> li;
  // Traced by width: 8, then 16 8, then 16 8 32, then 4 16 8 32. The info list has to grow and
  // shrink in step with the surface list.
  ASSERT_TRUE(DDAddSurfaceList(l, li, 8, 8, 1, 0, 0, 0));
  ASSERT_TRUE(DDInsertSurfaceList(l, li, 0, 16, 16, 1, 0, 0, 0));   // front
  ASSERT_TRUE(DDInsertSurfaceList(l, li, 2, 32, 32, 1, 0, 0, 0));   // = count: append
  ASSERT_TRUE(DDInsertSurfaceList(l, li, -4, 4, 4, 1, 0, 0, 0));    // negative: front
  std::vector<int> widths;
  for (auto& sd : l) widths.push_back(sd.nWidth);
  EXPECT_EQ(widths, (std::vector<int>{4, 16, 8, 32}));
  EXPECT_EQ(li.size(), 4u);
  DDSURFACEDATA* second = &*std::next(l.begin());
  EXPECT_EQ(DDRemoveSurfaceList(l, li, second), 1);
  // The record is already out of the list, so the same pointer finds no match: the result is 0 and
  // both lists stay at three.
  EXPECT_EQ(DDRemoveSurfaceList(l, li, second), 0);
  EXPECT_EQ(l.size(), 3u);
  EXPECT_EQ(li.size(), 3u);
  DDReleaseSurfaceList(l);
}

TEST_F(DrawTest, TransparentColourAndPaletteComeFromThePaletteImage) {
  // 8-bit palette image: colour table of 4 entries, and the swatch at y 8-23
  // holding index (y - 8) * 16 + x for the first two rows only.
  const int w = 16, h = 24;
  std::vector<uint8_t> data;
  // Bitmap rows are stored bottom first, hence the downward loop; 16 bytes a row is a multiple of
  // four, so no padding is needed. Row 8 cycles through indices 1, 2, 3, row 0 is all index 3, and
  // the rest is 0.
  for (int y = h - 1; y >= 0; --y)
    for (int x = 0; x < w; ++x) data.push_back(static_cast<uint8_t>(y == 8 ? 1 + (x % 3) : (y == 0 ? 3 : 0)));
  std::vector<uint32_t> table = {0x000000, 0x102030, 0x405060, 0xFF00FF};
  WriteFile("bmp/plt/Palette.bmp", MakeBmp(w, h, 8, 0, data, table));
  PALETTEENTRY pal[256];
  // Filled with non-zero values beforehand, so that the 0 read below shows the entry was written.
  pal[200] = {1, 2, 3, 4};
  ASSERT_TRUE(DDLoadPaletteFromFile(pal, "bmp\\plt\\Palette.bmp"));
  EXPECT_EQ(pal[200].peRed, 0);  // past the short table
  // Swatch row y = 8: entry x takes the colour of pixel (x, 8).
  EXPECT_EQ(pal[1].peRed, 0x40);  // pixel index 2
  EXPECT_EQ(pal[1].peBlue, 0x60);
  EXPECT_EQ(pal[1].peFlags, 255);
  EXPECT_EQ(pal[0].peRed, 0x10);   // pixel index 1
  EXPECT_EQ(pal[2].peGreen, 0x00);  // pixel index 3 = 0xFF00FF
  EXPECT_EQ(pal[2].peRed, 0xFF);
  EXPECT_EQ(pal[17].peRed, 0);  // row y = 9 is index 0, black
  // The transparent colour is pixel (0, 0).
  ASSERT_EQ(DDSetTransmitFromFile("bmp\\plt\\Palette.bmp"), 1);
  EXPECT_EQ(lpDTCon->rgbTransmit.rgbtRed, 0xFF);
  EXPECT_EQ(lpDTCon->rgbTransmit.rgbtGreen, 0x00);
  // The back clear is the transparent colour with full alpha: index 3, FF00FF, gives 0xFFFF00FF.
  EXPECT_EQ(lpDTCon->dwBackClear, 0xFFFF00FFu);
  EXPECT_EQ(DDSetTransmitFromFile("bmp\\plt\\None.bmp"), 0);
  EXPECT_FALSE(DDLoadPaletteFromFile(pal, "bmp\\plt\\None.bmp"));
}

TEST_F(DrawTest, CheckBitmapSizeNeverLeavesItsFlagUndefined) {
  // 77 is a marker neither outcome would produce, so reading 0 afterwards proves the call stored
  // the flag.
  int flag = 77;
  EXPECT_EQ(DDCheckBitmapSize(&flag, "bmp\\x.bmp", 10, 10), 1);
  EXPECT_EQ(flag, 0);
}

TEST_F(DrawTest, HostileSizesAreRefused) {
  DDSURFACEDATA& a = New();
  EXPECT_FALSE(DDCreateSurface(&a, 0, 10, 0, 0, 0, 0, 0));
  DDSURFACEDATA& b = New();
  // The product, 10,000,000,000 pixels, does not fit in 32 bits: it would wrap to 1,410,065,408, a
  // positive number that looks plausible. A size check must therefore not rely on a 32-bit
  // product.
  EXPECT_FALSE(DDCreateSurface(&b, 100000, 100000, 0, 0, 0, 0, 0));
}

TEST_F(DrawTest, SwatchPixelsWithoutAlphaKeepTheirEntries) {
  std::vector<uint32_t> px(16 * 24, 0xFF102030);
  px[8 * 16 + 3] = 0x00FFFFFF;  // pixel (3, 8) transparent
  px[9 * 16 + 0] = 0x80405060;  // pixel (0, 9): entry 16, flags take the alpha
  std::vector<uint8_t> png;
  ASSERT_TRUE(host::EncodePng(px.data(), 16, 24, png));
  WriteFile("bmp/plt/Palette.bmp", png);
  PALETTEENTRY pal[256];
  // Preset to 7 to tell an entry left alone from one overwritten: pixel (3, 8) has alpha 0, so its
  // white must not reach entry (8 - 8) * 16 + 3 = 3.
  pal[3] = {7, 7, 7, 7};
  ASSERT_TRUE(DDLoadPaletteFromFile(pal, "bmp\\plt\\Palette.bmp"));
  EXPECT_EQ(pal[3].peRed, 7);
  EXPECT_EQ(pal[4].peRed, 0x10);
  EXPECT_EQ(pal[16].peGreen, 0x50);
  EXPECT_EQ(pal[16].peFlags, 0x80);
  EXPECT_EQ(DDPalToRGB16(&pal[4]), 0);  // a DirectDraw helper: nothing in Direct3D
}

TEST(DrawDevice, DirectDrawRequestsRunDirectDrawAtTheirDepth) {
  // A first argument of 0 asks for DirectDraw, where the state lives in lpDDCon and lpDTCon stays
  // null, so code reached in this mode cannot read the Direct3D context.
  ASSERT_TRUE(DDInit(0, nullptr, 640, 480, 8, 0, 0, 1, 60, 0, Surfaces, SurfaceDefs, kSurfaceCount, 0));
  EXPECT_EQ(lpDTCon, nullptr);
  EXPECT_NE(lpDDCon, nullptr);
  EXPECT_EQ(nScreenBpp, 8);
  EXPECT_EQ(bUseDirect3D, 0);
  DDRelease();
  DDFreeContexts();
}

}  // namespace draw_surface_test
