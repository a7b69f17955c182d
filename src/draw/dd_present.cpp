#include "draw/dd_present.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#if defined(__x86_64__) || defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/log.h"
#include "draw/dd_blit.h"
#include "draw/dd_context.h"
#include "draw/dd_create.h"
#include "draw/dd_ddraw.h"
#include "draw/dd_depth16.h"
#include "draw/dd_device.h"
#include "draw/dd_services.h"
#include "host/frame_mailbox.h"
#include "ja_text.h"

namespace {

// A picture smaller than the frame is shown on black.
void BlackenOutside(uint32_t* frame, int w, int h) {
  if (w < host::kFrameWidth) {
    for (int y = 0; y < h; ++y) {
      uint32_t* row = frame + static_cast<size_t>(y) * host::kFrameWidth;
      std::fill(row + w, row + host::kFrameWidth, 0u);
    }
  }
  std::fill(frame + static_cast<size_t>(h) * host::kFrameWidth,
            frame + static_cast<size_t>(host::kFrameHeight) * host::kFrameWidth, 0u);
}

// One row of the frame for the window thread: the pixels without their alpha.
// The frame goes to another thread and is not read here again, so on x86 it
// is written around the cache: no line of it is fetched only to be
// overwritten, and the drawing's own pictures stay cached.
void FrameRow(uint32_t* dst, const uint32_t* src, int n) {
  int x = 0;
#if defined(__x86_64__) || defined(__SSE2__)
  for (; x < n && (reinterpret_cast<uintptr_t>(dst + x) & 15) != 0; ++x) dst[x] = src[x] & 0x00FFFFFFu;
  const __m128i rgb = _mm_set1_epi32(0x00FFFFFF);
  for (; x + 4 <= n; x += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
    _mm_stream_si128(reinterpret_cast<__m128i*>(dst + x), _mm_and_si128(v, rgb));
  }
#endif
  for (; x < n; ++x) dst[x] = src[x] & 0x00FFFFFFu;
}

// The streamed rows are in memory before the frame changes hands.
void FrameWritten() {
#if defined(__x86_64__) || defined(__SSE2__)
  _mm_sfence();
#endif
}

}  // namespace

void DDSetVirtualBackBuffer(int bOn) {
  if (!lpDTCon) return;
  if (lpDTCon->bVirtualBack && !bOn && VirBackBuffer.Texture()) DDCopyVirtualBackBuffer(&BackBuffer, &VirBackBuffer);
  lpDTCon->bVirtualBack = bOn;
}

void DDCopyVirtualBackBuffer(DDSURFACEDATA* dst, DDSURFACEDATA* src) {
  if (!lpDTCon || !src) return;
  lpDTCon->bCopyingVirtual = 1;
  DDSetAlphaOp(D3DTOP_DISABLE);
  DDBlt(dst, 0, 0, src->nWidth, src->nHeight, src, 0, 0, 0);
  DDResetAlphaOp();
  lpDTCon->bCopyingVirtual = 0;
}

int DDPresent(int nFrameRate, int, DDSURFACEDATA*) {
  if (!lpDTCon) return 1;
  if (lpDTCon->bVirtualBack) DDCopyVirtualBackBuffer(&BackBuffer, &VirBackBuffer);
  bVirtualPresented = lpDTCon->bVirtualBack;
  DDWaitFrame(nFrameRate);
  DDEndScene();
  if (lpDTCon->bDeviceLost) return 0;
  const cTexture* tex = BackBuffer.Texture();
  if (!tex) return 0;
  // The window thread gets 0x00RRGGBB pixels of a 640 x 480 frame, written
  // straight into the mailbox's back buffer: one pass after drawing.
  uint32_t* frame = host::BackFrame();
  int w = std::min(tex->Width(), host::kFrameWidth), h = std::min(tex->Height(), host::kFrameHeight);
  for (int y = 0; y < h; ++y) FrameRow(frame + static_cast<size_t>(y) * host::kFrameWidth, tex->Row32(y), w);
  BlackenOutside(frame, w, h);
  FrameWritten();
  host::PublishBackFrame();
  return 1;
}

int DDShowFrame() {
  if (lpDTCon || !lpDDCon) return 0;
  const cTexture* tex = BackBuffer.Texture();
  if (!tex) return 0;
  // Every present is a copy: the back buffer keeps its picture. An 8-bit
  // frame takes its colours from the device palette as it is now.
  uint32_t* frame = host::BackFrame();
  int w = std::min(tex->Width(), host::kFrameWidth), h = std::min(tex->Height(), host::kFrameHeight);
  uint32_t lut[256];
  if (nScreenBpp == 8) {
    for (int i = 0; i < 256; ++i) lut[i] = DDPixelToRGB(static_cast<uint32_t>(i));
  }
  for (int y = 0; y < h; ++y) {
    const uint32_t* src = tex->Row32(y);
    uint32_t* dst = frame + static_cast<size_t>(y) * host::kFrameWidth;
    if (nScreenBpp == 8) {
      for (int x = 0; x < w; ++x) dst[x] = lut[src[x] & 0xFF];
    } else {
      for (int x = 0; x < w; ++x) dst[x] = DDPixelToRGB(src[x]);
    }
  }
  BlackenOutside(frame, w, h);
  host::PublishBackFrame();
  return 1;
}

void DDSimulateDeviceLoss() {
  if (lpDTCon) {
    lpDTCon->bDeviceLost = 1;
    return;
  }
  if (!lpDDCon) return;
  // The display takes every video-memory surface with it; their pictures are
  // gone until restored. System-memory surfaces survive.
  lpDDCon->bPrimaryLost = 1;
  for (DDRAWDATA* dd : DDrawList) {
    if (dd->nMemType != 0 || !dd->lpSurface) continue;
    dd->bSurfaceLost = 1;
    dd->lpSurface->Clear(0);
  }
}

bool DDIsDeviceLost() { return (lpDTCon && lpDTCon->bDeviceLost) || (!lpDTCon && lpDDCon && lpDDCon->bPrimaryLost); }

bool RestoreSurface(DDSURFACEDATA& sd) {
  if (lpDTCon || !sd.lpDDraw || !sd.lpDDraw->bSurfaceLost) return true;
  sd.lpDDraw->bSurfaceLost = 0;
  if (sd.lpDDraw->nMemType == 1) return true;
  sd.bLost = 1;
  return DDReloadSurface(&sd, nScreenBpp);
}

int DDRestoreSurface() {
  TraceLog("Restore In");
  if (!lpDTCon) {
    TraceLog(ja::DrawNoDDRestoreSurface);
    return 1;
  }
  // Video-memory pictures are gone with the device.
  for (DTDATA* dt : TextureList) {
    if (dt->nMemoryType != DTMEMORYTYPE_SYSTEM) dt->lpTexture.reset();
  }
  if (BackBuffer.lpDT) BackBuffer.lpDT->lpTexture.reset();
  // The software device can always be reset.
  DDSetDefaultRenderStates();
  DDCreateBackBufferTexture();
  lpDTCon->bDeviceLost = 0;
  // Recreate in list order. A record can move while its owner's vector grows,
  // so each entry reaches its record through the part it owns.
  std::vector<DTDATA*> list = TextureList;
  for (DTDATA* dt : list) {
    if (dt->nMemoryType == DTMEMORYTYPE_SYSTEM) continue;
    DDSURFACEDATA* sd = dt->lpOwner;
    if (!sd || sd->lpDT != dt) continue;  // no record holds it any more
    const std::string& file = sd->strFileName;
    if (!file.empty() && file != "E") {
      int code = DDCreateSurfaceFromFile(sd, file.c_str(), dt->bColorKey, nScreenBpp, sd->nDDMemType, dt->nMemoryType,
                                         0, 0, sd->nMirrorW, sd->nMirrorH, 1);
      if (code != DDSURF_OK) TraceLog("Err");
    } else {
      if (!DDCreateSurface(sd, sd->nWidth, sd->nHeight, dt->bColorKey, sd->nDDMemType, dt->nMemoryType, 0, 1)) {
        TraceLog("Err");
      }
      sd->bLost = 1;
    }
  }
  DDRestoreFonts();
  TraceLog("Restore Out");
  return 1;
}

bool DDRestore() {
  if (lpDTCon) {
    TraceLog(ja::DrawNoDDRestore);
    return true;
  }
  if (!lpDDCon || !lpDDCon->bPrimaryLost) return true;  // nothing lost: no work
  lpDDCon->bPrimaryLost = 0;
  for (DDSURFACEDATA* sd : {&PrimarySD, &BackBuffer}) {
    if (sd->lpDDraw) sd->lpDDraw->bSurfaceLost = 0;
  }
  if (lpSurfaceArray) {
    for (int i = 0; i < nSurfaceCount; ++i) {
      DDSURFACEDATA& sd = lpSurfaceArray[i];
      if (!sd.lpDDraw || !sd.lpDDraw->bSurfaceLost) continue;
      sd.lpDDraw->bSurfaceLost = 0;
      if (sd.lpDDraw->nMemType != 0) continue;
      if (!sd.strFileName.empty() && sd.strFileName != "E") DDReloadSurface(&sd, nScreenBpp);
      else sd.bLost = 1;
    }
  }
  if (nScreenBpp == 8) DDSetPaletteEntries(PalEntry_Org, 0, 256);
  DDRestoreFonts();
  return true;
}
