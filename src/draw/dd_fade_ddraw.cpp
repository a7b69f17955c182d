// The fades' DirectDraw parts. The DirectDraw profile fills these in: the
// hardware palette's SetEntries at 8 bits, and the per-pixel mix of a locked
// snapshot into the locked screen at 16 and 32 bits (0 when a lock fails).
#include "draw/dd_fade.h"

void DDSetPaletteEntriesDirectDraw(int, int, const PALETTEENTRY*) {}

int DDFade_UnPalDirectDraw(DDSURFACEDATA*, int, uint8_t, uint8_t, uint8_t, DDSURFACEDATA*) { return 1; }
