// The palette animation: colour levels, cycle groups and palette variants.
#include <gtest/gtest.h>

#include <vector>

#include "draw/palette_cycle.h"

namespace draw_palette_cycle_test {

// Each palette test calls ResetPaletteCycle before stepping, because the animation state is global
// and would otherwise carry over from an earlier test.
TEST(PaletteCycleTest, GreyLevelSwingsWithStepFive) {
  ResetPaletteCycle();
  std::vector<int> grey;
  for (int i = 0; i < 110; ++i) {
    CyclePaletteLevels(5);
    grey.push_back(static_cast<int>(PalAnimColors[0].dwColor & 0xFF));
    EXPECT_EQ(PalAnimColors[0].dwColor >> 24, 0xFFu);
  }
  std::vector<int> want;
  for (int v = 0; v <= 250; v += 5) want.push_back(v);   // 51 rising values
  for (int v = 250; v >= 5; v -= 5) want.push_back(v);   // 50 falling, 250 repeated
  // The first 101 values make one full swing, so the remaining nine run from 5 to 45; the low turn
  // repeats 5 and does not return to 0.
  for (int v = 5; want.size() < 110; v += 5) want.push_back(v);  // 5 repeated, then 10 ...
  EXPECT_EQ(grey, want);
  EXPECT_EQ(PalAnimColors[1].nMode, 10);
  // Index 1 is left out because it alone is expected to hold mode 10.
  for (int r : {0, 2, 3, 4, 5, 6, 7, 8}) EXPECT_EQ(PalAnimColors[r].nMode, 7) << r;
}

TEST(PaletteCycleTest, RecordNineChangesItsBaseAfterEachFullSwing) {
  ResetPaletteCycle();
  // A full swing at step 5 ends on call 101 (0..250 rising, 250..5 falling).
  auto channelMask = [] {
    // Packs the channels that are not zero into bits: red 4, green 2, blue 1.
    uint32_t c = PalAnimColors[8].dwColor;
    return ((c >> 16) & 0xFF ? 4 : 0) | ((c >> 8) & 0xFF ? 2 : 0) | (c & 0xFF ? 1 : 0);
  };
  CyclePaletteLevels(5);
  // The level is still 0 on the first call, so a second one is needed before any channel shows in
  // the mask.
  CyclePaletteLevels(5);
  EXPECT_EQ(channelMask(), 4);  // red first
  for (int i = 2; i < 101; ++i) CyclePaletteLevels(5);
  EXPECT_EQ(channelMask(), 4);  // the call that completed the swing: still red
  CyclePaletteLevels(5);
  EXPECT_EQ(channelMask(), 2);  // then green
  // Records 7 and 8 carry the quarter level.
  uint32_t c7 = PalAnimColors[6].dwColor, c8 = PalAnimColors[7].dwColor;
  EXPECT_EQ(c7 & 0xFF, ((c7 >> 16) & 0xFF) >> 2);
  EXPECT_EQ((c8 >> 16) & 0xFF, (c8 & 0xFF) >> 2);
}

TEST(PaletteCycleTest, PingPongEdges) {
  int v = 250, dir = 0;
  // 250 + 5 would reach the upper bound 255, so the value stays put and only the direction flips;
  // the result 0 says the swing is not complete.
  EXPECT_EQ(PingPong(v, dir, 5, 0, 255), 0);
  EXPECT_EQ(v, 250);
  EXPECT_EQ(dir, 1);
  v = 5;
  // dir is still 1 from the call above; 5 - 5 would reach the lower bound, and this turn returns 1
  // to report a full swing.
  EXPECT_EQ(PingPong(v, dir, 5, 0, 255), 1);
  EXPECT_EQ(v, 5);
  EXPECT_EQ(dir, 0);
}

// n holds the entry's starting index, so after a move it tells where the entry came from.
struct Entry {
  int n;
};

std::vector<int> Values(const Entry* pal, int first, int last) {
  std::vector<int> v;
  for (int i = first; i <= last; ++i) v.push_back(pal[i].n);
  return v;
}

TEST(PaletteCycleTest, EightBitCycleRotatesEachGroupEverySixthCall) {
  Entry pal[256];
  for (int i = 0; i < 256; ++i) pal[i].n = i;
  ResetPaletteCycle();
  int rotations = 0;
  for (int call = 1; call <= 12; ++call) {
    if (CyclePaletteTick()) {
      RotateCycleGroups(pal);
      ++rotations;
      EXPECT_EQ(call % 6, 0);
    }
  }
  EXPECT_EQ(rotations, 2);
  // Two rotations shift each group of four by two places, which looks the same in either
  // direction. Entries 240 and 207, just outside the groups, must stay.
  EXPECT_EQ(Values(pal, 208, 215), (std::vector<int>{210, 211, 208, 209, 214, 215, 212, 213}));
  EXPECT_EQ(Values(pal, 236, 240), (std::vector<int>{238, 239, 236, 237, 240}));
  EXPECT_EQ(pal[207].n, 207);
}

TEST(PaletteCycleTest, PaletteVariants) {
  EXPECT_EQ(BlendTablePath(ClampPaletteVariant(0)), "bmp\\hbt\\hbt00.dat");
  EXPECT_EQ(BlendTablePath(ClampPaletteVariant(12)), "bmp\\hbt\\hbt12.dat");
  EXPECT_EQ(BlendTablePath(ClampPaletteVariant(-1)), "bmp\\hbt\\hbt00.dat");
  EXPECT_EQ(BlendTablePath(ClampPaletteVariant(99)), "bmp\\hbt\\hbt23.dat");

  Entry pal[256];
  // ArrangePaletteVariant changes the array in place, so each case starts from a refilled one.
  auto fresh = [&] {
    for (int i = 0; i < 256; ++i) pal[i].n = i;
  };
  fresh();
  ArrangePaletteVariant(pal, 0);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(pal[i].n, i);
  fresh();
  ArrangePaletteVariant(pal, 1);  // entry 32 moves to 16; 16-31 wrap to the end
  EXPECT_EQ(pal[16].n, 32);
  EXPECT_EQ(pal[192].n, 16);
  EXPECT_EQ(pal[207].n, 31);
  EXPECT_EQ(pal[208].n, 208);
  fresh();
  ArrangePaletteVariant(pal, 12);  // every block a copy of 16-31
  for (int i = 16; i <= 207; ++i) EXPECT_EQ(pal[i].n, 16 + (i % 16)) << i;
  EXPECT_EQ(pal[15].n, 15);
  EXPECT_EQ(pal[208].n, 208);
  fresh();
  // Variant 12 copies the block at 16, so 23 copies the one at 16 + 11 * 16 = 192. Passing 30
  // directly checks that the function clamps by itself.
  ArrangePaletteVariant(pal, 30);  // clamped to 23: the block at 192
  EXPECT_EQ(pal[16].n, 192);
  EXPECT_EQ(pal[207].n, 207);
}

}  // namespace draw_palette_cycle_test
