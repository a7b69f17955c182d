// Character effects: the prepared values and how the running value reaches
// its end frame by frame, run modes and loops, the blink and translucency
// phases, the zoom rectangle drawn through the real blit, the death display
// and the copy of a running effect.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "../draw/ddraw_fixture.h"
#include "../draw/draw_fixture.h"
#include "draw/dd_blend.h"
#include "draw/dd_palette.h"
#include "app/scene_mgr.h"
#include "play/chara.h"
#include "play/chara_effect.h"
#include "draw/palette_cycle.h"
#include "play/play_draw.h"
#include "records/system_data.h"
#include "records/database.h"
#include "records/effect_params.h"
#include "records/fx_def.h"

namespace play_chara_effect_test {

// Character effect definitions 1.. of the given kinds and parameters, with
// the prepared sets built from them as the start-up builds them.
class CharaFx {
 public:
  CharaFx() : m_defs(Database.m_vCharaEffect), m_rev(Database.m_vCharaEffectRev) {
    m_params = CharaEffectParams;
    m_paramsRev = CharaEffectParamsRev;
  }
  ~CharaFx() {
    Database.m_vCharaEffect = m_defs;
    Database.m_vCharaEffectRev = m_rev;
    CharaEffectParams = m_params;
    CharaEffectParamsRev = m_paramsRev;
  }
  CharaFx(const CharaFx&) = delete;
  CharaFx& operator=(const CharaFx&) = delete;

  struct Def {
    int kind;
    int p[5];
  };
  void Build(const std::vector<Def>& defs) {
    Database.m_vCharaEffect.assign(1, cCharaFxDef());
    Database.m_vCharaEffect.At(0).m_nKind = 0;
    for (const Def& d : defs) {
      cCharaFxDef def;
      def.m_nKind = d.kind;
      for (int i = 0; i < 5; ++i) def.m_anParam[i] = d.p[i];
      Database.m_vCharaEffect.push_back(def);
    }
    Database.m_vCharaEffectRev = Database.m_vCharaEffect;
    SyncCharaEffectSlots(Database, CharaEffectParams, CharaEffectParamsRev);
  }

 private:
  cVector<cCharaFxDef> m_defs, m_rev;
  cVector<cCharaEffectParam> m_params, m_paramsRev;
};

// Calls of Advance until it reports the end (0 when it has not ended after
// `limit` calls).
int EndCall(cCharaEffect& fx, int limit = 1000) {
  for (int k = 1; k <= limit; ++k)
    if (fx.Advance()) return k;
  return 0;
}

TEST(CharaEffect, AdvanceEndsOnTheCallTheAccumulatedStepGives) {
  CharaFx db;
  db.Build({{1, {5, 0, 32, 0, 0}},      // 1 burst 0 -> 32
            {1, {10, 7, 7, 0, 0}},      // 2 start = end: time mode
            {1, {6, 3, 3, 0, 0}},       // 3 time mode, 6 tenths
            {9, {10, 0, 256, 0, 0}},    // 4 turn 0 -> 256
            {11, {10, 32, 64, 0, 0}}}); // 5 zoom 32 -> 64
  struct Case {
    int n, mode, end;
  } cases[] = {{1, 0, 31}, {2, 0, 61}, {3, 0, 36}, {4, 0, 60}, {5, 2, 122}};
  for (const Case& c : cases) {
    cCharaEffect fx;
    fx.Start(c.n, c.mode, 0);
    EXPECT_EQ(EndCall(fx), c.end) << c.n;
  }
  // The burst moves by 32 / 30 per frame; reversed it runs 32 -> 0.
  cCharaEffect fx;
  fx.Start(1, 1, 0);
  EXPECT_EQ(fx.m_nStart, 32);
  EXPECT_DOUBLE_EQ(fx.m_dStep, 32.0 / 30);
  EXPECT_EQ(fx.m_bReversedNow, 1);
  // With loop, no mode ever ends.
  for (int mode : {0, 1, 2}) {
    cCharaEffect looped;
    looped.Start(5, mode, 1);
    EXPECT_EQ(EndCall(looped, 2000), 0) << mode;
  }
}

TEST(CharaEffect, ParametersOutsideTheEditorsRangesAreHeldInsideThem) {
  CharaFx db;
  db.Build({{2, {0, 0, 32, 0, 0}},     // time 0 and split count 0
            {10, {5, 32, 0, -3, 0}},   // circle with a band of -3
            {2, {5, 0, 32, 4, 0}}});   // in range: unchanged
  EXPECT_EQ(Database.m_vCharaEffect.At(1).m_anParam[0], 1);
  EXPECT_EQ(Database.m_vCharaEffect.At(1).m_anParam[3], 2);
  EXPECT_DOUBLE_EQ(CharaEffectParams.At(1).m_dStep, 32.0 / 6);
  EXPECT_EQ(Database.m_vCharaEffect.At(2).m_anParam[3], 1);
  const int want[5] = {5, 0, 32, 4, 0};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Database.m_vCharaEffect.At(3).m_anParam[i], want[i]);
  // The reversed copy is swapped once, and clamped the same way.
  EXPECT_EQ(Database.m_vCharaEffectRev.At(2).m_anParam[1], 0);
  EXPECT_EQ(Database.m_vCharaEffectRev.At(2).m_anParam[2], 32);
  EXPECT_EQ(Database.m_vCharaEffectRev.At(2).m_anParam[3], 1);
}

TEST(CharaEffect, BlinkAndTranslucencyPhases) {
  CharaFx db;
  db.Build({{6, {10, 2, 0, 0, 0}}, {14, {10, 2, 0, 0, 0}}});
  for (int n : {1, 2}) {
    cChara c;
    c.m_FxRun.Start(n, 0, 0);
    std::vector<int> shown;
    for (int k = 0; k < 9; ++k) {
      shown.push_back(c.m_FxRun.m_bBlink);
      c.StepCharaEffect(0);
    }
    // The flag before each frame: the blink hides while it is 0, the
    // translucency is translucent while it is 0.
    EXPECT_EQ(shown, (std::vector<int>{0, 0, 0, 1, 1, 0, 0, 1, 1})) << n;
  }
  // Frames drawn without advancing move nothing.
  cChara c;
  c.m_FxRun.Start(1, 0, 0);
  for (int k = 0; k < 5; ++k) c.StepCharaEffect(1);
  EXPECT_EQ(c.m_FxRun.m_nPhase, 0);
  EXPECT_EQ(c.m_FxRun.m_bBlink, 0);
}

TEST(CharaEffect, CopyKeepsTheRunningEffectWhole) {
  CharaFx db;
  db.Build({{11, {10, 32, 64, 0, 0}}});
  cChara a, b;
  a.m_FxRun.Start(1, 2, 1);
  for (int k = 0; k < 7; ++k) a.m_FxRun.Advance();
  b.CopyChara(a);
  EXPECT_EQ(b.m_FxRun.m_nEffect, 1);
  EXPECT_EQ(b.m_FxRun.m_pDef, &Database.m_vCharaEffect.At(1));
  EXPECT_DOUBLE_EQ(b.m_FxRun.m_dCur, a.m_FxRun.m_dCur);
  EXPECT_EQ(b.m_FxRun.m_nRunMode, 2);
  EXPECT_EQ(b.m_FxRun.m_bLoop, 1);
}

TEST(CharaEffect, HeroWithoutDeathEffectLiesDeadFor61AdvancingFrames) {
  const int rate = SceneMgr.m_nFrameRate;
  SceneMgr.m_nFrameRate = 60;
  cChara hero;
  hero.m_bStageChara = 0;
  int frames = 0;
  while (!hero.DrawDeath(nullptr, 0) && frames < 100) ++frames;
  EXPECT_EQ(frames + 1, 61);
  // Frozen frames do not count; a stage character's display is over at once.
  cChara other;
  for (int k = 0; k < 100; ++k) EXPECT_EQ(other.DrawDeath(nullptr, 1), 0);
  cChara stage;
  stage.m_bStageChara = 1;
  EXPECT_EQ(stage.DrawDeath(nullptr, 1), 1);
  SceneMgr.m_nFrameRate = rate;
}

// A 32 x 32 character at (100, 100) drawn on a cleared 640 x 480 target,
// with the work surfaces the play scene picks for the Direct3D device.
class CharaDrawTest : public drawtest::DrawTest {
 protected:
  PlaySurfaceChoice m_playSurfaces;
  void SetUp() override {
    DrawTest::SetUp();
    m_playSurfaces = PlaySurfaces;
    SelectPlaySurfaces();
  }
  void TearDown() override {
    PlaySurfaces = m_playSurfaces;
    DrawTest::TearDown();
  }
  static int Bounds(const DDSURFACEDATA& sd, int& l, int& t, int& r, int& b) {
    l = t = 1 << 20;
    r = b = -1;
    int n = 0;
    for (int y = 0; y < sd.nHeight; ++y)
      for (int x = 0; x < sd.nWidth; ++x)
        if (Px(sd, x, y) == 0xFFFF0000u) {
          l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = std::max(b, y);
          ++n;
        }
    return n;
  }
};

TEST_F(CharaDrawTest, ZoomGrowsByTheWidthMinus32WithIntegerHalves) {
  CharaFx db;
  db.Build({{11, {10, 64, 64, 0, 0}}, {11, {10, 27, 27, 0, 0}}});
  DDSURFACEDATA& sheet = Make(32, 32, std::vector<uint32_t>(32 * 32, 0xFFFF0000u), 1);
  struct Case {
    int n, l, t, r, b;
  } cases[] = {{1, 84, 84, 147, 147}, {2, 102, 102, 128, 128}};
  for (const Case& k : cases) {
    DDSURFACEDATA& target = Make(640, 480, {});
    cChara c;
    c.m_nSpriteW = c.m_nSpriteH = c.m_nBaseSpriteW = c.m_nBaseSpriteH = 32;
    c.m_rcScreen[0] = c.m_rcScreen[1] = 100;
    c.m_FxRun.Start(k.n, 0, 0);
    cCharaSprite sp;
    sp.src.lpSheet = &sheet;
    CharaFxHandlerOf(c.m_FxRun.Kind())(c, &target, &sp, 1, 1);
    int l, t, r, b;
    ASSERT_GT(Bounds(target, l, t, r, b), 0) << k.n;
    EXPECT_EQ(l, k.l) << k.n;
    EXPECT_EQ(t, k.t) << k.n;
    EXPECT_EQ(r, k.r) << k.n;
    EXPECT_EQ(b, k.b) << k.n;
  }
}

TEST_F(CharaDrawTest, ALensLargerThanItsWorkSurfaceStaysInsideIt) {
  CharaFx db;
  db.Build({{12, {10, 100, 5, 16, 16}}});
  // Scale 10 with an offset of 16: r = trunc(sqrt(2) x 320) = 452, so the
  // square of side 4r would not fit the 1024 x 1024 scratch surface.
  ASSERT_TRUE(DDCreateSurface(&Surfaces[70], 1024, 1024, 1, 0, 0, 0, 0));
  DDSURFACEDATA& sheet = Make(32, 32, std::vector<uint32_t>(32 * 32, 0xFFFF0000u), 1);
  DDSURFACEDATA& target = Make(640, 480, {});
  cChara c;
  c.m_Def.m_nScale = 10;
  c.m_nSpriteW = c.m_nSpriteH = 320;
  c.m_nBaseSpriteW = c.m_nBaseSpriteH = 32;
  c.m_rcScreen[0] = 160;
  c.m_rcScreen[1] = 80;
  c.m_FxRun.Start(1, 0, 0);
  cCharaSprite sp;
  sp.src.lpSheet = &sheet;
  EXPECT_EQ(CharaFxHandlerOf(12)(c, &target, &sp, 1, 1), 0);
  // The sprite shows through the lens around its centre.
  EXPECT_EQ(Px(target, 380, 300), 0xFFFF0000u);
  EXPECT_EQ(Px(target, 0, 0), 0u);
  DDReleaseSurfaceData(&Surfaces[70]);
}

TEST_F(CharaDrawTest, RotateAAndRotateBDrawTheSameInDirect3D) {
  CharaFx db;
  db.Build({{7, {10, 30, 30, 0, 0}}, {8, {10, 30, 30, 0, 0}}});
  ASSERT_TRUE(DDCreateSurface(&Surfaces[70], 1024, 1024, 1, 0, 0, 0, 0));
  std::vector<uint32_t> px;
  for (int i = 0; i < 32 * 32; ++i) px.push_back(0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8));
  DDSURFACEDATA& sheet = Make(32, 32, px, 1);
  for (int scale : {1, 2}) {
    std::vector<uint32_t> drawn[2];
    for (int n : {1, 2}) {
      DDSURFACEDATA& target = Make(200, 200, {});
      cChara c;
      c.m_Def.m_nScale = static_cast<uint8_t>(scale);
      c.m_nSpriteW = c.m_nSpriteH = 32 * scale;
      c.m_nBaseSpriteW = c.m_nBaseSpriteH = 32;
      c.m_rcScreen[0] = c.m_rcScreen[1] = 50;
      c.m_FxRun.Start(n, 0, 0);
      cCharaSprite sp;
      sp.src.lpSheet = &sheet;
      CharaFxHandlerOf(c.m_FxRun.Kind())(c, &target, &sp, 1, 1);
      for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) drawn[n - 1].push_back(Px(target, x, y));
    }
    EXPECT_EQ(drawn[0], drawn[1]) << scale;
    EXPECT_GT(std::count_if(drawn[1].begin(), drawn[1].end(), [](uint32_t v) { return v != 0; }), 900 * scale * scale);
  }
  DDReleaseSurfaceData(&Surfaces[70]);
}

TEST_F(CharaDrawTest, GaugesSitOverTheSpriteAndShowTheLostPart) {
  const int rate = SceneMgr.m_nFrameRate;
  // Accessory sheet rows: each pixel holds its own row number.
  for (int tall : {192, 224}) {
    ASSERT_TRUE(DDCreateSurface(&Surfaces[49], 128, tall, 1, 0, 0, 0, 0));
    for (int y = 0; y < tall; ++y)
      for (int x = 0; x < 128; ++x) Surfaces[49].Texture()->Row32(y)[x] = 0xFF000000u | static_cast<uint32_t>(y << 8 | x);
    DDSURFACEDATA& target = Make(640, 480, {});
    cChara c;
    c.m_nSpriteW = 32;
    c.m_rcScreen[0] = 100;
    c.m_rcScreen[1] = 200;
    c.m_Def.m_nMaxHP = 10;
    c.m_nHP = 10;
    c.ChangeHP(-4, 1, 1);  // bar 30, lost part 20
    c.DrawHPGauge(&target);
    const int f = tall > 208 ? 208 : 128, d = tall > 208 ? 2 : 16;
    auto row = [&](int x, int y) { return static_cast<int>(Px(target, x, y) >> 8 & 0xFF); };
    auto col = [&](int x, int y) { return static_cast<int>(Px(target, x, y) & 0xFF); };
    // x = sprite centre - 25 = 91, y = top - 3 = 197.
    EXPECT_EQ(Px(target, 90, 197), 0u) << tall;
    EXPECT_EQ(row(91, 197), f + d) << tall;       // the bar (HP 6 of 10 is above the default warning)
    EXPECT_EQ(col(91, 197), 0);
    EXPECT_EQ(row(121, 197), f + 3 * d) << tall;  // the part just lost, after the bar
    EXPECT_EQ(row(140, 197), f + 3 * d) << tall;
    EXPECT_EQ(Px(target, 141, 197), 0u) << tall;
    // The lost part fades for 60 frames; then the background shows there,
    // and after 60 more frames the gauge is gone.
    for (int k = 0; k < 60; ++k) c.DrawHPGauge(&target);
    target.Texture()->Clear(0);
    c.DrawHPGauge(&target);
    EXPECT_EQ(row(130, 197), f) << tall;
    EXPECT_EQ(row(91, 197), f + d) << tall;
    for (int k = 0; k < 58; ++k) c.DrawHPGauge(&target);
    target.Texture()->Clear(0);
    c.DrawHPGauge(&target);
    EXPECT_EQ(Px(target, 91, 197), 0u) << tall;
    DDReleaseSurfaceData(&Surfaces[49]);
  }
  SceneMgr.m_nFrameRate = rate;
}

// Direct3D draws the mosaic, the blur and a colour-varied lens through its
// work surfaces (the system scratch surface 70, the video square 69) and a
// blit; the pixels are those of the filters themselves.
class CharaFilterTest : public CharaDrawTest {
 protected:
  void SetUp() override {
    CharaDrawTest::SetUp();
    ASSERT_TRUE(DDCreateSurface(&Surfaces[69], 1024, 1024, 1, 0, DTMEMORYTYPE_VIDEO_NORT, 0, 0));
    ASSERT_TRUE(DDCreateSurface(&Surfaces[70], 1024, 1024, 1, 1, DTMEMORYTYPE_SYSTEM, 0, 0));
    SelectPlaySurfaces();
  }
  void TearDown() override {
    DDReleaseSurfaceData(&Surfaces[69]);
    DDReleaseSurfaceData(&Surfaces[70]);
    CharaDrawTest::TearDown();
  }
  // An 8 x 8 sprite: transparent in its top-left 2 x 2 corner, elsewhere
  // red 20x and green 20y.
  static uint32_t Texel(int x, int y) {
    if (x < 2 && y < 2) return 0;
    return 0xFF000000u | static_cast<uint32_t>(20 * x) << 16 | static_cast<uint32_t>(20 * y) << 8;
  }
  // The sprite at (100, 100) of a green render target through effect 1.
  DDSURFACEDATA& Draw(DDSURFACEDATA& sheet, const cCharaSprite* mode = nullptr) {
    DDSURFACEDATA& target = Make(200, 200, std::vector<uint32_t>(200 * 200, kGreen));
    cChara c;
    c.m_nSpriteW = c.m_nSpriteH = c.m_nBaseSpriteW = c.m_nBaseSpriteH = 8;
    c.m_rcScreen[0] = c.m_rcScreen[1] = 100;
    c.m_FxRun.Start(1, 0, 0);
    cCharaSprite sp = mode ? *mode : cCharaSprite();
    sp.src.lpSheet = &sheet;
    EXPECT_EQ(CharaFxHandlerOf(c.m_FxRun.Kind())(c, &target, &sp, 1, 1), 0);
    return target;
  }
  static constexpr uint32_t kGreen = 0xFF00FF00u;
};

TEST_F(CharaFilterTest, MosaicAndBlurReachThePictureThroughTheScratchSurface) {
  std::vector<uint32_t> px;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) px.push_back(Texel(x, y));
  DDSURFACEDATA& sheet = Make(8, 8, px, 1);
  {
    // Blocks of 4 show their top-left texel; a transparent one leaves the
    // whole block as it was.
    CharaFx db;
    db.Build({{15, {10, 4, 4, 0, 0}}});
    DDSURFACEDATA& t = Draw(sheet);
    EXPECT_EQ(Px(t, 101, 101), kGreen);
    EXPECT_EQ(Px(t, 103, 102), kGreen);
    EXPECT_EQ(Px(t, 105, 101), Texel(4, 0));
    EXPECT_EQ(Px(t, 102, 106), Texel(0, 4));
    EXPECT_EQ(Px(t, 107, 107), Texel(4, 4));
    EXPECT_EQ(Px(t, 108, 108), kGreen);
  }
  {
    // Radius 1: the 2 x 2 window up and to the left, transparent texels and
    // the rows and columns outside the sprite left out.
    CharaFx db;
    db.Build({{16, {10, 1, 1, 0, 0}}});
    DDSURFACEDATA& t = Draw(sheet);
    EXPECT_EQ(Px(t, 103, 103), 0xFF323200u);  // (40 + 60 + 40 + 60) / 4 both ways
    EXPECT_EQ(Px(t, 102, 100), Texel(2, 0));  // (1, 0) is transparent
    EXPECT_EQ(Px(t, 100, 102), Texel(0, 2));
    EXPECT_EQ(Px(t, 101, 101), kGreen);       // a transparent centre
  }
}

// The raster effects of the sprite at (100, 100): the pixels follow the
// effects' geometry (quarters pushed out by the spread, strips of
// ceil(h / n) pushed both ways, the circle's half span floor(sqrt(r² - i²))
// held below r, the blink's hidden start, the card turn's squeeze).
TEST_F(CharaFilterTest, RasterEffectsPlaceTheSpritesPixels) {
  std::vector<uint32_t> px;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) px.push_back(Texel(x, y));
  DDSURFACEDATA& sheet = Make(8, 8, px, 1);
  struct Point {
    int x, y;
    int tx, ty;  // the texel shown, or -1 for the green target
  };
  struct Case {
    int kind;
    int p[5];
    std::vector<Point> points;
  } cases[] = {
      // Burst with spread 2: quarters of 4 x 4 at -2 and +6.
      {1, {10, 2, 2, 0, 0}, {{100, 100, 2, 2}, {106, 98, 4, 0}, {98, 106, 0, 4}, {109, 109, 7, 7}, {103, 103, -1, 0}}},
      // Rows of 2: the odd ones 3 pixels left, the even ones 3 right.
      {2, {10, 3, 3, 4, 0}, {{97, 102, 0, 2}, {105, 100, 2, 0}, {110, 100, 7, 0}, {97, 100, -1, 0}, {104, 107, 7, 7}}},
      // Columns of 2: the odd ones 3 pixels up, the even ones 3 down.
      {3, {10, 3, 3, 4, 0}, {{102, 97, 2, 0}, {101, 105, 1, 2}, {107, 100, 7, 3}, {100, 100, -1, 0}}},
      // A circle of radius 4 around (104, 104): row 0 spans 101 .. 106.
      {10, {10, 4, 4, 1, 0}, {{101, 104, 1, 4}, {106, 104, 6, 4}, {100, 104, -1, 0}, {107, 104, -1, 0},
                              {102, 107, 2, 7}, {101, 107, -1, 0}, {104, 101, 4, 1}, {104, 100, -1, 0}}},
      // A blink starts hidden.
      {6, {10, 2, 0, 0, 0}, {{104, 104, -1, 0}, {107, 107, -1, 0}}},
      // The card turn at counter 1: the first image squeezed to 6 columns
      // at x + 1, each sampling texel floor((k + 0.5) x 8 / 6).
      {9, {10, 1, 1, 0, 0}, {{101, 104, 0, 4}, {102, 104, 2, 4}, {106, 104, 7, 4}, {100, 104, -1, 0}, {107, 104, -1, 0}}},
  };
  for (const Case& k : cases) {
    CharaFx db;
    db.Build({{k.kind, {k.p[0], k.p[1], k.p[2], k.p[3], k.p[4]}}});
    DDSURFACEDATA& t = Draw(sheet);
    for (const Point& p : k.points)
      EXPECT_EQ(Px(t, p.x, p.y), p.tx < 0 ? kGreen : Texel(p.tx, p.ty)) << k.kind << " at " << p.x << "," << p.y;
  }
}

TEST_F(CharaFilterTest, AColourVariationReachesTheLens) {
  CharaFx db;
  db.Build({{12, {10, 10, 10, 0, 0}}});
  DDSURFACEDATA& sheet = Make(8, 8, std::vector<uint32_t>(64, 0xFFFF0000u), 1);
  EXPECT_EQ(Px(Draw(sheet), 104, 104), 0xFFFF0000u);
  cCharaSprite varied;
  varied.bColorMode = 1;
  varied.dwColor = 0xFF400000u;
  varied.dwColorOp = 10;  // the texel less the colour
  DDSURFACEDATA& t = Draw(sheet, &varied);
  EXPECT_EQ(Px(t, 104, 104), 0xFFBF0000u);
  EXPECT_EQ(Px(t, 90, 90), kGreen);
}

// The waves are drawn into the back buffer, never into the given target.
// Line k (row for kind 4, column for kind 5) of the slice size e moves by
// trunc(A sin((phase + (k + 1) e 360 / n) c degrees)); with c = 2 waves over
// n = 8 lines in slices of 1 the angles are 90, 180, 270, 360, ... on the
// first frame (+A, 0, -A, 0, ...) and 2 degrees more once the phase has
// grown by one. Scaled by 2, the amplitude and the slice double over the
// sprite drawn at 16 x 16, which gives the same angles.
TEST_F(CharaFilterTest, WavesLandOnTheBackBufferWhateverTheTarget) {
  std::vector<uint32_t> px;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) px.push_back(Texel(x, y));
  DDSURFACEDATA& sheet = Make(8, 8, px, 1);
  constexpr uint32_t kBlue = 0xFF0000FFu;
  struct Frame {
    int advance;
    int shift[4];  // lines 0-3 (4-7 repeat them)
  };
  struct Case {
    int kind, scale;
    std::vector<Frame> frames;
  } cases[] = {
      // 4 x sin(92°) = 3.9976 and 4 x sin(182°) = -0.14 truncate to 3 and 0;
      // a frame drawn without advancing keeps the phase.
      {4, 1, {{0, {4, 0, -4, 0}}, {1, {3, 0, -3, 0}}, {0, {3, 0, -3, 0}}, {0, {3, 0, -3, 0}}}},
      {5, 1, {{0, {4, 0, -4, 0}}, {0, {3, 0, -3, 0}}}},
      {4, 2, {{0, {8, 0, -8, 0}}, {0, {7, 0, -7, 0}}}},
      {5, 2, {{0, {8, 0, -8, 0}}}},
  };
  for (const Case& k : cases) {
    CharaFx db;
    db.Build({{k.kind, {10, 4, 4, 2, 1}}});
    DDSURFACEDATA& target = Make(200, 200, std::vector<uint32_t>(200 * 200, kGreen));
    cChara c;
    c.m_Def.m_nScale = static_cast<uint8_t>(k.scale);
    c.m_nSpriteW = c.m_nSpriteH = 8 * k.scale;
    c.m_nBaseSpriteW = c.m_nBaseSpriteH = 8;
    c.m_rcScreen[0] = c.m_rcScreen[1] = 100;
    c.m_FxRun.Start(1, 0, 0);
    cCharaSprite sp;
    sp.src.lpSheet = &sheet;
    const int size = 8 * k.scale;
    for (const Frame& f : k.frames) {
      FillAll(BackBuffer, kBlue);
      EXPECT_EQ(CharaFxHandlerOf(k.kind)(c, &target, &sp, f.advance, 1), 0);
      for (int line = 0; line < size; ++line) {
        const int shift = f.shift[(line / k.scale) % 4];
        for (int along = -10; along < size + 10; ++along) {
          // Where the pixel lands and the texel it shows.
          const int at = along - shift;
          uint32_t want = kBlue;
          if (at >= 0 && at < size) {
            const int tx = (k.kind == 4 ? at : line) / k.scale, ty = (k.kind == 4 ? line : at) / k.scale;
            const uint32_t t = Texel(tx, ty);
            if (t) want = t;
          }
          const int x = 100 + (k.kind == 4 ? along : line), y = 100 + (k.kind == 4 ? line : along);
          ASSERT_EQ(Px(BackBuffer, x, y), want)
              << "kind " << k.kind << " scale " << k.scale << " phase " << c.m_FxRun.m_nPhase << " at " << x << "," << y;
        }
      }
    }
    for (int y = 90; y < 130; ++y)
      for (int x = 90; x < 130; ++x) ASSERT_EQ(Px(target, x, y), kGreen) << x << "," << y;
  }
}

TEST_F(CharaFilterTest, ACellOfItsOwnSizeIsDrawnWhole) {
  // A 256 x 256 sheet of 16 x 16 blocks, each of its own colour. The cell
  // starts at (64, 64), block (4, 4), and is 32 p pixels square (p blocks
  // of 32) for a sheet prepared at scale p. Drawn at scale s (32 s square)
  // the cell shows whole: its 2p blocks of 16 pixels cover 16 s / p pixels
  // each, so the middle of drawn block (i, j) holds sheet block (4 + i, 4 + j).
  auto block = [](int i, int j) { return 0xFF000000u | static_cast<uint32_t>(i + 1) << 16 | (j + 1) << 8; };
  std::vector<uint32_t> px;
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) px.push_back(block(x / 16, y / 16));
  DDSURFACEDATA& sheet = Make(256, 256, px, 1);
  CharaFx db;
  // Each at its neutral value: zoom grown by 0, turn at frame 0, spins of 0.
  db.Build({{11, {10, 32, 32, 0, 0}}, {9, {10, 0, 0, 0, 0}}, {8, {10, 0, 0, 0, 0}}, {7, {10, 0, 0, 0, 0}}});
  struct Case {
    int ownSize, p, s;
  } cases[] = {{0, 1, 1}, {0, 1, 2}, {1, 1, 2}, {1, 2, 1}, {1, 2, 2}, {1, 2, 3}, {1, 4, 1}, {1, 4, 2}};
  for (int n : {0, 1, 2, 3, 4}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(testing::Message() << "effect " << n << " prepared " << k.p << " scale " << k.s);
      DDSURFACEDATA& target = Make(400, 400, {});
      cChara c;
      c.m_Def.m_nScale = static_cast<uint8_t>(k.s);
      c.m_nSpriteW = c.m_nSpriteH = 32 * k.s;
      c.m_nBaseSpriteW = c.m_nBaseSpriteH = 32;
      c.m_rcScreen[0] = c.m_rcScreen[1] = 100;
      c.m_FxRun.Start(n, 0, 0);
      cCharaSprite sp;
      sp.src.lpSheet = sp.src.lpMirror = &sheet;
      sp.src.nSrcX = sp.src.nSrcY = 64;
      sp.src.bCellSize = k.ownSize;
      sp.src.nCellSize = static_cast<uint8_t>(k.p);
      CharaFxHandlerOf(c.m_FxRun.Kind())(c, &target, &sp, 1, 1);
      const int cells = 2 * k.p, size = 16 * k.s / k.p;
      for (int j = 0; j < cells; ++j)
        for (int i = 0; i < cells; ++i)
          ASSERT_EQ(Px(target, 100 + i * size + size / 2, 100 + j * size + size / 2), block(4 + i, 4 + j))
              << i << "," << j;
      const int edge = 100 + 32 * k.s;
      EXPECT_EQ(Px(target, edge + 1, 100 + 16 * k.s), 0u);
      EXPECT_EQ(Px(target, 100 + 16 * k.s, edge + 1), 0u);
    }
  }
}

// The colour change and the translucency. Drawn straight from the sheet
// they are one quad: the tint mixes texel x A / 255 with the colour x
// (1 - A / 255), A = 128, 80, 48, 16 for levels 1-4; the translucency draws
// the texel with alpha 127 over the picture. From the scaled copy (a
// system-memory surface) they work on the pixels at the row's own level
// (a step of the table, whatever the scale): level 1 is (s + c) >> 1,
// level 2 takes trunc(s f + (1 - f) c) with f = 64 / 255 in single
// precision, and the translucency is the even mix (s + d) >> 1.
TEST_F(CharaFilterTest, TintAndTranslucencyMixTheSpriteWithTheColourOrThePicture) {
  const PALETTEENTRY saved = PalEntry[40];
  PalEntry[40] = {0, 0, 255, 0};
  constexpr uint32_t kBlue = 0xFF0000FFu, kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u;
  // White left half, black right half, a transparent top-left corner.
  std::vector<uint32_t> bw;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) bw.push_back(x < 2 && y < 2 ? 0u : x < 4 ? kWhite : kBlack);
  DDSURFACEDATA& bwSheet = Make(8, 8, bw, 1);
  std::vector<uint32_t> orange(64, 0xFFC86400u);  // (200, 100, 0)
  orange[0] = 0;
  DDSURFACEDATA& orangeSheet = Make(8, 8, orange, 1);
  struct Case {
    int kind, level, scale;
    DDSURFACEDATA* sheet;
    uint32_t left, right;  // the pixels drawn from texels (2, 4) and (6, 4)
  } cases[] = {
      {13, 1, 1, &bwSheet, 0xFF8080FFu, 0xFF00007Fu},
      {13, 2, 1, &bwSheet, 0xFF5050FFu, 0xFF0000AFu},
      {13, 4, 1, &bwSheet, 0xFF1010FFu, 0xFF0000EFu},
      {14, 0, 1, &bwSheet, 0xFF7F7FFFu, 0xFF000080u},
      // Scaled by 2, from the scaled copy: the level stays the row's. Level
      // 1 halves the way, (200, 100, 0) toward blue gives (100, 50, 127);
      // level 2 gives (50, 25, 191).
      {13, 1, 2, &orangeSheet, 0xFF64327Fu, 0xFF64327Fu},
      {13, 2, 2, &orangeSheet, 0xFF3219BFu, 0xFF3219BFu},
      {14, 0, 2, &bwSheet, 0xFF7F7FFFu, 0xFF00007Fu},
  };
  for (const Case& k : cases) {
    CharaFx db;
    if (k.kind == 13) db.Build({{13, {10, k.level, k.level, 40, 0}}});
    else db.Build({{14, {10, 9999, 0, 0, 0}}});
    DDSURFACEDATA& target = Make(200, 200, std::vector<uint32_t>(200 * 200, kBlue));
    cChara c;
    c.m_Def.m_nScale = static_cast<uint8_t>(k.scale);
    c.m_nSpriteW = c.m_nSpriteH = 8 * k.scale;
    c.m_nBaseSpriteW = c.m_nBaseSpriteH = 8;
    c.m_rcScreen[0] = c.m_rcScreen[1] = 100;
    c.m_FxRun.Start(1, 0, 0);
    cCharaSprite sp;
    sp.src.lpSheet = k.sheet;
    EXPECT_EQ(CharaFxHandlerOf(k.kind)(c, &target, &sp, 1, 1), 0);
    const int s = k.scale;
    SCOPED_TRACE(testing::Message() << "kind " << k.kind << " level " << k.level << " scale " << s);
    // The colours (the picture's alpha byte is not shown).
    EXPECT_EQ(Px(target, 100 + 2 * s, 100 + 4 * s) & 0xFFFFFFu, k.left & 0xFFFFFFu);
    EXPECT_EQ(Px(target, 100 + 6 * s, 100 + 4 * s) & 0xFFFFFFu, k.right & 0xFFFFFFu);
    EXPECT_EQ(Px(target, 100, 100), kBlue);  // the transparent corner
    EXPECT_EQ(Px(target, 100 + 8 * s, 100), kBlue);
    EXPECT_EQ(Px(target, 99, 104), kBlue);
  }
  PalEntry[40] = saved;
}

// The colour variation of an invincible character in Direct3D: record c of
// the table the palette cycle keeps, only for c in 1-9 and only with the
// system switch on; the picture number adds the anime set's offsets by their
// own bytes.
TEST_F(CharaDrawTest, ColourVariationsComeFromTheCycledTable) {
  cVector<cAnimeSetDef> sets = Database.m_vAnimeSet;
  const int blend = SystemData.m_bCharaBlend;
  Database.m_vAnimeSet.assign(1, cAnimeSetDef());
  cAnimeSetDef& set = Database.m_vAnimeSet.At(0);
  set.m_nInvincibleOfs = 4;
  set.m_nBlockCharaOfs = 8;
  set.m_nFlightOfs = 16;
  ResetPaletteCycle();
  for (int k = 0; k < 3; ++k) CyclePaletteLevels(32);  // record 3 is (64, 0, 0), added
  struct Case {
    int blend, invincible, colour, block, flight;
    int picture, mode;
    uint32_t drawn;
  } cases[] = {
      {1, 1, 3, 0, 0, 11, 1, 0xFF604020u},  // 0x20 + 0x40 red
      {1, 1, 0, 0, 0, 11, 0, 0xFF204020u},
      {1, 1, 10, 1, 0, 19, 0, 0xFF204020u},
      {1, 1, -1, 0, 1, 27, 0, 0xFF204020u},
      {0, 1, 3, 0, 0, 11, 0, 0xFF204020u},
      {1, 0, 3, 1, 1, 31, 0, 0xFF204020u},
  };
  DDSURFACEDATA& sheet = Make(8, 8, std::vector<uint32_t>(64, 0xFF204020u), 1);
  for (const Case& k : cases) {
    SystemData.m_bCharaBlend = k.blend;
    cChara c;
    c.m_Def.m_nGraphicCell = 7;
    c.m_Def.m_nInvincible = static_cast<uint8_t>(k.invincible);
    c.m_Def.m_nInvincibleColor = static_cast<int8_t>(k.colour);
    c.m_Def.m_bBlockChara = static_cast<uint8_t>(k.block);
    c.m_Def.m_nFlight = static_cast<uint8_t>(k.flight);
    cCharaSprite sp;
    EXPECT_EQ(c.GetPictureNumber(sp), k.picture) << k.colour;
    EXPECT_EQ(sp.bColorMode, k.mode) << k.colour;
    DDSURFACEDATA& target = Make(64, 64, {});
    c.m_nSpriteW = c.m_nSpriteH = c.m_nBaseSpriteW = c.m_nBaseSpriteH = 8;
    c.m_rcScreen[0] = c.m_rcScreen[1] = 10;
    sp.src.lpSheet = &sheet;
    CharaFxHandlerOf(0)(c, &target, &sp, 1, 1);
    EXPECT_EQ(Px(target, 12, 12), k.drawn) << k.colour;
  }
  SystemData.m_bCharaBlend = blend;
  Database.m_vAnimeSet = sets;
  ResetPaletteCycle();
}

// The DirectDraw pictures of palette numbers (8 bits) and of colours (32
// bits): the waves are the same keyed blits (keyed on the transparent
// colour); the tint halves the distance to the colour once per level, or at
// 8 bits looks each step up in the blend table (so does the blur there, as a
// tint toward colour 31); the translucency is the even mix of the sprite and
// the picture, at 8 bits the table's entry.
class CharaDDrawTest : public drawtest::DDrawTest {
 protected:
  static uint32_t Shown(uint32_t v) { return nScreenBpp == 8 ? v : v & 0xFFFFFFu; }
  static uint32_t Pal(int n) { return Shown(PalNumToRGB(static_cast<uint32_t>(n))); }
  // Palette number 32 + x + 8y, transparent in the top-left 2 x 2 corner.
  static uint32_t Texel(int x, int y) {
    return x < 2 && y < 2 ? dwTransColor : PalNumToRGB(static_cast<uint32_t>(32 + x + 8 * y));
  }
  static void Fill(DDSURFACEDATA& sd, uint32_t v) {
    for (int y = 0; y < sd.nHeight; ++y)
      for (int x = 0; x < sd.nWidth; ++x) sd.Texture()->Row32(y)[x] = v;
  }
  static uint32_t At(const DDSURFACEDATA& sd, int x, int y) { return Shown(Px(sd, x, y)); }
  // The 8 x 8 sprite at (100, 100) of `target` through effect 1 (one frame).
  static void DrawOnce(int kind, DDSURFACEDATA& sheet, DDSURFACEDATA& target) {
    cChara c;
    c.m_nSpriteW = c.m_nSpriteH = c.m_nBaseSpriteW = c.m_nBaseSpriteH = 8;
    c.m_rcScreen[0] = c.m_rcScreen[1] = 100;
    c.m_FxRun.Start(1, 0, 0);
    cCharaSprite sp;
    sp.src.lpSheet = &sheet;
    EXPECT_EQ(CharaFxHandlerOf(kind)(c, &target, &sp, 0, 1), 0);
  }
};

TEST_F(CharaDDrawTest, WavesTintAndTranslucencyInThePalettedAndTheColourPicture) {
  std::vector<uint8_t> savedTable(BlendTable, BlendTable + kBlendTableSize);
  // The table's even mix of a and b is (a + b) >> 1.
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b) BlendTable[a * 256 + b] = static_cast<uint8_t>((a + b) >> 1);
  for (int bpp : {8, 32}) {
    SCOPED_TRACE(bpp);
    Start(bpp);
    {
      DDSURFACEDATA sheet, target;
      ASSERT_TRUE(DDCreateSurface(&sheet, 8, 8, 1, 0, 0, 0, 0));
      ASSERT_TRUE(DDCreateSurface(&target, 200, 200, 0, 0, 0, 0, 0));
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) sheet.Texture()->Row32(y)[x] = Texel(x, y);

      // Waves of amplitude 4, two waves in slices of one line: lines 0-3
      // move by +4, 0, -4, 0, into the back buffer only.
      for (int kind : {4, 5}) {
        CharaFx db;
        db.Build({{kind, {10, 4, 4, 2, 1}}});
        Fill(BackBuffer, PalNumToRGB(20));
        Fill(target, PalNumToRGB(200));
        DrawOnce(kind, sheet, target);
        // (along the line, across it) -> the picture's pixel
        auto px = [&](int along, int line) {
          return kind == 4 ? At(BackBuffer, 100 + along, 100 + line) : At(BackBuffer, 100 + line, 100 + along);
        };
        auto tex = [&](int along, int line) { return Shown(kind == 4 ? Texel(along, line) : Texel(line, along)); };
        EXPECT_EQ(px(6, 0), tex(2, 0)) << kind;
        EXPECT_EQ(px(5, 0), Pal(20)) << kind;  // the transparent texel 1 of line 0
        EXPECT_EQ(px(11, 0), tex(7, 0)) << kind;
        EXPECT_EQ(px(2, 1), tex(2, 1)) << kind;
        EXPECT_EQ(px(-4, 2), tex(0, 2)) << kind;
        EXPECT_EQ(px(4, 2), Pal(20)) << kind;
        EXPECT_EQ(px(0, 3), tex(0, 3)) << kind;
        EXPECT_EQ(px(4, 4), tex(0, 4)) << kind;
        EXPECT_EQ(At(target, 104, 104), Pal(200)) << kind;
      }

      // Tint toward colour 40 = (40, 215, 20) at level 2, texel (4, 4) of
      // colour 68 = (68, 187, 34): red 68 -> 54 -> 47, green 187 -> 201 ->
      // 208, blue 34 -> 27 -> 23; at 8 bits 68 -> 54 -> 47 through the table.
      {
        CharaFx db;
        db.Build({{13, {10, 2, 2, 40, 0}}});
        Fill(target, PalNumToRGB(200));
        DrawOnce(13, sheet, target);
        EXPECT_EQ(At(target, 104, 104), bpp == 8 ? 47u : 0x2FD017u);
        EXPECT_EQ(At(target, 100, 100), Pal(200));
      }
      // Translucency over colour 200 = (200, 55, 100): (134, 121, 67); at 8
      // bits the table's entry (68 + 200) >> 1 = 134.
      {
        CharaFx db;
        db.Build({{14, {10, 9999, 0, 0, 0}}});
        Fill(target, PalNumToRGB(200));
        DrawOnce(14, sheet, target);
        EXPECT_EQ(At(target, 104, 104), bpp == 8 ? 134u : 0x867943u);
        EXPECT_EQ(At(target, 100, 100), Pal(200));
      }
      // At 8 bits the blur is a tint toward colour 31: 68 -> 49 -> 40.
      if (bpp == 8) {
        CharaFx db;
        db.Build({{16, {10, 2, 2, 0, 0}}});
        Fill(target, PalNumToRGB(200));
        DrawOnce(16, sheet, target);
        EXPECT_EQ(At(target, 104, 104), 40u);
        EXPECT_EQ(At(target, 100, 100), Pal(200));
      }
      DDReleaseSurfaceData(&sheet);
      DDReleaseSurfaceData(&target);
    }
    DDRelease();
    DDFreeContexts();
  }
  std::copy(savedTable.begin(), savedTable.end(), BlendTable);
}

// DirectDraw spins a stretched sprite at the size its sheet holds it: a 64
// x 64 cell (sheet prepared at scale 2) of a scale-1 character turns inside
// a square of side trunc(sqrt(2) x 64) = 90, which is shrunk to side
// trunc(sqrt(2) x 32) = 45 at (l + 16 - 22, t + 16 - 22). Unturned, drawn
// pixel l + 8k + 4 reads square pixel 2 (8k + 10) = 16k + 20, which is cell
// pixel 16k + 20 - (45 - 32) = 16k + 7: block k of the cell's 16-pixel
// blocks. A sheet prepared at the character's scale is spun straight from
// it: drawn block k is 16 pixels wide.
class CharaDDrawSpinTest : public drawtest::DDrawTest {
 protected:
  PlaySurfaceChoice m_playSurfaces = PlaySurfaces;
  void TearDown() override {
    PlaySurfaces = m_playSurfaces;
    DDrawTest::TearDown();
  }
};

TEST_F(CharaDDrawSpinTest, SpinAShowsAWholeCellOfItsOwnSize) {
  Start(32);
  ASSERT_TRUE(DDCreateSurface(&Surfaces[68], 1024, 1024, 1, 0, 0, 0, 0));
  SelectPlaySurfaces();
  auto block = [](int i, int j) { return 0xFF000000u | static_cast<uint32_t>(i + 1) << 16 | (j + 1) << 8 | 0x40u; };
  DDSURFACEDATA& sheet = Blank(256, 256);
  std::vector<uint32_t> px;
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) px.push_back(block(x / 16, y / 16));
  Put(sheet, px);
  CharaFx db;
  db.Build({{7, {10, 0, 0, 0, 0}}});
  for (int s : {1, 2}) {
    SCOPED_TRACE(s);
    DDSURFACEDATA& target = Blank(400, 400, 0);
    cChara c;
    c.m_Def.m_nScale = static_cast<uint8_t>(s);
    c.m_nSpriteW = c.m_nSpriteH = 32 * s;
    c.m_nBaseSpriteW = c.m_nBaseSpriteH = 32;
    c.m_rcScreen[0] = c.m_rcScreen[1] = 100;
    c.m_FxRun.Start(1, 0, 0);
    cCharaSprite sp;
    sp.src.lpSheet = sp.src.lpMirror = &sheet;
    sp.src.nSrcX = sp.src.nSrcY = 64;
    sp.src.bCellSize = 1;
    sp.src.nCellSize = 2;
    CharaFxHandlerOf(7)(c, &target, &sp, 1, 1);
    const int size = 8 * s;
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Px(target, 100 + i * size + size / 2, 100 + j * size + size / 2) & 0xFFFFFFu,
                  block(4 + i, 4 + j) & 0xFFFFFFu)
            << i << "," << j;
  }
  DDReleaseSurfaceData(&Surfaces[68]);
}

}  // namespace play_chara_effect_test
