#pragma once
// Text fonts: Shift-JIS text in one palette colour, proportional or in fixed
// cells, with glyph caches, window boxes, icon letters, and the digit strips
// of the number drawing.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/text.h"
#include "draw/dd_glyph.h"
#include "draw/dd_surface.h"

// One font description row.
struct FONTINFO {
  char szFace[256] = {};
  int nWidth = 0;        // 0 lets the face choose
  int nHeight = 0;       // cell height of the face, pixels
  int nCellWidth = 0;    // 0: proportional text
  int nLineHeight = 0;
  int nColor = 0;        // palette number
  int nSkin = 0;         // window-skin row of Surfaces
  int nFrameWidth = 0;
  int nFrameColor = 0;   // palette number
  int nIconSheet = 0;    // icon-sheet row of Surfaces
  int nCacheMode = 0;    // 0 no caches, 1 caches, 2 the renderer's setting
};

struct SIZE {
  int cx = 0;
  int cy = 0;
};

// A glyph cache: an atlas of cells and the characters placed in it.
class cFastFont {
 public:
  struct Entry {
    char szChar[3] = {};
    int nCell = 0;
    int x = 0;
    int y = 0;
  };

  int m_nKind = 0;  // 0 single-byte, 1 double-byte
  int m_nCellWidth = 0;
  int m_nCellHeight = 0;
  int m_nPerRow = 0;
  int m_nRows = 0;
  int m_nCapacity = 0;
  DDSURFACEDATA m_sdAtlas;
  std::vector<Entry> m_vList;
  int m_nCount = 0;

  cFastFont(int nKind, int nCellWidth, int nCellHeight, int nPerRow, int nRows);
  ~cFastFont();
  cFastFont(const cFastFont&) = delete;
  cFastFont& operator=(const cFastFont&) = delete;

  // True when the atlas has a picture.
  bool Ready() const { return m_sdAtlas.Texture() != nullptr; }
  // 1 (the cell number is the new count - 1), or 0 when full.
  int AddChar(const char* ch);
  void DrawCell(DDSURFACEDATA* target, int x, int y, int nCell, int nFlags);
  // 1 when the character is cached and drawn, 0 when not cached.
  int DrawChar(DDSURFACEDATA* target, int x, int y, const char* ch, int nFlags);
  // The cell of a cached two-byte character, or -1.
  int Find(const char* ch) const;
};

class Font {
 public:
  int m_nSerial = 0;
  std::unique_ptr<cGlyphSource> m_lpGlyphs;  // the face (the D3DX font's stand-in)
  const char* m_lpFace = nullptr;
  int m_nWidth = 0;
  int m_nHeight = 0;
  int m_nCellWidth = 0;
  int m_nLineHeight = 0;
  int m_nPalColor = 0;
  uint32_t m_dwColor = 0;
  int m_bCenter = 0;
  DDSURFACEDATA Work;
  DDSURFACEDATA* m_lpSkin = nullptr;
  int m_nFrameWidth = 0;
  int m_nFrameColor = 0;
  DDSURFACEDATA* m_lpIcons = nullptr;
  int m_bIcon = 0;
  int m_nCacheMode = 0;
  cFastFont* m_lpFastFont_Half = nullptr;
  cFastFont* m_lpFastFont_FullAdd = nullptr;

  Font() = default;
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // Makes the font from a row; 0 when a cache cannot be made (the program is
  // asked to close).
  int Create(const FONTINFO& row);
  // Frees the face, the caches and Work; the font can be created again.
  void Destroy();

  int DrawText(DDSURFACEDATA* target, int x, int y, const char* text, int bNoIcons = 0);
  // Data text goes in as an argument ("%s"), never as the format.
  int Printf(DDSURFACEDATA* target, int x, int y, const char* fmt, ...) TW_PRINTF(5, 6);
  void DrawWindow(DDSURFACEDATA* target, int x, int y, int w, int h);
  void DrawTextBox(DDSURFACEDATA* target, int x, int y, int w, int h, const char* text, int nMargin);
  void DrawTextBoxColor(DDSURFACEDATA* target, int x, int y, int w, int h, const char* text, int nMargin,
                        uint32_t dwUnused);
  void PrintfBox(DDSURFACEDATA* target, int x, int y, int w, int h, const char* fmt, ...) TW_PRINTF(7, 8);

  // Width of the widest line by glyph advances, lines x line height.
  void GetTextSize(SIZE* size, void* hdc, const char* text);
  // Fixed cells: the longest line's character count x cell width, by lines x
  // line height.
  void FontTextExtent(SIZE* size, const char* text) const;
  void DrawIcons(DDSURFACEDATA* target, int x, int y, const char* text);
  void BuildHalfCache();
  void BuildFullCache(int bRebuild);
  void Restore();

  // Draws one character into `render` (1 or 2 bytes).
  void DrawChar(DDSURFACEDATA* render, void* hdc, int x, int y, const char* ch, int nBytes);
  void DrawStringGdi(DDSURFACEDATA* render, void* hdc, int x0, int y0, DDSURFACEDATA* target, int tx, int ty,
                     const char* text, int bIcons);

  bool HasCaches() const { return m_lpFastFont_Half && m_lpFastFont_FullAdd; }
  // The text's extent as the drawing measures it: fixed cells or advances.
  SIZE MeasureText(const char* text);

 private:
  int m_bNoCaches = 0;  // set while the caches themselves are being drawn
  void RenderCacheChar(int nCell, const char* ch);
  // The DirectDraw profile's paths (dd_font_ddraw.cpp): Work and the serial
  // at creation, the text path, and the restore of Work and the caches.
  int CreateDirectDraw();
  int DrawTextDirectDraw(DDSURFACEDATA* target, int x, int y, const char* text, int bIcons);
  void RestoreDirectDraw();
};

// The three fonts, consecutive, and their description rows.
extern Font Fonts[3];
inline Font& Font10 = Fonts[0];
inline Font& Font16 = Fonts[1];
inline Font& Font32 = Fonts[2];
extern FONTINFO FontInfos[3];
// Every font created, in creation order (the device-loss restore walks it).
extern std::vector<Font*> FontList;
// One strip of the digits 0-9 per font, and their description rows.
extern DDSURFACEDATA DigitSurfaces[3];
extern DDSURFACEINFO DigitSurfaceDefs[3];

// Fills FontInfos with the system's three rows (runs before the program's
// entry; callable again).
void InitFontInfos();
int DDCreateFonts(Font* fonts, const FONTINFO* rows, int nCount);
int DDCreateDigitSurfaces(DDSURFACEDATA* surfaces, DDSURFACEINFO* infos, int nCount, Font* fonts,
                          const FONTINFO* rows);
void DDDrawDigits(DDSURFACEDATA* sd, Font* font);
// Bytes up to a newline or the end.
int GetLineLength(const char* text);
// The restore after a device loss: every font's caches, then the digit strips.
void DDRestoreFontsAndDigits();
// The shell's end of run: the cache counts to the report log, and the release
// of the fonts and their digit strips.
void DDReportFontCaches();
void DDReleaseFonts();
// Points the device-loss restore at DDRestoreFontsAndDigits (once the fonts exist).
void DDInstallFontHooks();
// The frame-rate text of the ShowFps setting: 2 plain in the first font,
// otherwise boxed in the second.
void DDDrawFpsText(int showFps, const char* text);
