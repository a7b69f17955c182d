#pragma once
// Geometric distortions mapping every destination pixel back to a source
// pixel: a spherical lens and a rotation about a pivot.
#include <cstdint>

#include "draw/dd_surface.h"

uint8_t DDLensBlt(DDSURFACEDATA* dst, int cx, int cy, int r, int d, DDSURFACEDATA* src, int scx, int scy,
                  int bColorKey, int bClear);
uint8_t DDRotateBlt(DDSURFACEDATA* dst, int cx, int cy, int w, int h, int px, int py, int nAngle, DDSURFACEDATA* src,
                    int sx, int sy, int bColorKey);

// The fixed-point factors of the locked rotation: trunc(1024 sin) and
// trunc(1024 cos) of the angle in degrees.
void DDRotateFactors(int nAngle, int* lpSn, int* lpCs);

// The DirectDraw profile's paths (dd_effect_ddraw.cpp).
uint8_t DDLensBltDirectDraw(DDSURFACEDATA* dst, int cx, int cy, int r, int d, DDSURFACEDATA* src, int scx, int scy,
                            int bColorKey, int bClear);
uint8_t DDRotateBltDirectDraw(DDSURFACEDATA* dst, int cx, int cy, int w, int h, int px, int py, int nAngle,
                              DDSURFACEDATA* src, int sx, int sy, int bColorKey);
