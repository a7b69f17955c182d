#include "draw/dd_filter.h"

#include "core/log.h"
#include "draw/dd_depth16.h"
#include "draw/dd_effect_pair.h"
#include "draw/dd_effect_walk.h"
#include "draw/dd_lock.h"
#include "draw/dd_pixel.h"
#include "ja_text.h"

uint8_t DDBlur(DDSURFACEDATA* dst, int x, int y, int w, int h, int rx, int ry, DDSURFACEDATA* src, int sx, int sy,
               int bColorKey) {
  if (rx == 0 || ry == 0) return 0;
  if (nScreenBpp == 8) {
    TraceLog(ja::Blur8Bit);
    return 0;
  }
  if (!lpDTCon) return DDBlurDirectDraw(dst, x, y, w, h, rx, ry, src, sx, sy, bColorKey);
  DDEFFECTPAIR p;
  if (!p.Open(dst, src)) return 0;
  // A centre outside the source has nothing to show: the pixel stays. The
  // window, 2rx x 2ry, is cut to the rectangle; source pixels outside the
  // source surface are absent.
  auto skip = [&](uint32_t px) { return bColorKey == 1 && DDIsTransparentTexel(px); };
  if (DDIsDirect3D16()) {
    // Means of the five-bit channels; the full-screen back buffer takes them
    // as R5G6B5 with green doubled, a texture with its alpha bit.
    const bool back = DDIsPrimaryFullScreen(p.lpDst);
    const int* out = back ? BackChannels : TexChannels;
    DDBlurWalk(
        p, x, y, w, h, rx, ry, sx, sy, skip,
        [](uint32_t c, int k) { return DDWordChannel(DDWord16(c, TexChannels), TexChannels, k); },
        [&](uint32_t& d, const uint32_t mean[3]) {
          const uint32_t ch[3] = {mean[0], back ? mean[1] << 1 : mean[1], mean[2]};
          d = DDPixelOfWord16(DDWordOf(ch, out), out) | p.dwMask;
        });
    return 1;
  }
  DDBlurWalk(
      p, x, y, w, h, rx, ry, sx, sy, skip,
      [](uint32_t c, int k) { return k == 0 ? ddpx::R(c) : k == 1 ? ddpx::G(c) : ddpx::B(c); },
      [](uint32_t& d, const uint32_t mean[3]) { d = ddpx::Argb(255, mean[0], mean[1], mean[2]); });
  return 1;
}

uint8_t DDMosaic(DDSURFACEDATA* dst, int x, int y, int w, int h, int n, DDSURFACEDATA* src, int sx, int sy,
                 int bColorKey) {
  // A block size of 0 or less would never step forward.
  if (n <= 0) return 0;
  if (!lpDTCon) return DDMosaicDirectDraw(dst, x, y, w, h, n, src, sx, sy, bColorKey);
  DDEFFECTPAIR p;
  if (!p.Open(dst, src)) return 0;
  // Only the blocks that reach the visible part.
  auto skip = [&](uint32_t c) { return bColorKey == 1 && DDIsTransparentTexel(c); };
  if (DDIsDirect3D16()) {
    // The sample as it is; the full-screen back buffer takes it as R5G6B5
    // with green doubled.
    const bool back = DDIsPrimaryFullScreen(p.lpDst);
    DDMosaicWalk(p, x, y, w, h, n, sx, sy, skip,
                 [&](uint32_t& d, uint32_t c) { d = DDCopyTexel16(c, back) | p.dwMask; });
    return 1;
  }
  DDMosaicWalk(p, x, y, w, h, n, sx, sy, skip, [](uint32_t& d, uint32_t c) { d = c | 0xFF000000u; });
  return 1;
}
