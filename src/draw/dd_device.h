#pragma once
// Start and release of the drawing device, and the draw-state setters.
#include <cstdint>

#include "draw/dd_context.h"

// Starts the renderer (0 DirectDraw, 1 Direct3D) and stores the arguments.
bool DDInit(int nRenderer, void* hWnd, int nWidth, int nHeight, int nBpp, int bVSyncOn, int bWindow,
            int nBackBuffers, int nRefresh, int bUseRefresh, DDSURFACEDATA* lpSurfaces, DDSURFACEINFO* lpInfo,
            int nCount, int nUnused);
int DDInitD3D(void* hWnd, int nWidth, int nHeight, int nBpp, int nBackBuffers);
void DDRelease();
void DDEnd();
void DDFreeContexts();

void DDSetDefaultRenderStates();
void DDAnalyzePixelFormat();
void DDRoundTextureSize(int* lpWidth, int* lpHeight);
bool DDCheckTextureSize(int nWidth, int nHeight);

void DDSetDrawColor(uint32_t argb);
void DDResetDrawColor();
void DDSetColorOp(uint32_t op);
void DDResetColorOp();
void DDSetAlphaOp(uint32_t op);
void DDResetAlphaOp();

// Gives BackBuffer a fresh, opaque black picture of its size.
bool DDCreateBackBufferTexture();
