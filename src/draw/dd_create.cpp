/*
 * Creates surface records, blank or filled from picture files, for whichever device is active:
 * lpDTCon selects Direct3D textures, otherwise lpDDCon selects DirectDraw surfaces in the display
 * format. DDLoadSurfaces walks a table of rows and sends each to DDCreateSurface or
 * DDCreateSurfaceFromFile. File pictures come through the shared image reader, which keeps a
 * failure reason per thread for the error text. A restore goes through the same creation functions
 * but keeps the record's identity. The add, insert and remove helpers keep a list of surfaces and
 * its list of rows in step.
 */
#include "draw/dd_create.h"

#include <algorithm>
#include <iterator>

#include "core/exit_status.h"
#include "core/log.h"
#include "core/path.h"
#include "draw/dd_blit.h"
#include "draw/dd_context.h"
#include "draw/dd_ddraw.h"
#include "draw/dd_depth16.h"
#include "draw/dd_fill.h"
#include "draw/dd_device.h"
#include "draw/dd_palette.h"
#include "draw/dd_prepare.h"
#include "draw/dd_services.h"
#include "host/close_request.h"
#include "host/game_path.h"
#include "host/image_cache.h"
#include "host/image_decode.h"
#include "host/message_queue.h"
#include "ja_text.h"

namespace {

// Has the value of E_FAIL. It is returned beside the DDSURF_ codes, and DDCheckSurfaceError has a
// case for it.
constexpr int kCreateFailed = static_cast<int>(0x80004005u);  // a failed texture creation

// A texture failure with no way round it closes the program.
void FatalTextureError() {
  // The advice has to be shown before the close request.
  if (lpDTCon && !lpDTCon->strErrorText.empty()) DDErrBox(lpDTCon->strErrorText);
  CloseOnError();
}

// The record's own fields for a new picture (not for a restore).
void PrepareRecord(DDSURFACEDATA* sd, const char* name, const std::string& file, int bColorKey, int nDTMem,
                   int bAlias) {
  // CreateData must have run, since lpDT is used unchecked. A restore skips this function and so
  // keeps its name, memory type and serial.
  DTDATA* dt = sd->lpDT;
  sd->strName = name;
  sd->strFileName = file;
  dt->nMemoryType = nDTMem;
  dt->lpTexture.reset();
  dt->bRenderTarget = 0;
  dt->vPalIndexMap.clear();
  dt->bColorKey = bColorKey == 1 ? 1 : 0;
  // Aliases get 0 and use up no number, so the serials count only records with a picture of their
  // own.
  dt->nSerial = bAlias ? 0 : lpDTCon->nTextureSerial++;
}

}  // namespace

uint32_t DDLoaderKeyColor() {
  if (!lpDTCon) return 0;
  // The loader turns exactly the opaque transparent colour into transparent
  // black: at 16 bits the colour start-up keeps for the loader, and every
  // other texel is brought to A1R5G5B5.
  const RGBTRIPLE& k = DDIsDirect3D16() ? lpDTCon->rgbKey_16 : lpDTCon->rgbTransmit;
  // Packed as alpha, red, green, blue: red 255, green 0, blue 255 gives 0xFFFF00FF.
  return 0xFF000000u | (static_cast<uint32_t>(k.rgbtRed) << 16) | (static_cast<uint32_t>(k.rgbtGreen) << 8) |
         k.rgbtBlue;
}

namespace {

// Why the calling thread's last picture read failed.
thread_local std::string tReadFailure;

}  // namespace

// Returns null for an empty name, an unresolved path or a failed decode, and only the last leaves
// a reason in tReadFailure. The image is shared and must be treated as read-only.
std::shared_ptr<const host::DecodedImage> DDReadImageShared(const std::string& file) {
  // Cleared before any early return, so an older failure is not reported for this file.
  tReadFailure.clear();
  if (file.empty()) return nullptr;
  std::string path = host::ResolvePath(file);
  if (path.empty()) return nullptr;
  // A picture loaded before (a scene entered again, a restore) comes from
  // memory unless its file changed.
  std::string why;
  auto image = host::LoadImageFileShared(path, &why);
  if (!image) tReadFailure = why;
  return image;
}

// Has to be called on the thread that did the read and before its next read, because the reason is
// thread-local and overwritten each time.
std::string DDLoadFailedText(const std::string& file) {
  std::string text = StrF(ja::DrawLoadFailed, PathForDisplay(file).c_str());
  if (!tReadFailure.empty()) text += "\n(" + tReadFailure + ")";
  return text;
}

// Gives the caller a copy of its own to change, at the cost of duplicating the pixels. On failure
// the output is left untouched.
bool DDReadImage(const std::string& file, host::DecodedImage& image) {
  auto shared = DDReadImageShared(file);
  if (!shared) return false;
  image = *shared;
  return true;
}

namespace {

// A blank DirectDraw surface: the display's depth, filled with palette colour 0.
bool CreateDDrawSurface(DDSURFACEDATA* sd, int nWidth, int nHeight, int bColorKey, int nDDMem) {
  sd->CreateData();
  DDRAWDATA* dd = sd->lpDDraw;
  if (!dd) return false;
  auto tex = std::make_unique<cTexture>();
  // The new texture is made aside and moved in only on success, so a failure here does not replace
  // the surface the record held.
  if (!tex->Create(nWidth, nHeight, 0)) {
    ReportLog("%s", nDDMem == 0 ? "CreateSurface Video -> System Err" : "CreateSurface System Err");
    return false;
  }
  tex->m_nBpp = nScreenBpp;
  dd->lpSurface = std::move(tex);
  dd->nMemType = nDDMem == 0 ? 0 : 1;
  dd->bColorKey = bColorKey == 1 ? 1 : 0;
  dd->bSurfaceLost = 0;
  sd->nWidth = sd->nTexWidth = nWidth;
  sd->nHeight = sd->nTexHeight = nHeight;
  sd->nDDMemType = dd->nMemType;
  DDFillRectPal(sd, 0, 0, nWidth, nHeight, 0);
  return true;
}

}  // namespace

// Makes a blank surface. With bRestore set, the record's identity fields are kept and just what a
// device loss destroys is made again.
bool DDCreateSurface(DDSURFACEDATA* sd, int nWidth, int nHeight, int bColorKey, int nDDMem, int nDTMem, int bAlias,
                     int bRestore) {
  if (sd && !lpDTCon && lpDDCon) {
    // A restored surface keeps its file name because DDReloadSurface reads the picture from it
    // again.
    if (!bRestore) {
      sd->strName.clear();
      sd->strFileName.clear();
    }
    return CreateDDrawSurface(sd, nWidth, nHeight, bColorKey, nDDMem);
  }
  if (!sd || !lpDTCon) return false;
  sd->CreateData();
  DTDATA* dt = sd->lpDT;
  if (!bRestore) PrepareRecord(sd, "OffScreen", "E", bColorKey, nDTMem, bAlias);
  // An alias owns no texture: it records sizes only, and blits go to the picture behind lpAlias,
  // which is not set here.
  if (bAlias) {
    sd->nWidth = sd->nTexWidth = nWidth;
    sd->nHeight = sd->nTexHeight = nHeight;
    sd->nDDMemType = nDDMem;
    return true;
  }
  int tw = nWidth, th = nHeight;
  DDRoundTextureSize(&tw, &th);
  // A size the check rejects is only logged; creation is still tried.
  if (!DDCheckTextureSize(tw, th)) ReportLog("%s", ja::DrawTexMayFailBlank);
  // A blank surface exists to be drawn into, so the type without a render target is changed to the
  // one with it, which DDStretchBlt needs for its quad path.
  if (dt->nMemoryType == DTMEMORYTYPE_VIDEO_NORT) dt->nMemoryType = DTMEMORYTYPE_VIDEO_RT;
  auto tex = std::make_unique<cTexture>();
  if (DDIsDirect3D16()) tex->m_nDepth16 = cTexture::kA1R5G5B5;
  // Render targets are created again on a restore too, and come back filled with the clear value,
  // not with their old picture. A failure here is returned to the caller without closing the
  // program.
  if (dt->nMemoryType == DTMEMORYTYPE_VIDEO_RT) {
    dt->bRenderTarget = 1;
    if (!tex->Create(tw, th, lpDTCon->dwTexClear)) return false;
  } else if (!bRestore) {
    dt->bRenderTarget = 0;
    if (!tex->Create(tw, th, 0)) {
      ReportLog("D3DXCreateTexture Err hr = %x", static_cast<unsigned>(kCreateFailed));
      FatalTextureError();
      return false;
    }
  } else {
    return true;  // system-memory pictures survive a device loss
  }
  dt->lpTexture = std::move(tex);
  sd->nWidth = nWidth;
  sd->nHeight = nHeight;
  sd->nTexWidth = tw;
  sd->nTexHeight = th;
  // A restored record was already added when it was first made; adding it again would list it
  // twice.
  if (!bRestore) AddToTextureList(sd);
  return true;
}

namespace {

// Column (or row) c of an image with mirrored cells of size `cell`: each cell
// reversed; a last partial cell is reversed within its own size.
int MirrorIndex(int c, int cell, int size) {
  // Example: cells of 32 in an image of 80 send column 5 to 26. Column 70 lies in the last cell,
  // which starts at 64 and is 16 wide, and goes to 73. Applying the function twice gives the first
  // index back, so it serves for reading or writing alike.
  if (cell <= 0) return c;
  int start = c / cell * cell;
  int width = std::min(cell, size - start);
  return start + width - 1 - (c - start);
}

// The display pixel of one decoded image pixel (16 bits and above).
uint32_t ConvertPixel(uint32_t argb, bool keyPath) {
  uint32_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
  // Above 16 bits the pixel is plain red, green, blue with the alpha byte dropped.
  if (nScreenBpp != 16) return (r << 16) | (g << 8) | b;
  // The project colour is compared at full 8-bit precision, before reduction to 16 bits can make
  // neighbouring colours equal to it.
  if (keyPath && lpDDCon) {
    const RGBTRIPLE& key = lpDDCon->rgbProject;
    if (r == key.rgbtRed && g == key.rgbtGreen && b == key.rgbtBlue) return dwTransColor;
  }
  uint32_t px = DDRGBToPixel(r, g, b);
  if (keyPath && px == dwTransColor) {
    // Only the transparent colour may become transparent: move one step in blue.
    uint32_t max = static_cast<uint32_t>(TexChannels[6]), shift = static_cast<uint32_t>(TexChannels[2]);
    // With a maximum of 31, blue 12 becomes 13 but 31 becomes 30; stepping up from the maximum
    // would spill into the bits of another channel.
    uint32_t blue = (px >> shift) & max;
    blue = blue == max ? blue - 1 : blue + 1;
    px = (px & ~(max << shift)) | (blue << shift);
  }
  return px;
}

// Copies a decoded image into a DirectDraw surface of the same size.
bool CopyImage(DDSURFACEDATA* sd, const host::DecodedImage& image, const std::string& file, int bIndexMap,
               int nMirrorW, int nMirrorH) {
  cTexture* tex = sd->Texture();
  if (!tex) return false;
  if (tex->Width() != image.width || tex->Height() != image.height) {
    // A file changed on disk since the surface was made: nothing is copied.
    TraceLogf("CopyBitmap Err %s Surface(%d,%d) Bmp(%d,%d)", PathForDisplay(file).c_str(), tex->Width(),
              tex->Height(), image.width, image.height);
    return false;
  }
  // Palette indices are stored unchanged only when display and file both have 8 bits. Otherwise an
  // 8-bit display gets the nearest entry of PalEntry, the loaded colours, not of the copy that
  // fades change.
  const bool raw8 = nScreenBpp == 8 && image.fileBits == 8 && !image.indices.empty();
  // Key treatment applies to files of 24 bits and more; pictures with fewer bits are converted
  // without it.
  const bool keyPath = nScreenBpp == 16 && image.fileBits >= 24;
  for (int y = 0; y < image.height; ++y) {
    // Mirroring is done while writing: source row y goes to its mirrored row, and each pixel to
    // its mirrored column, so no second pass or temporary surface is needed.
    uint32_t* dst = tex->Row32(MirrorIndex(y, nMirrorH, image.height));
    size_t row = static_cast<size_t>(y) * image.width;
    for (int x = 0; x < image.width; ++x) {
      uint32_t px;
      if (raw8) {
        px = image.indices[row + x];
      } else if (nScreenBpp == 8) {
        uint32_t c = image.pixels[row + x];
        px = static_cast<uint32_t>(DDNearestPalIndex(PalEntry, (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF));
      } else {
        px = ConvertPixel(image.pixels[row + x], keyPath);
      }
      dst[MirrorIndex(x, nMirrorW, image.width)] = px;
    }
  }
  sd->nWidth = image.width;
  sd->nHeight = image.height;
  // The cell sizes and the file name are kept so that DDReloadSurface can repeat the same copy.
  sd->nMirrorW = nMirrorW;
  sd->nMirrorH = nMirrorH;
  sd->strFileName = file;
  // The map is made from the surface, so the pixels have to be in place first. Its failure makes
  // the whole copy fail.
  if (bIndexMap && nScreenBpp != 8) return DDMakePalIndexMap(&sd->lpDDraw->vPalIndexMap, sd) != 0;
  sd->lpDDraw->vPalIndexMap.clear();
  return true;
}

}  // namespace

// Fills an existing DirectDraw surface. Under Direct3D or without a file name there is nothing to
// do, and that counts as success.
bool CopyBitmap(DDSURFACEDATA* sd, const char* file, int, int bIndexMap, int nMirrorW, int nMirrorH) {
  if (lpDTCon || !file || !*file) return true;
  if (!sd || !sd->lpDDraw) return false;
  const auto image = DDReadImageShared(file);
  if (!image) return false;
  return CopyImage(sd, *image, file, bIndexMap, nMirrorW, nMirrorH);
}

// Loads a picture at the size found in the file. Failures come back as codes meant for
// DDCheckSurfaceError.
int DDCreateSurfaceFromFile(DDSURFACEDATA* sd, const char* file, int bColorKey, int nBpp, int nDDMem, int nDTMem,
                            int bAlias, int bIndexMap, int nMirrorW, int nMirrorH, int bRestore) {
  (void)nBpp;
  if (sd && !lpDTCon && lpDDCon) {
    std::string name = file ? file : "";
    DDAwaitPreparedPicture(name);
    const auto shared = DDReadImageShared(name);
    if (!shared) {
      // When the run is ending the error code is still returned, but nothing is logged.
      if (!host::RunEnding()) TraceLog(PathForDisplay(name).c_str());
      return DDSURF_LOADIMAGE_ERR;
    }
    const host::DecodedImage& image = *shared;
    // Creating the surface at the picture's own size is what lets the size test in CopyImage pass.
    if (!CreateDDrawSurface(sd, image.width, image.height, bColorKey, nDDMem)) return DDSURF_CREATE_ERR;
    sd->strName.clear();
    if (!CopyImage(sd, image, name, bIndexMap, nMirrorW, nMirrorH)) return DDSURF_LOADIMAGE_ERR;
    return DDSURF_OK;
  }
  if (!sd || !lpDTCon) return DDSURF_CREATE_ERR;
  std::string name = file ? file : "";
  sd->CreateData();
  DTDATA* dt = sd->lpDT;
  if (!bRestore) PrepareRecord(sd, "OffScreenFromFile", name, bColorKey, nDTMem, bAlias);

  DDAwaitPreparedPicture(name);
  const auto shared = DDReadImageShared(name);
  if (!shared) {
    // A read given up because the run is ending is no error.
    if (!name.empty() && !host::RunEnding()) {
      if (tReadFailure.empty()) ReportLog("LoadImage Err %s", PathForDisplay(name).c_str());
      else ReportLog("LoadImage Err %s: %s", PathForDisplay(name).c_str(), tReadFailure.c_str());
    }
    // A new record that could not be loaded stays empty: blits from it draw nothing.
    if (!bRestore) DDReleaseSurfaceData(sd);
    // A failed restore leaves the record as it stands, so it can be tried again with the same name
    // and settings.
    return DDSURF_LOADIMAGE_ERR;
  }
  const host::DecodedImage& image = *shared;
  // An alias needs the file only for its dimensions; no texture is built for it.
  if (!bAlias) {
    int tw = image.width, th = image.height;
    DDRoundTextureSize(&tw, &th);
    if (!DDCheckTextureSize(tw, th)) ReportLog(ja::DrawTexMayFailFile, PathForDisplay(name).c_str());
    const bool keyed = dt->bColorKey != 0;
    const bool sixteen = DDIsDirect3D16();
    const uint32_t key = DDLoaderKeyColor();
    if (dt->nMemoryType == DTMEMORYTYPE_VIDEO_NORT) {
      TraceLog(ja::DrawNortUnsupported);
      dt->nMemoryType = DTMEMORYTYPE_VIDEO_RT;
    }
    // A loaded picture is a source, not a target, even after its memory type was changed above.
    dt->bRenderTarget = 0;
    // Built ahead by the worker when the scene was chosen, or here.
    std::unique_ptr<cTexture> tex = DDTakePreparedPicture(name, shared.get(), tw, th, keyed, key, sixteen);
    // No prepared texture is an ordinary case: the picture is then built here from the same size,
    // key and depth.
    if (!tex) tex = DDBuildPictureTexture(image, tw, th, keyed, key, sixteen);
    if (!tex) {
      // Only a system-memory failure closes the program; for other memory types the error is
      // logged and left to the caller.
      if (dt->nMemoryType == DTMEMORYTYPE_SYSTEM) {
        ReportLog("D3DXCreateTextureFromFileEx Err %x %s", static_cast<unsigned>(kCreateFailed),
                  PathForDisplay(name).c_str());
        FatalTextureError();
      } else {
        ReportLog(ja::DrawTexCreateFailed, PathForDisplay(name).c_str());
      }
      return kCreateFailed;
    }
    dt->lpTexture = std::move(tex);
    sd->nTexWidth = tw;
    sd->nTexHeight = th;
  } else {
    sd->nTexWidth = image.width;
    sd->nTexHeight = image.height;
  }
  // The picture's size is kept apart from the texture size, which rounding may have changed.
  sd->nWidth = image.width;
  sd->nHeight = image.height;
  if (!bAlias) {
    if (nMirrorW || nMirrorH) {
      DDSURFACEDATA temp;
      // Loads the same file a second time without mirroring, because reversed cells cannot be read
      // from the surface being written. The zero mirror sizes also end the recursion after one
      // level.
      int code = DDCreateSurfaceFromFile(&temp, name.c_str(), bColorKey, nBpp, nDDMem, dt->nMemoryType, 0, 0, 0, 0, 0);
      bool ok = code == DDSURF_OK && CreateMirror(sd, &temp, nMirrorW, nMirrorH);
      // Released before the result is examined, so both outcomes give the temporary picture back.
      DDReleaseSurfaceData(&temp);
      if (!ok) {
        ReportLog("CreateMirror Err");
        return DDSURF_MIRROR_ERR;
      }
    }
    if (!bRestore) AddToTextureList(sd);
  }
  sd->nMirrorW = nMirrorW;
  sd->nMirrorH = nMirrorH;
  sd->nDDMemType = nDDMem;
  // Comes after the texture and any mirroring, so the map describes the final pixels. At 8 bits no
  // map is made.
  if (bIndexMap && nScreenBpp != 8) DDMakePalIndexMap(&dt->vPalIndexMap, sd);
  else dt->vPalIndexMap.clear();
  return DDSURF_OK;
}

bool DDCheckSurfaceError(int code) {
  switch (code) {
    case DDSURF_CREATE_ERR:
      TraceLog("CREATESURFACE_ERR");
      return false;
    case DDSURF_LOADIMAGE_ERR:
      TraceLog("LOADIMAGE_ERR");
      return false;
    case DDSURF_SETCOLORKEY_ERR:
      TraceLog("SETCOLORKEY_ERR");
      return false;
    case kCreateFailed:
      // The texture could not be made: the picture is not there.
      TraceLog("CREATETEXTURE_ERR");
      return false;
    // Codes without a case of their own, DDSURF_OK among them, count as usable; a new error code
    // needs a case here or its picture passes as loaded.
    default:
      return true;
  }
}

// Each index selects both a row of the table and a record in lpSurfaces, so that array must reach
// as far as the highest valid index used. A false result stops at the failing row and leaves the
// later pictures unloaded.
bool DDLoadSurfaces(DDSURFACEDATA* lpSurfaces, const int* lpIndices, int nCount) {
  if (!lpSurfaces || !lpIndices) return false;
  // A table in lpSurfaceInfo takes precedence over the built-in one, and the row count has to come
  // from the same source.
  const DDSURFACEINFO* table = lpSurfaceInfo ? lpSurfaceInfo : SurfaceDefs;
  int rows = lpSurfaceInfo ? nSurfaceCount : kSurfaceCount;
  for (int i = 0; i < nCount; ++i) {
    // The program closes: no frame follows, so the pictures still to come
    // are not decoded (a large one takes a second).
    if (host::RunEnding()) return true;
    int n = lpIndices[i];
    // Indices outside the table are skipped, so a list may hold unused places.
    if (n < 0 || n >= rows) continue;
    DDSURFACEDATA* sd = &lpSurfaces[n];
    const DDSURFACEINFO& row = table[n];
    // Whatever the record held is given up first, so loading a scene again does not stack
    // pictures.
    DDReleaseSurfaceData(sd);
    // The name "E" marks a blank surface, sized by the row instead of a file.
    if (row.strFile == "E") {
      if (!DDCreateSurface(sd, row.nWidth, row.nHeight, row.bColorKey, row.nDDMemory, row.nDTMemory, row.bAlias, 0) &&
          !row.bOptional) {
        DDOutOfMemory();
        return false;
      }
    } else {
      int64_t w = 0, h = 0;
      host::TakeImageTooLarge(w, h);  // nothing left from an earlier decode
      int code = DDCreateSurfaceFromFile(sd, row.strFile.c_str(), row.bColorKey, nScreenBpp, row.nDDMemory,
                                         row.nDTMemory, row.bAlias, row.bIndexMap, row.nMirrorW, row.nMirrorH, 0);
      // Tested before DDCheckSurfaceError, which would log a load given up on purpose as an error.
      if (code != DDSURF_OK && host::RunEnding()) return true;  // given up as the program closes: no error
      if (DDCheckSurfaceError(code)) continue;
      // A picture refused for its size is named even on an optional row
      // (a background), which then stays empty.
      const bool tooLarge = host::TakeImageTooLarge(w, h);
      if (tooLarge)
        DDErrBox(StrF(ja::DrawPictureTooLarge, PathForDisplay(row.strFile).c_str(), static_cast<long long>(w),
                      static_cast<long long>(h), host::kMaxImageSide, static_cast<long long>(host::kMaxImagePixels)));
      // An optional row lets the loop go on with an empty record. A required one ends it, with a
      // single message: the general text is left out if the size message was already shown.
      if (!row.bOptional) {
        if (!tooLarge) DDErrBox(DDLoadFailedText(row.strFile));
        return false;
      }
    }
  }
  return true;
}

namespace {

// The row carries no width or height, as neither is passed in; the surface record holds them.
DDSURFACEINFO BlankRow(int bColorKey, int nDDMem, int nDTMem, int bAlias) {
  DDSURFACEINFO row;
  row.Set("", bColorKey, nDDMem, nDTMem, bAlias, 0, 0, 0, 0, 0, 0);
  return row;
}

}  // namespace

// Both containers grow before creation is tried, so they stay the same length even on failure, and
// the failed entry remains at the end.
bool DDAddSurface(cVector<DDSURFACEDATA>& v, cVector<DDSURFACEINFO>& vi, int nWidth, int nHeight, int bColorKey,
                  int nDDMem, int nDTMem, int bAlias) {
  v.emplace_back();
  vi.push_back(BlankRow(bColorKey, nDDMem, nDTMem, bAlias));
  return DDCreateSurface(&v.back(), nWidth, nHeight, bColorKey, nDDMem, nDTMem, bAlias, 0);
}

bool DDAddSurfaceList(cList<DDSURFACEDATA>& l, cList<DDSURFACEINFO>& li, int nWidth, int nHeight, int bColorKey,
                      int nDDMem, int nDTMem, int bAlias) {
  l.emplace_back();
  li.push_back(BlankRow(bColorKey, nDDMem, nDTMem, bAlias));
  return DDCreateSurface(&l.back(), nWidth, nHeight, bColorKey, nDDMem, nDTMem, bAlias, 0);
}

// A position at or past the end appends and a negative one inserts at the front. Position 2 in a
// list of five makes the new surface the third.
bool DDInsertSurfaceList(cList<DDSURFACEDATA>& l, cList<DDSURFACEINFO>& li, int nPos, int nWidth, int nHeight,
                         int bColorKey, int nDDMem, int nDTMem, int bAlias) {
  if (nPos >= static_cast<int>(l.size())) return DDAddSurfaceList(l, li, nWidth, nHeight, bColorKey, nDDMem, nDTMem, bAlias);
  if (nPos < 0) nPos = 0;
  auto it = std::next(l.begin(), nPos);
  auto inserted = l.emplace(it);
  auto iti = li.begin();
  // Limited to the row list's own length, so the iterator cannot run past its end if that list is
  // shorter.
  std::advance(iti, std::min<int>(nPos, static_cast<int>(li.size())));
  li.insert(iti, BlankRow(bColorKey, nDDMem, nDTMem, bAlias));
  return DDCreateSurface(&*inserted, nWidth, nHeight, bColorKey, nDDMem, nDTMem, bAlias, 0);
}

// Finds the surface by address and erases the row at the same position. After a result of 1 the
// caller's pointer is dead; 0 means the surface was not in the list.
int DDRemoveSurfaceList(cList<DDSURFACEDATA>& l, cList<DDSURFACEINFO>& li, DDSURFACEDATA* sd) {
  int pos = 0;
  for (auto it = l.begin(); it != l.end(); ++it, ++pos) {
    if (&*it != sd) continue;
    DDReleaseSurfaceData(sd);
    l.erase(it);
    if (pos < static_cast<int>(li.size())) li.erase(std::next(li.begin(), pos));
    return 1;
  }
  return 0;
}

int DDCheckBitmapSize(int* lpFlag, const char* file, int nWidth, int nHeight) {
  // The Direct3D loader takes any size; the flag is never left undefined.
  if (lpFlag) *lpFlag = 0;
  // Under Direct3D the file is not even opened, so success here does not show that it exists.
  if (lpDTCon) return 1;
  host::DecodedImage image;
  if (!file || !DDReadImage(file, image)) return 0;
  // Set when either side is too large: against 640 x 480, a picture of 641 x 100 gives 1 and one
  // of exactly 640 x 480 gives 0.
  if (lpFlag) *lpFlag = image.width > nWidth || image.height > nHeight ? 1 : 0;
  return 1;
}

// Reverses each cell from left to right, for requests with a cell width and no cell height; other
// requests return true without drawing.
bool CreateMirror(DDSURFACEDATA* dst, DDSURFACEDATA* src, int nCellW, int nCellH) {
  if (!lpDTCon || !dst || !src || nCellW <= 0 || nCellH != 0) return true;
  if (dst->lpDT && dst->lpDT->bRenderTarget && dst->Texture()) dst->Texture()->Clear(lpDTCon->dwTexClear);
  // Whole cells only: a picture 100 wide with cells of 32 has three reversed, covering columns 0
  // to 95.
  for (int i = 0; i < src->nWidth / nCellW; ++i) {
    // A negative width reads backwards from the cell's right edge: with cells of 32, cell 1 starts
    // at source 64, runs back to 32 and lands at 32.
    DDStretchBlt(dst, i * nCellW, 0, nCellW, src->nHeight, src, i * nCellW + nCellW, 0, -nCellW, src->nHeight, 0);
  }
  return true;
}

// Reads the file again into the existing DirectDraw surface with its old mirroring, and rebuilds
// the index map only where there was one.
bool DDReloadSurface(DDSURFACEDATA* sd, int nBpp) {
  if (lpDTCon || !sd) return true;
  return CopyBitmap(sd, sd->strFileName.c_str(), nBpp, sd->lpDDraw && !sd->lpDDraw->vPalIndexMap.empty() ? 1 : 0,
                    sd->nMirrorW, sd->nMirrorH);
}
