#pragma once
// Start and release of the drawing device, and the draw-state setters.
#include <cstdint>

#include "draw/dd_context.h"

// Starts the renderer (0 DirectDraw, 1 Direct3D) and stores the arguments.
bool DDInit(int nRenderer, void* hWnd, int nWidth, int nHeight, int nBpp, int bVSyncOn, int bWindow,
            int nBackBuffers, int nRefresh, int bUseRefresh, DDSURFACEDATA* lpSurfaces, DDSURFACEINFO* lpInfo,
            int nCount, int nUnused);
int DDInitD3D(void* hWnd, int nWidth, int nHeight, int nBpp, int nBackBuffers);
// DirectDraw starts: 0 on success, else a start code (1-12).
int DDInitFullScreen(void* hWnd, int nWidth, int nHeight, int nBpp, int nBackBuffers);
int DDInitWindow(void* hWnd);
// True for 0 and any code outside the start-code table; false (with the
// code's name in the trace log) for a code in it.
bool DDCheckInitError(int code);
void DDRelease();
void DDEnd();
void DDFreeContexts();

void DDSetDefaultRenderStates();
void DDAnalyzePixelFormat();
void DDRoundTextureSize(int* lpWidth, int* lpHeight);
// The same rule for given caps (a worker rounds with the caps copied for it).
void DDRoundTextureSizeFor(int bPow2Only, int bSquareOnly, int* lpWidth, int* lpHeight);
bool DDCheckTextureSize(int nWidth, int nHeight);

void DDSetDrawColor(uint32_t argb);
void DDResetDrawColor();
void DDSetColorOp(uint32_t op);
void DDResetColorOp();
void DDSetAlphaOp(uint32_t op);
void DDResetAlphaOp();

// Gives BackBuffer a fresh, opaque black picture of its size.
bool DDCreateBackBufferTexture();
