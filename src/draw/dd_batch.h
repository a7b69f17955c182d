#pragma once
// The draw queue: blits between DDBeginBatch and DDEndBatch are queued and
// drawn at the end, optionally grouped by registered texture.
#include <cstdint>
#include <vector>

#include "draw/dd_surface.h"

// One queued blit (clipped rectangles and the draw state at queue time).
struct DTDRAWITEM {
  int nOrder = 0;  // the source's registration order (0 unregistered)
  int nSeq = 0;    // position in the batch
  DDSURFACEDATA* lpDst = nullptr;
  DDSURFACEDATA* lpSrc = nullptr;
  int x = 0, y = 0, w = 0, h = 0;
  int sx = 0, sy = 0, sw = 0, sh = 0;
  int nFlags = 0;
  uint32_t dwColor = 0;
  uint32_t dwColorOp = 0;
  uint32_t dwAlphaOp = 0;
  int nSpare = 0;
};

struct DTDRAWQUEUE {
  int bOn = 0;
  int bSort = 0;
  std::vector<DTDRAWITEM> vItems;
  int nSeq = 0;
  std::vector<DDSURFACEDATA*> vTextureOrder;  // registration order
};

extern DTDRAWQUEUE DrawQueue;

void DDBeginBatch(int bSort);
void DDSetTextureOrder(DDSURFACEDATA* sd);
void DDEndBatch();
void DDFreeBatch();

// Internal: queues a clipped blit (the batch is on).
void DDQueueBlit(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src, int sx, int sy, int sw, int sh,
                 int nFlags);

// The fill batch (fills of render targets queue between these two).
struct DTFILLITEM {
  DDSURFACEDATA* lpTarget = nullptr;
  int x = 0, y = 0, w = 0, h = 0;
  uint32_t dwColor = 0;
};

struct DTFILLBATCH {
  int bOn = 0;
  std::vector<DTFILLITEM> vItems;
};

extern DTFILLBATCH FillBatch;

void DDBeginFillBatch();
void DDEndFillBatch();
void DDFreeFillBatch();
