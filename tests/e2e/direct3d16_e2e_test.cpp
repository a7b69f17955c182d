// The player under Direct3D at 16 bits: the report names the back-buffer
// format, and the title shows in 5- and 6-bit channels where the 32-bit run
// shows the picture's own colours.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "fixtures/minimal_project.h"
#include "host/image_file.h"
#include "player_process.h"

namespace e2e_direct3d16_e2e_test {

using e2e::PlayerProcess;
using e2e::ReadFile;
using e2e::TempDir;

uint32_t Near(uint32_t v, uint32_t max) { return (v * max + 127) / 255 * 255 / max; }

TEST(Direct3DE2E, SixteenBitsShowTheTitleInFiveAndSixBitChannels) {
  struct Case {
    int bpp, window;
    const char* format;
  } cases[] = {{32, 0, "X8R8G8B8"}, {16, 0, "R5G6B5"}};  // a window takes the desktop's depth (32 headless)
  for (const Case& c : cases) {
    TempDir dir;
    fixture::WriteMinimalProject(dir.path(), "Direct3D=1\nWindowMode=" + std::to_string(c.window) +
                                                 "\nBpp=" + std::to_string(c.bpp) + "\nExit\n");
    PlayerProcess p(dir.path(), {"--headless", "--frames", "40", "--screenshot", "s.png"});
    ASSERT_EQ(p.Wait(), 0) << c.format << "\n" << p.Stderr();
    EXPECT_NE(ReadFile(dir / "Report_Game.txt").find(c.format), std::string::npos) << c.format;
    host::DecodedImage shot;
    ASSERT_TRUE(host::LoadImageFile(dir / "s.png", shot)) << c.format;
    ASSERT_EQ(shot.width, 640);
    const int places[][2] = {{40, 30}, {600, 30}, {130, 100}, {40, 450}, {600, 450}, {500, 170}};
    for (const auto& at : places) {
      const int x = at[0], y = at[1];
      // The minimal project's pictures: colour (x * 16 + y) * 0x010203.
      const uint32_t px = (static_cast<uint32_t>(x * 16 + y) * 0x010203u) & 0xFFFFFFu;
      uint32_t r = px >> 16 & 0xFF, g = px >> 8 & 0xFF, b = px & 0xFF;
      if (c.bpp == 16) {  // an A1R5G5B5 texture on the back buffer's format
        r = Near(r, 31);
        g = Near(Near(g, 31), c.window ? 31 : 63);
        b = Near(b, 31);
      }
      EXPECT_EQ(shot.pixels[static_cast<size_t>(y) * 640 + x] & 0xFFFFFFu, r << 16 | g << 8 | b)
          << c.format << " at " << x << "," << y;
    }
  }
}

// The sample game's title, every pixel: at 16 bits each one is the 32-bit
// run's pixel held in an A1R5G5B5 picture and shown through R5G6B5.
TEST(Direct3DE2E, SixteenBitTitleIsTheThirtyTwoBitOneAtFiveAndSixBits) {
  host::DecodedImage shots[2];
  const int depths[2] = {32, 16};
  for (int i = 0; i < 2; ++i) {
    TempDir dir;
    std::filesystem::copy(std::string(TW_BUILD_DIR) + "/sample-game", dir.path(),
                          std::filesystem::copy_options::recursive);
    std::ofstream(dir / "System.ini", std::ios::binary)
        << "Direct3D=1\nWindowMode=0\nBpp=" << depths[i] << "\nShowFps=0\nExit\n";
    PlayerProcess p(dir.path(), {"--headless", "--frames", "120", "--screenshot", "s.png"});
    ASSERT_EQ(p.Wait(), 0) << depths[i] << "\n" << p.Stderr();
    ASSERT_TRUE(host::LoadImageFile(dir / "s.png", shots[i])) << depths[i];
    ASSERT_EQ(shots[i].pixels.size(), 640u * 480u);
  }
  int differ = 0, wrong = 0;
  for (size_t k = 0; k < shots[0].pixels.size(); ++k) {
    const uint32_t px = shots[0].pixels[k];
    const uint32_t r = Near(px >> 16 & 0xFF, 31), g = Near(Near(px >> 8 & 0xFF, 31), 63), b = Near(px & 0xFF, 31);
    const uint32_t got = shots[1].pixels[k] & 0xFFFFFFu;
    differ += got != (px & 0xFFFFFFu);
    if (got != (r << 16 | g << 8 | b) && ++wrong <= 5)
      ADD_FAILURE() << "pixel " << k % 640 << "," << k / 640 << std::hex << ": " << got << " from " << px;
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(differ, 640 * 480 / 2) << "the two depths show the same picture";
}

}  // namespace e2e_direct3d16_e2e_test
