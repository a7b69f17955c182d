/*
 * Starts and releases the drawing device in one of two profiles and holds the global state that
 * describes it. DDInit stores its arguments in globals first, because the start functions read
 * several of them from there, then builds lpDTCon for Direct3D or lpDDCon for DirectDraw. Those
 * pointers mark the running profile, and a non-null lpDTCon takes precedence. DDRelease empties
 * the caller's surface records without freeing the array, then drops the context. The draw-state
 * setters write into lpDTCon and do nothing without it.
 */
#include "draw/dd_device.h"

#include "core/log.h"
#include "draw/dd_batch.h"
#include "draw/dd_create.h"
#include "draw/dd_ddraw.h"
#include "draw/dd_depth16.h"
#include "draw/dd_present.h"
#include "draw/dd_services.h"
#include "ja_text.h"

int bUseDirect3D = 0;
void* hDDWnd = nullptr;
int nScreenWidth = 640;
int nScreenHeight = 480;
int nScreenBpp = 32;
int nBytesPerPixel = 4;
int bVSync = 0;
int bScreenWindow = 1;
int nBackBufferCount = 1;
int nRefreshRate = 60;
int bUseRefreshRate = 0;
DDSURFACEDATA* lpSurfaceArray = nullptr;
DDSURFACEINFO* lpSurfaceInfo = nullptr;
int nSurfaceCount = 0;
int bDDReady = 0;
uint8_t bDDInitialised = 0;
int bVirtualPresented = 0;
DTCONTEXT* lpDTCon = nullptr;
DDCONTEXT* lpDDCon = nullptr;
uint32_t dwTransColor = 0;
int TexChannels[8] = {};
int BackChannels[8] = {};
PALETTEENTRY PalEntry[256];
PALETTEENTRY PalEntry_Org[256];

bool DDInit(int nRenderer, void* hWnd, int nWidth, int nHeight, int nBpp, int bVSyncOn, int bWindow,
            int nBackBuffers, int nRefresh, int bUseRefresh, DDSURFACEDATA* lpSurfaces, DDSURFACEINFO* lpInfo,
            int nCount, int) {
  // A running Direct3D device is released before the arguments are stored, because DDRelease walks
  // lpSurfaceArray and nSurfaceCount, which must still describe the table that device was started
  // with.
  if (bDDInitialised && lpDTCon) DDRelease();
  bUseDirect3D = nRenderer;
  hDDWnd = hWnd;
  nScreenWidth = nWidth;
  nScreenHeight = nHeight;
  nScreenBpp = nBpp;
  nBytesPerPixel = nBpp / 8;
  bVSync = bVSyncOn;
  bScreenWindow = bWindow;
  nBackBufferCount = nBackBuffers;
  nRefreshRate = nRefresh;
  bUseRefreshRate = bUseRefresh;
  lpSurfaceArray = lpSurfaces;
  lpSurfaceInfo = lpInfo;
  nSurfaceCount = nCount;
  ReportLog("VSync : %d", bVSync);
  if (bUseDirect3D == 1) {
    if (!DDInitD3D(hWnd, nWidth, nHeight, nScreenBpp, nBackBuffers)) return false;
  } else {
    // Any renderer number other than 1 ends up here and is stored as 0.
    bUseDirect3D = 0;
    if (bDDInitialised && lpDDCon) DDRelease();
    // DDRelease has already nulled the pointer if it ran. This delete covers a context left behind
    // by a start that failed before bDDInitialised was set.
    delete lpDDCon;
    lpDDCon = new DDCONTEXT();
    int code = bWindow ? DDInitWindow(hWnd) : DDInitFullScreen(hWnd, nWidth, nHeight, nScreenBpp, nBackBuffers);
    if (!DDCheckInitError(code)) return false;
    DDInstallPaletteCycle(true);
  }
  // DDRelease clears bDDReady but leaves bDDInitialised at 1, so the second flag tells only that a
  // start once succeeded. That is why the tests above pair it with a context pointer.
  bDDReady = 1;
  bDDInitialised = 1;
  return true;
}

int DDInitD3D(void*, int nWidth, int nHeight, int nBpp, int) {
  delete lpDTCon;
  lpDTCon = new DTCONTEXT();
  // 32 bits: A8R8G8B8 textures on an X8R8G8B8 back buffer. 16 bits: A1R5G5B5
  // textures on an R5G6B5 back buffer in full screen, A1R5G5B5 in a window.
  // Other depths have no device.
  if (nBpp != 16 && nBpp != 32) return 0;
  // Each layout lists the shifts of red, green, blue and alpha, then their maxima in the same
  // order: kTex16 puts red at bit 10 with a maximum of 31. A maximum of 0 for alpha means the
  // layout has none.
  static constexpr int kTex32[8] = {16, 8, 0, 24, 255, 255, 255, 255};
  static constexpr int kTex16[8] = {10, 5, 0, 15, 31, 31, 31, 1};
  static constexpr int kBack565[8] = {11, 5, 0, 16, 31, 63, 31, 0};
  const bool sixteen = nBpp == 16;
  lpDTCon->nTexFormat = sixteen ? D3DFMT_A1R5G5B5 : D3DFMT_A8R8G8B8;
  lpDTCon->nBackFormat = !sixteen ? D3DFMT_X8R8G8B8 : bScreenWindow ? D3DFMT_A1R5G5B5 : D3DFMT_R5G6B5;
  for (int i = 0; i < 8; ++i) {
    TexChannels[i] = sixteen ? kTex16[i] : kTex32[i];
    // In a window the back buffer shares the texture layout, so texels can be copied as they
    // stand. Only full screen, with its six-bit green, needs the conversion in DDCopyTexel16.
    BackChannels[i] = !sixteen ? 0 : bScreenWindow ? kTex16[i] : kBack565[i];
  }
  if (nWidth <= 0 || nHeight <= 0) return 0;
  ReportLog("Device HAL-HARD");
  ReportLog("%s", lpDTCon->nBackFormat == D3DFMT_X8R8G8B8 ? "X8R8G8B8"
                  : lpDTCon->nBackFormat == D3DFMT_R5G6B5 ? "R5G6B5"
                                                           : "A1R5G5B5");
  DDSetDefaultRenderStates();
  DDResetDrawColor();
  DDResetColorOp();
  DDResetAlphaOp();

  DDReleaseSurfaceData(&BackBuffer);
  BackBuffer.CreateData();
  BackBuffer.strName = "BackBuffer";
  BackBuffer.strFileName.clear();
  BackBuffer.nWidth = BackBuffer.nTexWidth = nWidth;
  BackBuffer.nHeight = BackBuffer.nTexHeight = nHeight;
  BackBuffer.lpDT->nMemoryType = DTMEMORYTYPE_VIDEO_RT;
  BackBuffer.lpDT->bRenderTarget = 1;
  // Needs the size, the lpDT record and nBackFormat set above, since the picture is built from
  // them.
  if (!DDCreateBackBufferTexture()) return 0;
  lpDTCon->nTextureSerial = 1;
  lpDTCon->nFontSerial = 0;

  DDSetVirtualBackBuffer(0);
  DDCreateSurface(&VirBackBuffer, nWidth, nHeight, 0, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0);
  VirBackBuffer.strName = "VirBackBuffer";
  DDCreateSurface(&WorkSD, nWidth, nHeight, 0, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0);
  WorkSD.strName = "WorkSD";
  return 1;
}

bool DDCreateBackBufferTexture() {
  if (!BackBuffer.lpDT) return false;
  auto tex = std::make_unique<cTexture>();
  // The picture is built aside and moved in only once Create succeeds, so a failure leaves the
  // texture BackBuffer had.
  if (!tex->Create(BackBuffer.nWidth, BackBuffer.nHeight, 0xFF000000u)) return false;
  tex->m_bNoAlpha = true;
  if (DDIsDirect3D16())
    tex->m_nDepth16 = lpDTCon->nBackFormat == D3DFMT_R5G6B5 ? cTexture::kR5G6B5 : cTexture::kA1R5G5B5;
  BackBuffer.lpDT->lpTexture = std::move(tex);
  return true;
}

namespace {

struct InitError {
  int code;
  const char* report;
  const char* name;
};

// Ties a start code to its line in the report log and its name in the trace log. Codes 8 and 9
// have no row, so DDCheckInitError would take them as success; a new failure code needs a row here
// to stop the start.
constexpr InitError kInitErrors[] = {
    {1, "DirectDrawCreateEx Err", "CREATEEX_ERR"},   {2, "SetCooperativeLevel Err", "SETCOOPLEVEL_ERR"},
    {3, "SetDisplayMode Err", "SETDISPLAYMODE_ERR"}, {4, "Primary CreateSurface Err", "CREATESURFACE_ERR"},
    {5, "GetAttachedSurface Err", "GETATTACHEDSURFACE_ERR"}, {6, "CreatePalette Err", "CREATEPALETTE_ERR"},
    {7, "SetPalette Err", "SETPALETTE_ERR"},         {10, "CreateClipper Err", "CLIPPER_ERR"},
    {11, "SetHWnd Err", "SETHWND_ERR"},              {12, "SetClipper Err", "SETCLIPPER_ERR"},
};

const InitError* FindInitError(int code) {
  for (const InitError& e : kInitErrors)
    if (e.code == code) return &e;
  return nullptr;
}

// Hands the code back so that a failing step can report and return in one statement.
int InitFailed(int code) {
  if (const InitError* e = FindInitError(code)) ReportLog("%s", e->report);
  return code;
}

// A display surface of the running depth (the primary or the back buffer).
bool MakeDisplaySurface(DDSURFACEDATA& sd, int w, int h) {
  DDReleaseSurfaceData(&sd);
  sd.CreateData();
  sd.strName.clear();
  sd.strFileName.clear();
  sd.nWidth = sd.nTexWidth = w;
  sd.nHeight = sd.nTexHeight = h;
  sd.nDDMemType = 0;
  sd.lpDDraw->nMemType = 0;
  auto tex = std::make_unique<cTexture>();
  if (!tex->Create(w, h, 0)) return false;
  tex->m_nBpp = nScreenBpp;
  sd.lpDDraw->lpSurface = std::move(tex);
  return true;
}

// The depths the software display takes.
bool DepthSupported(int bpp) { return bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32; }

// The surfaces and palette shared by both DirectDraw starts.
int InitDisplay(int w, int h, int bPaletteOnPrimary) {
  // Checked before any surface is made. An unsupported depth shares code 3 with a failed mode
  // change.
  if (!DepthSupported(nScreenBpp)) return InitFailed(3);
  if (!MakeDisplaySurface(PrimarySD, w, h)) return InitFailed(4);
  if (!MakeDisplaySurface(BackBuffer, w, h)) return InitFailed(4);
  DDReleaseSurfaceData(&FadeSD);
  // This failure writes no report line, but DDCheckInitError still traces the name of code 4.
  if (!DDCreateSurface(&FadeSD, w, h, 0, 1, 0, 0, 0)) return 4;
  DDInitDevicePalette(bScreenWindow);
  // With a palette, pixels are indices and the channel shifts go unused, so TexChannels is left
  // alone.
  if (!bPaletteOnPrimary) DDAnalyzePixelFormat();
  return 0;
}

}  // namespace

bool DDCheckInitError(int code) {
  const InitError* e = FindInitError(code);
  if (!e) return true;  // 0, and codes outside the table, count as success
  TraceLog(e->name);
  return false;
}

int DDInitFullScreen(void*, int nWidth, int nHeight, int nBpp, int) {
  // Full screen never changes the display mode: the presenter scales the frame.
  nScreenBpp = nBpp;
  return InitDisplay(nWidth, nHeight, nBpp == 8);
}

int DDInitWindow(void*) {
  // The client area is the frame size; the window thread scales it.
  return InitDisplay(nScreenWidth, nScreenHeight, nScreenBpp <= 8);
}

void DDRelease() {
  // Also taken when neither context exists; deleting the null lpDDCon then does nothing.
  if (!lpDTCon) {
    // The hook goes first, so that the cycle step is no longer installed while the surfaces are
    // taken down.
    DDInstallPaletteCycle(false);
    if (lpSurfaceArray) {
      for (int i = 0; i < nSurfaceCount; ++i) DDReleaseSurface(lpSurfaceArray[i]);
    }
    DDReleaseSurfaceData(&BackBuffer);
    DDReleaseSurfaceData(&PrimarySD);
    DDReleaseSurfaceData(&FadeSD);
    // Pictures of records their owners never released die with the device.
    for (DDRAWDATA* dd : DDrawList) dd->lpSurface.reset();
    // The list holds plain pointers to records that belong to their owners, so the records stay
    // and only their pictures are dropped.
    DDrawList.clear();
    delete lpDDCon;
    lpDDCon = nullptr;
    bDDReady = 0;
    return;
  }
  DDFreeBatch();
  DDFreeFillBatch();
  if (lpSurfaceArray) {
    for (int i = 0; i < nSurfaceCount; ++i) DDReleaseSurfaceData(&lpSurfaceArray[i]);
  }
  DDReleaseSurfaceData(&WorkSD);
  DDReleaseSurfaceData(&VirBackBuffer);
  DDReleaseSurfaceData(&BackBuffer);
  // Pictures of records their owners never released die with the device.
  for (DTDATA* dt : TextureList) dt->lpTexture.reset();
  TextureList.clear();
  // The context goes last, so lpDTCon still marks the Direct3D profile while the surfaces are
  // being released.
  delete lpDTCon;
  lpDTCon = nullptr;
  bDDReady = 0;
}

void DDEnd() { DDRelease(); }

// Frees the contexts alone. It does not walk the surface records or the picture lists, and
// bDDReady keeps its value, so it does not replace DDRelease.
void DDFreeContexts() {
  delete lpDTCon;
  lpDTCon = nullptr;
  delete lpDDCon;
  lpDDCon = nullptr;
}

// Culling off, no depth, source-alpha blending, point sampling with wrap: the
// software renderer always draws this way.
void DDSetDefaultRenderStates() {}

void DDAnalyzePixelFormat() {
  // DDInitD3D has already filled TexChannels with its own layout, which must not be overwritten.
  if (lpDTCon) return;
  // The software display is R5G6B5 at 16 bits and 0x00RRGGBB above; no alpha.
  uint32_t masks[3] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu};
  if (nScreenBpp == 16) {
    masks[0] = 0xF800;
    masks[1] = 0x07E0;
    masks[2] = 0x001F;
  }
  // The shift is the number of zero bits below the mask, and the maximum is the mask moved down by
  // it: 0x07E0 gives shift 5 and maximum 63.
  for (int i = 0; i < 3; ++i) {
    int shift = 0;
    while (shift < 32 && !((masks[i] >> shift) & 1)) ++shift;
    TexChannels[i] = shift;
    TexChannels[4 + i] = static_cast<int>(masks[i] >> shift);
  }
  TexChannels[3] = 0;
  TexChannels[7] = 0;
}

void DDRoundTextureSize(int* lpWidth, int* lpHeight) {
  if (!lpDTCon) return;
  DDRoundTextureSizeFor(lpDTCon->bPow2Only, lpDTCon->bSquareOnly, lpWidth, lpHeight);
}

void DDRoundTextureSizeFor(int bPow2Only, int bSquareOnly, int* lpWidth, int* lpHeight) {
  if (!lpWidth || !lpHeight) return;
  auto round = [](int v) {
    // Powers of two pass unchanged, as do zero and negative sizes, which the loop below is not
    // meant for.
    if (v <= 0 || (v & (v - 1)) == 0) return v;
    // top stops at the highest power of two below v, and the next one up is returned: 100 stops at
    // 64 and gives 128.
    int top = 1;
    while ((v >> 1) >= top) top <<= 1;
    return top << 1;
  };
  if (bPow2Only) {
    *lpWidth = round(*lpWidth);
    *lpHeight = round(*lpHeight);
  }
  // Squaring follows the rounding and takes the larger side, so the result is still a power of
  // two: 100 x 300 becomes 128 x 512, then 512 x 512.
  if (bSquareOnly) {
    if (*lpWidth < *lpHeight) *lpWidth = *lpHeight;
    else *lpHeight = *lpWidth;
  }
}

bool DDCheckTextureSize(int nWidth, int nHeight) {
  if (!lpDTCon) return true;
  // Both sides are tested before returning, so a picture too large in both directions gets both
  // report lines.
  bool ok = true;
  if (nWidth > lpDTCon->nMaxTextureWidth) {
    ReportLog(ja::DrawTexWidthOver, lpDTCon->nMaxTextureWidth);
    ok = false;
  }
  if (nHeight > lpDTCon->nMaxTextureHeight) {
    ReportLog(ja::DrawTexHeightOver, lpDTCon->nMaxTextureHeight);
    ok = false;
  }
  return ok;
}

void DDSetDrawColor(uint32_t argb) {
  if (lpDTCon) lpDTCon->dwDrawColor = argb;
}
// Opaque white is neutral under the default D3DTOP_MODULATE, since multiplying by full intensity
// leaves a colour unchanged.
void DDResetDrawColor() { DDSetDrawColor(0xFFFFFFFFu); }
void DDSetColorOp(uint32_t op) {
  if (lpDTCon) lpDTCon->dwColorOp = op;
}
void DDResetColorOp() { DDSetColorOp(D3DTOP_MODULATE); }
void DDSetAlphaOp(uint32_t op) {
  if (lpDTCon) lpDTCon->dwAlphaOp = op;
}
void DDResetAlphaOp() { DDSetAlphaOp(D3DTOP_SELECTARG1); }
