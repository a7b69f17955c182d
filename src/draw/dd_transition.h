#pragma once
// Raster transitions: an image drawn as many small blits (a sine wave of
// slices, strips pushed apart, a card turn, quarters pushed outward, a circle).
#include "draw/dd_surface.h"

void DDWaveBlt(DDSURFACEDATA* dst, int x, int y, int w, int h, int c, double dAmp, int nPhase, int e,
               DDSURFACEDATA* src, int sx, int sy, int nFlags, int bVertical);
void DDStripBlt(DDSURFACEDATA* dst, int x, int y, int w, int h, int e, int f, DDSURFACEDATA* src, int sx, int sy,
                int nFlags, int bVertical);
void DDTurnBlt(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src1, int sx1, int sy1,
               DDSURFACEDATA* src2, int sx2, int sy2, int nSrcW, int nSrcH, int nFlags, int nCounter, int nMode);
void DDSplitBlt(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src, int sx, int sy, int g, int nFlags);
int DDCircleBlt(DDSURFACEDATA* dst, int cx, int cy, int hw, int hh, int r, int b, DDSURFACEDATA* src, int scx,
                int scy, int nFlags);
