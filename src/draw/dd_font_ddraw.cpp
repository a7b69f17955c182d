// The fonts' DirectDraw parts. The DirectDraw profile fills these in: Work
// made with its failure closing the program ("DDCreateSurface Font::Work"),
// the serial from the DirectDraw state record, text rendered into Work and
// copied keyed, and the restore of Work and the cache atlases. Until then
// text under DirectDraw draws nothing.
#include "draw/dd_font.h"

int Font::CreateDirectDraw() { return 1; }

int Font::DrawTextDirectDraw(DDSURFACEDATA*, int, int, const char*, int) { return 0; }

void Font::RestoreDirectDraw() {}
