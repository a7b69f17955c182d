#pragma once
// The destination and source pictures of a pixel effect, after the alias and
// back-buffer rules, with the sizes an effect may touch. A source that is the
// destination's own picture is read from a copy taken first.
#include <algorithm>

#include "draw/dd_blit.h"
#include "draw/dd_context.h"
#include "draw/dd_surface.h"

struct DDEFFECTPAIR {
  DDSURFACEDATA* lpDst = nullptr;
  DDSURFACEDATA* lpSrc = nullptr;
  cTexture* pDst = nullptr;
  const cTexture* pSrc = nullptr;
  int nDstW = 0, nDstH = 0;  // the requested sizes, within the pictures
  int nSrcW = 0, nSrcH = 0;
  uint32_t dwMask = 0;       // alpha every write carries (the back buffer's 255)
  cTexture copy;

  bool Open(DDSURFACEDATA* dst, DDSURFACEDATA* src) {
    if (!lpDTCon || !dst || !src) return false;
    DDResolveAlias(&dst);
    DDRedirectBackBuffer(&dst);
    DDResolveAlias(&src);
    DDRedirectBackBuffer(&src);
    if (!Take(dst, src)) return false;
    dwMask = pDst->WriteMask();
    return true;
  }
  // The two pictures as they are (no aliases, no redirection), writes unmasked.
  bool Take(DDSURFACEDATA* dst, DDSURFACEDATA* src) {
    lpDst = dst;
    lpSrc = src;
    pDst = dst->Texture();
    pSrc = src->Texture();
    if (!pDst || !pSrc) return false;
    if (pSrc == pDst) {
      copy = *pSrc;
      pSrc = &copy;
    }
    nDstW = std::min(dst->nWidth, pDst->Width());
    nDstH = std::min(dst->nHeight, pDst->Height());
    nSrcW = std::min(src->nWidth, pSrc->Width());
    nSrcH = std::min(src->nHeight, pSrc->Height());
    dwMask = 0;
    return true;
  }
  bool InDst(int64_t x, int64_t y) const { return x >= 0 && y >= 0 && x < nDstW && y < nDstH; }
  bool InSrc(int64_t x, int64_t y) const { return x >= 0 && y >= 0 && x < nSrcW && y < nSrcH; }
  uint32_t Src(int64_t x, int64_t y) const { return pSrc->Get(static_cast<int>(x), static_cast<int>(y)); }
  uint32_t& Dst(int64_t x, int64_t y) { return pDst->Row32(static_cast<int>(y))[x]; }
};

// Offsets 0 .. n-1 from `pos` whose destination coordinate lies in [0, limit):
// the range [lo, hi), empty when none.
inline void DDVisibleRange(int64_t pos, int64_t n, int64_t limit, int64_t& lo, int64_t& hi) {
  lo = std::max<int64_t>(0, -pos);
  hi = std::min<int64_t>(n, limit - pos);
  if (hi < lo) hi = lo;
}
