// The player under DirectDraw at each depth: it starts, shows its frames and
// writes a screenshot.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fixtures/minimal_project.h"
#include "player_process.h"

namespace {

using e2e::PlayerProcess;
using e2e::ReadFile;
using e2e::TempDir;

constexpr int kTimeoutMs = 30000;

void Put16(std::string& s, unsigned v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& s, uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}

// An 8-bit palette image, 16 x 24, with a full colour table (the 8-bit
// display takes its palette from the table).
void WriteEightBitPalette(const std::string& path) {
  const int w = 16, h = 24;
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
    for (int x = 0; x < w; ++x) b += static_cast<char>(y >= 8 ? (y - 8) * 16 + x : 0);
  std::ofstream(path, std::ios::binary) << b;
}

TEST(DirectDrawE2E, EachDepthStartsAndWritesAScreenshot) {
  for (int bpp : {8, 16, 32}) {
    TempDir dir;
    fixture::WriteMinimalProject(dir.path(), "Direct3D=0\nWindowMode=0\nBpp=" + std::to_string(bpp) + "\nExit\n");
    if (bpp == 8) {
      // The 8-bit display also needs the blend table of the palette variant.
      WriteEightBitPalette(dir / "bmp/plt/Palette.bmp");
      std::filesystem::create_directories(dir / "bmp/hbt");
      std::ofstream(dir / "bmp/hbt/hbt00.dat", std::ios::binary) << std::string(65536, '\x01');
    }
    PlayerProcess p(dir.path(), {"--headless", "--frames", "3", "--screenshot", "s.png"});
    ASSERT_EQ(p.Wait(kTimeoutMs), 0) << bpp << "\n" << p.Stderr();
    EXPECT_FALSE(ReadFile(dir / "s.png").empty()) << bpp;
    EXPECT_EQ(p.Stderr().find("no frame was shown"), std::string::npos) << bpp;
    EXPECT_EQ(ReadFile(dir / "Report_Game.txt").find("Device HAL"), std::string::npos) << bpp;  // no Direct3D
  }
}

}  // namespace
