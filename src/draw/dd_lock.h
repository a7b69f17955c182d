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
  // What a pixel word holds: 32 for ARGB textures; under DirectDraw the
  // display depth (8: a palette index, 16: R5G6B5, 24/32: 0x00RRGGBB).
  int m_nBpp = 32;
  // Every pixel is stored as one 32-bit word, whatever m_nBpp says.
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
  // True for a DirectDraw source pixel that is the transparent colour.
  static bool IsTransparentDD(uint32_t px);
  // The alpha a write must carry (the back buffer stores 255).
  uint32_t WriteMask() const;
};

struct PALETTEENTRY;

// True for the global back buffer itself in full screen.
bool DDIsPrimaryFullScreen(const DDSURFACEDATA* sd);
// A palette entry as a 16-bit display pixel (DirectDraw); 0 in Direct3D.
uint16_t DDPalToRGB16(const PALETTEENTRY* lpEntry);
