#pragma once
// The drawing layer's device state: the globals written by DDInit, the
// Direct3D state record, the palette and the transparent colour.
#include <cstdint>
#include <string>

#include "draw/dd_surface.h"

struct PALETTEENTRY {
  uint8_t peRed = 0;
  uint8_t peGreen = 0;
  uint8_t peBlue = 0;
  uint8_t peFlags = 0;
};

struct RGBTRIPLE {
  uint8_t rgbtBlue = 0;
  uint8_t rgbtGreen = 0;
  uint8_t rgbtRed = 0;
};

// Texture stage operations the renderer implements.
enum : uint32_t {
  D3DTOP_DISABLE = 1,
  D3DTOP_SELECTARG1 = 2,
  D3DTOP_SELECTARG2 = 3,
  D3DTOP_MODULATE = 4,
  D3DTOP_ADD = 7,
  D3DTOP_SUBTRACT = 10,
  D3DTOP_BLENDFACTORALPHA = 14,
};

// Back-buffer and texture formats.
enum : int { D3DFMT_A8R8G8B8 = 21, D3DFMT_X8R8G8B8 = 22, D3DFMT_R5G6B5 = 23, D3DFMT_A1R5G5B5 = 25 };

// The Direct3D state record.
struct DTCONTEXT {
  int nBackFormat = D3DFMT_X8R8G8B8;
  int nTexFormat = D3DFMT_A8R8G8B8;
  // The software device's caps: no power-of-two or square rule, dynamic
  // textures, and a generous size limit.
  int bPow2Only = 0;
  int bSquareOnly = 0;
  int bDynamicTextures = 1;
  int nMaxTextureWidth = 16384;
  int nMaxTextureHeight = 16384;
  int bVirtualBack = 0;
  int bCopyingVirtual = 0;
  RGBTRIPLE rgbTransmit;
  RGBTRIPLE rgbKey_16;
  uint32_t dwTexClear = 0;
  uint32_t dwBackClear = 0xFF000000u;
  uint16_t wTransmit_16 = 0;
  int bInScene = 0;
  uint32_t dwDrawColor = 0xFFFFFFFFu;
  uint32_t dwColorOp = D3DTOP_MODULATE;
  uint32_t dwAlphaOp = D3DTOP_SELECTARG1;
  uint32_t dwTextureFactor = 0xFFFFFFFFu;  // the TEXTUREFACTOR render state
  int nTextureSerial = 1;
  int nFontSerial = 0;
  std::string strErrorText;  // advice shown before a texture failure closes the program
  int bDeviceLost = 0;       // the device was lost; presents fail until restored
};

// The DirectDraw state record.
struct DDCONTEXT {
  RGBTRIPLE rgbTransmit;   // the transparent colour (written at 32 bits)
  RGBTRIPLE rgbProject;    // the project's transparent colour (start-up, 16 bits)
  int nFontSerial = 0;
  int bCopyPresent = 1;    // the presenter copies the back buffer (it always does here)
  int bPrimaryLost = 0;    // the display surfaces were lost; DDRestore brings them back
};

extern int bUseDirect3D;
extern void* hDDWnd;
extern int nScreenWidth;
extern int nScreenHeight;
extern int nScreenBpp;
extern int nBytesPerPixel;
extern int bVSync;
extern int bScreenWindow;
extern int nBackBufferCount;
extern int nRefreshRate;
extern int bUseRefreshRate;
extern DDSURFACEDATA* lpSurfaceArray;
extern DDSURFACEINFO* lpSurfaceInfo;
extern int nSurfaceCount;
extern int bDDReady;
extern uint8_t bDDInitialised;
extern int bVirtualPresented;
extern DTCONTEXT* lpDTCon;
extern DDCONTEXT* lpDDCon;

// The transparent colour as a pixel of the display format.
extern uint32_t dwTransColor;
// Channel layouts: shift of red, green, blue, alpha, then their maxima.
extern int TexChannels[8];
extern int BackChannels[8];

// PalEntry holds the loaded colours and answers every palette-number lookup;
// PalEntry_Org is the working copy that fades and cycling change.
extern PALETTEENTRY PalEntry[256];
extern PALETTEENTRY PalEntry_Org[256];

// The 256 entries of the DirectDraw device palette: what an 8-bit picture is
// shown with. It changes only when entries are sent to it (DDSetPaletteEntries).
extern PALETTEENTRY DevicePalette[256];
