#include "draw/dd_lens.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/trig.h"
#include "draw/dd_depth16.h"
#include "draw/dd_effect_pair.h"
#include "draw/dd_effect_walk.h"
#include "draw/dd_lock.h"
#include "draw/dd_pixel.h"
#include "draw/dd_raster.h"

namespace {

constexpr double kRotDegToRad = 0.017453292519943278;

}  // namespace

uint8_t DDLensBlt(DDSURFACEDATA* dst, int cx, int cy, int r, int d, DDSURFACEDATA* src, int scx, int scy,
                  int bColorKey, int bClear) {
  if (r < 0 || d < 0) return 0;
  int64_t E = static_cast<int64_t>(std::sqrt(static_cast<double>(int64_t{r} * r + int64_t{d} * d)));
  if (d >= E) return 0;
  if (!lpDTCon) return DDLensBltDirectDraw(dst, cx, cy, r, d, src, scx, scy, bColorKey, bClear);
  DDEFFECTPAIR p;
  if (!p.Open(dst, src)) return 0;
  if (DDIsDirect3D16()) {
    // At 16 bits the key flag decides; the full-screen back buffer takes the
    // texel as R5G6B5.
    const bool back = DDIsPrimaryFullScreen(p.lpDst);
    DDLensWalk(p, cx, cy, r, d, scx, scy, [&](uint32_t& out, const uint32_t* c) {
      if (c && !(bColorKey == 1 && DDIsTransparentTexel(*c))) out = DDCopyTexel16(*c, back) | p.dwMask;
    });
    return 1;
  }
  DDLensWalk(p, cx, cy, r, d, scx, scy, [&](uint32_t& out, const uint32_t* c) {
    // In 32 bits a transparent pixel is never copied, whatever the key flag.
    if (c && ddpx::A(*c) != 0) out = *c | p.dwMask;
    else if (bClear && nScreenBpp == 32) out = p.dwMask;
  });
  return 1;
}

void DDRotateFactors(int nAngle, int* lpSn, int* lpCs) {
  double t = nAngle * kRotDegToRad;
  if (lpSn) *lpSn = static_cast<int>(1024.0 * Sin(t));
  if (lpCs) *lpCs = static_cast<int>(1024.0 * Cos(t));
}

uint8_t DDRotateBlt(DDSURFACEDATA* dst, int cx, int cy, int w, int h, int px, int py, int nAngle, DDSURFACEDATA* src,
                    int sx, int sy, int bColorKey) {
  if (!lpDTCon) return DDRotateBltDirectDraw(dst, cx, cy, w, h, px, py, nAngle, src, sx, sy, bColorKey);
  if (w <= 0 || h <= 0) return 0;
  DDEFFECTPAIR p;
  if (!p.Open(dst, src)) return 0;
  // Mirrored aliases are read through the flip of their cells.
  int asx = sx, asy = sy, asw = w, ash = h;
  DDAdjustMirrorRect(src, &asx, &asy, &asw, &ash);

  if (p.lpDst->lpDT && p.lpDst->lpDT->bRenderTarget && p.lpSrc->lpDT &&
      p.lpSrc->lpDT->nMemoryType != DTMEMORYTYPE_SYSTEM) {
    // The textured quad, rasterised here and clipped to the destination.
    if (!DDBeginScene() || !DDSetRenderTarget(0, p.lpDst)) return 0;
    float t = static_cast<float>(nAngle * kRotDegToRad);
    float s = static_cast<float>(Sin(t)), c = static_cast<float>(Cos(t));
    const float cxf = static_cast<float>(cx) - 0.5f, cyf = static_cast<float>(cy) - 0.5f;
    const float X[4] = {static_cast<float>(-int64_t{px}), static_cast<float>(-int64_t{px}),
                        static_cast<float>(int64_t{w} - px), static_cast<float>(int64_t{w} - px)};
    const float Y[4] = {static_cast<float>(-int64_t{py}), static_cast<float>(int64_t{h} - py),
                        static_cast<float>(-int64_t{py}), static_cast<float>(int64_t{h} - py)};
    float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f;
    for (int k = 0; k < 4; ++k) {
      float vx = cxf + X[k] * c - Y[k] * s, vy = cyf + X[k] * s + Y[k] * c;
      minX = std::min(minX, vx);
      maxX = std::max(maxX, vx);
      minY = std::min(minY, vy);
      maxY = std::max(maxY, vy);
    }
    int64_t x0 = std::max<int64_t>(0, static_cast<int64_t>(std::floor(std::max(minX, -1.0f))));
    int64_t x1 = std::min<int64_t>(p.nDstW, static_cast<int64_t>(std::ceil(std::min(maxX, 1e9f))) + 1);
    int64_t y0 = std::max<int64_t>(0, static_cast<int64_t>(std::floor(std::max(minY, -1.0f))));
    int64_t y1 = std::min<int64_t>(p.nDstH, static_cast<int64_t>(std::ceil(std::min(maxY, 1e9f))) + 1);
    DDSHADE shade;
    shade.dwColor = lpDTCon->dwDrawColor;
    shade.dwColorOp = lpDTCon->dwColorOp;
    shade.dwAlphaOp = lpDTCon->dwAlphaOp;
    shade.dwFactor = lpDTCon->dwTextureFactor;
    const cTexture& st = *p.pSrc;  // a copy taken first when it is the destination's own picture
    const int sw = st.Width(), shh = st.Height();
    if (sw <= 0 || shh <= 0) return 1;
    const cQuadPixel pixel(shade, p.pDst->WriteMask());
    const double cd = c, sd = s;
    const bool unit = asw == w && ash == h;  // one texel per unit of the rectangle
    const bool inSource = asx >= 0 && asy >= 0 && int64_t{asx} + w <= sw && int64_t{asy} + h <= shh;
    for (int64_t yy = y0; yy < y1; ++yy) {
      // Each row is turned back into the rectangle once: along the row the
      // rectangle's coordinates are linear in x, so the pixels inside it form
      // one span. The span is found with a pixel to spare on each side, and
      // each of its pixels is still tested against the rectangle.
      const double dy = static_cast<double>(yy) - cyf;
      const double dys = dy * sd, dyc = dy * cd;
      double lo = static_cast<double>(x0), hi = static_cast<double>(x1);
      // q(x) = k * (x - cxf) + base must lie in [0, size).
      auto limit = [&](double k, double base, double size) {
        if (k == 0.0) {
          if (base < 0.0 || base >= size) hi = lo - 1.0;
          return;
        }
        double a = cxf + (0.0 - base) / k, b = cxf + (size - base) / k;
        if (a > b) std::swap(a, b);
        lo = std::max(lo, a);
        hi = std::min(hi, b);
      };
      limit(cd, dys + px, static_cast<double>(w));
      limit(-sd, dyc + py, static_cast<double>(h));
      if (!(hi >= lo)) continue;
      const int64_t xa = std::max<int64_t>(x0, static_cast<int64_t>(std::floor(lo)) - 1);
      const int64_t xb = std::min<int64_t>(x1, static_cast<int64_t>(std::ceil(hi)) + 2);
      uint32_t* dr = p.pDst->Row32(static_cast<int>(yy));
      // The pixel centre (at whole coordinates) turned back into the
      // rectangle, at the span's start and then stepped along the row; a
      // centre on the top or left edge belongs to the quad. The coordinates
      // move by constant steps, so the pixels inside form one run: its ends
      // are found first and the run is drawn without further tests.
      const double dx0 = static_cast<double>(xa) - cxf;
      double qx = dx0 * cd + dys + px, qy = -dx0 * sd + dyc + py;
      auto inside = [&](double u, double v) { return u >= 0.0 && v >= 0.0 && u < w && v < h; };
      int64_t xx = xa;
      while (xx < xb && !inside(qx, qy)) {
        ++xx;
        qx += cd;
        qy -= sd;
      }
      int64_t xe = xx;
      {
        double ex = qx, ey = qy;
        while (xe < xb && inside(ex, ey)) {
          ++xe;
          ex += cd;
          ey -= sd;
        }
      }
      if (unit && inSource) {
        // Every texel lies inside the picture: no wrap, truncation is the floor.
        for (; xx < xe; ++xx, qx += cd, qy -= sd) {
          const uint32_t* sr = st.Row32(asy + static_cast<int>(qy));
          pixel.Put(dr[xx], sr[asx + static_cast<int>(qx)]);
        }
        continue;
      }
      for (; xx < xe; ++xx, qx += cd, qy -= sd) {
        int64_t tx, ty;
        if (unit) {
          tx = asx + static_cast<int64_t>(qx);
          ty = asy + static_cast<int64_t>(qy);
        } else {
          tx = asx + static_cast<int64_t>(std::floor(qx * asw / w));
          ty = asy + static_cast<int64_t>(std::floor(qy * ash / h));
        }
        if (tx < 0 || tx >= sw) tx = ((tx % sw) + sw) % sw;
        if (ty < 0 || ty >= shh) ty = ((ty % shh) + shh) % shh;
        pixel.Put(dr[xx], st.Row32(static_cast<int>(ty))[tx]);
      }
    }
    // The blended rows hold what the destination's format can.
    for (int64_t yy = y0; yy < y1; ++yy)
      p.pDst->Reduce(static_cast<int>(yy), static_cast<int>(x0), static_cast<int>(x1));
    return 1;
  }

  // The locked path. At 16 bits the full-screen back buffer takes each
  // texel as R5G6B5.
  const bool sixteen = DDIsDirect3D16(), back = sixteen && DDIsPrimaryFullScreen(p.lpDst);
  DDRotateWalk(p, cx, cy, w, h, px, py, nAngle, [&](uint32_t& out, int64_t u, int64_t v) {
    int64_t tx = asw < 0 ? asx - 1 - u : asx + u;
    int64_t ty = ash < 0 ? asy - 1 - v : asy + v;
    if (!p.InSrc(tx, ty)) return;  // both bounds: a source origin left of or above the surface reads nothing
    uint32_t c = p.Src(tx, ty);
    // The transparent colour compared at the pixel's width: the 16-bit word.
    if (bColorKey == 1 && (sixteen ? DDWord16(c, TexChannels) == (dwTransColor & 0xFFFFu) : c == dwTransColor)) return;
    out = (sixteen ? DDCopyTexel16(c, back) : c) | p.dwMask;
  });
  return 1;
}
