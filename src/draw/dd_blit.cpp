/*
 * Carries out picture copies for both devices and holds the rules that decide which surface and
 * rectangle a copy really uses. The blit calls end in DDStretchBlt, where a null lpDTCon selects
 * the DirectDraw copy. Under Direct3D the source rectangle is mirrored, aliases and the virtual
 * back buffer are resolved, and the result is clipped, then queued, drawn as a quad or copied
 * pixel by pixel. Draw colour, operations and redirection flags are shared through lpDTCon, so
 * they must be set before the blit. Text drawing and the message box are built on top.
 */
#include "draw/dd_blit.h"

#include <cstdarg>
#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "core/log.h"
#include "core/message_box.h"
#include "draw/dd_batch.h"
#include "draw/dd_context.h"
#include "draw/dd_device.h"
#include "draw/dd_raster.h"
#include "draw/dd_services.h"
#include "ja_text.h"

namespace {

// DirectDraw blits: surface to surface in the display format, nearest
// neighbour when stretched, the colour key skipping the transparent colour.
int DDrawBlt(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src, int sx, int sy, int sw, int sh,
             int nFlags) {
  // Clipping changes all eight values in place, so the copy below works on the reduced rectangles.
  if (!DDClipRect(dst, &x, &y, &w, &h, src, &sx, &sy, &sw, &sh)) return 0;
  cTexture* dt = dst->Texture();
  const cTexture* st = src->Texture();
  if (!dt || !st) return 0;
  // Both the caller's flag and the picture's own key setting are needed; a picture made without a
  // key is copied whole even with DDBLT_TRANS.
  bool keyed = (nFlags & DDBLT_TRANS) && src->lpDDraw && src->lpDDraw->bColorKey;
  RasterCopyColorKey(*dt, x, y, w, h, *st, sx, sy, sw, sh, keyed, dwTransColor);
  return 0;
}

}  // namespace

int DDBlt(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src, int sx, int sy, int nFlags) {
  return DDStretchBlt(dst, x, y, w, h, src, sx, sy, w, h, nFlags);
}

// Returns 0 on every path, so the result does not tell whether anything was drawn.
int DDStretchBlt(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src, int sx, int sy, int sw, int sh,
                 int nFlags) {
  if (!dst || !src) return 0;
  if (!lpDTCon) return lpDDCon ? DDrawBlt(dst, x, y, w, h, src, sx, sy, sw, sh, nFlags) : 0;
  // Must run before DDResolveAlias: the cell size is read from the alias record, and once src
  // points at the shared picture its lpAlias no longer shows that a mirrored alias was asked for.
  DDAdjustMirrorRect(src, &sx, &sy, &sw, &sh);
  DDResolveAlias(&dst);
  DDResolveAlias(&src);
  // The copy of the virtual buffer to the real one overrides both arguments and skips redirection,
  // which would otherwise turn BackBuffer back into VirBackBuffer and make the copy read and write
  // the same surface.
  if (lpDTCon->bCopyingVirtual) {
    dst = &BackBuffer;
    src = &VirBackBuffer;
  } else {
    DDRedirectBackBuffer(&dst);
    DDRedirectBackBuffer(&src);
  }
  if (!dst->lpDT || !src->lpDT) return 0;  // a record without a picture draws nothing
  if (dst->lpDT->bRenderTarget && src->lpDT->nMemoryType != DTMEMORYTYPE_SYSTEM) {
    if (!DDClipRect(dst, &x, &y, &w, &h, src, &sx, &sy, &sw, &sh)) return 0;
    // While the queue is on, the clipped rectangle is handed over for later; otherwise the quad is
    // drawn at once with the colour and operations current now.
    if (DrawQueue.bOn) {
      DDQueueBlit(dst, x, y, w, h, src, sx, sy, sw, sh, nFlags);
    } else {
      DDDrawQuad(dst, x, y, w, h, src, sx, sy, sw, sh, nFlags, lpDTCon->dwDrawColor, lpDTCon->dwColorOp,
                 lpDTCon->dwAlphaOp);
    }
    return 0;
  }
  // Every other pair is copied pixel by pixel: no blending, no draw colour.
  cTexture* dt = dst->Texture();
  const cTexture* st = src->Texture();
  if (!dt || !st) return 0;
  // On this path the flag alone selects transparency; the picture's bColorKey is not consulted.
  RasterCopy(*dt, x, y, w, h, *st, sx, sy, sw, sh, (nFlags & DDBLT_TRANS) != 0);
  return 0;
}

namespace {

// BackBuffer is recognised by address and by default clears to opaque black, 0xFF000000. Other
// targets, VirBackBuffer included, use the texture clear, by default 0.
uint32_t KeyedClearValue(const DDSURFACEDATA* dst) {
  return dst == &BackBuffer ? lpDTCon->dwBackClear : lpDTCon->dwTexClear;
}

}  // namespace

void DDKeyedClear(DDSURFACEDATA* dst, int x, int y, int w, int h) {
  cTexture* dt = dst ? dst->Texture() : nullptr;
  if (!dt || !lpDTCon) return;
  RasterClear(*dt, x, y, w, h, KeyedClearValue(dst));
}

// Expects resolved, clipped arguments with a live lpDTCon and src->lpDT. Colour and operations
// come from the caller, while the texture factor is read from lpDTCon at the moment of drawing.
void DDDrawQuad(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src, int sx, int sy, int sw, int sh,
                int nFlags, uint32_t dwColor, uint32_t dwColorOp, uint32_t dwAlphaOp) {
  cTexture* dt = dst->Texture();
  const cTexture* st = src->Texture();
  if (!dt || !st) return;
  DDBeginScene();
  DDSHADE shade;
  shade.dwColor = dwColor;
  shade.dwColorOp = dwColorOp;
  shade.dwAlphaOp = dwAlphaOp;
  shade.dwFactor = lpDTCon->dwTextureFactor;
  // An opaque copy of a keyed picture shows the transparent colour of the
  // destination kind where the picture is transparent.
  if (!(nFlags & DDBLT_TRANS) && src->lpDT->bColorKey)
    RasterQuadOnClear(*dt, x, y, w, h, *st, sx, sy, sw, sh, shade, KeyedClearValue(dst));
  else
    RasterQuad(*dt, x, y, w, h, *st, sx, sy, sw, sh, shade);
}

// Answers true only when full cover is proven; a doubtful case gives false, so the caller must
// then treat the old pixels as still visible.
bool DDTilesHideSurface(DDSURFACEDATA* dst, DDSURFACEDATA* src, int w, int h) {
  if (!lpDTCon || lpDTCon->bCopyingVirtual || !dst || !src) return false;
  // The pair as DDStretchBlt draws it, on its quad path.
  DDResolveAlias(&dst);
  DDResolveAlias(&src);
  DDRedirectBackBuffer(&dst);
  DDRedirectBackBuffer(&src);
  if (dst == src || !dst->lpDT || !src->lpDT || !dst->lpDT->bRenderTarget ||
      src->lpDT->nMemoryType == DTMEMORYTYPE_SYSTEM)
    return false;
  const cTexture* dt = dst->Texture();
  const cTexture* st = src->Texture();
  if (!dt || !st || dt->Width() > w || dt->Height() > h || st->Width() <= 0 || st->Height() <= 0) return false;
  DDSHADE shade;
  shade.dwColor = lpDTCon->dwDrawColor;
  shade.dwColorOp = lpDTCon->dwColorOp;
  shade.dwAlphaOp = lpDTCon->dwAlphaOp;
  shade.dwFactor = lpDTCon->dwTextureFactor;
  const DDROWSHADE k = DDMakeRowShade(shade, dt->WriteMask());
  // A shade that is opaque by itself needs no look at the texels; failing that, only an identity
  // shade lets the picture's own opacity decide.
  if (k.bOpaque) return true;
  if (!k.bIdentity) return false;
  // Every row of the picture one opaque run from edge to edge.
  const cTexelRuns* runs = st->OpaqueRuns();
  if (!runs || runs->vRuns.size() != static_cast<size_t>(st->Height())) return false;
  for (const auto& r : runs->vRuns)
    if (r.first != 0 || r.second != st->Width()) return false;
  return true;
}

int DDBltMode(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src, int sx, int sy, int nFlags,
              const DDBLTMODE& mode) {
  return DDStretchBltMode(dst, x, y, w, h, src, sx, sy, w, h, nFlags, mode);
}

// The mode is put into the shared device state around one blit and reset afterwards, so later
// blits do not inherit it. No previous value is saved here.
int DDStretchBltMode(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src, int sx, int sy, int sw,
                     int sh, int nFlags, const DDBLTMODE& mode) {
  DDSetDrawColor(mode.dwColor);
  DDSetColorOp(mode.dwColorOp);
  int r = DDStretchBlt(dst, x, y, w, h, src, sx, sy, sw, sh, nFlags);
  DDResetDrawColor();
  DDResetColorOp();
  return r;
}

namespace {

// Same-size clipping of one axis.
void ClipSame(int* p, int* n, int* s, int srcLimit, int dstLimit) {
  // Works in 64 bits so the sums cannot overflow. Example: position -10, size 50, source 5 and
  // source limit 40 give size 35 after the source edge, then position 0, source 15 and size 25.
  int64_t pos = *p, size = *n, src = *s;
  if (src < 0) {
    size += src;
    src = 0;
  }
  if (src + size > srcLimit) size = srcLimit - src;
  if (pos < 0) {
    src -= pos;
    size += pos;
    pos = 0;
  }
  // The far edge is limited on every path, so nothing is written past it.
  if (pos + size > dstLimit) size = dstLimit - pos;
  // A source start beyond its surface makes the size negative above; zero lets DDClipRect report
  // that nothing is left.
  if (size < 0) size = 0;
  *p = static_cast<int>(std::min<int64_t>(pos, INT32_MAX));
  *s = static_cast<int>(std::min<int64_t>(src, INT32_MAX));
  *n = static_cast<int>(size);
}

// Stretched clipping of one axis: the source is limited to its surface and
// the destination size scaled by the part kept. A negative source size is
// clipped by its edges and keeps its sign.
void ClipStretch(int* n, int* s, int* ss, int srcLimit) {
  // Example: source -20, width 100, limit 60 and destination 200 keep 60 of 100 texels, giving
  // source 0, width 60 and destination 120. Mirrored, source 100 with width -100 becomes source 60
  // with width -60.
  int64_t a = *s, b = int64_t{*s} + *ss;
  bool neg = *ss < 0;
  int64_t lo = std::min(a, b), hi = std::max(a, b);
  // Is the divisor below, so the source size must not be zero; DDClipRect turns such rectangles
  // away first.
  int64_t before = hi - lo;
  lo = std::max<int64_t>(lo, 0);
  hi = std::min<int64_t>(hi, srcLimit);
  int64_t kept = hi > lo ? hi - lo : 0;
  if (kept == before) return;
  *n = static_cast<int>(int64_t{*n} * kept / before);
  if (neg) {
    *s = static_cast<int>(hi);
    *ss = static_cast<int>(-kept);
  } else {
    *s = static_cast<int>(lo);
    *ss = static_cast<int>(kept);
  }
}

}  // namespace

// Returns 1 when something is left to draw. On 0 the values may already be partly changed, so the
// caller must drop the rectangle.
int DDClipRect(DDSURFACEDATA* dst, int* x, int* y, int* w, int* h, DDSURFACEDATA* src, int* sx, int* sy, int* sw,
               int* sh) {
  if (*w <= 0 || *h <= 0 || *sw == 0 || *sh == 0) return 0;
  if (!lpDTCon) {
    // DirectDraw: no mirroring, and a rectangle wholly outside the
    // destination is dropped. What is left is clipped to both surfaces on
    // every path (the copy keeps the unclipped rectangle's sampling).
    if (*sw < 0 || *sh < 0) return 0;
    if (int64_t{*x} + *w <= 0 || int64_t{*y} + *h <= 0 || *x >= dst->nWidth || *y >= dst->nHeight) return 0;
  }
  const bool negW = *sw < 0, negH = *sh < 0;
  // A mirrored source never matches here, as its size is negative and the destination's positive;
  // it goes to the stretched case even at equal magnitude.
  if (*sw == *w && *sh == *h) {
    ClipSame(x, sw, sx, src->nWidth, dst->nWidth);
    ClipSame(y, sh, sy, src->nHeight, dst->nHeight);
    *w = *sw;
    *h = *sh;
  } else {
    ClipStretch(w, sx, sw, src->nWidth);
    ClipStretch(h, sy, sh, src->nHeight);
  }
  return *sw != 0 && *sh != 0 && (*sw < 0) == negW && (*sh < 0) == negH && *w > 0 && *h > 0;
}

// Follows one link and works under Direct3D only.
void DDResolveAlias(DDSURFACEDATA** sd) {
  if (lpDTCon && sd && *sd && (*sd)->lpAlias) *sd = (*sd)->lpAlias;
}

// Compares addresses, so aliases have to be resolved first for one that leads to BackBuffer to be
// redirected too.
int DDRedirectBackBuffer(DDSURFACEDATA** sd) {
  if (lpDTCon && lpDTCon->bVirtualBack && sd && *sd == &BackBuffer) {
    *sd = &VirBackBuffer;
    return 1;
  }
  return 0;
}

void DDAdjustMirrorRect(DDSURFACEDATA* src, int* sx, int* sy, int* sw, int* sh) {
  if (!lpDTCon || !src || !src->lpAlias) return;
  // With cells of 32, a whole cell at 64 becomes start 96, size -32. A part at 40 of size 8
  // becomes start 56, size -8, the same distance from the cell's other edge. Wider rectangles stay
  // as they are.
  auto adjust = [](int cell, int* s, int* n) {
    if (cell <= 0) return;
    if (*n == cell) {
      *s += *n;
      *n = -*n;
    } else if (*n < cell) {
      *s = *s + cell - 2 * (*s % cell);
      *n = -*n;
    }
  };
  adjust(src->nMirrorW, sx, sw);
  adjust(src->nMirrorH, sy, sh);
}

int DDBeginScene() {
  if (!lpDTCon) return 0;
  lpDTCon->bInScene = 1;
  return 1;
}

void DDEndScene() {
  if (lpDTCon) lpDTCon->bInScene = 0;
}

// Only tells whether the surface can be a target; nothing is switched.
int DDSetRenderTarget(int, DDSURFACEDATA* sd) { return sd && sd->lpDT && sd->lpDT->bRenderTarget ? 1 : 0; }

bool DDLock(DDSURFACEDATA* sd, void*, uint8_t** lpBits, int) {
  if (lpDTCon) {
    // Success here leaves lpBits unwritten, so a caller must not take true as proof of a pixel
    // pointer.
    TraceLog(ja::DrawNoDDLock);
    return true;
  }
  cTexture* tex = sd ? sd->Texture() : nullptr;
  if (!tex) return false;
  // One 32-bit word per pixel at every depth.
  if (lpBits) *lpBits = reinterpret_cast<uint8_t*>(tex->Bits32());
  return true;
}

void DDDrawBitmapText(DDSURFACEDATA* dst, int x, int y, int cw, int ch, DDSURFACEDATA* sheet, const char* text) {
  if (!text) return;
  DDBeginBatch(0);
  int col = 0, line = y;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    unsigned c = *p;
    if (c == '\n') {
      col = 0;
      line += ch;
      continue;
    }
    // The sheet has 16 cells per row: 0x41 is row 4, column 1. The two ranges below are moved to
    // other rows, so 0xB1 lands on row 1 and 0xC0 on row 8.
    int row = static_cast<int>(c / 16);
    if (c >= 0xA6 && c <= 0xBF) row -= 10;
    else if (c >= 0xC0 && c <= 0xDD) row -= 4;
    DDBlt(dst, x + col, line, cw, ch, sheet, static_cast<int>(c % 16) * cw, row * ch, DDBLT_TRANS);
    col += cw;
    if (col >= nScreenWidth) {
      col = 0;
      line += ch;
    }
  }
  DDEndBatch();
}

void DDPrintBitmapText(DDSURFACEDATA* dst, int x, int y, int cw, int ch, DDSURFACEDATA* sheet, const char* fmt, ...) {
  char buf[256];
  va_list ap;
  va_start(ap, fmt);
  // Longer text is cut to 255 bytes and still terminated.
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  DDDrawBitmapText(dst, x, y, cw, ch, sheet, buf);
}

int DDSetDialogMode(int) { return 1; }

// Null strings are shown as empty ones. The result says that the box was shown, not which button
// was pressed.
int DDMesBox(const char* text, const char* caption, unsigned type) {
  if (!DDSetDialogMode(1)) {
    TraceLogf(ja::DrawMesBoxFailed, text ? text : "", caption ? caption : "");
    return 0;
  }
  MesBox(text ? text : "", caption ? caption : "", type);
  DDSetDialogMode(0);
  return 1;
}
