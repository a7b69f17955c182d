// The fades' DirectDraw paths: the device palette's entries at 8 bits, and
// the per-pixel mix of a locked snapshot into the locked screen at 16 and 32
// bits (0 when a lock fails).
#include <algorithm>

#include "draw/dd_ddraw.h"
#include "draw/dd_fade.h"
#include "draw/dd_lock.h"

void DDSetPaletteEntriesDirectDraw(int nFirst, int nCount, const PALETTEENTRY* lpEntries) {
  if (!lpEntries || nFirst < 0 || nCount <= 0) return;
  for (int i = 0; i < nCount && nFirst + i < 256; ++i) DevicePalette[nFirst + i] = lpEntries[i];
}

int DDFade_UnPalDirectDraw(DDSURFACEDATA* lpDst, int a, uint8_t bRed, uint8_t bGreen, uint8_t bBlue,
                           DDSURFACEDATA* lpSrc) {
  if (!lpDst || !lpSrc) return 0;
  cSurfaceLock dst, src;
  if (!dst.Lock(lpDst) || !src.Lock(lpSrc)) return 0;
  if (nScreenBpp != 16 && nScreenBpp != 32) return 1;  // 8 and 24 bits: nothing is written
  const uint32_t colour[3] = {bRed, bGreen, bBlue};
  const uint32_t ua = static_cast<uint32_t>(std::clamp(a, 0, 256));
  int w = std::min({lpDst->nWidth, dst.m_nWidth, src.m_nWidth});
  int h = std::min({lpDst->nHeight, dst.m_nHeight, src.m_nHeight});
  for (int y = 0; y < h; ++y) {
    uint32_t* d = dst.Row32(y);
    const uint32_t* s = src.Row32(y);
    for (int x = 0; x < w; ++x) {
      uint32_t out = 0;
      if (nScreenBpp == 32) {
        for (int c = 0; c < 3; ++c) {
          uint32_t v = (s[x] >> (16 - 8 * c)) & 0xFF;
          out |= (((colour[c] * (256 - ua) + ua * v) >> 8) & 0xFF) << (16 - 8 * c);
        }
        d[x] = (d[x] & 0xFF000000u) | out;  // the fourth byte is not written
      } else {
        for (int c = 0; c < 3; ++c) {
          uint32_t max = static_cast<uint32_t>(TexChannels[4 + c]), shift = static_cast<uint32_t>(TexChannels[c]);
          uint32_t v = DDScaleUp((s[x] >> shift) & max, max);
          uint32_t m = (colour[c] * (256 - ua) + ua * v) >> 8;
          out |= (m * max / 255 & max) << shift;
        }
        d[x] = out;
      }
    }
  }
  return 1;
}
