// Screen effects through their renderers on a started device: the frame each
// kind ends on, the picture's position frame by frame for the move and the
// shake, the zoom's windows, and the virtual back buffer around the effect.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../draw/ddraw_fixture.h"
#include "../draw/draw_fixture.h"
#include "draw/dd_present.h"
#include "play/hero.h"
#include "play/play_draw.h"
#include "play/scene_stage.h"
#include "play/scr_effect.h"
#include "play/stage_lists.h"
#include "records/stage_data.h"
#include "records/database.h"
#include "records/effect_params.h"
#include "records/fx_def.h"

namespace play_scr_effect_test {

constexpr uint32_t kWhite = 0xFFFFFFFFu;

class ScrFxTest : public drawtest::DrawTest {
 protected:
  cVector<cScrFxDef> m_defs, m_rev;
  cVector<cScrEffectParam> m_params, m_paramsRev;
  cSceneStage* m_scene = nullptr;

  void SetUp() override {
    DrawTest::SetUp();
    m_defs = Database.m_vScrEffect;
    m_rev = Database.m_vScrEffectRev;
    m_params = ScrEffectParams;
    m_paramsRev = ScrEffectParamsRev;
    ASSERT_TRUE(DDCreateSurface(&Surfaces[67], 640, 480, 1, 0, 0, 0, 0));
    m_scene = new cSceneStage();
  }
  void TearDown() override {
    delete m_scene;
    Players.clear();
    Database.m_vScrEffect = m_defs;
    Database.m_vScrEffectRev = m_rev;
    ScrEffectParams = m_params;
    ScrEffectParamsRev = m_paramsRev;
    DrawTest::TearDown();
  }
  struct Def {
    int kind;
    int p[5];
  };
  static void Build(const std::vector<Def>& defs) {
    Database.m_vScrEffect.assign(1, cScrFxDef());
    Database.m_vScrEffect.At(0).m_nKind = 0;
    for (const Def& d : defs) {
      cScrFxDef def;
      def.m_nKind = d.kind;
      for (int i = 0; i < 5; ++i) def.m_anParam[i] = d.p[i];
      Database.m_vScrEffect.push_back(def);
    }
    Database.m_vScrEffectRev = Database.m_vScrEffect;
    SyncScrEffectSlots(Database, ScrEffectParams, ScrEffectParamsRev);
  }
  // The frame on which the running effect ends (0: not within `limit`).
  int EndFrame(int limit = 200) {
    for (int k = 1; k <= limit; ++k) {
      FillAll(BackBuffer, kWhite);
      m_scene->DrawScreenEffect(0);
      if (!m_scene->m_ScrFx.m_nNumber) return k;
    }
    return 0;
  }
  // Where the picture's left (or right) edge lies on row 0 after one frame
  // of a white picture: the count of non-white pixels from the left, or
  // minus the count from the right.
  int DrawnX() {
    FillAll(BackBuffer, kWhite);
    m_scene->DrawScreenEffect(0);
    int left = 0;
    while (left < 640 && Px(BackBuffer, left, 0) != kWhite) ++left;
    if (left > 0) return left;
    int right = 0;
    while (right < 640 && Px(BackBuffer, 639 - right, 0) != kWhite) ++right;
    return -right;
  }
};

TEST_F(ScrFxTest, EachKindEndsOnItsFrame) {
  Build({{13, {10, 7, 7, 0, 0}},          // 1 time mode
         {10, {10, 640, 0, 8, 0}},        // 2 circle 640 -> 0
         {13, {10, 1, 60, 0, 0}},         // 3 mosaic 1 -> 60
         {12, {10, 1500, 5, 0, 0}},       // 4 lens 1500 -> 5
         {1, {10, 0, 0, 640, 0}},         // 5 move
         {2, {10, 4, 4, 0, 0}},           // 6 shake
         {4, {10, 0, 640, 15, 0}}});      // 7 strips
  struct Case {
    int n, end;
  } cases[] = {{1, 61}, {2, 61}, {3, 62}, {4, 60}, {5, 67}, {6, 67}};
  for (const Case& c : cases) {
    m_scene->m_ScrFx.Start(c.n, 0, 0);
    EXPECT_EQ(EndFrame(), c.end) << c.n;
  }
  // There and back: closes, opens again, then ends.
  m_scene->m_ScrFx.Start(2, 2, 0);
  EXPECT_EQ(EndFrame(), 122);
  // Frames drawn without advancing never end an effect.
  m_scene->m_ScrFx.Start(4, 0, 0);
  for (int k = 0; k < 100; ++k) m_scene->DrawScreenEffect(1);
  EXPECT_EQ(m_scene->m_ScrFx.m_nNumber, 4);
}

// Data the editor would refuse (a time of 0, a split count of 0, a wave
// without roughness) is held inside the listed ranges, and a lens whose
// square is larger than its work surface stays inside it: each effect draws
// and ends.
TEST_F(ScrFxTest, DataOutsideTheEditorsRangesStillDrawsAndEnds) {
  Build({{4, {0, 0, 640, 0, 0}},        // strips: ceil(480 / 0)
         {2, {0, 4, 4, 0, 0}},          // shake: speed over a time of 0
         {6, {10, 0, 64, 0, 0}},        // wave: slices of 0 rows
         {12, {10, 100, 5, 320, 240}}}); // lens around (640, 480): r = 905
  for (int n = 1; n <= 4; ++n) {
    m_scene->m_ScrFx.Start(n, 0, 0);
    EXPECT_GT(EndFrame(), 0) << n;
  }
  EXPECT_EQ(Database.m_vScrEffect.At(1).m_anParam[3], 2);
  EXPECT_EQ(Database.m_vScrEffect.At(2).m_anParam[0], 1);
  EXPECT_EQ(Database.m_vScrEffect.At(3).m_anParam[4], 1);
}

// The move steps the value by 1/6 a frame from 0 and draws where the last
// frame's value put the picture (whole pixels, cut toward zero); the run ends
// once the value's whole part has passed p0, so its last frames slide past
// the end point: 67 frames for p0 = 10, the last at about 10.83 / 10 of the
// way.
TEST_F(ScrFxTest, MoveSlidesPastTheEndPointInItsLastFrames) {
  Build({{1, {10, 0, 0, 640, 0}}, {1, {10, 0, 0, 100, 0}}, {1, {10, 100, 0, 0, 0}}});
  m_scene->m_ScrFx.Start(1, 0, 0);
  std::vector<int> xs;
  for (int k = 1; k <= 62; ++k) xs.push_back(DrawnX());
  EXPECT_EQ(xs[0], 0);
  EXPECT_EQ(xs[1], 0);
  EXPECT_EQ(xs[2], 10);
  EXPECT_EQ(xs[60], 629);
  EXPECT_EQ(xs[61], 639);
  // The uncovered part is colour 16 of the palette.
  EXPECT_EQ(Px(BackBuffer, 5, 5), Px(BackBuffer, 600, 400));
  struct Case {
    int n;
    std::vector<int> last;  // frames 59-67
  } cases[] = {{2, {95, 96, 98, 99, 101, 103, 104, 106, 108}}, {3, {5, 3, 1, 0, -1, -3, -4, -6, -8}}};
  for (const Case& c : cases) {
    m_scene->m_ScrFx.Start(c.n, 0, 0);
    std::vector<int> seen;
    while (m_scene->m_ScrFx.m_nNumber && seen.size() < 200) seen.push_back(DrawnX());
    ASSERT_EQ(seen.size(), 67u) << c.n;
    EXPECT_EQ(std::vector<int>(seen.begin() + 58, seen.end()), c.last) << c.n;
  }
}

TEST_F(ScrFxTest, ShakeSwingsBetweenTheAmplitudes) {
  Build({{2, {10, 4, 4, 0, 0}}});
  m_scene->m_ScrFx.Start(1, 0, 0);
  std::vector<int> xs;
  for (int k = 0; k < 14; ++k) xs.push_back(DrawnX());
  EXPECT_EQ(xs, (std::vector<int>{0, 1, 2, 3, 4, 2, 1, 0, 0, -1, -2, -3, -4, -2}));
}

TEST_F(ScrFxTest, ZoomShowsTheWindowAroundTheHeroOrShrinksThePicture) {
  Build({{11, {10, 1280, 1280, 0, 0}}, {11, {10, 320, 320, 0, 0}}});
  cHero& hero = Players.emplace_back();
  hero.m_nSpriteW = hero.m_nSpriteH = 32;
  hero.m_rcScreen[0] = 584;
  hero.m_rcScreen[1] = 384;  // centre (600, 400)
  auto pattern = [this] {
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) BackBuffer.Texture()->Row32(y)[x] = 0xFF000000u | static_cast<uint32_t>(y << 10 | x);
  };
  auto at = [](int x, int y) { return 0xFF000000u | static_cast<uint32_t>(y << 10 | x); };
  m_scene->m_ScrFx.Start(1, 0, 0);
  pattern();
  m_scene->DrawScreenEffect(1);
  EXPECT_EQ(Px(BackBuffer, 0, 0), at(320, 240));
  EXPECT_EQ(Px(BackBuffer, 638, 478), at(639, 479));
  m_scene->m_ScrFx.Start(2, 0, 0);
  pattern();
  m_scene->DrawScreenEffect(1);
  // Half size: each pixel samples the texel under its centre.
  EXPECT_EQ(Px(BackBuffer, 160, 120), at(1, 1));
  EXPECT_EQ(Px(BackBuffer, 479, 359), at(639, 479));
  const uint32_t bare = Px(BackBuffer, 0, 0);
  EXPECT_EQ(Px(BackBuffer, 159, 119), bare);
  EXPECT_EQ(Px(BackBuffer, 480, 360), bare);
}

// The blink draws the background layers over the finished picture while its
// flag is 0, hiding what the play field drew; the flag flips once the counter
// has reached the interval, and the counter moves only in advancing frames.
// With interval 2: hidden three frames, shown two, hidden two, shown two, ...
// It ends on frame 67 like the other kinds timed by p0 alone.
TEST_F(ScrFxTest, BlinkHidesThePlayFieldBehindTheBackgroundsInTurns) {
  const cVector<cBgLayer> layers = StageData.m_vBgLayers;
  StageData.m_vBgLayers.assign(1, cBgLayer());
  StageData.m_vBgLayers.At(0).m_bFill = 1;
  StageData.m_vBgLayers.At(0).m_nFillColor = 40;
  Build({{8, {10, 2, 0, 0, 0}}});
  m_scene->m_ScrFx.Start(1, 0, 0);
  const uint32_t back = PalNumToRGB(40);
  std::vector<int> hidden;
  for (int k = 0; k < 10; ++k) {
    FillAll(BackBuffer, kWhite);
    m_scene->DrawScreenEffect(0);
    const uint32_t v = Px(BackBuffer, 300, 200);
    ASSERT_TRUE(v == back || v == kWhite) << k;
    EXPECT_EQ(Px(BackBuffer, 0, 0), v);
    hidden.push_back(v == back ? 1 : 0);
    // Frozen frames in between change nothing.
    if (k == 4)
      for (int f = 0; f < 5; ++f) m_scene->DrawScreenEffect(1);
  }
  EXPECT_EQ(hidden, (std::vector<int>{1, 1, 1, 0, 0, 1, 1, 0, 0, 1}));
  int frame = 10;
  while (m_scene->m_ScrFx.m_nNumber && frame < 200) {
    m_scene->DrawScreenEffect(0);
    ++frame;
  }
  EXPECT_EQ(frame, 67);
  StageData.m_vBgLayers = layers;
}

TEST_F(ScrFxTest, TheVirtualBufferGoesOffWithTheEffectAndKindZeroLosesNoFrame) {
  Build({{13, {1, 7, 7, 0, 0}}, {0, {0, 0, 0, 0, 0}}});
  m_scene->m_ScrFx.Start(1, 0, 0);
  DDSetVirtualBackBuffer(1);
  int frames = 0;
  while (m_scene->m_ScrFx.m_nNumber && frames < 100) {
    m_scene->DrawScreenEffect(0);
    ++frames;
  }
  EXPECT_EQ(frames, 7);
  EXPECT_EQ(lpDTCon->bVirtualBack, 0);
  // Kind 0: the picture drawn into the virtual buffer reaches the back
  // buffer, and the effect never ends.
  m_scene->m_ScrFx.Start(2, 0, 0);
  for (int k = 0; k < 3; ++k) {
    DDSetVirtualBackBuffer(1);
    FillAll(VirBackBuffer, 0xFF123456u);
    m_scene->DrawScreenEffect(0);
    EXPECT_EQ(lpDTCon->bVirtualBack, 0);
    EXPECT_EQ(Px(BackBuffer, 10, 10), 0xFF123456u);
  }
  EXPECT_EQ(m_scene->m_ScrFx.m_nNumber, 2);
}

// The DirectDraw profile at 8 bits: the uncovered strip of a shake is palette
// index 16 in the picture.
class ScrFxDDrawTest : public drawtest::DDrawTest {};

TEST_F(ScrFxDDrawTest, ShakeAt8BitsUncoversColour16) {
  Start(8);
  cVector<cScrFxDef> defs = Database.m_vScrEffect, rev = Database.m_vScrEffectRev;
  cVector<cScrEffectParam> params = ScrEffectParams, paramsRev = ScrEffectParamsRev;
  Database.m_vScrEffect.assign(2, cScrFxDef());
  Database.m_vScrEffect.At(0).m_nKind = 0;
  Database.m_vScrEffect.At(1).m_nKind = 2;
  const int p[5] = {10, 4, 4, 0, 0};
  for (int i = 0; i < 5; ++i) Database.m_vScrEffect.At(1).m_anParam[i] = p[i];
  Database.m_vScrEffectRev = Database.m_vScrEffect;
  SyncScrEffectSlots(Database, ScrEffectParams, ScrEffectParamsRev);
  ASSERT_TRUE(DDCreateSurface(&Surfaces[67], 640, 480, 1, 0, 0, 0, 0));
  {
    cSceneStage scene;
    scene.m_ScrFx.Start(1, 0, 0);
    std::vector<uint32_t> col0, col1;
    for (int k = 0; k < 3; ++k) {
      FillAll(BackBuffer, 5);
      scene.DrawScreenEffect(0);
      col0.push_back(Px(BackBuffer, 0, 100));
      col1.push_back(Px(BackBuffer, 1, 100));
    }
    EXPECT_EQ(col0, (std::vector<uint32_t>{5, 16, 16}));
    EXPECT_EQ(col1, (std::vector<uint32_t>{5, 5, 16}));
  }
  Database.m_vScrEffect = defs;
  Database.m_vScrEffectRev = rev;
  ScrEffectParams = params;
  ScrEffectParamsRev = paramsRev;
}

// Each renderer of a screen effect in the three pictures it can meet: the
// Direct3D picture, the 8-bit DirectDraw picture of palette numbers and the
// 32-bit DirectDraw one. The expected pixels follow the effects' geometry
// (strip size ceil(480 / n), the circle's half span floor(sqrt(r² - i²)) held
// below r, the zoom's window in the middle), not the renderers' own code.
class ScrFxProfileTest : public drawtest::DDrawTest {
 protected:
  std::unique_ptr<cSceneStage> m_scene;
  // The play scene picks its work surfaces for each device: given back.
  PlaySurfaceChoice m_playSurfaces = PlaySurfaces;
  void TearDown() override {
    m_scene.reset();
    PlaySurfaces = m_playSurfaces;
    DDrawTest::TearDown();
  }
  // Palette numbers 32-207 in blocks of m_block x m_block pixels.
  int m_block = 4;
  int Pattern(int x, int y) const { return 32 + ((x / m_block) * 7 + (y / m_block) * 3) % 176; }
  static uint32_t Colour(int pal) {
    const uint32_t v = PalNumToRGB(static_cast<uint32_t>(pal));
    return nScreenBpp == 8 ? v : v & 0xFFFFFFu;
  }
  static uint32_t Shown(int x, int y) {
    const uint32_t v = Px(BackBuffer, x, y);
    return nScreenBpp == 8 ? v : v & 0xFFFFFFu;
  }
  // profile 0: Direct3D at 32 bits; 8 and 32: DirectDraw at that depth.
  void StartProfile(int profile) {
    if (profile == 0) {
      ASSERT_TRUE(DDInit(1, nullptr, 640, 480, 32, 0, 1, 1, 60, 0, Surfaces, SurfaceDefs, kSurfaceCount, 0));
      const std::vector<uint32_t> pal = drawtest::TestPalette();
      for (int i = 0; i < 256; ++i)
        PalEntry[i] = {static_cast<uint8_t>(pal[static_cast<size_t>(i)] >> 16),
                       static_cast<uint8_t>(pal[static_cast<size_t>(i)] >> 8), static_cast<uint8_t>(pal[static_cast<size_t>(i)]),
                       0};
      ASSERT_TRUE(DDCreateSurface(&Surfaces[67], 640, 480, 1, 0, 0, 0, 0));
    } else {
      Start(profile);
      ASSERT_TRUE(DDCreateSurface(&Surfaces[67], 640, 480, 1, 0, 0, 0, 0));
      ASSERT_TRUE(DDCreateSurface(&Surfaces[68], 640, 480, 1, 0, 0, 0, 0));
    }
    SelectPlaySurfaces();
    m_scene = std::make_unique<cSceneStage>();
  }
  void StopProfile() {
    m_scene.reset();  // the scene gives the play surfaces back
    DDReleaseSurfaceData(&Surfaces[67]);
    DDReleaseSurfaceData(&Surfaces[68]);
    DDRelease();
    DDFreeContexts();
  }
  // One advancing frame of effect `def` over the pattern.
  void OneFrame(int kind, std::initializer_list<int> p) {
    cVector<cScrFxDef> defs = Database.m_vScrEffect, rev = Database.m_vScrEffectRev;
    cVector<cScrEffectParam> params = ScrEffectParams, paramsRev = ScrEffectParamsRev;
    Database.m_vScrEffect.assign(2, cScrFxDef());
    Database.m_vScrEffect.At(1).m_nKind = static_cast<int8_t>(kind);
    int i = 0;
    for (int v : p) Database.m_vScrEffect.At(1).m_anParam[i++] = v;
    Database.m_vScrEffectRev = Database.m_vScrEffect;
    SyncScrEffectSlots(Database, ScrEffectParams, ScrEffectParamsRev);
    cTexture* t = BackBuffer.Texture();
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) t->Row32(y)[x] = PalNumToRGB(static_cast<uint32_t>(Pattern(x, y)));
    m_scene->m_ScrFx.Start(1, 0, 0);
    m_scene->DrawScreenEffect(0);
    m_scene->m_ScrFx.m_nNumber = 0;
    Database.m_vScrEffect = defs;
    Database.m_vScrEffectRev = rev;
    ScrEffectParams = params;
    ScrEffectParamsRev = paramsRev;
  }
};

TEST_F(ScrFxProfileTest, RenderersDrawTheSameGeometryInEveryPicture) {
  for (int profile : {0, 8, 32}) {
    StartProfile(profile);
    const auto at = [&](int x, int y) { return Shown(x, y); };
    const auto pat = [&](int x, int y) { return Colour(Pattern(x, y)); };
    const uint32_t bare = Colour(16);
    SCOPED_TRACE(profile);

    // Move from (7, 5): the first frame shows the picture at the start point.
    OneFrame(1, {10, 7, 5, 640, 0});
    EXPECT_EQ(at(6, 100), bare);
    EXPECT_EQ(at(100, 4), bare);
    EXPECT_EQ(at(27, 35), pat(20, 30));

    // Strips of ceil(480 / 15) = 32 rows, the odd ones 6 pixels left, the
    // even ones 6 pixels right.
    OneFrame(4, {10, 6, 6, 15, 0});
    EXPECT_EQ(at(100, 10), pat(94, 10));
    EXPECT_EQ(at(100, 40), pat(106, 40));
    EXPECT_EQ(at(3, 10), bare);
    EXPECT_EQ(at(636, 40), bare);

    // An iris of radius 100 around the screen's centre (no hero): row 0
    // spans 99 pixels left of the centre and 98 right of it.
    OneFrame(10, {10, 100, 100, 1, 0});
    EXPECT_EQ(at(320 - 99, 240), pat(320 - 99, 240));
    EXPECT_EQ(at(320 + 98, 240), pat(320 + 98, 240));
    EXPECT_EQ(at(320 - 100, 240), bare);
    EXPECT_EQ(at(320 + 99, 240), bare);
    // Rows -99 .. 99 have spans; row -100 has none.
    EXPECT_EQ(at(320, 240 - 99), pat(320, 240 - 99));
    EXPECT_EQ(at(320, 240 + 99), pat(320, 240 + 99));
    EXPECT_EQ(at(320, 240 - 100), bare);
    EXPECT_EQ(at(320, 240 + 100), bare);

    // Zoom 320: the whole picture at half size in the middle.
    OneFrame(11, {10, 320, 320, 0, 0});
    EXPECT_EQ(at(159, 200), bare);
    EXPECT_EQ(at(480, 200), bare);
    EXPECT_EQ(at(200, 119), bare);
    EXPECT_EQ(at(170, 140), pat(20, 40));
    EXPECT_EQ(at(479, 359), pat(638, 478));

    // Mosaic 8: every 8 x 8 block shows its top-left pixel.
    OneFrame(13, {10, 8, 8, 0, 0});
    EXPECT_EQ(at(13, 21), pat(8, 16));
    EXPECT_EQ(at(639, 479), pat(632, 472));
    StopProfile();
  }
}

// The waves, the strip columns, the rotation and the lens in the three
// pictures, on a pattern whose every pixel differs from its neighbours. Each
// point names the pixel of the picture it must show, or none for colour 16:
// - waves: slice k of e lines moves by trunc(A sin((k + 1) e 360 / n x c
//   degrees)), n = 480 rows or 640 columns;
// - rotation by 90 degrees about (320, 240): Direct3D samples the quad at
//   pixel centres, (x, y) <- (y + 80, 559 - x); the other pictures turn the
//   offsets back in fixed point, (x, y) <- (y + 80, 560 - x);
// - lens of radius trunc(sqrt(2) x 320) = 452 and depth d around the centre
//   moved by (p3, p4): E = trunc(sqrt(r^2 + d^2)), offset (i, j) reads
//   (trunc(i d / z + 0.5), trunc(j d / z + 0.5)), z = sqrt(E^2 - i^2 - j^2).
TEST_F(ScrFxProfileTest, WavesStripsRotationAndLensMapEachPixelToItsSource) {
  struct Point {
    int x, y;
    int sx, sy;  // sx < 0: colour 16
  };
  struct Case {
    const char* what;
    int kind;
    int p[5];
    std::vector<Point> points;
    std::vector<Point> d3d, ddraw;  // where the renderers differ
  } cases[] = {
      // Rows in slices of 8, step 6 degrees x 4 waves: slice 0 moves 16,
      // slice 3 39, slice 7 -8, slice 14 not at all.
      {"rows", 6, {10, 40, 40, 4, 8},
       {{15, 3, -1, 0}, {16, 3, 0, 3}, {100, 7, 84, 7}, {100, 30, 61, 30}, {100, 60, 108, 60},
        {631, 60, 639, 60}, {632, 60, -1, 0}, {0, 115, 0, 115}, {639, 119, 639, 119}},
       {}, {}},
      // Columns in slices of 10, step 5.625 degrees x 4 waves: slice 0 moves
      // 11, slice 5 21, slice 9 -21, slice 15 not at all.
      {"columns", 7, {10, 30, 30, 4, 10},
       {{5, 10, -1, 0}, {5, 11, 5, 0}, {9, 100, 9, 89}, {55, 100, 55, 79}, {95, 100, 95, 121},
        {95, 458, 95, 479}, {95, 459, -1, 0}, {155, 0, 155, 0}, {159, 479, 159, 479}},
       {}, {}},
      // Columns of ceil(640 / 20) = 32: the odd ones 6 pixels up, the even
      // ones 6 pixels down.
      {"strip columns", 5, {10, 6, 6, 20, 0},
       {{10, 5, -1, 0}, {10, 6, 10, 0}, {31, 100, 31, 94}, {32, 100, 32, 106}, {63, 473, 63, 479},
        {63, 474, -1, 0}, {639, 473, 639, 479}, {639, 474, -1, 0}},
       {}, {}},
      {"rotation", 9, {10, 90, 90, 0, 0},
       {},
       {{100, 0, 80, 459}, {300, 200, 280, 259}, {80, 100, 180, 479}, {559, 100, 180, 0}, {79, 100, -1, 0},
        {560, 100, -1, 0}},
       {{100, 0, 80, 460}, {300, 200, 280, 260}, {81, 100, 180, 479}, {560, 100, 180, 0}, {80, 100, -1, 0},
        {561, 100, -1, 0}}},
      {"lens", 12, {10, 100, 100, 0, 0},
       {{320, 240, 320, 240}, {420, 240, 342, 240}, {0, 0, 183, 137}, {639, 479, 457, 342}, {120, 340, 272, 265},
        {370, 90, 332, 206}},
       {}, {}},
      // Depth 0 around (0, 200): the radius comes from the moved centre,
      // trunc(sqrt(2) x 640) = 905, so every pixel of the screen lies inside
      // the disc and reads the centre.
      {"flat lens", 12, {10, 0, 0, -320, -40},
       {{0, 0, 0, 200}, {639, 479, 0, 200}, {600, 200, 0, 200}, {320, 240, 0, 200}, {639, 0, 0, 200}},
       {}, {}},
  };
  m_block = 1;
  for (int profile : {0, 8, 32}) {
    StartProfile(profile);
    for (const Case& k : cases) {
      SCOPED_TRACE(testing::Message() << "profile " << profile << ", " << k.what);
      OneFrame(k.kind, {k.p[0], k.p[1], k.p[2], k.p[3], k.p[4]});
      std::vector<Point> points = k.points;
      const std::vector<Point>& own = profile == 0 ? k.d3d : k.ddraw;
      points.insert(points.end(), own.begin(), own.end());
      for (const Point& pt : points)
        EXPECT_EQ(Shown(pt.x, pt.y), pt.sx < 0 ? Colour(16) : Colour(Pattern(pt.sx, pt.sy)))
            << "at " << pt.x << "," << pt.y;
    }
    StopProfile();
  }
}

}  // namespace play_scr_effect_test
