/*
 * Draws Shift-JIS text on surfaces, either by blending glyph coverage pixel by pixel or by
 * blitting cells from cached atlases. Font::Create opens the glyph source first, because the
 * caches are drawn through the same Font::DrawChar as uncached text. DrawText measures the string,
 * chooses between drawing on the target and going through Work, and hands the string to
 * DrawStringGdi, which picks cache or glyph for each character. A null lpDTCon selects the
 * DirectDraw paths. After a device loss the atlases are redrawn before the digit strips, since the
 * strips are drawn with the fonts.
 */
#include "draw/dd_font.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/exit_status.h"
#include "core/log.h"
#include "draw/dd_batch.h"
#include "draw/dd_batch_scope.h"
#include "draw/dd_blit.h"
#include "draw/dd_context.h"
#include "draw/dd_create.h"
#include "draw/dd_ddraw.h"
#include "draw/dd_fill.h"
#include "draw/dd_frame.h"
#include "draw/dd_pixel.h"
#include "draw/dd_services.h"
#include "host/close_request.h"
#include "ja_text.h"

// The list outlives the fonts (a font leaves it when destroyed).
std::vector<Font*> FontList;
Font Fonts[3];
FONTINFO FontInfos[3];
DDSURFACEDATA DigitSurfaces[3];
DDSURFACEINFO DigitSurfaceDefs[3];

namespace {

constexpr int kCentre = 10000;  // a box coordinate that asks for centring

// Bytes of the character at p: 0 at the end, 2 for a lead byte with its
// trail byte, else 1. Never reads past the terminator.
int CharBytes(const char* p) {
  if (*p == '\0') return 0;
  return IsSjisPair(p) ? 2 : 1;
}

// Compares two bytes, so the caller must already know that p starts a two-byte character.
bool IsFullSpace(const char* p) { return std::memcmp(p, ja::FontFullSpace, 2) == 0; }

// Blends a glyph's coverage in `argb` over the picture of `sd` (already
// resolved), clipped to the record's size.
void BlendGlyph(DDSURFACEDATA* sd, int x, int y, const DDGLYPH& g, uint32_t argb) {
  cTexture* t = sd ? sd->Texture() : nullptr;
  // The loops index nWidth x nHeight coverage values, so a shorter buffer is refused here.
  if (!t || g.vCoverage.size() < static_cast<size_t>(g.nWidth) * g.nHeight) return;
  DDBeginScene();
  // The record may be smaller than its texture; a size of zero or less falls back to the texture's
  // own.
  int w = std::min(t->Width(), sd->nWidth > 0 ? sd->nWidth : t->Width());
  int h = std::min(t->Height(), sd->nHeight > 0 ? sd->nHeight : t->Height());
  uint32_t mask = t->WriteMask();
  // Positions are 64-bit so that a large x or y plus the glyph offset cannot overflow before
  // clipping.
  int64_t ox = int64_t{x} + g.nLeft;
  int64_t oy = int64_t{y} + g.nTop;
  if (!lpDTCon) {
    // The display format: the glyph's solid part in the display's own value.
    DDPlotCoverage(*t, w, h, ox, oy, g.vCoverage.data(), g.nWidth, g.nHeight,
                   DDRGBToPixel(ddpx::R(argb), ddpx::G(argb), ddpx::B(argb)));
    return;
  }
  for (int j = 0; j < g.nHeight; ++j) {
    int64_t py = oy + j;
    if (py < 0 || py >= h) continue;
    uint32_t* row = t->Row32(static_cast<int>(py));
    for (int i = 0; i < g.nWidth; ++i) {
      int64_t px = ox + i;
      if (px < 0 || px >= w) continue;
      uint32_t cov = g.vCoverage[static_cast<size_t>(j) * g.nWidth + i];
      if (cov == 0) continue;
      // Coverage scales the colour's alpha, so partly covered edge pixels mix with what the row
      // already holds.
      uint32_t s = ddpx::Argb(ddpx::Mul(cov, ddpx::A(argb)), ddpx::R(argb), ddpx::G(argb), ddpx::B(argb));
      row[px] = ddpx::BlendOver(s, row[px]) | mask;
    }
    // The columns are clamped to the bounds the loop used: a glyph 10 wide at ox -3 passes 0 to 7.
    t->Reduce(static_cast<int>(py), static_cast<int>(std::max<int64_t>(ox, 0)),
              static_cast<int>(std::min<int64_t>(ox + g.nWidth, w)));
  }
}

// Runs `draw` inside a draw batch of its own, keeping a batch the caller has
// open: its queued blits wait, untouched, until the caller ends it.
template <typename F>
void InOwnBatch(F&& draw) {
  if (!lpDTCon) {
    draw();
    return;
  }
  DTDRAWQUEUE outer;
  bool nested = DrawQueue.bOn != 0;
  if (nested) {
    outer = std::move(DrawQueue);
    DrawQueue = DTDRAWQUEUE();
  }
  DDBeginBatch(0);
  draw();
  DDEndBatch();
  // Must follow DDEndBatch, which works on the global queue; restoring earlier would mix the
  // caller's blits with those of draw.
  if (nested) DrawQueue = std::move(outer);
}

// Releases a record the fonts own. With the renderer down (at the end of the
// run) the texture list is gone already: only the record's own part is freed.
void ReleaseOwned(DDSURFACEDATA* sd) {
  if (lpDTCon || lpDDCon) {
    DDReleaseSurfaceData(sd);
    return;
  }
  // Once the pointer is null, a repeated call here deletes nothing; ~Font runs Destroy again after
  // DDReleaseFonts.
  delete sd->lpDT;
  sd->lpDT = nullptr;
}

// A row number out of range gives null, which DrawWindow and DrawIcons take as nothing to draw.
DDSURFACEDATA* SurfaceRow(int n) { return n >= 0 && n < kSurfaceCount ? &Surfaces[n] : nullptr; }

// Globals of one source file are constructed in order of definition, so this object has to stay
// below FontInfos and DigitSurfaceDefs, which its constructor fills.
struct FontTableInit {
  FontTableInit() { InitFontInfos(); }
} gFontTableInit;

}  // namespace

void InitFontInfos() {
  struct Row {
    int height, cell, line;
  };
  constexpr Row rows[3] = {{9, 10, 10}, {16, 16, 16}, {30, 32, 32}};
  // Create only tests the mode for zero, so 2 builds caches just as 1 does, and the third font
  // goes without.
  constexpr int modes[3] = {2, 2, 0};
  for (int i = 0; i < 3; ++i) {
    FONTINFO& f = FontInfos[i];
    // Starting from a default row clears what an earlier call or a change left behind and keeps
    // nWidth at 0.
    f = FONTINFO();
    std::snprintf(f.szFace, sizeof f.szFace, "%s", ja::FontFace59);
    f.nHeight = rows[i].height;
    f.nCellWidth = rows[i].cell;
    f.nLineHeight = rows[i].line;
    f.nColor = 241;
    f.nSkin = 45;
    f.nFrameWidth = 1;
    f.nFrameColor = 240;
    f.nIconSheet = 50;
    f.nCacheMode = modes[i];
  }
  for (auto& d : DigitSurfaceDefs) d.Set("", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

// The newline is not counted, so callers step by the length plus one: "ab\ncd" gives 2. A plain
// byte scan is enough because a Shift-JIS trail byte is never a newline.
int GetLineLength(const char* text) {
  if (!text) return 0;
  int n = 0;
  while (text[n] != '\0' && text[n] != '\n') ++n;
  return n;
}

// ---------------------------------------------------------------------------
// Glyph caches

cFastFont::cFastFont(int nKind, int nCellWidth, int nCellHeight, int nPerRow, int nRows)
    : m_nKind(nKind),
      m_nCellWidth(nCellWidth),
      m_nCellHeight(nCellHeight),
      m_nPerRow(std::max(nPerRow, 0)),
      m_nRows(std::max(nRows, 0)),
      m_nCapacity(m_nPerRow * m_nRows) {
  // With unusable dimensions no atlas is made; Ready then reports false, which Create treats as a
  // failure.
  if (m_nCellWidth > 0 && m_nCellHeight > 0 && m_nCapacity > 0)
    DDCreateSurface(&m_sdAtlas, m_nCellWidth * m_nPerRow, m_nCellHeight * m_nRows, 1, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0);
}

cFastFont::~cFastFont() { ReleaseOwned(&m_sdAtlas); }

// Only reserves a cell and records its place; the picture is drawn later by RenderCacheChar or
// BuildFullCache. The capacity test also rules out a zero m_nPerRow before the divisions.
int cFastFont::AddChar(const char* ch) {
  if (m_nCount >= m_nCapacity || !ch) return 0;
  Entry e;
  int n = CharBytes(ch);
  // szChar starts zeroed, so a single-byte character keeps 0 as its second byte; Find and
  // BuildFullCache rely on that.
  std::memcpy(e.szChar, ch, static_cast<size_t>(n));
  e.nCell = m_nCount;
  // Cells fill row by row: with 32 per row and 16 x 16 cells, cell 33 sits at x 16, y 16.
  e.x = (m_nCount % m_nPerRow) * m_nCellWidth;
  e.y = (m_nCount / m_nPerRow) * m_nCellHeight;
  m_vList.push_back(e);
  ++m_nCount;
  return 1;
}

void cFastFont::DrawCell(DDSURFACEDATA* target, int x, int y, int nCell, int nFlags) {
  // Checked against the capacity, not m_nCount: the half-width cache is addressed by byte value
  // and never adds entries, so its count stays 0.
  if (m_nPerRow <= 0 || nCell < 0 || nCell >= m_nCapacity) return;
  DDBlt(target, x, y, m_nCellWidth, m_nCellHeight, &m_sdAtlas, (nCell % m_nPerRow) * m_nCellWidth,
        (nCell / m_nPerRow) * m_nCellHeight, nFlags);
}

int cFastFont::Find(const char* ch) const {
  for (const Entry& e : m_vList)
    if (e.szChar[0] == ch[0] && e.szChar[1] == ch[1]) return e.nCell;
  return -1;
}

int cFastFont::DrawChar(DDSURFACEDATA* target, int x, int y, const char* ch, int nFlags) {
  int c = Find(ch);
  if (c < 0) return 0;
  DrawCell(target, x, y, c, nFlags);
  return 1;
}

// ---------------------------------------------------------------------------
// Fonts

Font::~Font() { Destroy(); }

void Font::Destroy() {
  delete m_lpFastFont_Half;
  delete m_lpFastFont_FullAdd;
  m_lpFastFont_Half = nullptr;
  m_lpFastFont_FullAdd = nullptr;
  m_lpGlyphs.reset();
  ReleaseOwned(&Work);
  // Removing a font that is not listed changes nothing, so Destroy also works on a font that was
  // never created.
  FontList.erase(std::remove(FontList.begin(), FontList.end(), this), FontList.end());
  m_bCenter = 0;
  m_bIcon = 0;
  m_nCacheMode = 0;
}

int Font::Create(const FONTINFO& row) {
  // Points into the row, not at a copy, so the row must stay alive as long as the face name is
  // read.
  m_lpFace = row.szFace;
  m_nWidth = row.nWidth;
  m_nHeight = row.nHeight;
  m_nCellWidth = std::max(row.nCellWidth, 0);
  m_nLineHeight = std::max(row.nLineHeight, 0);
  m_nPalColor = row.nColor;
  // The palette is read once, here or in CreateDirectDraw; text keeps this colour after a palette
  // change until the font is created again.
  const PALETTEENTRY& pe = PalEntry[row.nColor & 0xFF];
  m_dwColor = 0xFF000000u | uint32_t{pe.peRed} << 16 | uint32_t{pe.peGreen} << 8 | pe.peBlue;
  m_lpSkin = SurfaceRow(row.nSkin);
  m_nFrameWidth = row.nFrameWidth;
  m_nFrameColor = row.nFrameColor;
  m_lpIcons = SurfaceRow(row.nIconSheet);
  // DirectDraw text is the platform's plain text output on a surface: hinted,
  // black-and-white glyphs, so one-pixel stems stay whole at small sizes.
  m_lpGlyphs = DDOpenGlyphSource(m_lpFace, m_nHeight, m_nWidth, !lpDTCon);
  if (lpDTCon) {
    // Text into a texture the device cannot render to goes through Work; a
    // failure leaves Work empty and such text undrawn.
    if (!Work.Texture()) DDCreateSurface(&Work, BackBuffer.nWidth, BackBuffer.nHeight, 1, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0);
    m_nSerial = lpDTCon->nFontSerial++;
  } else if (!CreateDirectDraw()) {
    return 0;
  }
  // A font created a second time keeps its single place in the list, so a restore visits it once.
  if (std::find(FontList.begin(), FontList.end(), this) == FontList.end()) FontList.push_back(this);
  m_nCacheMode = row.nCacheMode;

  // Old caches were laid out for the previous cell size and drawn in the previous colour, so
  // creating again starts afresh.
  delete m_lpFastFont_Half;
  delete m_lpFastFont_FullAdd;
  m_lpFastFont_Half = nullptr;
  m_lpFastFont_FullAdd = nullptr;
  if (m_nCacheMode == 0) return 1;
  // Both sizes are divisors below. A proportional font with a cache mode still counts as created
  // and is drawn glyph by glyph.
  if (m_nCellWidth <= 0 || m_nLineHeight <= 0) {
    TraceLog(ja::FontCellsUnset);
    return 1;
  }
  // 16 x 16 gives 256 cells, one for each byte value.
  m_lpFastFont_Half = new cFastFont(0, m_nCellWidth, m_nLineHeight, 16, 16);
  if (!m_lpFastFont_Half->Ready()) {
    TraceLog("m_lpFastFont_Half Err");
    delete m_lpFastFont_Half;
    m_lpFastFont_Half = nullptr;
    CloseOnError();
    return 0;
  }
  int perRow, rows;
  if (lpDTCon) {
    // The atlas is held to 1024 pixels and 32 cells a side: 10-pixel cells would allow 102, so 32
    // are used, giving 1024 characters.
    perRow = std::min(1024 / m_nCellWidth, 32);
    rows = std::min(1024 / m_nLineHeight, 32);
  } else {
    // Here the atlas never exceeds the back buffer: 640 x 480 with 16-pixel cells gives 32 x 30,
    // or 960 characters.
    perRow = std::min(BackBuffer.nWidth / m_nCellWidth, 32);
    rows = std::min(BackBuffer.nHeight / m_nLineHeight, 30);
  }
  m_lpFastFont_FullAdd = new cFastFont(1, m_nCellWidth, m_nLineHeight, perRow, rows);
  if (!m_lpFastFont_FullAdd->Ready()) {
    TraceLog("m_lpFastFont_FullAdd Err");
    delete m_lpFastFont_FullAdd;
    m_lpFastFont_FullAdd = nullptr;
    CloseOnError();
    return 0;
  }
  BuildHalfCache();
  BuildFullCache(0);
  return 1;
}

// Counts characters, not bytes, because the drawing advances one cell for either width. With 16 x
// 16 cells "ab\nabc" measures 48 x 32. An empty text still counts as one line, and a trailing
// newline adds another.
void Font::FontTextExtent(SIZE* size, const char* text) const {
  if (!size) return;
  size->cx = size->cy = 0;
  if (!text) return;
  int longest = 0, lines = 0;
  std::string line;
  const char* p = text;
  for (;;) {
    int len = GetLineLength(p);
    // SjisCharCount gets a terminated string, so each line is copied out of the text first.
    line.assign(p, static_cast<size_t>(len));
    longest = std::max(longest, SjisCharCount(line.c_str()));
    ++lines;
    if (p[len] == '\0') break;
    p += len + 1;
  }
  size->cx = longest * m_nCellWidth;
  size->cy = lines * m_nLineHeight;
}

void Font::GetTextSize(SIZE* size, void*, const char* text) {
  if (!size) return;
  size->cx = size->cy = 0;
  if (!text) return;
  int widest = 0, lines = 0;
  const char* p = text;
  for (;;) {
    int len = GetLineLength(p);
    int w = 0;
    for (int i = 0; i < len;) {
      // Limited to the bytes left in the line, so a character cannot run past its end.
      int n = std::min(CharBytes(p + i), len - i);
      DDGLYPH g;
      // A character without a glyph adds no width, just as DrawStringGdi leaves the pen where it
      // is.
      if (m_lpGlyphs && m_lpGlyphs->Glyph(p + i, n, &g)) w += g.nAdvance;
      i += n;
    }
    widest = std::max(widest, w);
    ++lines;
    if (p[len] == '\0') break;
    p += len + 1;
  }
  size->cx = widest;
  size->cy = lines * m_nLineHeight;
}

// Chooses by the same cell-width test as DrawStringGdi; DrawText clears and copies only this
// extent, so the two must agree.
SIZE Font::MeasureText(const char* text) {
  SIZE s;
  if (m_nCellWidth > 0) FontTextExtent(&s, text);
  else GetTextSize(&s, nullptr, text);
  return s;
}

void Font::DrawChar(DDSURFACEDATA* render, void*, int x, int y, const char* ch, int nBytes) {
  DDGLYPH g;
  if (!render || !m_lpGlyphs || !m_lpGlyphs->Glyph(ch, nBytes, &g)) return;
  int px, py;
  // Centring puts the middle of the advance on the middle of the cell: advance 8 in a 16-pixel
  // cell starts at x + 4. Otherwise single bytes get a small inset: a 16 x 16 cell gives x + 2, y
  // + 0, and a 10 x 10 cell gives x + 1, y - 1.
  if (m_bCenter) {
    px = x + m_nCellWidth / 2 - g.nAdvance / 2;
    py = y + m_nLineHeight / 2 - m_nHeight / 2;
  } else if (nBytes == 1) {
    px = x + m_nCellWidth / 8;
    py = y + m_nLineHeight / 16 - 1;
  } else {
    px = x;
    py = y;
  }
  BlendGlyph(render, px, py, g, m_dwColor);
}

void Font::RenderCacheChar(int nCell, const char* ch) {
  cFastFont* c = m_lpFastFont_FullAdd;
  if (!c || c->m_nPerRow <= 0 || !m_lpGlyphs) return;
  // Drawn as the rebuild draws it, so a cell looks the same either way.
  DrawChar(&c->m_sdAtlas, nullptr, (nCell % c->m_nPerRow) * c->m_nCellWidth, (nCell / c->m_nPerRow) * c->m_nCellHeight,
           ch, 2);
}

// Glyphs go to render at x0, y0 and cached cells to target at tx, ty. The DirectDraw path passes
// Work and the real target, so one string may be split between them until Work is copied over; the
// other callers pass the same surface twice.
void Font::DrawStringGdi(DDSURFACEDATA* render, void* hdc, int x0, int y0, DDSURFACEDATA* target, int tx, int ty,
                         const char* text, int bIcons) {
  if (!render || !text) return;
  bool caches = HasCaches() && !m_bNoCaches && target;
  DDInBatch([&] {
    // Icons do not apply to proportional text: lower-case letters are drawn as glyphs whatever
    // bIcons says, and DrawIcons returns early for such fonts.
    if (m_nCellWidth <= 0) {
      // Proportional: each line at the pen, moved by the glyph advances.
      const char* p = text;
      for (int line = 0;; ++line) {
        int len = GetLineLength(p);
        int pen = x0;
        for (int i = 0; i < len;) {
          int n = std::min(CharBytes(p + i), len - i);
          DDGLYPH g;
          if (m_lpGlyphs && m_lpGlyphs->Glyph(p + i, n, &g)) {
            BlendGlyph(render, pen, y0 + line * m_nLineHeight, g, m_dwColor);
            pen += g.nAdvance;
          }
          i += n;
        }
        if (p[len] == '\0') break;
        p += len + 1;
      }
      // Leaves only the lambda; DDInBatch still gets control back.
      return;
    }
    int col = 0, row = 0;
    for (const char* p = text; *p;) {
      int n = CharBytes(p);
      auto c = static_cast<unsigned char>(*p);
      if (n == 1) {
        if (c == '\n') {
          col = 0;
          row += m_nLineHeight;
          ++p;
          continue;
        }
        if (c == ' ' || (bIcons && c >= 'a' && c <= 'z')) {
          // only advances (an icon letter is drawn with the icons)
        } else if (caches) {
          // The byte value is the cell number, as BuildHalfCache laid the atlas out.
          m_lpFastFont_Half->DrawCell(target, tx + col, ty + row, c, DDBLT_TRANS);
        } else {
          DrawChar(render, hdc, x0 + col, y0 + row, p, 1);
        }
      } else if (IsFullSpace(p) || !caches) {
        // A full-width space bypasses the atlas here, so it does not use up a cell.
        DrawChar(render, hdc, x0 + col, y0 + row, p, 2);
      } else if (!m_lpFastFont_FullAdd->DrawChar(target, tx + col, ty + row, p, DDBLT_TRANS)) {
        // On first use a character gets a cell, is rendered into it and then blitted. Cells are
        // not given up again, so once the atlas is full each further new character is rendered as
        // a glyph every time.
        if (m_lpFastFont_FullAdd->AddChar(p)) {
          RenderCacheChar(m_lpFastFont_FullAdd->m_nCount - 1, p);
          m_lpFastFont_FullAdd->DrawChar(target, tx + col, ty + row, p, DDBLT_TRANS);
        } else {
          DrawChar(render, hdc, x0 + col, y0 + row, p, 2);
        }
      }
      // Single-byte and double-byte characters both take one full cell.
      col += m_nCellWidth;
      p += n;
    }
  });
}

// Walks the text with the same column and row steps as DrawStringGdi, so each icon lands in the
// gap left for its letter.
void Font::DrawIcons(DDSURFACEDATA* target, int x, int y, const char* text) {
  if (!m_bIcon || !m_lpIcons || !m_lpIcons->Texture() || m_nCellWidth <= 0 || !text) return;
  DDInBatch([&] {
    int col = 0, row = 0;
    for (const char* p = text; *p;) {
      int n = CharBytes(p);
      auto c = static_cast<unsigned char>(*p);
      if (n == 1 && c == '\n') {
        col = 0;
        row += m_nLineHeight;
      } else {
        // The icons lie side by side in letter order: with 16-pixel cells 'c' is copied from x 32
        // of the sheet.
        if (n == 1 && c >= 'a' && c <= 'z')
          DDBlt(target, x + col, y + row, m_nCellWidth, m_nLineHeight, m_lpIcons, (c - 'a') * m_nCellWidth, 0,
                DDBLT_TRANS);
        col += m_nCellWidth;
      }
      p += n;
    }
  });
}

int Font::DrawText(DDSURFACEDATA* target, int x, int y, const char* text, int bNoIcons) {
  if (!target || !text) return 0;
  int icons = m_bIcon && !bNoIcons ? 1 : 0;
  if (!lpDTCon) return DrawTextDirectDraw(target, x, y, text, icons);
  DDSURFACEDATA* t = target;
  // Only the local pointer is redirected; the caller's record stays the same.
  DDResolveAlias(&t);
  DDRedirectBackBuffer(&t);
  if (!t->lpDT || !t->Texture()) return 0;
  if (t->lpDT->bRenderTarget) {
    DrawStringGdi(t, nullptr, x, y, t, x, y, text, icons);
    if (icons) DrawIcons(t, x, y, text);
    return 1;
  }
  // The device cannot render into this texture: draw into Work, then copy
  // the text's area keyed.
  if (!Work.Texture()) return 0;
  SIZE s = MeasureText(text);
  // Text larger than Work is cut at its right and bottom edges; an empty extent counts as success
  // with nothing drawn.
  int w = std::min(s.cx, Work.nWidth);
  int h = std::min(s.cy, Work.nHeight);
  if (w <= 0 || h <= 0) return 1;
  // Work must hold the finished text before the blit below reads it, so its drawing gets a batch
  // that ends first.
  InOwnBatch([&] {
    DDFillRectPal(&Work, 0, 0, w, h, 0);
    DrawStringGdi(&Work, nullptr, 0, 0, &Work, 0, 0, text, icons);
    if (icons) DrawIcons(&Work, 0, 0, text);
  });
  DDBlt(t, x, y, w, h, &Work, 0, 0, DDBLT_TRANS);
  return 1;
}

int Font::Printf(DDSURFACEDATA* target, int x, int y, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  // A null format draws an empty string instead of reaching the formatter.
  std::string s = fmt ? VStrFWhole(fmt, ap) : std::string();
  va_end(ap);
  return DrawText(target, x, y, s.c_str());
}

void Font::DrawWindow(DDSURFACEDATA* target, int x, int y, int w, int h) {
  if (!m_lpSkin) return;
  // Centring is relative to the size of the skin surface, not of the target.
  if (x == kCentre) x = m_lpSkin->nWidth / 2 - w / 2;
  if (y == kCentre) y = m_lpSkin->nHeight / 2 - h / 2;
  DDDrawWindow(target, x, y, w, h, m_lpSkin, m_nFrameWidth, static_cast<uint32_t>(m_nFrameColor));
}

void Font::DrawTextBox(DDSURFACEDATA* target, int x, int y, int w, int h, const char* text, int nMargin) {
  if (!text) return;
  SIZE s = MeasureText(text);
  // The margin is added once, for the left side, because the text starts at x + nMargin; the
  // height gets none.
  if (w == 0) w = nMargin + s.cx;
  if (h == 0) h = s.cy;
  // Centring is resolved here as well because the text needs the same corner as the window: a skin
  // 640 wide and a box 200 wide give x 220.
  if (m_lpSkin) {
    if (x == kCentre) x = m_lpSkin->nWidth / 2 - w / 2;
    if (y == kCentre) y = m_lpSkin->nHeight / 2 - h / 2;
  }
  DrawWindow(target, x, y, w, h);
  DrawText(target, x + nMargin, y, text);
}

void Font::DrawTextBoxColor(DDSURFACEDATA* target, int x, int y, int w, int h, const char* text, int nMargin,
                            uint32_t) {
  DrawTextBox(target, x, y, w, h, text, nMargin);
}

// Works as DrawTextBox does with a margin of 0, after formatting the text.
void Font::PrintfBox(DDSURFACEDATA* target, int x, int y, int w, int h, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string s = fmt ? VStrFWhole(fmt, ap) : std::string();
  va_end(ap);
  SIZE ext = MeasureText(s.c_str());
  if (w == 0) w = ext.cx;
  if (h == 0) h = ext.cy;
  if (m_lpSkin) {
    if (x == kCentre) x = m_lpSkin->nWidth / 2 - w / 2;
    if (y == kCentre) y = m_lpSkin->nHeight / 2 - h / 2;
  }
  DrawWindow(target, x, y, w, h);
  DrawText(target, x, y, s.c_str());
}

void Font::BuildHalfCache() {
  cFastFont* c = m_lpFastFont_Half;
  if (!c || !c->Ready()) return;
  // Glyphs are blended over what is there, so the atlas is cleared first; colour 0 also leaves the
  // cells of skipped bytes transparent.
  DDFillSurfacePal(&c->m_sdAtlas, 0);
  // Every byte 16-255 in its own cell, so that cell n shows byte n; lead
  // bytes are drawn alone, never paired with their neighbours.
  m_bNoCaches = 1;
  for (int n = 16; n < 256; ++n) {
    char ch[2] = {static_cast<char>(n), '\0'};
    if (n == ' ' || n == '\n') continue;
    // Byte 65 goes to column 1, row 4, where DrawCell looks for cell 65 in an atlas 16 cells wide.
    DrawChar(&c->m_sdAtlas, nullptr, (n % 16) * c->m_nCellWidth, (n / 16) * c->m_nCellHeight, ch, 1);
  }
  m_bNoCaches = 0;
}

// A rebuild keeps the entry list and redraws each character in its old cell, so those added while
// drawing text come back too. The first build also enters the fixed characters, as far as the
// capacity allows.
void Font::BuildFullCache(int bRebuild) {
  cFastFont* c = m_lpFastFont_FullAdd;
  if (!c || !c->Ready()) return;
  if (!bRebuild) {
    for (const char* p = ja::FontFixedChars; *p && c->m_nCount < c->m_nCapacity; p += CharBytes(p))
      c->AddChar(p);
  }
  DDFillSurfacePal(&c->m_sdAtlas, 0);
  m_bNoCaches = 1;
  for (const cFastFont::Entry& e : c->m_vList) DrawChar(&c->m_sdAtlas, nullptr, e.x, e.y, e.szChar, e.szChar[1] ? 2 : 1);
  m_bNoCaches = 0;
}

void Font::Restore() {
  if (!lpDTCon) {
    RestoreDirectDraw();
    return;
  }
  // Only lost atlases are redrawn, and the mark is cleared afterwards. Work needs no redraw, since
  // DrawText clears the area it uses each time.
  if (m_lpFastFont_Half && m_lpFastFont_Half->m_sdAtlas.bLost) {
    BuildHalfCache();
    m_lpFastFont_Half->m_sdAtlas.bLost = 0;
  }
  if (m_lpFastFont_FullAdd && m_lpFastFont_FullAdd->m_sdAtlas.bLost) {
    BuildFullCache(1);
    m_lpFastFont_FullAdd->m_sdAtlas.bLost = 0;
  }
}

// ---------------------------------------------------------------------------
// The three fonts and their digit strips

int DDCreateFonts(Font* fonts, const FONTINFO* rows, int nCount) {
  if (!fonts || !rows) return 0;
  // Stops at the first failure; fonts created before it stay created and listed.
  for (int i = 0; i < nCount; ++i)
    if (!fonts[i].Create(rows[i])) return 0;
  return 1;
}

// Each digit fills one cell, so in a fixed-cell font digit d starts at d x cell width, the layout
// DDDrawNumber reads. With 16-pixel cells the 7 is at x 112.
void DDDrawDigits(DDSURFACEDATA* sd, Font* font) {
  if (!sd || !font) return;
  DDFillSurfacePal(sd, 0);
  font->DrawText(sd, 0, 0, "0123456789");
}

// The fonts must have been created already, because each strip is drawn as soon as its surface
// exists.
int DDCreateDigitSurfaces(DDSURFACEDATA* surfaces, DDSURFACEINFO* infos, int nCount, Font* fonts,
                          const FONTINFO* rows) {
  if (!surfaces || !infos || !fonts || !rows) return 0;
  for (int i = 0; i < nCount; ++i) {
    if (!DDCreateSurface(&surfaces[i], rows[i].nCellWidth * 10, rows[i].nLineHeight, infos[i].bColorKey,
                         infos[i].nDDMemory, infos[i].nDTMemory, 0, 0))
      return 0;
    DDDrawDigits(&surfaces[i], &fonts[i]);
  }
  return 1;
}

void DDRestoreFontsAndDigits() {
  // Fonts come first: the digits below are drawn through their caches, which must be whole again
  // by then.
  for (Font* f : FontList) f->Restore();
  for (int i = 0; i < 3; ++i) {
    if (DigitSurfaces[i].bLost) {
      DDDrawDigits(&DigitSurfaces[i], &Fonts[i]);
      DigitSurfaces[i].bLost = 0;
    }
  }
}

// Has to run before DDReleaseFonts, which deletes the caches counted here.
void DDReportFontCaches() {
  if (!lpDTCon && !lpDDCon) return;
  if (Font10.m_lpFastFont_FullAdd) ReportLog("Font10 : %d", Font10.m_lpFastFont_FullAdd->m_nCount);
  if (Font16.m_lpFastFont_FullAdd) ReportLog("Font16 : %d", Font16.m_lpFastFont_FullAdd->m_nCount);
}

void DDReleaseFonts() {
  for (Font& f : Fonts) f.Destroy();
  for (DDSURFACEDATA& sd : DigitSurfaces) ReleaseOwned(&sd);
}

void DDInstallFontHooks() { DDSetFontRestoreHandler(DDRestoreFontsAndDigits); }

void DDDrawFpsText(int showFps, const char* text) {
  // Plain in the first font, or boxed in the second.
  if (showFps == 2) {
    Font10.Printf(&BackBuffer, 549, 469, "%s", text);
  } else {
    // Zero width and height make the box fit the text.
    Font16.PrintfBox(&BackBuffer, 495, 463, 0, 0, "%s", text);
  }
}
