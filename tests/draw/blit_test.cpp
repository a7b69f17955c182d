// Blits: clipping, mirroring, sampling on both paths, blending, the keyed
// clear, the sorted queue and the bitmap-font text.
#include <gtest/gtest.h>

#include "draw_fixture.h"

namespace draw_blit_test {

using namespace drawtest;

// A strip whose texel x holds 0xFF000000 + x, so a pixel names its texel.
std::vector<uint32_t> Ramp(int w) {
  std::vector<uint32_t> v(static_cast<size_t>(w));
  for (int x = 0; x < w; ++x) v[static_cast<size_t>(x)] = 0xFF000000u + static_cast<uint32_t>(x);
  return v;
}

std::vector<int> Row(const DDSURFACEDATA& sd, int n, int y = 0) {
  std::vector<int> r;
  for (int x = 0; x < n; ++x) {
    uint32_t p = sd.Texture()->Get(x, y);
    r.push_back(p >> 24 ? static_cast<int>(p & 0xFFFF) : -1);  // -1: untouched (transparent)
  }
  return r;
}

TEST_F(DrawTest, SameSizeClipOnBothPaths) {
  DDSURFACEDATA& src = Make(64, 1, Ramp(64));
  for (int mem : {DTMEMORYTYPE_VIDEO_RT, DTMEMORYTYPE_SYSTEM}) {
    SCOPED_TRACE(mem);
    DDSURFACEDATA& dst = Make(40, 1, {}, 0, mem);
    DDBlt(&dst, -10, 0, 40, 1, &src, 5, 0, 0);
    std::vector<int> r = Row(dst, 40);
    EXPECT_EQ(r[0], 15);
    EXPECT_EQ(r[29], 44);
    EXPECT_EQ(r[30], -1);
    // Past the right edge: only the columns inside are written.
    DDSURFACEDATA& d2 = Make(40, 1, {}, 0, mem);
    DDBlt(&d2, 30, 0, 40, 1, &src, 0, 0, 0);
    EXPECT_EQ(Row(d2, 40)[39], 9);
    // A source width of 0 draws nothing.
    DDSURFACEDATA& d3 = Make(8, 1, {}, 0, mem);
    DDStretchBlt(&d3, 0, 0, 8, 1, &src, 0, 0, 0, 1, 0);
    EXPECT_EQ(Row(d3, 8), std::vector<int>(8, -1));
  }
}

TEST_F(DrawTest, QuadAndLockedPathsSampleDifferently) {
  DDSURFACEDATA& src = Make(8, 1, Ramp(8));
  DDSURFACEDATA& rt = Make(3, 1, {});
  DDSURFACEDATA& sys = Make(3, 1, {}, 0, DTMEMORYTYPE_SYSTEM);
  // Shrink 8 -> 3: pixel centres floor((k + 0.5) * 8 / 3), truncation k * 8 / 3.
  DDStretchBlt(&rt, 0, 0, 3, 1, &src, 0, 0, 8, 1, 0);
  DDStretchBlt(&sys, 0, 0, 3, 1, &src, 0, 0, 8, 1, 0);
  EXPECT_EQ(Row(rt, 3), (std::vector<int>{1, 4, 6}));
  EXPECT_EQ(Row(sys, 3), (std::vector<int>{0, 2, 5}));
  // Mirrored (negative) width from sx 8: the quad reads 7..0, the copy 8..1
  // (column 8 lies outside the source and is skipped).
  DDSURFACEDATA& rt8 = Make(8, 1, {});
  DDSURFACEDATA& sys8 = Make(8, 1, {}, 0, DTMEMORYTYPE_SYSTEM);
  DDStretchBlt(&rt8, 0, 0, 8, 1, &src, 8, 0, -8, 1, 0);
  DDStretchBlt(&sys8, 0, 0, 8, 1, &src, 8, 0, -8, 1, 0);
  EXPECT_EQ(Row(rt8, 8), (std::vector<int>{7, 6, 5, 4, 3, 2, 1, 0}));
  EXPECT_EQ(Row(sys8, 8), (std::vector<int>{-1, 7, 6, 5, 4, 3, 2, 1}));
  // Enlarge 2 -> 5 on the quad path: floor((k + 0.5) * 2 / 5).
  DDSURFACEDATA& big = Make(5, 1, {});
  DDStretchBlt(&big, 0, 0, 5, 1, &src, 2, 0, 2, 1, 0);
  EXPECT_EQ(Row(big, 5), (std::vector<int>{2, 2, 3, 3, 3}));
}

TEST_F(DrawTest, MirroredRowsDrawTheSharedCellFlipped) {
  std::vector<uint32_t> px(128 * 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 128; ++x) px[static_cast<size_t>(y * 128 + x)] = static_cast<uint32_t>(x) | 0x010000;
  WriteFile("bmp/Character1.bmp", MakeBmp24(128, 2, px));
  const int rows[] = {4, 5};
  ASSERT_TRUE(DDLoadSurfaces(Surfaces, rows, 2));
  EXPECT_EQ(Surfaces[5].Texture(), nullptr);
  DDSURFACEDATA& dst = Make(32, 1, {});
  DDBlt(&dst, 0, 0, 32, 1, &Surfaces[5], 64, 0, 0);  // cell 64-95, flipped
  std::vector<int> r = Row(dst, 32);
  EXPECT_EQ(r[0], 95);
  EXPECT_EQ(r[31], 64);
  // A narrower rectangle maps sx to sx + 32 - 2 * (sx mod 32).
  int sx = 72, sy = 0, sw = 16, sh = 1;
  DDAdjustMirrorRect(&Surfaces[5], &sx, &sy, &sw, &sh);
  EXPECT_EQ(sx, 88);
  EXPECT_EQ(sw, -16);
  DDSURFACEDATA& d2 = Make(16, 1, {});
  DDBlt(&d2, 0, 0, 16, 1, &Surfaces[5], 72, 0, 0);
  r = Row(d2, 16);
  EXPECT_EQ(r[0], 87);
  EXPECT_EQ(r[15], 72);
  // The plain row is not mirrored.
  DDSURFACEDATA& d3 = Make(4, 1, {});
  DDBlt(&d3, 0, 0, 4, 1, &Surfaces[4], 64, 0, 0);
  EXPECT_EQ(Row(d3, 4)[0], 64);
}

TEST_F(DrawTest, OpaqueCopyOfAKeyedSpriteShowsTheDestinationsClearColour) {
  DDSetTransmit(255, 0, 255);
  DDSURFACEDATA& sprite = Make(2, 1, {0x00000000, 0xFFFF0000}, 1);
  FillAll(BackBuffer, 0xFF123456);
  DDBlt(&BackBuffer, 0, 0, 2, 1, &sprite, 0, 0, 0);
  EXPECT_EQ(Px(BackBuffer, 0, 0), 0xFFFF00FFu);
  EXPECT_EQ(Px(BackBuffer, 1, 0), 0xFFFF0000u);
  DDSURFACEDATA& rt = Make(2, 1, {0xFF123456, 0xFF123456});
  DDBlt(&rt, 0, 0, 2, 1, &sprite, 0, 0, 0);
  EXPECT_EQ(Px(rt, 0, 0), 0u);
  EXPECT_EQ(Px(rt, 1, 0), 0xFFFF0000u);
  // With the transparent flag the destination shows through.
  FillAll(BackBuffer, 0xFF123456);
  DDBlt(&BackBuffer, 0, 0, 2, 1, &sprite, 0, 0, DDBLT_TRANS);
  EXPECT_EQ(Px(BackBuffer, 0, 0), 0xFF123456u);
}

TEST_F(DrawTest, BlendingAndColourOperations) {
  struct Case {
    const char* name;
    uint32_t tex, dst, color, colorOp, alphaOp, expect;
    bool back;
  };
  const Case cases[] = {
      // Half alpha over blue: (255 * 128 + 127) / 255 = 128, (255 * 127 + 127) / 255 = 127.
      {"blend-back", 0x80FF0000, 0xFF0000FF, 0xFFFFFFFF, 4, 2, 0xFF80007F, true},
      // Render-target alpha accumulates: A' = As * As + Ad * (1 - As).
      {"blend-texture", 0x80FF0000, 0x80000000, 0xFFFFFFFF, 4, 2, 0x80800000, false},
      {"modulate", 0xFFFF8000, 0xFF000000, 0xFF808080, 4, 2, 0xFF804000, true},
      {"add-saturates", 0xFFC86432, 0xFF000000, 0xFF64C80A, 7, 2, 0xFFFFFF3C, true},
      {"subtract-clamps", 0xFFC86432, 0xFF000000, 0xFF64C80A, 10, 2, 0xFF640028, true},
      {"select-diffuse", 0xFFC86432, 0xFF000000, 0xFF010203, 3, 2, 0xFF010203, true},
      // Alpha DISABLE takes the diffuse alpha: a quarter of white over black.
      {"alpha-disable", 0xFFFFFFFF, 0xFF000000, 0x40FFFFFF, 4, 1, 0xFF404040, true},
      {"alpha-zero-texel", 0x00FFFFFF, 0xFF0A0B0C, 0xFFFFFFFF, 4, 2, 0xFF0A0B0C, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DDSURFACEDATA& src = Make(1, 1, {c.tex});
    DDSURFACEDATA* dst = &BackBuffer;
    if (!c.back) dst = &Make(1, 1, {c.dst});
    else FillAll(BackBuffer, c.dst);
    DDSetDrawColor(c.color);
    DDSetColorOp(c.colorOp);
    DDSetAlphaOp(c.alphaOp);
    DDBlt(dst, 0, 0, 1, 1, &src, 0, 0, 0);
    DDResetDrawColor();
    DDResetColorOp();
    DDResetAlphaOp();
    EXPECT_EQ(Px(*dst, 0, 0), c.expect);
  }
}

TEST_F(DrawTest, SystemTexturesAreCopiedRawWithoutBlendOrTint) {
  DDSURFACEDATA& sys = Make(2, 1, {0x80FF0000, 0x00FFFFFF}, 1, DTMEMORYTYPE_SYSTEM);
  FillAll(BackBuffer, 0xFF0000FF);
  DDSetDrawColor(0xFF000000);
  DDBlt(&BackBuffer, 0, 0, 2, 1, &sys, 0, 0, DDBLT_TRANS);
  DDResetDrawColor();
  EXPECT_EQ(Px(BackBuffer, 0, 0), 0xFFFF0000u);  // raw copy; the back buffer stores alpha 255
  EXPECT_EQ(Px(BackBuffer, 1, 0), 0xFF0000FFu);  // alpha-0 texel skipped
  // Into a system texture the alpha byte is copied too, even without the key.
  DDSURFACEDATA& dst = Make(2, 1, {0xFF111111, 0xFF111111}, 0, DTMEMORYTYPE_SYSTEM);
  DDBlt(&dst, 0, 0, 2, 1, &sys, 0, 0, 0);
  EXPECT_EQ(Px(dst, 0, 0), 0x80FF0000u);
  EXPECT_EQ(Px(dst, 1, 0), 0x00FFFFFFu);
}

TEST_F(DrawTest, SortedBatchDrawsSheetsInRegistrationOrder) {
  DDSURFACEDATA& a = Make(4, 1, std::vector<uint32_t>(4, 0xFFFF0000));
  DDSURFACEDATA& b = Make(4, 1, std::vector<uint32_t>(4, 0xFF0000FF));
  DDSURFACEDATA& c = Make(4, 1, std::vector<uint32_t>(4, 0xFF00FF00));
  auto submit = [&](int sort) {
    FillAll(BackBuffer, 0xFF000000);
    DDBeginBatch(sort);
    DDSetTextureOrder(&a);
    DDSetTextureOrder(&b);
    DDSetTextureOrder(&a);  // a second registration changes nothing
    DDBlt(&BackBuffer, 0, 0, 4, 1, &b, 0, 0, 0);
    DDBlt(&BackBuffer, 2, 0, 4, 1, &a, 0, 0, 0);
    DDBlt(&BackBuffer, 4, 0, 4, 1, &b, 0, 0, 0);
    DDBlt(&BackBuffer, 6, 0, 4, 1, &a, 0, 0, 0);
    DDBlt(&BackBuffer, 1, 0, 4, 1, &c, 0, 0, 0);  // unregistered: drawn first
    EXPECT_EQ(Px(BackBuffer, 0, 0), 0xFF000000u);  // nothing drawn before the end
    DDEndBatch();
    std::string s;
    for (int x = 0; x < 10; ++x) {
      uint32_t p = Px(BackBuffer, x, 0);
      s += p == 0xFFFF0000u ? 'A' : p == 0xFF0000FFu ? 'B' : p == 0xFF00FF00u ? 'C' : '.';
    }
    return s;
  };
  EXPECT_EQ(submit(1), "BBBBBBBBAA");
  EXPECT_EQ(submit(0), "BCCCCBAAAA");
  EXPECT_EQ(DrawQueue.bOn, 0);
}

TEST_F(DrawTest, BitmapTextPicksCellsByUnsignedByte) {
  // Sheet of 16 x 10 cells of 2 x 2; cell (c, r) holds 0xFF000000 + c * 256 + r.
  std::vector<uint32_t> px(32 * 20);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 32; ++x) px[static_cast<size_t>(y * 32 + x)] = 0xFF000000u + (x / 2) * 256u + (y / 2);
  DDSURFACEDATA& sheet = Make(32, 20, px, 1);
  DDDrawBitmapText(&BackBuffer, 0, 0, 2, 2, &sheet, "\x41\xB1\xC1\nA");
  EXPECT_EQ(Px(BackBuffer, 0, 0), 0xFF000104u);
  EXPECT_EQ(Px(BackBuffer, 2, 0), 0xFF000101u);
  EXPECT_EQ(Px(BackBuffer, 4, 0), 0xFF000108u);
  EXPECT_EQ(Px(BackBuffer, 0, 2), 0xFF000104u);
  // Wrapping when the column offset reaches the screen width.
  std::vector<uint32_t> wide(static_cast<size_t>(16 * 128) * 10, 0xFF00FF00);
  DDSURFACEDATA& big = Make(16 * 128, 10, wide);
  FillAll(BackBuffer, 0xFF000000);
  DDPrintBitmapText(&BackBuffer, 0, 100, 128, 1, &big, "%s", "AAAAAA");
  EXPECT_EQ(Px(BackBuffer, 0, 101), 0xFF00FF00u);
  EXPECT_EQ(Px(BackBuffer, 128, 101), 0xFF000000u);
}

TEST_F(DrawTest, HostileRectanglesNeverWriteOutsideTheDestination) {
  DDSURFACEDATA& src = Make(16, 16, std::vector<uint32_t>(256, 0xFFFFFFFF));
  const int rects[][8] = {
      {-1000000, -1000000, 2000000, 2000000, 0, 0, 16, 16},   {2147483000, 0, 1000, 1, 0, 0, 16, 1},
      {-5, -5, 10, 10, -100, -100, 1000, 1000},               {3, 3, 2147483647, 2147483647, 0, 0, 16, 16},
      {0, 0, 8, 8, 2147483600, 0, 100, 8},                    {-2147483647, 0, 10, 10, 0, 0, -16, 16},
  };
  for (int mem : {DTMEMORYTYPE_VIDEO_RT, DTMEMORYTYPE_SYSTEM}) {
    DDSURFACEDATA& dst = Make(8, 8, {}, 0, mem);
    for (const auto& r : rects) DDStretchBlt(&dst, r[0], r[1], r[2], r[3], &src, r[4], r[5], r[6], r[7], 0);
    SUCCEED();  // the sanitizers watch every write
  }
}

// In a batch, the opaque copies of a keyed picture clear their rectangles
// first; a stage whose alpha is 255 draws every pixel over the clear anyway,
// and a picture copied onto itself reads what the clears left.
TEST_F(DrawTest, BatchedOpaqueCopiesOfAKeyedPictureShowTheClearOnlyWhereItShows) {
  DDSURFACEDATA& sprite = Make(4, 1, {0x00000000, 0xFF000001, 0xFF000002, 0x00AABBCC}, 1);
  struct Case {
    const char* name;
    uint32_t alphaOp;
    std::vector<uint32_t> want;
  } cases[] = {
      // The texel's alpha: the transparent texels show the clear (0).
      {"texel alpha", 2, {0, 0xFF000001, 0xFF000002, 0}},
      // The diffuse alpha (255): every texel is drawn opaque.
      {"alpha disabled", 1, {0xFF000000, 0xFF000001, 0xFF000002, 0xFFAABBCC}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DDSURFACEDATA& rt = Make(4, 1, std::vector<uint32_t>(4, 0xFF777777));
    DDSetAlphaOp(c.alphaOp);
    DDBeginBatch(0);
    DDBlt(&rt, 0, 0, 2, 1, &sprite, 0, 0, 0);
    DDBlt(&rt, 2, 0, 2, 1, &sprite, 2, 0, 0);
    DDEndBatch();
    DDResetAlphaOp();
    for (int x = 0; x < 4; ++x) EXPECT_EQ(Px(rt, x, 0), c.want[static_cast<size_t>(x)]) << x;
  }
  // Onto itself: the clear of 0..1 comes first, so texel 1 is read cleared.
  DDSURFACEDATA& self = Make(4, 1, {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004}, 1);
  DDSetAlphaOp(1);
  DDBeginBatch(0);
  DDBlt(&self, 0, 0, 2, 1, &self, 1, 0, 0);
  DDEndBatch();
  DDResetAlphaOp();
  EXPECT_EQ(Px(self, 0, 0), 0xFF000000u);
  EXPECT_EQ(Px(self, 1, 0), 0xFF000003u);
  EXPECT_EQ(Px(self, 2, 0), 0xFF000003u);
}

// A background colour under a layer that hides it all is not drawn, yet the
// device is left as the fill leaves it (the fill colour is the texture
// factor of what follows).
TEST_F(DrawTest, AFillHiddenByTheNextPictureOnlyChangesTheDeviceState) {
  DDSURFACEDATA& opaque = Make(64, 48, std::vector<uint32_t>(64 * 48, 0xFF336699));
  std::vector<uint32_t> holed(64 * 48, 0xFF336699);
  holed[100] = 0x00336699;
  DDSURFACEDATA& keyed = Make(64, 48, holed, 1);
  DDSURFACEDATA& sys = Make(64, 48, std::vector<uint32_t>(64 * 48, 0xFF336699), 0, DTMEMORYTYPE_SYSTEM);
  // The table of a picture's runs is made when it is looked at again
  // unchanged: each case asks twice and takes the second answer.
  auto hides = [](DDSURFACEDATA* src, int w, int h) {
    DDTilesHideSurface(&BackBuffer, src, w, h);
    return DDTilesHideSurface(&BackBuffer, src, w, h);
  };
  EXPECT_TRUE(hides(&opaque, 640, 480));
  EXPECT_FALSE(hides(&keyed, 640, 480));   // its hole shows what is under it
  EXPECT_FALSE(hides(&opaque, 320, 480));  // the tiles cover half the screen
  EXPECT_FALSE(hides(&sys, 640, 480));     // copied raw, pixel by pixel
  EXPECT_FALSE(hides(&BackBuffer, 640, 480));
  DDSetAlphaOp(1);  // the diffuse alpha: every texel opaque, holes too
  EXPECT_TRUE(hides(&keyed, 640, 480));
  DDSetDrawColor(0x80FFFFFF);  // a half diffuse alpha
  EXPECT_FALSE(hides(&opaque, 640, 480));
  DDSetAlphaOp(4);  // the texel alpha times the half diffuse alpha
  EXPECT_FALSE(hides(&opaque, 640, 480));
  DDResetDrawColor();
  DDResetAlphaOp();

  PalEntry[5] = {0x12, 0x34, 0x56, 0};
  FillAll(BackBuffer, 0xFF0A0A0A);
  lpDTCon->dwTextureFactor = 0xFFFFFFFFu;
  DDFillSurfacePalHidden(&BackBuffer, 5);
  EXPECT_EQ(Px(BackBuffer, 10, 10), 0xFF0A0A0Au);
  EXPECT_EQ(lpDTCon->dwTextureFactor, 0xFF123456u);
  DDFillSurfacePal(&BackBuffer, 5);
  EXPECT_EQ(Px(BackBuffer, 10, 10), 0xFF123456u);
}

}  // namespace draw_blit_test
