// Fonts: fixed-cell and proportional layout with a made-up glyph source
// (every glyph one pixel at its cell origin), the glyph caches, icons, boxes,
// digit strips, and one run with the installed Japanese face.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>

#include "draw/dd_font.h"
#include "draw_fixture.h"
#include "host/font_face.h"
#include "ja_text.h"

namespace draw_font_test {

using namespace drawtest;

// One pixel of full coverage at the glyph origin; single bytes advance 6,
// double bytes 12; byte 0x80 and the pair 0x8540 have no glyph.
class cDotGlyphs final : public cGlyphSource {
 public:
  bool Glyph(const char* ch, int nBytes, DDGLYPH* out) override {
    auto c = static_cast<unsigned char>(ch[0]);
    if (nBytes == 1 && c == 0x80) return false;
    if (nBytes == 2 && c == 0x85 && static_cast<unsigned char>(ch[1]) == 0x40) return false;
    ++calls;
    out->nWidth = out->nHeight = 1;
    out->nLeft = out->nTop = 0;
    out->nAdvance = nBytes == 1 ? 6 : 12;
    out->vCoverage = {255};
    return true;
  }
  static inline int calls = 0;
};

using Points = std::set<std::pair<int, int>>;

class FontTest : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    DDSetGlyphSourceFactory([](const char*, int, int) { return std::make_unique<cDotGlyphs>(); });
    InitFontInfos();
    PalEntry[241] = {255, 0, 0, 0};
    PalEntry[240] = {0, 0, 255, 0};
    ASSERT_TRUE(DDCreateSurface(&Surfaces[45], 200, 100, 0, 0, 0, 0, 0));
    Surfaces[45].Texture()->Clear(0xFF00FF00u);
    ASSERT_TRUE(DDCreateSurface(&Surfaces[50], 16 * 26, 16, 1, 0, 0, 0, 0));
    for (int i = 0; i < 26; ++i)  // icon cell i: its top-left pixel holds 0xFF0000i0
      Surfaces[50].Texture()->Row32(0)[i * 16] = 0xFF000000u + static_cast<uint32_t>(i << 4);
  }
  void TearDown() override {
    DDReleaseFonts();
    DDReleaseSurfaceData(&Surfaces[45]);
    DDReleaseSurfaceData(&Surfaces[50]);
    DDSetGlyphSourceFactory(nullptr);
    DrawTest::TearDown();
  }
  // Font i made from its row with the given cache mode.
  Font& Made(int i, int cacheMode) {
    FontInfos[i].nCacheMode = cacheMode;
    EXPECT_TRUE(Fonts[i].Create(FontInfos[i]));
    return Fonts[i];
  }
  static Points Red(const DDSURFACEDATA& sd) {
    Points p;
    const cTexture* t = sd.Texture();
    for (int y = 0; y < t->Height(); ++y)
      for (int x = 0; x < t->Width(); ++x)
        if (t->Get(x, y) == 0xFFFF0000u) p.insert({x, y});
    return p;
  }
};

TEST_F(FontTest, FixedCellLayout) {
  struct Case {
    int font;
    const char* text;
    Points where;  // drawn at (20, 30)
  } cases[] = {
      // A single byte sits at (x + cell / 8, y + line / 16 - 1), a double byte at (x, y).
      {0, "A", {{21, 29}}},
      {1, "A", {{22, 30}}},
      {2, "A", {{24, 31}}},
      {1, "\x82\xa0", {{20, 30}}},
      // One cell per character; a space only advances; a newline returns.
      {1, "A \x82\xa0" "B\nC", {{22, 30}, {52, 30}, {70, 30}, {22, 46}}},
      // The full-width space is drawn as a glyph (blank in real faces); characters
      // without a glyph draw nothing but advance.
      {1, "\x81\x40\x80\x85\x40Z", {{20, 30}, {70, 30}}},
      // A lead byte before the end or before a non-trail byte stands alone.
      {1, "\x81\n\x81", {{22, 30}, {22, 46}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    DDSURFACEDATA& dst = Make(200, 100, {});
    Font& f = Made(c.font, 0);
    EXPECT_EQ(f.DrawText(&dst, 20, 30, c.text), 1);
    EXPECT_EQ(Red(dst), c.where);
  }
}

TEST_F(FontTest, ProportionalAndCentredLayout) {
  DDSURFACEDATA& dst = Make(200, 100, {});
  FontInfos[1].nCellWidth = 0;
  Font& f = Made(1, 0);
  f.DrawText(&dst, 10, 10, "AB\x82\xa0" "C\nD");
  EXPECT_EQ(Red(dst), (Points{{10, 10}, {16, 10}, {22, 10}, {34, 10}, {10, 26}}));
  SIZE s;
  f.GetTextSize(&s, nullptr, "AB\x82\xa0\nD");
  EXPECT_EQ(s.cx, 24);
  EXPECT_EQ(s.cy, 32);

  // Centred in its cell by the glyph's advance and the face height.
  DDSURFACEDATA& d2 = Make(200, 100, {});
  FontInfos[1].nCellWidth = 16;
  Font& g = Made(1, 0);
  g.m_bCenter = 1;
  g.DrawText(&d2, 0, 0, "A\x82\xa0");
  EXPECT_EQ(Red(d2), (Points{{8 - 3, 0}, {16 + 8 - 6, 0}}));
}

TEST_F(FontTest, TextExtentCountsCharactersOfTheLongestLine) {
  Font& f = Made(0, 0);
  struct Case {
    const char* text;
    int cx, cy;
  } cases[] = {{"", 0, 10}, {"abc", 30, 10}, {"\x82\xa0\x82\xa2\nabc d", 50, 20}, {"a\n", 10, 20}};
  for (const Case& c : cases) {
    SIZE s;
    f.FontTextExtent(&s, c.text);
    EXPECT_EQ(s.cx, c.cx) << c.text;
    EXPECT_EQ(s.cy, c.cy) << c.text;
  }
  EXPECT_EQ(GetLineLength("ab\ncd"), 2);
  EXPECT_EQ(GetLineLength("abc"), 3);
}

TEST_F(FontTest, LeadByteAtTheVeryEndIsNotPairedWithTheTerminator) {
  DDSURFACEDATA& dst = Make(100, 20, {});
  Font& f = Made(1, 1);
  std::unique_ptr<char[]> text(new char[3]{'A', '\x81', '\0'});  // exactly sized for ASan
  f.DrawText(&dst, 0, 0, text.get());
  SIZE s;
  f.FontTextExtent(&s, text.get());
  EXPECT_EQ(s.cx, 32);
}

TEST_F(FontTest, IconsReplaceTheLettersUnlessTurnedOff) {
  Font& f = Made(1, 0);
  f.m_bIcon = 1;
  DDSURFACEDATA& dst = Make(100, 20, {});
  f.DrawText(&dst, 0, 0, "abc\x82\xa0z");
  EXPECT_EQ(Red(dst), (Points{{48, 0}}));
  EXPECT_EQ(Px(dst, 0, 0), 0xFF000000u);
  EXPECT_EQ(Px(dst, 16, 0), 0xFF000010u);
  EXPECT_EQ(Px(dst, 32, 0), 0xFF000020u);
  EXPECT_EQ(Px(dst, 64, 0), 0xFF000190u);

  DDSURFACEDATA& d2 = Make(100, 20, {});
  f.DrawText(&d2, 0, 0, "abc", 1);
  EXPECT_EQ(Red(d2), (Points{{2, 0}, {18, 0}, {34, 0}}));
}

TEST_F(FontTest, CachesHaveTheirGeometryAndTheFixedList) {
  struct Case {
    int font;
    int atlasFull, atlasHalf;
  } cases[] = {{0, 320, 160}, {1, 512, 256}};
  for (const Case& c : cases) {
    Font& f = Made(c.font, 1);
    ASSERT_TRUE(f.HasCaches());
    EXPECT_EQ(f.m_lpFastFont_FullAdd->m_nCapacity, 32 * 32);
    EXPECT_EQ(f.m_lpFastFont_FullAdd->m_sdAtlas.nWidth, c.atlasFull);
    EXPECT_EQ(f.m_lpFastFont_FullAdd->m_sdAtlas.nHeight, c.atlasFull);
    EXPECT_EQ(f.m_lpFastFont_Half->m_sdAtlas.nWidth, c.atlasHalf);
    EXPECT_EQ(f.m_lpFastFont_FullAdd->m_nCount, 256);
  }
  const cFastFont& full = *Fonts[1].m_lpFastFont_FullAdd;
  EXPECT_EQ(full.Find("\x82\x4f"), 0);    // ０
  EXPECT_EQ(full.Find("\x81\x60"), 11);   // ～ (U+FF5E)
  EXPECT_EQ(full.Find("\x81\x7c"), 29);   // － (U+FF0D)
  EXPECT_EQ(full.Find("\x83\x67"), 185);  // ト, again at 226
  EXPECT_EQ(full.Find("\x83\x68"), -1);   // ド is not in the list
  EXPECT_EQ(full.m_vList[33].x, 16);      // second row of 32 cells
  EXPECT_EQ(full.m_vList[33].y, 16);
  // Font32 has no caches.
  Font& big = Made(2, 0);
  EXPECT_FALSE(big.HasCaches());
}

TEST_F(FontTest, CachedTextDrawsFromTheAtlases) {
  Font& f = Made(1, 1);
  const cFastFont& half = *f.m_lpFastFont_Half;
  // Cell n of the single-byte atlas shows byte n: 0xB1 at cell (1, 11).
  EXPECT_EQ(Red(half.m_sdAtlas).count({16 + 2, 11 * 16}), 1u);
  DDSURFACEDATA& dst = Make(100, 40, {});
  int before = cDotGlyphs::calls;
  f.DrawText(&dst, 5, 3, "\xb1\x82\x4f");
  EXPECT_EQ(cDotGlyphs::calls, before);  // nothing rendered: both came from the atlases
  EXPECT_EQ(Red(dst), (Points{{7, 3}, {21, 3}}));

  // A new double-byte character takes the next cell and is drawn from it.
  f.DrawText(&dst, 0, 20, "\x88\x9f");
  EXPECT_EQ(f.m_lpFastFont_FullAdd->Find("\x88\x9f"), 256);
  EXPECT_TRUE(Red(dst).count({0, 20}));
}

TEST_F(FontTest, FullCacheDrawsDirectlyAndRebuildsTheSameCells) {
  Font& f = Made(1, 1);
  cFastFont& full = *f.m_lpFastFont_FullAdd;
  cFastFont& half = *f.m_lpFastFont_Half;
  DDSURFACEDATA& dst = Make(100, 20, {});
  f.DrawText(&dst, 0, 0, "\x88\x9f");  // one cell beyond the fixed list

  // After a loss the atlases come back with the same characters in the same cells.
  Points halfCells = Red(half.m_sdAtlas), fullCells = Red(full.m_sdAtlas);
  EXPECT_EQ(fullCells.size(), 257u);
  half.m_sdAtlas.Texture()->Clear(0);
  full.m_sdAtlas.Texture()->Clear(0);
  half.m_sdAtlas.bLost = full.m_sdAtlas.bLost = 1;
  DDInstallFontHooks();
  DDRestoreFonts();
  EXPECT_EQ(Red(half.m_sdAtlas), halfCells);
  EXPECT_EQ(Red(full.m_sdAtlas), fullCells);
  EXPECT_EQ(half.m_sdAtlas.bLost, 0);

  for (int lead = 0x89; full.m_nCount < full.m_nCapacity; ++lead)
    for (int trail = 0x9f; trail <= 0xfc && full.m_nCount < full.m_nCapacity; ++trail) {
      char ch[3] = {static_cast<char>(lead), static_cast<char>(trail), 0};
      full.AddChar(ch);
    }
  DDSURFACEDATA& d2 = Make(100, 20, {});
  f.DrawText(&d2, 0, 0, "\xe0\x40\xe0\x41");
  EXPECT_EQ(full.m_nCount, full.m_nCapacity);
  EXPECT_EQ(full.Find("\xe0\x40"), -1);
  EXPECT_EQ(Red(d2), (Points{{0, 0}, {16, 0}}));
}

TEST_F(FontTest, SystemMemoryTargetsGetTheTextThroughWork) {
  for (int mode : {0, 1}) {
    Font& f = Made(1, mode);
    DDSURFACEDATA& dst = Make(60, 20, {}, 0, DTMEMORYTYPE_SYSTEM);
    f.DrawText(&dst, 4, 2, "A\x82\xa0");
    EXPECT_EQ(Red(dst), (Points{{6, 2}, {20, 2}})) << mode;
  }
}

TEST_F(FontTest, BoxesMeasureAndCentre) {
  Font& f = Made(1, 0);
  DDSURFACEDATA& dst = Make(300, 100, {});
  // w 0 with margin 8: the box is 8 wider than the text (2 cells).
  f.DrawTextBox(&dst, 20, 10, 0, 0, "AB", 8);
  auto green = [&](int x, int y) { return Px(dst, x, y) == 0xFF00FF00u; };
  EXPECT_TRUE(green(20, 10) && green(59, 25));
  EXPECT_FALSE(green(60, 10));
  EXPECT_EQ(Px(dst, 60, 10), 0xFF0000FFu);  // the frame of 1 in colour 240
  EXPECT_TRUE(Red(dst).count({30, 10}));     // text at x + margin

  // x = 10000 centres on the skin's width (200).
  DDSURFACEDATA& d2 = Make(300, 100, {});
  f.DrawWindow(&d2, 10000, 5, 40, 10);
  EXPECT_EQ(Px(d2, 79, 5), 0xFF0000FFu);
  EXPECT_EQ(Px(d2, 80, 5), 0xFF00FF00u);
  EXPECT_EQ(Px(d2, 119, 5), 0xFF00FF00u);

  // Formatted texts are not cut at 256 bytes.
  DDSURFACEDATA& d3 = Make(300, 100, {});
  FontInfos[1].nCellWidth = 0;
  Font& p = Made(1, 0);
  std::string longText(300, ' ');
  longText += "A";
  p.Printf(&d3, -1800, 0, "%s", longText.c_str());
  EXPECT_EQ(Red(d3), (Points{{0, 0}}));
}

TEST_F(FontTest, DigitStrips) {
  ASSERT_TRUE(DDCreateFonts(Fonts, FontInfos, 3));
  ASSERT_TRUE(DDCreateDigitSurfaces(DigitSurfaces, DigitSurfaceDefs, 3, Fonts, FontInfos));
  const int sizes[3][2] = {{100, 10}, {160, 16}, {320, 32}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(DigitSurfaces[i].nWidth, sizes[i][0]);
    EXPECT_EQ(DigitSurfaces[i].nHeight, sizes[i][1]);
    EXPECT_EQ(Red(DigitSurfaces[i]).size(), 10u) << i;
  }
  EXPECT_TRUE(Red(DigitSurfaces[1]).count({9 * 16 + 2, 0}));
}

// The installed face behind the system's default face name.
TEST(FontFace, JapaneseFaceWithGdiHeights) {
  EXPECT_EQ(host::FaceFamilyFor("ＭＳ ゴシック"), "IPAGothic");
  EXPECT_EQ(host::FaceFamilyFor("ＭＳ Ｐゴシック"), "IPAPGothic");
  EXPECT_EQ(host::FaceFamilyFor("ＭＳ 明朝"), "IPAMincho");
  EXPECT_EQ(host::FaceFamilyFor(""), "IPAGothic");
  auto src = DDOpenGlyphSource(ja::FontFace59, 16, 0);
  ASSERT_TRUE(src) << "fonts-ipafont-gothic is not installed";
  DDGLYPH a, kana, half;
  ASSERT_TRUE(src->Glyph("\x82\xa0", 2, &a));  // あ
  // The face's ascent plus descent (2203 units over an em of 2048) fills the
  // 16-pixel cell, so its em is 14.9 pixels.
  EXPECT_EQ(a.nAdvance, 15);
  EXPECT_GT(a.nWidth, 8);
  EXPECT_GE(a.nTop, 0);
  EXPECT_LE(a.nTop + a.nHeight, 16);
  EXPECT_TRUE(std::any_of(a.vCoverage.begin(), a.vCoverage.end(), [](uint8_t c) { return c == 255; }));
  ASSERT_TRUE(src->Glyph("\xb1", 1, &half));  // half-width ｱ
  EXPECT_EQ(half.nAdvance, 8);
  ASSERT_TRUE(src->Glyph("\x81\x60", 2, &kana));  // ～
  DDGLYPH none;
  EXPECT_FALSE(src->Glyph("\x80", 1, &none));
  // The proportional face gives a narrow letter less than half a cell.
  auto prop = DDOpenGlyphSource(ja::FontFace60, 16, 0);
  ASSERT_TRUE(prop);
  DDGLYPH i;
  ASSERT_TRUE(prop->Glyph("i", 1, &i));
  EXPECT_LT(i.nAdvance, 8);
}

}  // namespace draw_font_test
