#pragma once
// An image the show-picture command puts at a stage or screen position in one
// of the draw layers, for a time or until it is removed. The picture owns its
// surface.
#include "draw/dd_surface.h"

class cPicture {
 public:
  cPicture() = default;
  cPicture(const cPicture&) = delete;
  cPicture& operator=(const cPicture&) = delete;
  ~cPicture();

  void Set(int nId, double x, double y, int w, int h, int bScreenFixed, int nLayer, int nScalePercent,
           int nDurationMode, int nCountdown, int bCountNoAdvance, int nValueG, int nValueH);
  // One drawn frame from `surface`: 1 when the picture's time is over.
  int Draw(DDSURFACEDATA* target, DDSURFACEDATA* surface, int bNoAdvance);

  int m_nId = 0;
  double m_dX = 0, m_dY = 0;
  int m_nWidth = 0, m_nHeight = 0;
  int m_bScaled = 0;
  int m_nLayer = 0;
  int m_nDurationMode = 0;
  int m_nCountdown = 0;
  int m_bCountNoAdvance = 0;
  int m_bScreenFixed = 0;
  int m_bLatched = 0;
  int m_nScreenX = 0, m_nScreenY = 0;
  int m_nValueG = 0, m_nValueH = 0;
  DDSURFACEDATA m_Surface;  // the image shown
};
