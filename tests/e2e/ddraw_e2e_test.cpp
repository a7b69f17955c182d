// The player under DirectDraw at each depth: it starts, shows its frames and
// writes a screenshot.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fixtures/minimal_project.h"
#include "host/image_file.h"
#include "player_process.h"

namespace e2e_ddraw_e2e_test {

using e2e::PlayerProcess;
using e2e::ReadFile;
using e2e::TempDir;

void Put16(std::string& s, unsigned v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& s, uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}

// An 8-bit bitmap of w x h with the shared colour table; pixel(x, y) gives
// the index of each pixel, y counted from the top.
template <class Pixel>
void WriteEightBitBmp(const std::string& path, int w, int h, Pixel pixel) {
  std::string b = "BM";
  uint32_t off = 14 + 40 + 256 * 4;
  Put32(b, off + w * h);
  Put32(b, 0);
  Put32(b, off);
  Put32(b, 40);
  Put32(b, w);
  Put32(b, h);
  Put16(b, 1);
  Put16(b, 8);
  for (uint32_t v : {0u, static_cast<uint32_t>(w * h), 2835u, 2835u, 256u, 0u}) Put32(b, v);
  for (uint32_t i = 0; i < 256; ++i) Put32(b, (i << 16) | ((255 - i) << 8) | (i / 2));
  for (int y = h - 1; y >= 0; --y)
    for (int x = 0; x < w; ++x) b += static_cast<char>(pixel(x, y));
  std::ofstream(path, std::ios::binary) << b;
}

// An 8-bit palette image, 16 x 24, with a full colour table (the 8-bit
// display takes its palette from the table).
void WriteEightBitPalette(const std::string& path) {
  WriteEightBitBmp(path, 16, 24, [](int x, int y) { return y >= 8 ? (y - 8) * 16 + x : 0; });
}

// An 8-bit title picture of 80 x 60 blocks, block (bx, by) in colour-table
// index 16 + by * 8 + bx (clear of the palette-cycle entries 208-239).
void WriteEightBitTitle(const std::string& path) {
  WriteEightBitBmp(path, 640, 480, [](int x, int y) { return 16 + (y / 60) * 8 + x / 80; });
}

// What the screenshot shows of a 24-bit colour at each depth: 8 bits as the
// palette entry of the block's index, 16 bits reduced to R5G6B5 and scaled
// back, 32 bits as it is.
uint32_t Shown(int bpp, int x, int y) {
  if (bpp == 8) {
    uint32_t i = 16 + static_cast<uint32_t>((y / 60) * 8 + x / 80);
    return (i << 16) | ((255 - i) << 8) | (i / 2);
  }
  // The minimal project's pictures: colour (x * 16 + y) * 0x010203.
  uint32_t c = (static_cast<uint32_t>(x * 16 + y) * 0x010203u) & 0xFFFFFFu;
  if (bpp == 32) return c;
  auto down = [](uint32_t v, uint32_t max) { return v * max / 255; };
  auto up = [](uint32_t v, uint32_t max) { return v * 255 / max; };
  uint32_t r = up(down(c >> 16 & 0xFF, 31), 31), g = up(down(c >> 8 & 0xFF, 63), 63), b = up(down(c & 0xFF, 31), 31);
  return r << 16 | g << 8 | b;
}

TEST(DirectDrawE2E, EachDepthShowsTheTitlePictureInItsOwnColours) {
  for (int bpp : {8, 16, 32}) {
    TempDir dir;
    fixture::WriteMinimalProject(dir.path(), "Direct3D=0\nWindowMode=0\nBpp=" + std::to_string(bpp) + "\nExit\n");
    if (bpp == 8) {
      // The 8-bit display also needs the blend table of the palette variant.
      WriteEightBitPalette(dir / "bmp/plt/Palette.bmp");
      WriteEightBitTitle(dir / "bmp/Title.bmp");
      std::filesystem::create_directories(dir / "bmp/hbt");
      std::ofstream(dir / "bmp/hbt/hbt00.dat", std::ios::binary) << std::string(65536, '\x01');
    }
    // Past the title's fade-in.
    PlayerProcess p(dir.path(), {"--headless", "--frames", "40", "--screenshot", "s.png"});
    ASSERT_EQ(p.Wait(), 0) << bpp << "\n" << p.Stderr();
    EXPECT_EQ(p.Stderr().find("no frame was shown"), std::string::npos) << bpp;
    EXPECT_EQ(ReadFile(dir / "Report_Game.txt").find("Device HAL"), std::string::npos) << bpp;  // no Direct3D
    host::DecodedImage shot;
    ASSERT_TRUE(host::LoadImageFile(dir / "s.png", shot)) << bpp;
    ASSERT_EQ(shot.width, 640);
    ASSERT_EQ(shot.height, 480);
    // Places the menu does not cover.
    const int places[][2] = {{40, 30}, {600, 30}, {130, 100}, {40, 450}, {600, 450}, {500, 170}};
    for (const auto& at : places) {
      const int x = at[0], y = at[1];
      EXPECT_EQ(shot.pixels[static_cast<size_t>(y) * 640 + x] & 0xFFFFFFu, Shown(bpp, x, y))
          << bpp << " bits at " << x << "," << y;
    }
  }
}

}  // namespace e2e_ddraw_e2e_test
