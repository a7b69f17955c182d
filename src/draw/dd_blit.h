#pragma once
// Blits, the source rules (alias, mirror, back-buffer redirection), the scene
// bracket, the bitmap-font text and the full-screen message box.
#include <cstdint>

#include "core/text.h"
#include "draw/dd_surface.h"

// Blit flag: draw with the transparent colour.
constexpr int DDBLT_TRANS = 1;

// A diffuse colour and colour operation applied to one blit.
struct DDBLTMODE {
  uint32_t dwColor = 0xFFFFFFFFu;
  uint32_t dwColorOp = 4;
};

int DDBlt(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src, int sx, int sy, int nFlags);
int DDStretchBlt(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src, int sx, int sy, int sw, int sh,
                 int nFlags);
int DDBltMode(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src, int sx, int sy, int nFlags,
              const DDBLTMODE& mode);
int DDStretchBltMode(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src, int sx, int sy, int sw,
                     int sh, int nFlags, const DDBLTMODE& mode);

// Whether `src` drawn now at its own size, tiled from the top left over a
// w x h area of `dst`, hides every pixel of `dst` whatever it held: a
// Direct3D device, a destination no larger than the area, and a texture stage
// whose alpha is 255 or one that hands on texels that are all opaque.
bool DDTilesHideSurface(DDSURFACEDATA* dst, DDSURFACEDATA* src, int w, int h);

int DDClipRect(DDSURFACEDATA* dst, int* x, int* y, int* w, int* h, DDSURFACEDATA* src, int* sx, int* sy, int* sw,
               int* sh);
void DDResolveAlias(DDSURFACEDATA** sd);
int DDRedirectBackBuffer(DDSURFACEDATA** sd);
void DDAdjustMirrorRect(DDSURFACEDATA* src, int* sx, int* sy, int* sw, int* sh);

int DDBeginScene();
void DDEndScene();
int DDSetRenderTarget(int nUnused, DDSURFACEDATA* sd);
bool DDLock(DDSURFACEDATA* sd, void* lpDesc, uint8_t** lpBits, int nBpp);

void DDDrawBitmapText(DDSURFACEDATA* dst, int x, int y, int cw, int ch, DDSURFACEDATA* sheet, const char* text);
void DDPrintBitmapText(DDSURFACEDATA* dst, int x, int y, int cw, int ch, DDSURFACEDATA* sheet, const char* fmt, ...)
    TW_PRINTF(7, 8);

int DDMesBox(const char* text, const char* caption, unsigned type);
int DDSetDialogMode(int bOn);

// Internal: draws one quad now, with the keyed clear of an opaque copy.
void DDDrawQuad(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src, int sx, int sy, int sw, int sh,
                int nFlags, uint32_t dwColor, uint32_t dwColorOp, uint32_t dwAlphaOp);
// Internal: the keyed clear of a destination rectangle.
void DDKeyedClear(DDSURFACEDATA* dst, int x, int y, int w, int h);
