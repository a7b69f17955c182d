#pragma once
// Surface records: one drawable picture each (sprite sheet, work surface,
// screen buffer), their description rows, and the list of records that own a
// texture (walked by the device-loss restore).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "draw/dd_texture.h"
#include "core/containers.h"

struct DDSURFACEDATA;

// Where a Direct3D texture lives.
enum DTMEMORYTYPE {
  DTMEMORYTYPE_VIDEO_RT = 0,    // render target (blank) or managed texture (loaded)
  DTMEMORYTYPE_SYSTEM = 1,      // system-memory texture: always drawn pixel by pixel
  DTMEMORYTYPE_VIDEO_NORT = 2,  // treated as DTMEMORYTYPE_VIDEO_RT
};

// The Direct3D part of a record.
struct DTDATA {
  int nSerial = 0;                       // texture serial; 0 for aliases and the back buffer
  std::unique_ptr<cTexture> lpTexture;   // the picture; null when released or never made
  int nMemoryType = DTMEMORYTYPE_VIDEO_RT;
  int bColorKey = 0;                     // drawn with the transparent colour
  int bRenderTarget = 0;                 // blank video surfaces and the back buffer
  std::vector<uint8_t> vPalIndexMap;     // one palette number per pixel, or empty
  // The record that holds this part now. Records move when their owners'
  // vectors grow; the record keeps this pointer current, so the texture list
  // can reach its record after any move.
  DDSURFACEDATA* lpOwner = nullptr;
};

// The DirectDraw part of a record: an off-screen surface of the display
// format (every pixel one 32-bit word holding the display's value: a palette
// index at 8 bits, a 16-bit pixel at 16, 0x00RRGGBB at 24 and 32).
struct DDRAWDATA {
  std::unique_ptr<cTexture> lpSurface;  // null when released or never made
  std::vector<uint8_t> vPalIndexMap;    // one palette number per pixel, or empty
  int bColorKey = 0;                    // source colour key set
  int nMemType = 0;                     // 0 video memory, 1 system memory
  int bSurfaceLost = 0;                 // lost with the display; Restore brings it back empty
};

// One drawable surface. Copies share the parts (as plain records do); a move
// hands the texture-list link to the new place.
struct DDSURFACEDATA {
  DTDATA* lpDT = nullptr;
  DDRAWDATA* lpDDraw = nullptr;
  std::string strName;       // "OffScreen", "OffScreenFromFile", "BackBuffer", ...
  int nWidth = 0;            // requested size
  int nHeight = 0;
  int nTexWidth = 0;         // size allocated
  int nTexHeight = 0;
  std::string strFileName;   // image file; "E" for a blank Direct3D surface
  int nDDMemType = 0;        // DirectDraw memory: 0 video, 1 system
  int nMirrorW = 0;          // mirror cell size (0 none)
  int nMirrorH = 0;
  DDSURFACEDATA* lpAlias = nullptr;  // the record whose picture this one shares
  uint8_t bLost = 0;         // recreated blank after a device loss: the owner redraws it

  DDSURFACEDATA() = default;
  DDSURFACEDATA(const DDSURFACEDATA&) = default;
  DDSURFACEDATA& operator=(const DDSURFACEDATA& o);
  DDSURFACEDATA(DDSURFACEDATA&& o) noexcept;
  DDSURFACEDATA& operator=(DDSURFACEDATA&& o) noexcept;
  ~DDSURFACEDATA();

  // Gives the record the part of the running renderer when it has none.
  void CreateData();
  // The picture to read or write (null when none).
  cTexture* Texture() const {
    return lpDT ? lpDT->lpTexture.get() : lpDDraw ? lpDDraw->lpSurface.get() : nullptr;
  }

 private:
  void TakeOwnership(const DDSURFACEDATA& from);
  void DropOwnership();
};

// Description row of one surface. The file name is a std::string: table rows
// are renamed to data-controlled names (stage backgrounds, world backgrounds).
struct DDSURFACEINFO {
  std::string strFile;  // "E" describes a blank surface
  int bColorKey = 0;
  int nDDMemory = 0;
  int nDTMemory = 0;
  int bAlias = 0;
  int bIndexMap = 0;
  int bOptional = 0;
  int nMirrorW = 0;
  int nMirrorH = 0;
  int nWidth = 0;
  int nHeight = 0;

  DDSURFACEINFO& Set(const std::string& file, int colorKey, int ddMemory, int dtMemory, int alias, int indexMap,
                     int optional, int mirrorW, int mirrorH, int width, int height);
};

constexpr int kSurfaceCount = 71;

extern DDSURFACEDATA Surfaces[kSurfaceCount];
extern DDSURFACEINFO SurfaceDefs[kSurfaceCount];
extern DDSURFACEDATA BackBuffer;
extern DDSURFACEDATA PrimarySD;
extern DDSURFACEDATA FadeSD;
extern DDSURFACEDATA VirBackBuffer;
extern DDSURFACEDATA WorkSD;

// Every part that owns its own texture, in creation order.
extern std::vector<DTDATA*> TextureList;
void AddToTextureList(DDSURFACEDATA* sd);
// Every DirectDraw part alive (what a loss of the display touches).
extern std::vector<DDRAWDATA*> DDrawList;

// Fills SurfaceDefs with the system's 71 rows (runs before the program's entry;
// callable again to undo a renaming).
void InitSurfaceTable();
// Points the aliasing rows of Surfaces at the rows they share.
void LinkAliasSurfaces();
// The row that row n shares, or -1.
int SurfaceAliasRow(int n);

// Maps the memory of the surface's picture in now (nothing drawn changes),
// so that its first use in play does not take the page faults.
void DDMapSurfacePages(DDSURFACEDATA* sd);

void DDReleaseSurfaceData(DDSURFACEDATA* sd);
void DDReleaseSurface(DDSURFACEDATA& sd);
void DDReleaseSurfaceVector(cVector<DDSURFACEDATA>& v);
void DDReleaseSurfaceList(cList<DDSURFACEDATA>& l);
