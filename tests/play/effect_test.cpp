// Animated effects and pictures: the hit effect's size, centre and jitter,
// the overlap of hit rectangles, effects that have nothing to show, and the
// countdown and screen fixing of pictures.
#include <gtest/gtest.h>

#include "core/text.h"
#include "host/random.h"
#include "play/effect.h"
#include "play/picture.h"
#include "play/play_draw.h"
#include "play/scroll_axis.h"
#include "records/database.h"
#include "records/effect_def.h"

namespace play_effect_test {

// Checks how cEffect and cPicture derive their size, place and lifetime, without a real drawing
// target. The effect tests build on a table of three definitions that SetUp installs in the global
// Database: entry 0 keeps its defaults, while entries 1 and 2 are both 20 x 10 and only entry 1
// scales. The table and both scroll axes are shared globals, so SetUp copies them and TearDown
// puts them back, which lets a test overwrite them freely.
class EffectDb : public ::testing::Test {
 protected:
  cVector<cEffectDef> m_saved;
  cScrollAxis m_x, m_y;
  void SetUp() override {
    m_saved = Database.m_vEffect;
    m_x = PlayScrollX();
    m_y = PlayScrollY();
    Database.m_vEffect.assign(3, cEffectDef());
    cEffectDef& scalable = Database.m_vEffect.At(1);
    scalable.m_nWidth = 20;
    scalable.m_nHeight = 10;
    scalable.m_bScaleWithChara = 1;
    cEffectDef& plain = Database.m_vEffect.At(2);
    plain.m_nWidth = 20;
    plain.m_nHeight = 10;
  }
  void TearDown() override {
    Database.m_vEffect = m_saved;
    PlayScrollX() = m_x;
    PlayScrollY() = m_y;
  }
};

TEST_F(EffectDb, HitEffectsScaleCentreAndJitter) {
  const double a[4] = {100, 200, 139, 229};
  const double b[4] = {120, 210, 180, 260};  // overlap (120, 210) - (139, 229): 20 x 20
  // n picks the definition and s is the scale passed in; w, h and k are the expected size and
  // jitter factor. Entry 1 at scale 3 gives 60 x 30 and k = 3, while entry 2 ignores the 3.
  struct Case {
    int n, s, w, h, k;
  } cases[] = {{1, 3, 60, 30, 3}, {1, 1, 20, 10, 1}, {1, 0, 20, 10, 0}, {2, 3, 20, 10, 1}};
  for (const Case& c : cases) {
    host::RandContext ctx, same;
    {
      host::ScopedRandContext scope(ctx);
      host::SeedRand(77);
    }
    // Copied after seeding, so draws from same predict what the constructor draws from ctx.
    same = ctx;
    int jx, jy;
    {
      host::ScopedRandContext scope(same);
      // x must be drawn before y, or the predicted offsets would be swapped.
      jx = RandRange(-4 * c.k, 4 * c.k);
      jy = RandRange(-4 * c.k, 4 * c.k);
    }
    host::ScopedRandContext scope(ctx);
    cEffect e(c.n, a, b, c.s);
    EXPECT_EQ(e.m_nWidth, c.w) << c.n << " " << c.s;
    EXPECT_EQ(e.m_nHeight, c.h);
    EXPECT_EQ(e.m_bScaled, c.w != 20 ? 1 : 0);
    // The overlap's centre is x = 130, so a width of 60 starts at 100 before jitter.
    EXPECT_EQ(e.m_dX, 120 + 10 - (c.w >> 1) + jx);
    EXPECT_EQ(e.m_dY, 210 + 10 - (c.h >> 1) + jy);
    // Exactly two numbers were drawn, even for k = 0.
    host::ScopedRandContext check(same);
    const int next = RandRange(0, 32767);
    host::ScopedRandContext check2(ctx);
    EXPECT_EQ(RandRange(0, 32767), next);
  }
  const double c1[4] = {0, 0, 10, 10}, c2[4] = {20, 20, 30, 30};
  double o[4] = {1, 1, 1, 1};
  OverlapRect(c1, c2, o);
  EXPECT_EQ(o[0] + o[1] + o[2] + o[3], 0);
}

TEST_F(EffectDb, RunEffectsStretchWhenEitherSideDiffers) {
  EXPECT_EQ(cEffect(2, 0, 0, 20, 10, 0).m_bScaled, 0);
  EXPECT_EQ(cEffect(2, 0, 0, 40, 10, 0).m_bScaled, 1);
  EXPECT_EQ(cEffect(2, 0, 0, 20, 30, 0).m_bScaled, 1);
}

TEST_F(EffectDb, EffectsWithNothingToShowEndAtTheirFirstDraw) {
  // Entry 0 has no images, even when it has frames; entry 2 has no frames.
  Database.m_vEffect.At(0).m_vFrame.resize(3);
  EXPECT_EQ(cEffect(0, 0, 0, 32, 32, 0).Draw(nullptr, 0), 1);
  EXPECT_EQ(cEffect(2, 0, 0, 20, 10, 0).Draw(nullptr, 0), 1);
  // A number past the images draws nothing either.
  EXPECT_EQ(cEffect(2, 0, 0, 20, 10, 0).Draw(nullptr, 1), 1);
}

TEST_F(EffectDb, PicturesCountDownAndKeepTheirScreenPlace) {
  PlayScrollX().m_dPos = 100.7;
  PlayScrollY().m_dPos = 50.2;
  cPicture never;
  never.Set(1, 0, 0, 10, 10, 0, 0, 100, 2, 0, 0, 0, 0);
  EXPECT_EQ(never.Draw(nullptr, nullptr, 0), 1);
  cPicture timed;
  // Only the tenth argument differs from never: with 3, three draws return 0 and the fourth
  // returns 1.
  timed.Set(1, 0, 0, 10, 10, 0, 0, 100, 2, 3, 0, 0, 0);
  int frames = 0;
  while (!timed.Draw(nullptr, nullptr, 0) && frames < 10) ++frames;
  EXPECT_EQ(frames, 3);
  cPicture fixed;
  fixed.Set(1, 300.9, 200.5, 10, 10, 1, 0, 50, 0, 0, 0, 0, 0);
  EXPECT_EQ(fixed.m_nScreenX, 300 - 100);
  EXPECT_EQ(fixed.m_nScreenY, 200 - 50);
  EXPECT_EQ(fixed.m_bScaled, 1);
  // The screen place was worked out in Set, so this later scroll must not turn 200 into -100.
  PlayScrollX().m_dPos = 400;
  EXPECT_EQ(fixed.Draw(nullptr, nullptr, 0), 0);
  EXPECT_EQ(fixed.m_nScreenX, 200);
}

}  // namespace play_effect_test
