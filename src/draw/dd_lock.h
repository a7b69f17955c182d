#pragma once
// Direct pixel access to a surface for the pixel routines. The record owns
// the lock: leaving a routine by any path unlocks it.
#include <cstdint>

#include "draw/dd_surface.h"

class cSurfaceLock {
 public:
  DDSURFACEDATA* m_lpSD = nullptr;  // the locked record after alias and back-buffer rules
  uint8_t* m_pBits = nullptr;       // first byte of the pixels
  int m_nPitch = 0;                 // row length in pixels
  int m_nBpp = 32;
  int m_nBytesPerPixel = 4;
  int m_nWidth = 0;                 // size of the locked picture
  int m_nHeight = 0;

  cSurfaceLock() = default;
  cSurfaceLock(const cSurfaceLock&) = delete;
  cSurfaceLock& operator=(const cSurfaceLock&) = delete;
  ~cSurfaceLock() { Unlock(); }

  // Locks the whole picture of `sd` (a mirror alias locks the record it
  // aliases; BackBuffer locks VirBackBuffer while the virtual back buffer is
  // on). False, with nothing locked, when the record has no picture.
  bool Lock(DDSURFACEDATA* sd);
  void Unlock();

  uint32_t* Row32(int y) const { return reinterpret_cast<uint32_t*>(m_pBits) + static_cast<size_t>(y) * m_nPitch; }
  // The alpha a write must carry (the back buffer stores 255).
  uint32_t WriteMask() const;
};

struct PALETTEENTRY;

// True for the global back buffer itself in full screen.
bool DDIsPrimaryFullScreen(const DDSURFACEDATA* sd);
// A palette entry as a 16-bit display pixel (DirectDraw); 0 in Direct3D.
uint16_t DDPalToRGB16(const PALETTEENTRY* lpEntry);
