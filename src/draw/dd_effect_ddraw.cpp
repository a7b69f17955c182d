// The pixel effects' DirectDraw parts. The DirectDraw profile fills these in
// on its locked 8-, 16- and 32-bit pixels (blend table at 8 bits, display
// channels at 16, the fourth byte left alone at 32). Until then they draw
// nothing.
#include "draw/dd_blend.h"
#include "draw/dd_filter.h"
#include "draw/dd_lens.h"

uint8_t DDBlurDirectDraw(DDSURFACEDATA*, int, int, int, int, int, int, DDSURFACEDATA*, int, int, int) { return 0; }

uint8_t DDMosaicDirectDraw(DDSURFACEDATA*, int, int, int, int, int, DDSURFACEDATA*, int, int, int) { return 0; }

uint8_t DDTintBltDirectDraw(DDSURFACEDATA*, int, int, int, int, DDSURFACEDATA*, int, int, int, const PALETTEENTRY*,
                            const uint8_t*, int, int) {
  return 0;
}

uint8_t DDHalfBltLevelDirectDraw(DDSURFACEDATA*, int, int, int, int, DDSURFACEDATA*, int, int, int, const uint8_t*,
                                 int) {
  return 0;
}

uint8_t DDLensBltDirectDraw(DDSURFACEDATA*, int, int, int, int, DDSURFACEDATA*, int, int, int, int) { return 0; }

uint8_t DDRotateBltDirectDraw(DDSURFACEDATA*, int, int, int, int, int, int, int, DDSURFACEDATA*, int, int, int) {
  return 0;
}
