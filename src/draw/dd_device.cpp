#include "draw/dd_device.h"

#include "app/log.h"
#include "draw/dd_batch.h"
#include "draw/dd_create.h"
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
  if (bUseDirect3D != 1) {
    // The DirectDraw renderer is not built yet: its requests (at any depth)
    // run the Direct3D profile, which draws the same pictures at 32 bits.
    ReportLog("DirectDraw -> Direct3D");
    bUseDirect3D = 1;
    nScreenBpp = 32;
    nBytesPerPixel = 4;
  }
  if (!DDInitD3D(hWnd, nWidth, nHeight, nScreenBpp, nBackBuffers)) return false;
  bDDReady = 1;
  bDDInitialised = 1;
  DDInstallShellHooks(true);
  return true;
}

int DDInitD3D(void*, int nWidth, int nHeight, int nBpp, int) {
  delete lpDTCon;
  lpDTCon = new DTCONTEXT();
  // 16 bits per pixel runs the 32-bit profile; other depths have no device.
  if (nBpp != 16 && nBpp != 32) return 0;
  const int tex[8] = {16, 8, 0, 24, 255, 255, 255, 255};
  for (int i = 0; i < 8; ++i) {
    TexChannels[i] = tex[i];
    BackChannels[i] = 0;
  }
  if (nWidth <= 0 || nHeight <= 0) return 0;
  ReportLog("Device HAL-HARD");
  ReportLog("X8R8G8B8");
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
  if (!tex->Create(BackBuffer.nWidth, BackBuffer.nHeight, 0xFF000000u)) return false;
  tex->m_bNoAlpha = true;
  BackBuffer.lpDT->lpTexture = std::move(tex);
  return true;
}

void DDRelease() {
  DDInstallShellHooks(false);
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
  delete lpDTCon;
  lpDTCon = nullptr;
  bDDReady = 0;
}

void DDEnd() { DDRelease(); }

void DDFreeContexts() {
  delete lpDTCon;
  lpDTCon = nullptr;
  lpDDCon = nullptr;
}

// Culling off, no depth, source-alpha blending, point sampling with wrap: the
// software renderer always draws this way.
void DDSetDefaultRenderStates() {}

void DDAnalyzePixelFormat() {}

void DDRoundTextureSize(int* lpWidth, int* lpHeight) {
  if (!lpDTCon || !lpWidth || !lpHeight) return;
  auto round = [](int v) {
    if (v <= 0 || (v & (v - 1)) == 0) return v;
    int top = 1;
    while ((v >> 1) >= top) top <<= 1;
    return top << 1;
  };
  if (lpDTCon->bPow2Only) {
    *lpWidth = round(*lpWidth);
    *lpHeight = round(*lpHeight);
  }
  if (lpDTCon->bSquareOnly) {
    if (*lpWidth < *lpHeight) *lpWidth = *lpHeight;
    else *lpHeight = *lpWidth;
  }
}

bool DDCheckTextureSize(int nWidth, int nHeight) {
  if (!lpDTCon) return true;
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
void DDResetDrawColor() { DDSetDrawColor(0xFFFFFFFFu); }
void DDSetColorOp(uint32_t op) {
  if (lpDTCon) lpDTCon->dwColorOp = op;
}
void DDResetColorOp() { DDSetColorOp(D3DTOP_MODULATE); }
void DDSetAlphaOp(uint32_t op) {
  if (lpDTCon) lpDTCon->dwAlphaOp = op;
}
void DDResetAlphaOp() { DDSetAlphaOp(D3DTOP_SELECTARG1); }
