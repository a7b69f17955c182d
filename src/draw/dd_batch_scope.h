#pragma once
// Runs a group of blits inside one unsorted draw batch. Batches do not nest:
// inside a batch the caller already has open, the blits join it and keep
// their place in its order.
#include "draw/dd_batch.h"
#include "draw/dd_context.h"

template <typename F>
void DDInBatch(F&& draw) {
  if (!lpDTCon || DrawQueue.bOn) {
    draw();
    return;
  }
  DDBeginBatch(0);
  draw();
  DDEndBatch();
}
