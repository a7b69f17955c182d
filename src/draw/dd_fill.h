#pragma once
// Rectangle fills, single pixels and circle outlines in palette colours.
#include <cstdint>

#include "draw/dd_surface.h"

void DDFillRectPal(DDSURFACEDATA* sd, int x, int y, int w, int h, uint32_t dwPalNum);
void DDFillSurfacePal(DDSURFACEDATA* sd, uint32_t dwPalNum);
void DDFillRectColor(DDSURFACEDATA* sd, int x, int y, int w, int h, uint32_t argb);
void DDFillSurfaceColor(DDSURFACEDATA* sd, uint32_t argb);
// A fill of the whole surface that the drawing after it hides entirely (see
// DDTilesHideSurface): the device is left as the fill leaves it, but the
// pixels no one will see are not written.
void DDFillSurfacePalHidden(DDSURFACEDATA* sd, uint32_t dwPalNum);
void DDSetPixel(DDSURFACEDATA* sd, int x, int y, uint32_t dwPalNum);
void DDDrawCircle(DDSURFACEDATA* sd, int cx, int cy, int r, uint32_t dwPalNum);
