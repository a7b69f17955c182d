/*
 * Holds where one picture stands and draws it: Set stores the position, size and lifetime, and
 * Draw counts the lifetime down and blits the surface it is handed.
 */
#include "play/picture.h"

#include "core/dtoi.h"
#include "draw/dd_blit.h"
#include "draw/dd_create.h"
#include "play/scroll_axis.h"

cPicture::~cPicture() { DDReleaseSurface(m_Surface); }

void cPicture::Set(int nId, double x, double y, int w, int h, int bScreenFixed, int nLayer, int nScalePercent,
                   int nDurationMode, int nCountdown, int bCountNoAdvance, int nValueG, int nValueH) {
  m_nId = nId;
  m_dX = x;
  m_dY = y;
  m_nWidth = w;
  m_nHeight = h;
  m_bScreenFixed = bScreenFixed;
  m_nLayer = nLayer;
  m_bScaled = nScalePercent != 100 ? 1 : 0;
  m_nDurationMode = nDurationMode;
  m_nCountdown = nCountdown;
  m_bCountNoAdvance = bCountNoAdvance;
  m_nValueG = nValueG;
  m_nValueH = nValueH;
  m_bLatched = 0;
  // The screen position is taken once, from the scroll at this moment, so later scrolling does not
  // move the picture.
  if (bScreenFixed) {
    m_bLatched = 1;
    m_nScreenX = DtoI(x) - DtoI(PlayScrollX().m_dPos);
    m_nScreenY = DtoI(y) - DtoI(PlayScrollY().m_dPos);
  }
}

int cPicture::Draw(DDSURFACEDATA* target, DDSURFACEDATA* surface, int bNoAdvance) {
  if (m_nDurationMode == 2) {
    // A countdown of 1 shows one frame: it drops to 0 and is drawn, then to -1 and the picture is
    // over.
    if (!bNoAdvance || m_bCountNoAdvance) --m_nCountdown;
    if (m_nCountdown < 0) return 1;
  }
  int x, y;
  if (m_bScreenFixed) {
    x = m_nScreenX;
    y = m_nScreenY;
  } else {
    x = DtoI(m_dX) - DtoI(PlayScrollX().m_dPos);
    y = DtoI(m_dY) - DtoI(PlayScrollY().m_dPos);
  }
  // The countdown has already run, so a picture without a surface still ends on time.
  if (!surface) return 0;
  if (m_bScaled)
    DDStretchBlt(target, x, y, m_nWidth, m_nHeight, surface, 0, 0, surface->nWidth, surface->nHeight, DDBLT_TRANS);
  else
    DDBlt(target, x, y, m_nWidth, m_nHeight, surface, 0, 0, DDBLT_TRANS);
  return 0;
}
