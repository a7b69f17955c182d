#pragma once
// Box blur and mosaic of a source rectangle into a destination rectangle,
// on pixels directly.
#include <cstdint>

#include "draw/dd_surface.h"

uint8_t DDBlur(DDSURFACEDATA* dst, int x, int y, int w, int h, int rx, int ry, DDSURFACEDATA* src, int sx, int sy,
               int bColorKey);
uint8_t DDMosaic(DDSURFACEDATA* dst, int x, int y, int w, int h, int n, DDSURFACEDATA* src, int sx, int sy,
                 int bColorKey);

// The DirectDraw profile's paths (dd_effect_ddraw.cpp).
uint8_t DDBlurDirectDraw(DDSURFACEDATA* dst, int x, int y, int w, int h, int rx, int ry, DDSURFACEDATA* src, int sx,
                         int sy, int bColorKey);
uint8_t DDMosaicDirectDraw(DDSURFACEDATA* dst, int x, int y, int w, int h, int n, DDSURFACEDATA* src, int sx, int sy,
                           int bColorKey);
