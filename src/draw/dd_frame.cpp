/*
 * Builds frames, skinned windows and numbers from palette fills and blits. A window blits its skin
 * into the given rectangle and passes the frame a rectangle widened by the border, so the border
 * lies outside the stated size.
 */
#include "draw/dd_frame.h"

#include "draw/dd_batch.h"
#include "draw/dd_blit.h"
#include "draw/dd_fill.h"

void DDDrawFrame(DDSURFACEDATA* dst, int x, int y, int w, int h, int t, uint32_t dwPalNum) {
  DDBeginFillBatch();
  DDFillRectPal(dst, x, y, w, t, dwPalNum);
  DDFillRectPal(dst, x, y + h - t, w, t, dwPalNum);
  DDFillRectPal(dst, x, y, t, h, dwPalNum);
  DDFillRectPal(dst, x + w - t, y, t, h, dwPalNum);
  DDEndFillBatch();
}

void DDDrawWindow(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* back, int t, uint32_t dwPalNum) {
  DDBlt(dst, x, y, w, h, back, 0, 0, 0);
  DDDrawFrame(dst, x - t, y - t, w + 2 * t, h + 2 * t, t, dwPalNum);
}

void DDDrawNumber(DDSURFACEDATA* dst, int x, int y, int dw, int dh, DDSURFACEDATA* strip, int sx, int sy, int nFlags,
                  int nValue, int nMinDigits, int bCentre) {
  // No sign is drawn: a negative value shows as 0 rather than as digits left
  // of the strip.
  if (nValue < 0) nValue = 0;
  // Ten digits hold the largest 32-bit value, 2147483647; they are stored lowest first.
  int digits[10];
  int n = 0;
  int v = nValue;
  do {
    digits[n++] = v % 10;
    v /= 10;
  } while (v > 0 && n < 10);
  int p = 0;
  if (n < nMinDigits) {
    // Missing digits become blank space, not zeros: 42 with four digits of width 16 shifts by 32,
    // or 16 when centred.
    p = (nMinDigits - n) * dw;
    if (bCentre) p /= 2;
  }
  for (int k = 0; k < n; ++k) {
    DDBlt(dst, x + p + k * dw, y, dw, dh, strip, sx + digits[n - 1 - k] * dw, sy, nFlags);
  }
}
