// The play field's drawing run frame by frame through the scene manager in
// both renderer profiles, on a small stage built in code: the hero's hit-box
// display and view mask in the picture, the range displays of the stage
// characters (a large circle under DirectDraw, hidden once the activation
// conditions are latched for good), and the play images, message windows and
// pictures after a loss of the DirectDraw display.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "draw/dd_create.h"
#include "draw/dd_palette.h"
#include "draw/dd_present.h"
#include "host/png_file.h"
#include "play/hero.h"
#include "play/mes_window.h"
#include "play/picture.h"
#include "records/database.h"
#include "records/effect_params.h"
#include "records/fx_def.h"
#include "scene_run_fixture.h"

namespace play_play_draw_test {

class PlayDrawTest : public SceneRun {
 protected:
  cVector<cEffectDef> m_effects;

  void SetUp() override {
    SceneRun::SetUp();
    WriteImage("bmp/Spark.bmp", 64, 32, 0xFFFFCC00u);
    WriteImage("bmp/Sign.bmp", 40, 20, 0xFF00CCFFu);
    host::InvalidatePathCache();
    m_effects = Database.m_vEffect;
    Database.m_vEffect.assign(2, cEffectDef());
    Database.m_vEffect.At(1).m_strFile = "bmp\\Spark.bmp";
    Database.m_vEffect.At(1).m_nWidth = 32;
  }
  void TearDown() override {
    Database.m_vEffect = m_effects;
    SceneRun::TearDown();
  }

  // The device of a profile (see SceneRun::Device), with palette colours 16
  // and 208-239 made distinct.
  void Device(int profile) {
    SceneRun::Device(profile);
    PalEntry[16] = {10, 20, 30, 0};
    for (int i = 208; i < 240; ++i) PalEntry[i] = {static_cast<uint8_t>(i), 200, static_cast<uint8_t>(i - 200), 0};
    std::copy(PalEntry, PalEntry + 256, PalEntry_Org);
  }
  // A stage file played with three lives.
  void Start() { SceneRun::Start(3, 3); }
  int RunUntilPlay() { return RunUntilState(2, 20); }
  static uint32_t Rgb(int x, int y) { return Px(x, y) & 0xFFFFFFu; }
  static uint32_t Px(int x, int y) { return BackBuffer.Texture()->Get(x, y); }
  static uint32_t Pal(int n) { return PalNumToRGB(static_cast<uint32_t>(n)) & 0xFFFFFFu; }
  // A placed character at cell (x, y) whose activation list is a true
  // variable test or a range display of a circle of `d` pixels in colour 1.
  static cCharaDef Watcher(int x, int y, int d, int keepTrue) {
    cCharaDef c;
    c.Reset();
    c.m_nGraphicNo = 1;
    c.m_nControl = 1;
    c.m_nX = static_cast<int16_t>(x);
    c.m_nY = static_cast<int16_t>(y);
    cCond always;
    always.m_nKind = 1;  // C1 == 0
    always.m_nVar = 1;
    cCond range;
    range.m_nKind = 7;
    range.m_nLeftKind = 1;  // shown
    range.m_nShape = 6;
    range.m_nIndex = 1;     // colours 212-215
    range.m_nValue = d / 16;
    range.m_nRightVar = static_cast<int16_t>(d % 16);
    c.m_vCond.push_back(always);
    c.m_vCond.push_back(range);
    c.m_nCondJoin = 1;  // any
    c.m_bCondLatch = static_cast<uint8_t>(keepTrue);
    return c;
  }
};

// The hero's body shown filled in hit-box colour 2 (palette 216 on the first
// frame of its shade cycle), and a square view of radius 64 around it: the
// rest of the field in colour 16.
TEST_F(PlayDrawTest, HitBoxesAndViewMaskAreInThePicture) {
  for (int profile : {0, 32}) {
    SCOPED_TRACE(profile);
    Device(profile);
    stage.m_vHitBoxShow[0] = 1;
    stage.m_vHitBoxColor[0] = 2;
    stage.m_vPlacedCharas.At(0).m_nViewKind = 3;
    stage.m_vPlacedCharas.At(0).m_nViewRange = 4;
    Start();
    ASSERT_GT(RunUntilPlay(), 0);
    const cHero& h = Players.front();
    const int l = h.m_rcScreen[0] + h.m_nOffsetX, t = h.m_rcScreen[1] + h.m_nOffsetY;
    int count = 0, minX = 1 << 20, minY = 1 << 20;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x)
        if (Rgb(x, y) == Pal(216) || Rgb(x, y) == Pal(217)) {
          ++count;
          minX = std::min(minX, x);
          minY = std::min(minY, y);
        }
    EXPECT_EQ(count, h.m_nWidth * h.m_nHeight);
    EXPECT_EQ(minX, l);
    EXPECT_EQ(minY, t);
    // The floor under the hero (the block sheet's colour) shows inside the
    // square and is covered beyond it.
    const int cx = h.m_rcScreen[0] + (h.m_nSpriteW >> 1), floorY = h.m_rcScreen[1] + 40;
    EXPECT_EQ(Rgb(cx + 40, floorY), 0x336699u);
    EXPECT_EQ(Rgb(cx - 60, floorY), 0x336699u);
    EXPECT_EQ(Rgb(cx + 100, floorY), Pal(16));
    EXPECT_EQ(Rgb(cx + 70, floorY), Pal(16));
    SceneMgr.DeleteScenes();
    DDRelease();
    DDFreeContexts();
  }
}

// A circle of 80 pixels: DirectDraw draws it with radius 64 on the effect
// work surface and stretches it to 160 x 160 around the character; once the
// activation conditions have held under keep-once-true it is not shown.
TEST_F(PlayDrawTest, RangeCirclesAndTheActivationLatch) {
  for (int keepTrue : {0, 1}) {
    SCOPED_TRACE(keepTrue);
    Device(32);
    stage.m_vPlacedCharas.resize(1);
    stage.m_vPlacedCharas.push_back(Watcher(8, 6, 80, keepTrue));
    Start();
    ASSERT_GT(RunUntilPlay(), 0);
    Frame();
    ASSERT_EQ(Charas.size(), 1u);
    const cStageChara& c = Charas.front();
    const int cx = (c.m_rcScreen[0] + c.m_rcScreen[2]) / 2, cy = (c.m_rcScreen[1] + c.m_rcScreen[3]) / 2;
    int ring = 0, stray = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        const uint32_t v = Rgb(x, y);
        if (v < Pal(212) || v > Pal(215) || (v & 0xFF00) != 200 << 8) continue;
        const double r = std::hypot(x - cx, y - cy);
        if (r >= 77 && r <= 82) ++ring;
        else ++stray;
      }
    if (keepTrue) {
      EXPECT_EQ(ring, 0);
    } else {
      EXPECT_GT(ring, 2 * 3 * 80);
    }
    EXPECT_EQ(stray, 0);
    // The variable test fails from now on (the hero is out of range too): a
    // latched list still holds, another does not.
    SaveData.m_vVars.At(1) = 5;
    Frame();
    EXPECT_EQ(Charas.front().m_bActive, keepTrue);
    SceneMgr.DeleteScenes();
    DDRelease();
    DDFreeContexts();
  }
}

// A loss of the DirectDraw display during a stage: the same frame's restore
// reloads the effect images and the picture and gives the message pool back
// blank, and the window renders its text again before it shows it.
TEST_F(PlayDrawTest, PlaySurfacesComeBackAfterALossOfTheDisplay) {
  Device(32);
  Start();
  ASSERT_GT(RunUntilPlay(), 0);
  ASSERT_EQ(SurfEffect.size(), 2u);
  cSceneStage& scene = *lpPlayScene;
  cMesWindowArgs a;
  a.strText = "Hello";
  a.nPosMode = 7;
  a.nCellX = 5;
  a.nCellY = 5;
  a.bScreenFixed = 1;
  scene.m_MesWindows.emplace_back(a);
  cPicture& pic = scene.m_Pictures.emplace_back();
  ASSERT_EQ(DDCreateSurfaceFromFile(&pic.m_Surface, "bmp\\Sign.bmp", 1, nScreenBpp, 0, 0, 0, 0, 0, 0, 0), DDSURF_OK);
  // Screen-fixed at (100, 100).
  pic.Set(1, scene.m_ScrollX.m_dPos + 100, scene.m_ScrollY.m_dPos + 100, 40, 20, 1, 1, 100, 0, 0, 0, 0, 0);
  Frame();
  auto lost = [] {
    int n = 0;
    for (const DDRAWDATA* dd : DDrawList) n += dd->bSurfaceLost;
    return n;
  };
  ASSERT_EQ(lost(), 0);
  const uint32_t picPixel = Rgb(110, 110);
  EXPECT_EQ(picPixel, 0x00CCFFu);

  MarkDeviceLost();
  Frame();
  EXPECT_FALSE(DDIsDeviceLost());
  EXPECT_EQ(lost(), 0);
  EXPECT_EQ(SurfEffect.At(0).Texture()->Get(5, 5), 0xFFCC00u);
  EXPECT_EQ(pic.m_Surface.Texture()->Get(5, 5), 0x00CCFFu);
  EXPECT_EQ(Rgb(110, 110), picPixel);
  ASSERT_EQ(Off_Msg.size(), 1u);
  EXPECT_EQ(Off_Msg.front().bLost, 0);  // rendered again by its window's draw
}

// A character carrying an item shows the item's 16 x 16 icon (from the
// item mini sheet, here orange) over its head: x from left + (32 >> 1) -
// (32 >> 2) = left + 8, y from top - (32 >> 1) = top - 16. Of every 96 drawn
// frames it shows on 33 (the mark counter at 64 to 96) and is hidden on 63.
TEST_F(PlayDrawTest, ACarriedItemsIconShowsOverItsCarrier) {
  WriteImage("bmp/Item_Mini.bmp", 128, 480, 0xFFFF8800u);
  host::InvalidatePathCache();
  Device(0);
  cItemDef coin;
  coin.Reset();
  coin.m_nGraphicNo = 1;
  coin.m_nX = 10;
  coin.m_nY = 10;
  stage.m_vPlacedItems.push_back(coin);
  cCharaDef carrier = Watcher(10, 10, 0, 0);
  carrier.m_vCond.clear();
  carrier.m_nDropItem = 0;
  stage.m_vPlacedCharas.push_back(carrier);
  Start();
  ASSERT_GT(RunUntilPlay(), 0);
  ASSERT_EQ(Charas.size(), 1u);
  ASSERT_TRUE(Items.empty());  // the item is carried, not placed
  std::string seen;
  for (int f = 0; f < 300; ++f) {
    Frame();
    const cStageChara& c = Charas.front();
    const int x = c.m_rcScreen[0] + 8, y = c.m_rcScreen[1] - 16;
    int all = 0, inside = 0;
    for (int py = std::max(0, y - 60); py < std::min(480, y + 100); ++py)
      for (int px = std::max(0, x - 60); px < std::min(640, x + 100); ++px)
        if (Rgb(px, py) == 0xFF8800u) {
          ++all;
          inside += px >= x && px < x + 16 && py >= y && py < y + 16;
        }
    ASSERT_TRUE(all == 0 || (all == 256 && inside == 256)) << f << ": " << all << " " << inside;
    seen += all ? '#' : '.';
  }
  const size_t first = seen.find(".#");
  ASSERT_NE(first, std::string::npos) << seen;
  EXPECT_EQ(seen.substr(first + 1, 33 + 63 + 33), std::string(33, '#') + std::string(63, '.') + std::string(33, '#'));
}

// A character that is not drawn keeps its character effect and its
// animation runs going: an invisible one on screen, and an acting one off
// screen (with its group). A burst of 5 tenths (0 to 32 in steps of 32 / 30) ends on its 31st
// advancing frame; a run's remaining length falls by one a frame.
TEST_F(PlayDrawTest, UndrawnCharactersStepTheirEffectAndAnimations) {
  const auto defs = Database.m_vCharaEffect, rev = Database.m_vCharaEffectRev;
  const auto params = CharaEffectParams, paramsRev = CharaEffectParamsRev;
  struct Case {
    int x, invisible, onScreen;
  } cases[] = {{8, 1, 1}, {30, 0, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.x);
    Device(0);
    stage.m_nWidth = 40;  // the floor ends at 20: they fly
    stage.m_vPlacedCharas.resize(1);
    cCharaDef def = Watcher(k.x, 10, 0, 0);
    def.m_nFlight = 1;
    def.m_vCond.clear();
    def.m_nDropItem = -1;
    def.m_bTransparent = static_cast<uint8_t>(k.invisible);
    if (!k.onScreen) {
      // Off screen it acts with its group, one of which is in view.
      def.m_bActGroup = 1;
      def.m_nActGroup = 1;
      cCharaDef mate = def;
      mate.m_nX = 8;
      stage.m_vPlacedCharas.push_back(mate);
    }
    stage.m_vPlacedCharas.push_back(def);
    Start();
    ASSERT_GT(RunUntilPlay(), 0);
    Database.m_vCharaEffect.assign(2, cCharaFxDef());
    Database.m_vCharaEffect.At(1).m_nKind = 1;
    const int p[5] = {5, 0, 32, 0, 0};
    std::copy(p, p + 5, Database.m_vCharaEffect.At(1).m_anParam);
    Database.m_vCharaEffectRev = Database.m_vCharaEffect;
    SyncCharaEffectSlots(Database, CharaEffectParams, CharaEffectParamsRev);
    ASSERT_EQ(Charas.size(), k.onScreen ? 1u : 2u);
    cStageChara& c = Charas.back();
    ASSERT_EQ(c.m_Def.m_nX, k.x);
    c.m_FxRun.Start(1, 0, 0);
    cAnimeRun run;
    run.m_nLength = 100;
    c.m_lAnimeRun.push_back(run);
    for (int f = 1; f <= 30; ++f) {
      Frame();
      ASSERT_EQ(c.m_bOnScreen, k.onScreen) << f;
      ASSERT_EQ(c.m_bActing, 1) << f;
    }
    EXPECT_EQ(c.m_FxRun.m_nEffect, 1);
    ASSERT_EQ(c.m_lAnimeRun.size(), 1u);
    EXPECT_EQ(c.m_lAnimeRun.front().m_nLength, 70);
    Frame();
    EXPECT_EQ(c.m_FxRun.m_nEffect, 0);
    EXPECT_EQ(c.m_lAnimeRun.front().m_nLength, 69);
    SceneMgr.DeleteScenes();
    DDRelease();
    DDFreeContexts();
  }
  Database.m_vCharaEffect = defs;
  Database.m_vCharaEffectRev = rev;
  CharaEffectParams = params;
  CharaEffectParamsRev = paramsRev;
}

// The background colour shows where nothing above it covers it: under a fill
// in palette colour 0 (which draws nothing) and through the hole of a
// picture, but not under an opaque fill or an opaque picture over the whole
// screen.
TEST_F(PlayDrawTest, TheBackgroundColourShowsWhereNoLayerAboveCoversIt) {
  std::vector<uint32_t> holed(640 * 480, 0xFF445566u);
  holed[200 * 640 + 600] = 0xFFFF00FFu;  // the transparent colour set below
  ASSERT_TRUE(host::WritePng("bmp/Holed.bmp", holed.data(), 640, 480));
  WriteImage("bmp/Opaque.bmp", 640, 480, 0xFF112233u);
  host::InvalidatePathCache();
  struct Case {
    const char* name;
    int fill;           // the second layer's fill colour, or -1
    const char* image;  // its picture otherwise
    uint32_t want;      // at (600, 200)
  };
  Device(0);
  const Case cases[] = {
      {"colour 0 over it", 0, nullptr, Pal(16)},
      {"an opaque colour over it", 208, nullptr, Pal(208)},
      {"an opaque picture over it", -1, "bmp\\Opaque.bmp", 0x112233u},
      {"a picture with a hole over it", -1, "bmp\\Holed.bmp", Pal(16)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Device(0);
    DDSetTransmit(255, 0, 255);
    stage.m_vBgLayers.resize(2);
    stage.m_vBgLayers[0] = cBgLayer();
    stage.m_vBgLayers[0].m_bFill = 1;
    stage.m_vBgLayers[0].m_nFillColor = 16;
    stage.m_vBgLayers[1] = cBgLayer();
    stage.m_vBgLayers[1].m_bFill = c.fill >= 0;
    stage.m_vBgLayers[1].m_nFillColor = c.fill >= 0 ? c.fill : 16;
    stage.m_vBgLayers[1].m_strImage = c.image ? c.image : "";
    stage.m_vBgLayers[1].m_dRateX = stage.m_vBgLayers[1].m_dRateY = 0;
    Start();
    ASSERT_GT(RunUntilPlay(), 0);
    // A few frames more: a picture read again unchanged takes its quicker path.
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(Rgb(600, 200), c.want);
    SceneMgr.DeleteScenes();
  }
}

}  // namespace play_play_draw_test
