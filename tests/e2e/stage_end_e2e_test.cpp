// The end of a stage through the real player on the sample game: the short
// walk is cleared by walking to its flag; F3 on the clear screen asks for the
// ranking name, registers it, writes the ranking file and shows the table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/image_decode.h"
#include "player_process.h"

namespace {

using e2e::PlayerProcess;
using e2e::ReadFile;
using e2e::TempDir;

constexpr int kTimeoutMs = 60000;

host::DecodedImage Load(const std::string& path) {
  host::DecodedImage img;
  EXPECT_TRUE(host::LoadImageFile(path, img)) << path;
  return img;
}

uint32_t Pixel(const host::DecodedImage& img, int x, int y) {
  return img.pixels[static_cast<size_t>(y) * static_cast<size_t>(img.width) + static_cast<size_t>(x)] & 0xFFFFFFu;
}

// Title: "stage file" (three rows down), the short walk; the hero walks right
// from frame 200 to the flag and the stage is cleared.
const char* kClear = "20 down\n21\n24 down\n25\n28 down\n29\n32 b1\n33\n200 right\n260\n";

TEST(StageEndE2E, ClearRegisterTheNameAndSeeTheRanking) {
  TempDir dir;
  std::filesystem::copy(std::string(TW_BUILD_DIR) + "/sample-game", dir.path(),
                        std::filesystem::copy_options::recursive);
  std::ofstream(dir / "clear.txt") << kClear;
  std::ofstream(dir / "clear-answers") << "type goal.stg4_816\nkey enter\n";
  PlayerProcess clear(dir.path(), {"--headless", "--frames", "400", "--input", dir / "clear.txt", "--screenshot",
                                   dir / "clear.png"},
                      {"TW_DIALOG_SCRIPT=" + (dir / "clear-answers")});
  ASSERT_EQ(clear.Wait(kTimeoutMs), 0) << clear.Stderr();
  EXPECT_FALSE(std::filesystem::exists(dir / "user_data/free/goal.rkg"));

  // F3 on the clear screen: the name dialog takes "XYZ", the table shows it.
  std::ofstream(dir / "rank.txt") << kClear << "400 f3\n401\n";
  std::ofstream(dir / "rank-answers") << "type goal.stg4_816\nkey enter\ntype XYZ\nkey enter\n";
  PlayerProcess rank(dir.path(), {"--headless", "--frames", "430", "--input", dir / "rank.txt", "--screenshot",
                                  dir / "rank.png"},
                     {"TW_DIALOG_SCRIPT=" + (dir / "rank-answers")});
  ASSERT_EQ(rank.Wait(kTimeoutMs), 0) << rank.Stderr();
  const std::string file = ReadFile(dir / "user_data/free/goal.rkg");
  EXPECT_NE(file.find("XYZ"), std::string::npos);

  // The ranking table's window (184, 64 on) covers the sky the clear screen
  // shows there.
  const host::DecodedImage a = Load(dir / "clear.png"), b = Load(dir / "rank.png");
  int changed = 0;
  for (int y = 100; y < 380; y += 4)
    for (int x = 200; x < 440; x += 4) changed += Pixel(a, x, y) != Pixel(b, x, y);
  EXPECT_GT(changed, 3000);
}

}  // namespace
