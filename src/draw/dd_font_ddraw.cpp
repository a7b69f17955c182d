// The fonts' DirectDraw paths: Work made at creation (its failure closes the
// program), the serial from the DirectDraw state record, text rendered into
// Work and copied keyed, and the restore of Work and the cache atlases.
#include <algorithm>

#include "core/log.h"
#include "core/exit_status.h"
#include "draw/dd_blit.h"
#include "draw/dd_create.h"
#include "draw/dd_ddraw.h"
#include "draw/dd_fill.h"
#include "draw/dd_font.h"
#include "draw/dd_present.h"
#include "host/close_request.h"

int Font::CreateDirectDraw() {
  // The text colour as the display shows it: at 16 bits the palette holds
  // 5- and 6-bit channels, brought to 8 bits.
  const PALETTEENTRY& pe = PalEntry[m_nPalColor & 0xFF];
  uint32_t r = pe.peRed, g = pe.peGreen, b = pe.peBlue;
  if (nScreenBpp == 16) {
    r = DDScaleUp(r, static_cast<uint32_t>(TexChannels[4]));
    g = DDScaleUp(g, static_cast<uint32_t>(TexChannels[5]));
    b = DDScaleUp(b, static_cast<uint32_t>(TexChannels[6]));
  }
  m_dwColor = 0xFF000000u | r << 16 | g << 8 | b;
  if (!Work.Texture() && !DDCreateSurface(&Work, BackBuffer.nWidth, BackBuffer.nHeight, 1, 0, 0, 0, 0)) {
    TraceLog("DDCreateSurface Font::Work");
    CloseOnError();
    return 0;
  }
  m_nSerial = lpDDCon ? lpDDCon->nFontSerial++ : 0;
  return 1;
}

int Font::DrawTextDirectDraw(DDSURFACEDATA* target, int x, int y, const char* text, int bIcons) {
  if (!Work.Texture()) return 0;
  SIZE s = MeasureText(text);
  int w = std::min(s.cx, Work.nWidth);
  int h = std::min(s.cy, Work.nHeight);
  if (w > 0 && h > 0) {
    // Cached cells go straight to the target; the rest is rendered into Work
    // (cleared to the transparent colour) and copied keyed.
    DDFillRectPal(&Work, 0, 0, w, h, 0);
    DrawStringGdi(&Work, nullptr, 0, 0, target, x, y, text, bIcons);
    DDBlt(target, x, y, w, h, &Work, 0, 0, DDBLT_TRANS);
  }
  if (bIcons) DrawIcons(target, x, y, text);
  return 1;
}

void Font::RestoreDirectDraw() {
  RestoreSurface(Work);
  Work.bLost = 0;  // Work is cleared before every use
  if (m_lpFastFont_Half && m_lpFastFont_Half->Ready()) {
    RestoreSurface(m_lpFastFont_Half->m_sdAtlas);
    BuildHalfCache();
    m_lpFastFont_Half->m_sdAtlas.bLost = 0;
  }
  if (m_lpFastFont_FullAdd && m_lpFastFont_FullAdd->Ready()) {
    RestoreSurface(m_lpFastFont_FullAdd->m_sdAtlas);
    BuildFullCache(1);
    m_lpFastFont_FullAdd->m_sdAtlas.bLost = 0;
  }
}
