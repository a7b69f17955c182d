// A character drawn from a special image whose cells have their own size,
// played by the real player headless: the sample game's giant of the hills
// (64-pixel cells, the character at scale 1) shows its whole cell shrunk to
// 32 x 32, not a corner of it.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "host/image_file.h"
#include "player_process.h"
#include "records/stage_data.h"
#include "sample_common.h"

namespace e2e_sprite_cell_e2e_test {

namespace fs = std::filesystem;
using e2e::PlayerProcess;
using e2e::TempDir;

constexpr const char* kHills = "data/stg4/w02-1.stg4_816";

uint32_t Rgb(const host::DecodedImage& img, int x, int y) {
  return img.pixels[static_cast<size_t>(y) * static_cast<size_t>(img.width) + static_cast<size_t>(x)] & 0xFFFFFFu;
}

// The stage with only the hero and the giant, four cells right of the hero
// on its ground row, without the opening banner.
void KeepHeroAndGiant(const std::string& game) {
  const fs::path old = fs::current_path();
  fs::current_path(game);
  e2e::SampleCommon data;
  ASSERT_EQ(data.Load(), 1);
  cStageData s;
  cLoadEnv env = data.env;
  env.pStageInPlay = &s;
  ASSERT_EQ(s.LoadFromFile("data\\stg4\\w02-1.stg4_816", &env), 1);
  const int hero = s.FindHero();
  ASSERT_GE(hero, 0);
  cCharaDef h = s.m_vPlacedCharas.At(hero), giant;
  bool found = false;
  for (const cCharaDef& c : s.m_vPlacedCharas)
    if (c.m_nGraphicKind == 4) giant = c, found = true;
  ASSERT_TRUE(found);
  giant.m_nX = static_cast<int16_t>(h.m_nX + 4);
  giant.m_nY = h.m_nY;
  giant.m_nDropItem = -1;
  s.m_vPlacedCharas.clear();
  s.m_vPlacedCharas.push_back(h);
  s.m_vPlacedCharas.push_back(giant);
  s.m_vPlacedItems.clear();
  s.m_bIntroBanner = s.m_bIntroBanner2 = 0;
  ASSERT_TRUE(s.SaveToFile("data\\stg4\\w02-1.stg4_816"));
  fs::current_path(old);
}

// Whether the picture holds `cell` (32 x 32, 0 transparent) anywhere.
bool Shows(const host::DecodedImage& img, const std::array<uint32_t, 32 * 32>& cell) {
  for (int y = 0; y + 32 <= img.height; ++y)
    for (int x = 0; x + 32 <= img.width; ++x) {
      bool all = true;
      for (int j = 0; j < 32 && all; ++j)
        for (int i = 0; i < 32 && all; ++i) {
          const uint32_t want = cell[static_cast<size_t>(j * 32 + i)];
          all = want == 0 || Rgb(img, x + i, y + j) == want;
        }
      if (all) return true;
    }
  return false;
}

TEST(SpriteCellE2E, TheGiantOfTheHillsIsDrawnWhole) {
  TempDir dir;
  fs::copy(std::string(TW_BUILD_DIR) + "/sample-game", dir.path(), fs::copy_options::recursive);
  KeepHeroAndGiant(dir.path());
  if (HasFatalFailure()) return;
  const std::string png = std::string(TW_BUILD_DIR) + "/giant-of-the-hills.png";
  fs::remove(png);
  PlayerProcess p(dir.path(), {"--headless", "--frames", "40", "--screenshot", png, kHills});
  ASSERT_EQ(p.Wait(), 0) << p.Stderr();
  host::DecodedImage shot, sheet;
  ASSERT_TRUE(host::LoadImageFile(png, shot));
  ASSERT_TRUE(host::LoadImageFile(dir / "bmp/chara_sp/Giant.bmp", sheet));
  ASSERT_EQ(shot.width, 640);
  // Every 64-pixel cell of the sheet shrunk to half, one pixel of each 2 x 2
  // block (the sheet draws each picture pixel as such a block), as it is
  // and mirrored for the other facing: one of them is on the screen.
  bool seen = false;
  for (int cy = 0; cy + 64 <= sheet.height && !seen; cy += 64)
    for (int cx = 0; cx + 64 <= sheet.width && !seen; cx += 64) {
      std::array<uint32_t, 32 * 32> cell{}, mirrored{};
      for (int j = 0; j < 32; ++j)
        for (int i = 0; i < 32; ++i) {
          cell[static_cast<size_t>(j * 32 + i)] = Rgb(sheet, cx + 2 * i, cy + 2 * j);
          mirrored[static_cast<size_t>(j * 32 + 31 - i)] = Rgb(sheet, cx + 2 * i, cy + 2 * j);
        }
      int opaque = 0;
      for (uint32_t v : cell) opaque += v != 0;
      if (opaque < 100) continue;  // an empty cell would match anywhere
      seen = Shows(shot, cell) || Shows(shot, mirrored);
    }
  EXPECT_TRUE(seen) << "no whole cell of the giant in " << png;
}

}  // namespace e2e_sprite_cell_e2e_test
