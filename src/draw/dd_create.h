#pragma once
// Giving surface records their pictures: blank surfaces, images from files,
// the rows of the surface table, and the surfaces kept by owners.
#include <memory>
#include <string>

#include "draw/dd_surface.h"

namespace host {
struct DecodedImage;
}

// Return codes of DDCreateSurfaceFromFile.
enum {
  DDSURF_OK = 0,
  DDSURF_MIRROR_ERR = 1,
  DDSURF_CREATE_ERR = 4,
  DDSURF_LOADIMAGE_ERR = 8,
  DDSURF_SETCOLORKEY_ERR = 9,
};

bool DDCreateSurface(DDSURFACEDATA* sd, int nWidth, int nHeight, int bColorKey, int nDDMem, int nDTMem, int bAlias,
                     int bRestore);
int DDCreateSurfaceFromFile(DDSURFACEDATA* sd, const char* file, int bColorKey, int nBpp, int nDDMem, int nDTMem,
                            int bAlias, int bIndexMap, int nMirrorW, int nMirrorH, int bRestore);
bool DDCheckSurfaceError(int code);
bool DDLoadSurfaces(DDSURFACEDATA* lpSurfaces, const int* lpIndices, int nCount);

bool DDAddSurface(cVector<DDSURFACEDATA>& v, cVector<DDSURFACEINFO>& vi, int nWidth, int nHeight, int bColorKey,
                  int nDDMem, int nDTMem, int bAlias);
bool DDAddSurfaceList(cList<DDSURFACEDATA>& l, cList<DDSURFACEINFO>& li, int nWidth, int nHeight, int bColorKey,
                      int nDDMem, int nDTMem, int bAlias);
bool DDInsertSurfaceList(cList<DDSURFACEDATA>& l, cList<DDSURFACEINFO>& li, int nPos, int nWidth, int nHeight,
                         int bColorKey, int nDDMem, int nDTMem, int bAlias);
int DDRemoveSurfaceList(cList<DDSURFACEDATA>& l, cList<DDSURFACEINFO>& li, DDSURFACEDATA* sd);

int DDCheckBitmapSize(int* lpFlag, const char* file, int nWidth, int nHeight);
bool CreateMirror(DDSURFACEDATA* dst, DDSURFACEDATA* src, int nCellW, int nCellH);
// DirectDraw: copies the image file into the record's surface (of the image's
// size), converted to the display format, mirrored by cells when asked; false
// when the file cannot be read or its size differs from the surface's.
bool CopyBitmap(DDSURFACEDATA* sd, const char* file, int nBpp, int bIndexMap, int nMirrorW, int nMirrorH);
bool DDReloadSurface(DDSURFACEDATA* sd, int nBpp);

// Reads and decodes an image file named by a game path (BMP, PNG or JPEG).
bool DDReadImage(const std::string& file, host::DecodedImage& image);
// The same without a copy; null when the file cannot be read. Safe on any
// thread.
std::shared_ptr<const host::DecodedImage> DDReadImageShared(const std::string& file);
// The words for a picture that could not be loaded, naming `file`, with the
// reader's reason for the calling thread's last failed DDReadImage or
// DDReadImageShared (a file that became shorter while it was read, one too
// large, a damaged picture) when it gave one.
std::string DDLoadFailedText(const std::string& file);
// The opaque colour the Direct3D loader keys out of a picture (0 without a
// Direct3D context).
uint32_t DDLoaderKeyColor();
