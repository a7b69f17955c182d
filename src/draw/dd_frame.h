#pragma once
// Frames, window boxes and numbers drawn from a strip of digit images.
#include <cstdint>

#include "draw/dd_surface.h"

void DDDrawFrame(DDSURFACEDATA* dst, int x, int y, int w, int h, int t, uint32_t dwPalNum);
void DDDrawWindow(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* back, int t, uint32_t dwPalNum);
void DDDrawNumber(DDSURFACEDATA* dst, int x, int y, int dw, int dh, DDSURFACEDATA* strip, int sx, int sy, int nFlags,
                  int nValue, int nMinDigits, int bCentre);
