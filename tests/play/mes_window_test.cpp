// Message windows: the variable codes of their texts, the countdowns, the
// measured sizes in the message font, the position and clamp, the rise of
// the icon pop-ups and the opening of a window.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>

#include "../draw/draw_fixture.h"
#include "draw/dd_font.h"
#include "draw/dd_glyph.h"
#include "app/main_window.h"
#include "core/exit_status.h"
#include "core/window_messages.h"
#include "host/close_request.h"
#include "host/message_box.h"
#include "play/hero.h"
#include "play/mes_window.h"
#include "play/stage_lists.h"
#include "play/scene_stage.h"
#include "play/scroll_axis.h"
#include "records/save_data.h"

namespace play_mes_window_test {

class SavedVars {
 public:
  SavedVars() : m_saved(SaveData.m_vVars) { SaveData.m_vVars.assign(kCommonVars, 0); }
  ~SavedVars() { SaveData.m_vVars = m_saved; }
  SavedVars(const SavedVars&) = delete;
  SavedVars& operator=(const SavedVars&) = delete;

 private:
  cVector<int32_t> m_saved;
};

std::string Expanded(std::string s) {
  ExpandMesVars(s);
  return s;
}

TEST(MesVars, CodesExpandAsTheTableSays) {
  SavedVars vars;
  SaveData.m_vVars.At(5) = 42;
  SaveData.m_vVars.At(12) = 7;
  SaveData.m_vVars.At(6) = -7;
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"#C5", "42"},        {"#C5_4.", "  42"},   {"#C5_4Z", "0042"},  {"#C5_1", "42"},
      {"#C5P", "42P"},      {"#C5_P", "+42"},     {"#C6_3", "-  7"},   {"#C0", "#C0"},
      {"#C1001", "#C1001"}, {"#X1", "#X1"},       {"#C", "#C"},        {"#5C", "42"},
      {"#1C2", "7"},        {"#C5S", "42"},       {"##C5", "#42"},     {"#C5.", "42"},
      {"#C5..", "42."},     {"#C005", "42"},      {"#c5_12z", "42"},   {"a#C5b", "a42b"},
      {"#C5_", "42"},       {"#C5#C12", "427"},   {"#C5_3Z.x", "042x"},
      // The byte after a lead byte is never read as a code.
      {"\x82#C5", "\x82#C5"}, {"\x82\xA0#C5", "\x82\xA0" "42"}, {"#C5\x82", "42\x82"},
  };
  for (const Case& c : cases) EXPECT_EQ(Expanded(c.in), c.out) << c.in;
}

TEST(MesVars, HugeNumbersAndTheSmallestValue) {
  SavedVars vars;
  SaveData.m_vVars.At(1) = INT_MIN;
  SaveData.m_vVars.At(2) = INT_MAX;
  // A long digit string stays out of range instead of wrapping into it.
  EXPECT_EQ(Expanded("#C4294967297"), "#C4294967297");
  EXPECT_EQ(Expanded("#C99999999999999999999999"), "#C99999999999999999999999");
  EXPECT_EQ(Expanded("#C1"), "-2147483648");
  EXPECT_EQ(Expanded("#C2_P"), "+2147483647");
  EXPECT_EQ(Expanded("#C1_9Z"), "-2147483648");
}

cMesWindowArgs Timed(int countdown, int countNoAdvance) {
  cMesWindowArgs a;
  a.nKind = 0;
  a.nDurationMode = 2;
  a.nCountdown = countdown;
  a.bCountNoAdvance = countNoAdvance;
  return a;
}

TEST(MesWindow, CountdownsRunOnTheirFrames) {
  for (int n : {0, 1, 5, 30}) {
    cMesWindow w(Timed(n, 0));
    int drawn = 0;
    while (!w.Draw(nullptr, 0) && drawn < 100) ++drawn;
    EXPECT_EQ(drawn, n) << n;
  }
  // A frame drawn without advancing counts only with count-in-no-advance.
  cMesWindow still(Timed(2, 0));
  for (int k = 0; k < 10; ++k) EXPECT_EQ(still.Draw(nullptr, 1), 0);
  cMesWindow counted(Timed(2, 1));
  EXPECT_EQ(counted.Draw(nullptr, 1), 0);
  EXPECT_EQ(counted.Draw(nullptr, 1), 0);
  EXPECT_EQ(counted.Draw(nullptr, 1), 1);
  // A position mode beyond 8, or a character that is not there, ends it.
  cMesWindowArgs lost = Timed(10, 0);
  lost.nPosMode = 9;
  EXPECT_EQ(cMesWindow(lost).Draw(nullptr, 0), 1);
  lost.nPosMode = 4;
  lost.nCharaSerial = 12345;
  EXPECT_EQ(cMesWindow(lost).Draw(nullptr, 0), 1);
}

// One pixel per glyph; single bytes advance 6, double bytes 12.
class DotGlyphs final : public cGlyphSource {
 public:
  bool Glyph(const char*, int nBytes, DDGLYPH* out) override {
    out->nWidth = out->nHeight = 1;
    out->nLeft = out->nTop = 0;
    out->nAdvance = nBytes == 1 ? 6 : 12;
    out->vCoverage = {255};
    return true;
  }
};

class MesDrawTest : public drawtest::DrawTest {
 protected:
  cScrollAxis m_x, m_y;
  void SetUp() override {
    DrawTest::SetUp();
    m_x = PlayScrollX();
    m_y = PlayScrollY();
    PlayScrollX().m_dPos = PlayScrollY().m_dPos = 0;
    DDSetGlyphSourceFactory([](const char*, int, int) { return std::make_unique<DotGlyphs>(); });
    InitFontInfos();
    PalEntry[241] = {255, 0, 0, 0};
    FontInfos[1].nCacheMode = 0;
    ASSERT_TRUE(Fonts[1].Create(FontInfos[1]));
    ASSERT_TRUE(DDCreateSurface(&Surfaces[49], 128, 192, 1, 0, 0, 0, 0));
    // The fixed icon cell (0, 48) is red.
    for (int y = 48; y < 64; ++y)
      for (int x = 0; x < 16; ++x) Surfaces[49].Texture()->Row32(y)[x] = 0xFFFF0000u;
  }
  void TearDown() override {
    ReleaseMesPool();
    DDReleaseFonts();
    DDReleaseSurfaceData(&Surfaces[49]);
    DDSetGlyphSourceFactory(nullptr);
    PlayScrollX() = m_x;
    PlayScrollY() = m_y;
    DrawTest::TearDown();
  }
  static bool RedBox(const DDSURFACEDATA& sd, int& l, int& t) {
    for (int y = 0; y < sd.nHeight; ++y)
      for (int x = 0; x < sd.nWidth; ++x)
        if (Px(sd, x, y) == 0xFFFF0000u) {
          l = x;
          t = y;
          return true;
        }
    return false;
  }
};

// The window is its text's size in the message font + 2 each way, measured
// in the font's own cells (16 wide) with or without glyph caches, because
// the text is drawn in those cells either way (the glyph advances, 6 and 12
// here, would cut it off).
TEST_F(MesDrawTest, TextWindowsAreTheMeasuredSizePlusTwo) {
  const int lh = Font16.m_nLineHeight;
  ASSERT_EQ(lh, 16);
  struct Case {
    int cacheMode;
    const char* text;
    int w, h;
  } cases[] = {
      {0, "ab", 34, 18},        {0, "ab\n\ncdef", 66, 50},  {0, "\x82\xA0" "a", 34, 18},
      {1, "ab", 34, 18},        {1, "ab\n\ncdef", 66, 50},  {1, "\x82\xA0" "a", 34, 18},
  };
  for (const Case& c : cases) {
    if (Font16.m_nCacheMode != c.cacheMode) {
      Font16.Destroy();
      FontInfos[1].nCacheMode = c.cacheMode;
      ASSERT_TRUE(Font16.Create(FontInfos[1]));
      ASSERT_EQ(Font16.HasCaches(), c.cacheMode == 1);
    }
    cMesWindowArgs a;
    a.strText = c.text;
    cMesWindow w(a);
    EXPECT_EQ(w.m_nWidth, c.w) << c.cacheMode << " " << c.text;
    EXPECT_EQ(w.m_nHeight, c.h) << c.cacheMode << " " << c.text;
    ASSERT_NE(w.m_lpSurface, nullptr);
    EXPECT_EQ(w.m_lpSurface->nWidth, c.w);
    EXPECT_EQ(w.m_lpSurface->nHeight, c.h);
    w.ReleaseSurface();
  }
  cMesWindowArgs icon;
  icon.nKind = 3;
  cMesWindow w(icon);
  EXPECT_EQ(w.m_nWidth, 16);
  EXPECT_EQ(w.m_nHeight, 16);
  EXPECT_EQ(w.m_lpSurface, nullptr);
  EXPECT_TRUE(Off_Msg.empty());
}

TEST_F(MesDrawTest, PositionAndClamp) {
  struct Case {
    int mode, cx, cy, ox, oy, clamp;
    int x, y;
  } cases[] = {
      {0, 0, 0, 5, 0, 0, 320 + 5 - 8, 240 - 8},
      {7, 0, 0, 623, 100, 1, 624, 100},  // x + width = 639: one pixel right
      {7, 0, 0, 622, 100, 1, 622, 100},  // x + width = 638 stays
      {7, 1, 0, 0, 10, 1, 32, 20},       // y = 10 becomes 20
      {7, 0, 14, -5, 460, 1, 0, 464},
      {7, 0, 0, 700, 100, 0, 700, 100},
  };
  for (const Case& c : cases) {
    cMesWindowArgs a;
    a.nKind = 3;
    a.nDurationMode = 2;
    a.nCountdown = 31;  // the first draw has no rise
    a.nPosMode = c.mode;
    a.nCellX = c.cx;
    a.nCellY = c.cy;
    a.nOffsetX = c.ox;
    a.nOffsetY = c.oy;
    a.bClamp = c.clamp;
    a.bScreenFixed = 1;
    cMesWindow w(a);
    FillAll(BackBuffer, 0);
    ASSERT_EQ(w.Draw(&BackBuffer, 0), 0);
    int l = -1, t = -1;
    if (c.x >= 640) {
      EXPECT_FALSE(RedBox(BackBuffer, l, t));
      continue;
    }
    ASSERT_TRUE(RedBox(BackBuffer, l, t)) << c.ox;
    EXPECT_EQ(l, c.x) << c.mode << " " << c.ox;
    EXPECT_EQ(t, c.y) << c.mode << " " << c.oy;
  }
}

// Windows over a character take trunc(position - scroll) once, then the
// sprite's size and offset: a hero at (300.3, 300.3) under a scroll of
// (100.5, 100.5) is at 199 on the screen (200 if each were cut apart).
TEST_F(MesDrawTest, WindowsOverACharacterCutThePositionLessTheScroll) {
  cHero& hero = Players.emplace_back();
  hero.m_nSerial = 1;
  hero.m_dX = hero.m_dY = 300.3;
  hero.m_nSpriteW = hero.m_nSpriteH = 32;
  hero.m_nOffsetX = 2;
  hero.m_nOffsetY = 3;
  PlayScrollX().m_dPos = PlayScrollY().m_dPos = 100.5;
  struct Case {
    int mode, x, y;
  } cases[] = {
      {4, 199 + 16 - 8 - 2, 199 - 3 - 16 + 5},       // above
      {5, 199 + 16 - 8 - 2, 199 + 32 - 3 + 1 + 5},   // below
      {6, 199 + 16 - 8 - 2, 199 + 16 - 8 - 3 + 5},   // centred
  };
  for (const Case& c : cases) {
    cMesWindowArgs a;
    a.nKind = 3;
    a.nDurationMode = 2;
    a.nCountdown = 31;
    a.nPosMode = c.mode;
    a.nCharaSerial = 1;
    a.nOffsetY = 5;
    cMesWindow w(a);
    FillAll(BackBuffer, 0);
    ASSERT_EQ(w.Draw(&BackBuffer, 0), 0);
    int l = -1, t = -1;
    ASSERT_TRUE(RedBox(BackBuffer, l, t)) << c.mode;
    EXPECT_EQ(l, c.x) << c.mode;
    EXPECT_EQ(t, c.y) << c.mode;
  }
  Players.clear();
}

TEST_F(MesDrawTest, IconsRiseOnePixelEveryFourFrames) {
  cMesWindowArgs a;
  a.nKind = 3;
  a.nDurationMode = 2;
  a.nCountdown = 30;
  a.nPosMode = 7;
  a.nOffsetX = 100;
  a.nOffsetY = 200;
  cMesWindow w(a);
  std::vector<int> rise;
  for (int k = 0; k < 30; ++k) {
    FillAll(BackBuffer, 0);
    ASSERT_EQ(w.Draw(&BackBuffer, 0), 0);
    int l, t;
    ASSERT_TRUE(RedBox(BackBuffer, l, t));
    rise.push_back(200 - t);
  }
  EXPECT_EQ(rise.front(), 0);
  EXPECT_EQ(rise[3], 1);
  EXPECT_EQ(rise.back(), 7);
  EXPECT_EQ(w.Draw(&BackBuffer, 0), 1);
}

TEST_F(MesDrawTest, AWindowWithoutBoxShowsItsTextFromTheTenthFrame) {
  cMesWindowArgs a;
  a.strText = "abc";
  a.nDurationMode = 0;
  cMesWindow w(a);
  for (int k = 1; k <= 10; ++k) {
    FillAll(BackBuffer, 0xFF000000u);
    ASSERT_EQ(w.Draw(&BackBuffer, 0), 0);
    bool drawn = false;
    for (int y = 0; y < 480 && !drawn; ++y)
      for (int x = 0; x < 640 && !drawn; ++x) drawn = Px(BackBuffer, x, y) != 0xFF000000u;
    EXPECT_EQ(drawn, k == 10) << k;
  }
  // The pool pair goes with the window's end.
  EXPECT_EQ(Off_Msg.size(), 1u);
  w.ReleaseSurface();
  EXPECT_TRUE(Off_Msg.empty());
  EXPECT_TRUE(MsgWinList.empty());
}

// A boxed window opens as a growing box: on frame k of 1-9 the box is
// (trunc(0.1k w), trunc(0.1k h)) large, centred on the window; from frame
// 10 the window's own picture shows. The window is "abcdefgh" in the cached
// font (8 x 16 + 2 by 16 + 2) in the middle of the screen, at (255, 231);
// the skin is red.
TEST_F(MesDrawTest, ABoxedWindowOpensAsAGrowingBox) {
  Font16.Destroy();
  FontInfos[1].nCacheMode = 1;
  ASSERT_TRUE(Font16.Create(FontInfos[1]));
  ASSERT_TRUE(DDCreateSurface(&Surfaces[45], 256, 64, 0, 0, 0, 0, 0));
  Surfaces[45].Texture()->Clear(0xFFFF0000u);
  cMesWindowArgs a;
  a.strText = "abcdefgh";
  a.bBox = 1;
  a.nDurationMode = 0;
  cMesWindow w(a);
  ASSERT_EQ(w.m_nWidth, 130);
  ASSERT_EQ(w.m_nHeight, 18);
  struct Box {
    int x, y, w, h;
  } boxes[] = {{313, 239, 13, 1},  {307, 238, 26, 3},  {300, 237, 39, 5},  {294, 236, 52, 7},   {287, 235, 65, 9},
               {281, 234, 78, 10}, {274, 233, 91, 12}, {268, 232, 104, 14}, {261, 231, 117, 16},
               // Frame 10: the picture, its box at (1, 1) inside the window.
               {256, 232, 128, 16}};
  int k = 1;
  for (const Box& b : boxes) {
    FillAll(BackBuffer, 0xFF000000u);
    ASSERT_EQ(w.Draw(&BackBuffer, 0), 0);
    int l = 1 << 20, t = 1 << 20, r = -1, btm = -1;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x)
        if (Px(BackBuffer, x, y) == 0xFFFF0000u) l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), btm = std::max(btm, y);
    EXPECT_EQ(l, b.x) << "frame " << k;
    EXPECT_EQ(t, b.y) << "frame " << k;
    EXPECT_EQ(r - l + 1, b.w) << "frame " << k;
    EXPECT_EQ(btm - t + 1, b.h) << "frame " << k;
    ++k;
  }
  w.ReleaseSurface();
  DDReleaseSurfaceData(&Surfaces[45]);
}

TEST_F(MesDrawTest, TheExtraLifeNoticeRisesAboveTheHeroEvenInAWait) {
  cHero& hero = Players.emplace_back();
  hero.m_nSerial = 1;
  hero.m_dX = 300;
  hero.m_dY = 300;
  hero.m_nSpriteW = hero.m_nSpriteH = 32;
  cMesWindow w(ExtraLifeNoticeArgs(1));
  std::vector<int> tops;
  int frames = 0;
  for (;;) {
    FillAll(BackBuffer, 0);
    if (w.Draw(&BackBuffer, 1)) break;  // frames of the stage end's wait
    int l, t;
    ASSERT_TRUE(RedBox(BackBuffer, l, t));
    EXPECT_EQ(l, 300 + 16 - 8);
    tops.push_back(t);
    ++frames;
  }
  EXPECT_EQ(frames, 30);
  // Above the sprite: 300 - 16, rising 0 ... 7 pixels.
  EXPECT_EQ(tops.front(), 284);
  EXPECT_EQ(tops.back(), 277);
  // The hero's pop-up does not count in such frames; a vanished hero ends it.
  cMesWindow popup(HeroPopupArgs(1, 0, 0, 0));
  for (int k = 0; k < 40; ++k) EXPECT_EQ(popup.Draw(&BackBuffer, 1), 0);
  Players.clear();
  EXPECT_EQ(popup.Draw(&BackBuffer, 0), 1);
}

TEST_F(MesDrawTest, ARefreshedWindowKeepsItsPlaceInThePoolAndReRendersAfterALoss) {
  SavedVars vars;
  SaveData.m_vVars.At(5) = 1;
  cSceneStage scene;
  cSceneStage* saved = lpPlayScene;
  lpPlayScene = &scene;
  cMesWindowArgs a;
  a.strText = "#C5";
  a.bExpandCodes = 1;
  a.bRefresh = 1;
  a.nRefreshPeriod = 2;
  a.bNoOpening = 1;
  cMesWindow first(a);
  cMesWindowArgs b;
  b.strText = "xyz";
  b.bNoOpening = 1;
  cMesWindow second(b);
  EXPECT_EQ(first.m_strText, "1");
  EXPECT_EQ(first.m_nWidth, 18);
  DDSURFACEDATA* other = second.m_lpSurface;
  SaveData.m_vVars.At(5) = 12345;
  scene.m_nFrame = 1;  // not a multiple of the period
  first.Draw(&BackBuffer, 0);
  EXPECT_EQ(first.m_strText, "1");
  scene.m_nFrame = 4;
  first.Draw(&BackBuffer, 0);
  EXPECT_EQ(first.m_strText, "12345");
  EXPECT_EQ(first.m_nWidth, 82);
  ASSERT_NE(first.m_lpSurface, nullptr);
  EXPECT_EQ(first.m_lpSurface, &Off_Msg.front());
  EXPECT_EQ(first.m_lpSurface->nWidth, 82);
  EXPECT_EQ(second.m_lpSurface, other);
  EXPECT_EQ(Off_Msg.size(), 2u);
  EXPECT_EQ(MsgWinList.size(), 2u);
  // A lost surface is rendered again at the next draw.
  for (cMesWindow* w : {&first, &second}) {
    w->m_lpSurface->Texture()->Clear(0);
    w->m_lpSurface->bLost = 1;
    scene.m_nFrame = 5;
    FillAll(BackBuffer, 0xFF000000u);
    w->Draw(&BackBuffer, 0);
    EXPECT_EQ(w->m_lpSurface->bLost, 0);
    bool drawn = false;
    for (int y = 0; y < 480 && !drawn; ++y)
      for (int x = 0; x < 640 && !drawn; ++x) drawn = Px(BackBuffer, x, y) != 0xFF000000u;
    EXPECT_TRUE(drawn);
  }
  lpPlayScene = saved;
}

// A window whose surface cannot be made (here a text far larger than any
// picture the device makes) keeps no surface, renders and draws nothing,
// and closes the program in order, saying why.
TEST_F(MesDrawTest, AWindowWithoutASurfaceDrawsNothingAndClosesTheProgram) {
  MainQueue().BindToCurrentThread();
  host::ResetMessageBoxes();
  host::SetHeadlessMessageBoxes(true);
  const int closes = host::CloseRequestCount();
  std::string text;
  const std::string line(8000, 'a');
  for (int i = 0; i < 200; ++i) text += line + "\n";
  cMesWindowArgs a;
  a.strText = text;
  a.bBox = 1;  // a boxed window opens with a growing frame: not this one
  cMesWindow w(a);
  EXPECT_EQ(w.m_lpSurface, nullptr);
  EXPECT_TRUE(Off_Msg.empty());
  EXPECT_TRUE(MsgWinList.empty());
  EXPECT_EQ(host::CloseRequestCount(), closes + 1);
  EXPECT_EQ(ExitStatus(), 1);
  ResetExitStatus();
  const auto boxes = host::TakeShownBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].request.text.find("message window"), std::string::npos);
  host::ResetMessageBoxes();
  FillAll(BackBuffer, 0xFF123456u);
  for (int k = 0; k < 12; ++k) EXPECT_EQ(w.Draw(&BackBuffer, 0), 0);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) ASSERT_EQ(Px(BackBuffer, x, y), 0xFF123456u) << x << "," << y;
  host::Message m;
  while (MainQueue().Peek(m)) {
  }
  MainQueue().Unbind();
}

}  // namespace play_mes_window_test
