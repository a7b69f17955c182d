#include "draw/dd_lock.h"

#include "draw/dd_blit.h"
#include "draw/dd_context.h"

bool cSurfaceLock::Lock(DDSURFACEDATA* sd) {
  Unlock();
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
  // The software picture is the memory itself: nothing to write back.
  m_lpSD = nullptr;
  m_pBits = nullptr;
}

uint32_t cSurfaceLock::WriteMask() const {
  cTexture* tex = m_lpSD ? m_lpSD->Texture() : nullptr;
  return tex ? tex->WriteMask() : 0u;
}
