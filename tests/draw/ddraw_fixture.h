#pragma once
// Shared helpers of the DirectDraw tests: 8-bit bitmaps, the palette image
// and a started DirectDraw device of a chosen depth.
#include <algorithm>

#include "draw/dd_ddraw.h"
#include "draw/dd_lock.h"
#include "draw_fixture.h"
#include "host/frame_mailbox.h"

namespace drawtest {

// An 8-bit bitmap: `idx` top row first; stored bottom-up unless `topDown`.
inline std::vector<uint8_t> MakeBmp8(int w, int h, const std::vector<uint8_t>& idx, const std::vector<uint32_t>& pal,
                              bool topDown = false) {
  std::vector<uint8_t> data;
  int stride = (w + 3) & ~3;
  for (int r = 0; r < h; ++r) {
    int y = topDown ? r : h - 1 - r;
    for (int x = 0; x < w; ++x) data.push_back(idx[static_cast<size_t>(y) * w + x]);
    for (int p = w; p < stride; ++p) data.push_back(0);
  }
  auto bytes = MakeBmp(w, topDown ? -h : h, 8, 0, data, pal);
  return bytes;
}

// The palette image: colour table entry i = (i, 255 - i, i / 2); the swatch
// at (0..15, 8..23) shows entry (y - 8) * 16 + x.
inline std::vector<uint32_t> TestPalette() {
  std::vector<uint32_t> pal(256);
  for (uint32_t i = 0; i < 256; ++i) pal[i] = (i << 16) | ((255 - i) << 8) | (i / 2);
  return pal;
}

inline void WritePaletteImage() {
  std::vector<uint8_t> idx(16 * 24, 0);
  for (int y = 8; y < 24; ++y)
    for (int x = 0; x < 16; ++x) idx[static_cast<size_t>(y) * 16 + x] = static_cast<uint8_t>((y - 8) * 16 + x);
  WriteFile("bmp/plt/Palette.bmp", MakeBmp8(16, 24, idx, TestPalette()));
}

// A started DirectDraw device (full screen) of a given depth in a scratch folder.
class DDrawTest : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    DDRelease();
    DDFreeContexts();
  }
  void Start(int bpp) {
    ASSERT_TRUE(DDInit(0, nullptr, 640, 480, bpp, 0, 0, 1, 60, 0, Surfaces, SurfaceDefs, kSurfaceCount, 0));
    WritePaletteImage();
    ASSERT_TRUE(DDLoadPaletteFromFile(PalEntry, "bmp\\plt\\Palette.bmp"));
    std::copy(PalEntry, PalEntry + 256, PalEntry_Org);
    ASSERT_EQ(DDSetTransmitFromFile("bmp\\plt\\Palette.bmp"), 1);
  }
  DDSURFACEDATA& Blank(int w, int h, int key = 1, int mem = 0) {
    DDSURFACEDATA& sd = New();
    EXPECT_TRUE(DDCreateSurface(&sd, w, h, key, mem, 0, 0, 0));
    return sd;
  }
  static void Put(DDSURFACEDATA& sd, const std::vector<uint32_t>& px) {
    cTexture* t = sd.Texture();
    for (int y = 0; y < t->Height(); ++y)
      for (int x = 0; x < t->Width(); ++x) t->Row32(y)[x] = px[static_cast<size_t>(y) * t->Width() + x];
  }
  static std::vector<uint32_t> Shown() {
    std::vector<uint32_t> f;
    EXPECT_TRUE(host::LastFrame(f));
    return f;
  }
};

}  // namespace drawtest
