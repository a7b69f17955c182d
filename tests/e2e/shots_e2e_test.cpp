// The hero's shot command through the real player on the sample game's first
// stage: X fires a volley every tenth of a second while the command lasts,
// and the shots fly right along the hero's line.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/image_file.h"
#include "player_process.h"

namespace e2e_shots_e2e_test {

using e2e::Pixel;
using e2e::PlayerProcess;
using e2e::TempDir;

host::DecodedImage RunPlayer(const TempDir& dir, const std::string& name, const std::string& input, int frames) {
  const std::string in = dir / (name + ".txt");
  std::ofstream(in) << input;
  const std::string png = dir / (name + ".png");
  PlayerProcess p(dir.path(), {"--headless", "--frames", std::to_string(frames), "--input", in, "--screenshot", png,
                               "data/stg4/w01-1.stg4_816"});
  EXPECT_EQ(p.Wait(), 0) << p.Stderr();
  host::DecodedImage img;
  EXPECT_TRUE(host::LoadImageFile(png, img)) << png;
  return img;
}

// The columns where two pictures differ inside a band of rows, as runs of
// consecutive columns.
std::vector<std::pair<int, int>> DifferingRuns(const host::DecodedImage& a, const host::DecodedImage& b, int y0,
                                               int y1) {
  std::vector<std::pair<int, int>> runs;
  for (int x = 0; x < 640; ++x) {
    bool differs = false;
    for (int y = y0; y < y1 && !differs; ++y) differs = Pixel(a, x, y) != Pixel(b, x, y);
    if (!differs) continue;
    if (!runs.empty() && runs.back().second == x - 1) runs.back().second = x;
    else runs.emplace_back(x, x);
  }
  return runs;
}

// X at frame 250 (play has begun): three tenths of a second of shots, at 6
// pixels per frame, 36 pixels apart, the first one far right of the hero by
// frame 268; without X the same frame shows none.
TEST(ShotsE2E, HeroFiresAVolleyWithX) {
  TempDir dir;
  std::filesystem::copy(std::string(TW_BUILD_DIR) + "/sample-game", dir.path(),
                        std::filesystem::copy_options::recursive);
  const host::DecodedImage calm = RunPlayer(dir, "calm", "", 268);
  const host::DecodedImage fire = RunPlayer(dir, "fire", "250 b2\n251\n", 268);
  ASSERT_EQ(calm.width, 640);
  ASSERT_EQ(fire.width, 640);
  // The shots fly along the hero's middle, just above the ground line.
  const auto runs = DifferingRuns(calm, fire, 340, 384);
  ASSERT_EQ(runs.size(), 3u);
  for (size_t i = 0; i < runs.size(); ++i) {
    EXPECT_LE(runs[i].second - runs[i].first + 1, 16) << i;
    if (i) {
      EXPECT_EQ(runs[i].first - runs[i - 1].first, 36) << i;
    }
  }
}

}  // namespace e2e_shots_e2e_test
