/*
 * Collects blits and fills as records and rasterizes them when their batch ends. DDBeginBatch
 * empties DrawQueue and switches it on, DDQueueBlit adds items, and DDEndBatch optionally sorts
 * them, splits them into runs that share one shade, draws the runs and switches the queue off.
 * FillBatch works much the same, without sorting or runs. Items hold raw surface pointers, so the
 * surfaces must stay alive until the batch ends.
 */
#include "draw/dd_batch.h"

#include <algorithm>
#include <cassert>

#include "draw/dd_blit.h"
#include "draw/dd_context.h"
#include "draw/dd_raster.h"
#include "draw/dd_shade_row.h"

DTDRAWQUEUE DrawQueue;
DTFILLBATCH FillBatch;

void DDBeginBatch(int bSort) {
  if (!lpDTCon) return;
  // Opening a batch empties the queue: a nested batch would lose the outer one.
  assert(!DrawQueue.bOn && "draw batches do not nest");
  DrawQueue.bOn = 1;
  DrawQueue.bSort = bSort;
  DrawQueue.vItems.clear();
  DrawQueue.vTextureOrder.clear();
  DrawQueue.nSeq = 0;
}

void DDSetTextureOrder(DDSURFACEDATA* sd) {
  if (!lpDTCon || !DrawQueue.bOn || !DrawQueue.bSort || !sd) return;
  auto& order = DrawQueue.vTextureOrder;
  if (std::find(order.begin(), order.end(), sd) != order.end()) return;
  order.push_back(sd);
}

void DDQueueBlit(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src, int sx, int sy, int sw, int sh,
                 int nFlags) {
  DTDRAWITEM item;
  auto& order = DrawQueue.vTextureOrder;
  auto it = std::find(order.begin(), order.end(), src);
  // Counted from 1: the first registered sheet gets 1, the third 3, which leaves 0 for sources not
  // found.
  item.nOrder = it == order.end() ? 0 : static_cast<int>(it - order.begin()) + 1;
  item.nSeq = DrawQueue.nSeq++;
  item.lpDst = dst;
  item.lpSrc = src;
  item.x = x;
  item.y = y;
  item.w = w;
  item.h = h;
  item.sx = sx;
  item.sy = sy;
  item.sw = sw;
  item.sh = sh;
  item.nFlags = nFlags;
  // Captured now because the draw state may change before the batch is drawn. The texture factor
  // is not captured: DDEndBatch uses the value it finds then.
  item.dwColor = lpDTCon->dwDrawColor;
  item.dwColorOp = lpDTCon->dwColorOp;
  item.dwAlphaOp = lpDTCon->dwAlphaOp;
  DrawQueue.vItems.push_back(item);
}

namespace {

// Only adjacent items are joined, so colours A, A, B, A make three runs. DDEndBatch takes shade,
// surfaces and flags from a run's first item alone, so they must all match here.
bool SameRun(const DTDRAWITEM& a, const DTDRAWITEM& b) {
  return a.lpSrc == b.lpSrc && a.lpDst == b.lpDst && a.dwColor == b.dwColor && a.nFlags == b.nFlags &&
         a.dwColorOp == b.dwColorOp && a.dwAlphaOp == b.dwAlphaOp && a.nSpare == b.nSpare;
}

}  // namespace

void DDEndBatch() {
  if (!lpDTCon) return;
  auto& items = DrawQueue.vItems;
  if (!items.empty()) {
    // Sorted by (order, sequence): sheets in registration order, each in
    // submission order, unregistered sources first.
    if (DrawQueue.bSort) {
      // Comparing nOrder alone is enough: items were pushed in nSeq order and a stable sort keeps
      // that among equals.
      std::stable_sort(items.begin(), items.end(),
                       [](const DTDRAWITEM& a, const DTDRAWITEM& b) { return a.nOrder < b.nOrder; });
    }
    size_t i = 0;
    while (i < items.size()) {
      size_t j = i + 1;
      while (j < items.size() && SameRun(items[i], items[j])) ++j;
      const DTDRAWITEM& first = items[i];
      cTexture* dt = first.lpDst->Texture();
      const cTexture* st = first.lpSrc->Texture();
      if (dt && st) {
        DDSHADE shade;
        shade.dwColor = first.dwColor;
        shade.dwColorOp = first.dwColorOp;
        shade.dwAlphaOp = first.dwAlphaOp;
        shade.dwFactor = lpDTCon->dwTextureFactor;
        // A run clears all its keyed rectangles first, then draws its quads.
        // A stage whose alpha is 255 writes every pixel of a quad that draws
        // at all: the clear of its rectangle would only be overwritten (a
        // picture drawn onto itself reads what the clears left).
        if (!(first.nFlags & DDBLT_TRANS) && first.lpSrc->lpDT->bColorKey) {
          const bool opaque = st != dt && DDMakeRowShade(shade, dt->WriteMask()).bOpaque;
          const bool sourceEmpty = st->Width() <= 0 || st->Height() <= 0;
          for (size_t k = i; k < j; ++k) {
            const DTDRAWITEM& it = items[k];
            // An empty source rectangle or sheet draws nothing, so such a quad still needs its
            // clear under an opaque shade.
            if (opaque && !sourceEmpty && it.sw != 0 && it.sh != 0) continue;
            DDKeyedClear(first.lpDst, it.x, it.y, it.w, it.h);
          }
        }
        for (size_t k = i; k < j; ++k) {
          const DTDRAWITEM& it = items[k];
          RasterQuad(*dt, it.x, it.y, it.w, it.h, *st, it.sx, it.sy, it.sw, it.sh, shade);
        }
      }
      i = j;
    }
  }
  items.clear();
  DrawQueue.vTextureOrder.clear();
  DrawQueue.nSeq = 0;
  DrawQueue.bOn = 0;
}

// Discards queued blits undrawn and gives back the item storage, which DDEndBatch keeps for the
// next batch.
void DDFreeBatch() {
  DrawQueue.vItems.clear();
  DrawQueue.vItems.shrink_to_fit();
  DrawQueue.vTextureOrder.clear();
  DrawQueue.nSeq = 0;
  DrawQueue.bOn = 0;
}

void DDBeginFillBatch() {
  if (!lpDTCon) return;
  FillBatch.bOn = 1;
  FillBatch.vItems.clear();
}

void DDEndFillBatch() {
  if (!lpDTCon) return;
  // Fills run in queue order; one whose target is null or has no texture is skipped.
  for (const DTFILLITEM& f : FillBatch.vItems) {
    if (cTexture* t = f.lpTarget ? f.lpTarget->Texture() : nullptr) RasterFill(*t, f.x, f.y, f.w, f.h, f.dwColor);
  }
  FillBatch.vItems.clear();
  FillBatch.bOn = 0;
}

void DDFreeFillBatch() {
  FillBatch.vItems.clear();
  FillBatch.vItems.shrink_to_fit();
  FillBatch.bOn = 0;
}
