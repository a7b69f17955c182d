#include "draw/dd_fill.h"

#include <algorithm>

#include "draw/dd_batch.h"
#include "draw/dd_blit.h"
#include "draw/dd_context.h"
#include "draw/dd_lock.h"
#include "draw/dd_palette.h"
#include "draw/dd_raster.h"

void DDFillRectPal(DDSURFACEDATA* sd, int x, int y, int w, int h, uint32_t dwPalNum) {
  if (lpDTCon) {
    DDFillRectColor(sd, x, y, w, h, PalNumToRGB(dwPalNum));
    return;
  }
  if (!lpDDCon || !sd) return;
  cTexture* tex = sd->Texture();
  if (!tex) return;
  // Both edges are clipped to the requested size, whatever the start.
  int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
  int64_t x1 = std::min<int64_t>(int64_t{x} + w, sd->nWidth), y1 = std::min<int64_t>(int64_t{y} + h, sd->nHeight);
  if (x0 >= x1 || y0 >= y1) return;
  RasterClear(*tex, static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0),
              PalNumToRGB(dwPalNum));
}

void DDFillSurfacePal(DDSURFACEDATA* sd, uint32_t dwPalNum) {
  if (sd) DDFillRectPal(sd, 0, 0, sd->nWidth, sd->nHeight, dwPalNum);
}

void DDFillSurfaceColor(DDSURFACEDATA* sd, uint32_t argb) {
  if (sd) DDFillRectColor(sd, 0, 0, sd->nWidth, sd->nHeight, argb);
}

namespace {

// With `hidden`, a fill whose pixels the next drawing covers: only what it
// does to the device is done.
void FillRectColor(DDSURFACEDATA* sd, int x, int y, int w, int h, uint32_t argb, bool hidden) {
  if (!lpDTCon || !sd) return;
  DDResolveAlias(&sd);
  DDRedirectBackBuffer(&sd);
  cTexture* tex = sd->Texture();
  if (!tex) return;
  if (sd->lpDT->bRenderTarget) {
    // Clipped to the requested size; a start left of or above the surface
    // moves in and keeps the far edge where it was.
    if (x < 0) {
      w = static_cast<int>(std::max<int64_t>(int64_t{w} + x, 0));
      x = 0;
    }
    if (y < 0) {
      h = static_cast<int>(std::max<int64_t>(int64_t{h} + y, 0));
      y = 0;
    }
    x = std::min(x, sd->nWidth);
    y = std::min(y, sd->nHeight);
    w = std::min(w, sd->nWidth - x);
    h = std::min(h, sd->nHeight - y);
    if (w <= 0 || h <= 0) return;
    uint32_t clearColor = sd == &BackBuffer ? lpDTCon->dwBackClear : lpDTCon->dwTexClear;
    if (sd->lpDT->bColorKey && argb == clearColor) {
      DDBeginScene();
      if (!hidden) RasterClear(*tex, x, y, w, h, argb);  // a clear acts at once, even in a fill batch
      return;
    }
    // A batched fill lands at the batch's end, after what was to hide it:
    // it is queued, hidden or not.
    if (FillBatch.bOn) {
      DTFILLITEM item;
      item.lpTarget = sd;
      item.x = x;
      item.y = y;
      item.w = w;
      item.h = h;
      item.dwColor = argb;
      FillBatch.vItems.push_back(item);
      return;
    }
    DDBeginScene();
    lpDTCon->dwTextureFactor = argb;
    if (!hidden) RasterFill(*tex, x, y, w, h, argb);
    return;
  }
  // Other textures take the colour as it is, pixel by pixel.
  cSurfaceLock lock;
  if (!lock.Lock(sd)) return;
  RasterClear(*tex, x, y, w, h, argb);
}

}  // namespace

void DDFillRectColor(DDSURFACEDATA* sd, int x, int y, int w, int h, uint32_t argb) {
  FillRectColor(sd, x, y, w, h, argb, false);
}

void DDFillSurfacePalHidden(DDSURFACEDATA* sd, uint32_t dwPalNum) {
  if (!sd) return;
  if (!lpDTCon) {
    DDFillSurfacePal(sd, dwPalNum);
    return;
  }
  FillRectColor(sd, 0, 0, sd->nWidth, sd->nHeight, PalNumToRGB(dwPalNum), true);
}

void DDSetPixel(DDSURFACEDATA* sd, int x, int y, uint32_t dwPalNum) {
  if (!sd || x < 0 || y < 0 || x >= sd->nWidth || y >= sd->nHeight) return;
  DDFillRectPal(sd, x, y, 1, 1, dwPalNum);
}

void DDDrawCircle(DDSURFACEDATA* sd, int cx, int cy, int r, uint32_t dwPalNum) {
  if (!sd || r < 1) return;
  int x = 0, yy = r, d = 3 - 2 * r;
  while (yy >= x) {
    const int pts[8][2] = {{cx + x, cy + yy}, {cx - x, cy + yy}, {cx + x, cy - yy}, {cx - x, cy - yy},
                           {cx + yy, cy + x}, {cx - yy, cy + x}, {cx + yy, cy - x}, {cx - yy, cy - x}};
    for (const auto& p : pts) DDFillRectPal(sd, p[0], p[1], 1, 1, dwPalNum);
    if (d < 0) {
      d += 4 * x + 6;
    } else {
      d += 4 * (x - yy) + 10;
      --yy;
    }
    ++x;
  }
}
