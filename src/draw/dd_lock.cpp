#include "draw/dd_lock.h"

#include "draw/dd_blit.h"
#include "core/log.h"
#include "draw/dd_context.h"
#include "ja_text.h"

bool cSurfaceLock::Lock(DDSURFACEDATA* sd) {
  Unlock();
  if (sd && !lpDTCon && lpDDCon) {
    cTexture* tex = sd->Texture();
    if (!tex) return false;
    m_lpSD = sd;
    m_pBits = reinterpret_cast<uint8_t*>(tex->Bits32());
    m_nBpp = nScreenBpp;
    m_nBytesPerPixel = 4;  // one word per pixel at every depth
    m_nPitch = tex->Pitch();
    m_nWidth = tex->Width();
    m_nHeight = tex->Height();
    return true;
  }
  if (!sd || !lpDTCon) return false;
  DDResolveAlias(&sd);
  DDRedirectBackBuffer(&sd);
  cTexture* tex = sd->Texture();
  if (!tex) return false;  // a missing picture fails the lock silently
  m_lpSD = sd;
  m_pBits = reinterpret_cast<uint8_t*>(tex->Bits32());
  m_nBpp = 32;
  m_nBytesPerPixel = 4;
  m_nPitch = tex->Pitch();
  m_nWidth = tex->Width();
  m_nHeight = tex->Height();
  return true;
}

void cSurfaceLock::Unlock() {
  // The software picture is the memory itself: nothing to write back, but
  // what was written through the lock is a change of the picture.
  if (m_lpSD && m_pBits)
    if (cTexture* tex = m_lpSD->Texture()) tex->Touch();
  m_lpSD = nullptr;
  m_pBits = nullptr;
}

uint32_t cSurfaceLock::WriteMask() const {
  cTexture* tex = m_lpSD ? m_lpSD->Texture() : nullptr;
  return tex ? tex->WriteMask() : 0u;
}

bool DDIsPrimaryFullScreen(const DDSURFACEDATA* sd) { return sd == &BackBuffer && bScreenWindow == 0; }

uint16_t DDPalToRGB16(const PALETTEENTRY* lpEntry) {
  if (lpDTCon || !lpEntry) {
    if (lpDTCon) TraceLog(ja::DrawNoPalToRGB16);
    return 0;
  }
  uint32_t v = ((lpEntry->peRed & static_cast<uint32_t>(TexChannels[4])) << TexChannels[0]) |
               ((lpEntry->peGreen & static_cast<uint32_t>(TexChannels[5])) << TexChannels[1]) |
               ((lpEntry->peBlue & static_cast<uint32_t>(TexChannels[6])) << TexChannels[2]);
  return static_cast<uint16_t>(v);
}

bool cSurfaceLock::IsTransparentDD(uint32_t px) {
  // Compared at the pixel's own width.
  uint32_t mask = nScreenBpp == 8 ? 0xFFu : nScreenBpp == 16 ? 0xFFFFu : 0xFFFFFFFFu;
  return (px & mask) == (dwTransColor & mask);
}
