/*
 * Keeps the palette and the transparent colour in step with the running display mode. A palette
 * file is read through its colour table, through the 16 x 16 swatch in its picture, or both, and
 * DDMakePalIndexMap goes the other way, from pixels back to entry numbers. The transparent colour
 * is given as channels or taken from the top-left pixel of an image. The functions branch on the
 * Direct3D or DirectDraw context and on nScreenBpp, so both must be set up before a call.
 */
#include "draw/dd_palette.h"

#include "core/log.h"
#include "core/path.h"
#include "draw/dd_create.h"
#include "draw/dd_ddraw.h"
#include "draw/dd_depth16.h"
#include "draw/dd_lock.h"
#include "host/image_decode.h"
#include "ja_text.h"

uint32_t PalNumToRGB(uint32_t dwPalNum) {
  if (dwPalNum > 255) {
    TraceLogf("PalNumToRGB(DWORD dwPalNum) Err dwPalNum = %d", static_cast<int>(dwPalNum));
    return 0;
  }
  // On an 8-bit display the pixel is the palette number itself, so no colour is looked up.
  if (nScreenBpp == 8) return dwPalNum;
  const PALETTEENTRY& e = PalEntry[dwPalNum];
  // TexChannels holds the shifts of red, green and blue in elements 0-2 and their masks in 4-6;
  // each channel is masked before it is moved into place.
  if (!lpDTCon && nScreenBpp == 16) {
    // The 16-bit palette holds channels at the display's precision.
    return ((e.peRed & static_cast<uint32_t>(TexChannels[4])) << TexChannels[0]) |
           ((e.peGreen & static_cast<uint32_t>(TexChannels[5])) << TexChannels[1]) |
           ((e.peBlue & static_cast<uint32_t>(TexChannels[6])) << TexChannels[2]);
  }
  if (lpDTCon && dwPalNum == 0) return lpDTCon->dwTexClear;
  uint32_t rgb = (static_cast<uint32_t>(e.peRed) << 16) | (static_cast<uint32_t>(e.peGreen) << 8) | e.peBlue;
  return lpDTCon ? 0xFF000000u | rgb : rgb;
}

bool DDLoadPaletteFromFile(PALETTEENTRY* lpPal, const char* file) {
  if (!lpPal || !file) return false;
  host::DecodedImage image;
  // A file that cannot be read leaves lpPal untouched.
  if (!DDReadImage(file, image)) return false;
  if (!lpDTCon && nScreenBpp == 8) {
    // The 8-bit display takes the colour table; an image without one would
    // leave the palette black, so it is refused.
    if (image.fileBits != 8 || image.palette.empty()) return false;
    for (int i = 0; i < 256; ++i) {
      uint32_t c = i < static_cast<int>(image.palette.size()) ? image.palette[static_cast<size_t>(i)] : 0u;
      // Entries 0-9 and 246-255 get flag 2, the 236 between them flag 1.
      uint8_t flags = i < 10 || i >= 246 ? 2 : 1;
      lpPal[i] = {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c), flags};
    }
    DDSetPaletteEntries(lpPal, 0, 256);
    return true;
  }
  // DirectDraw above 8 bits skips the table and takes its entries from the swatch alone.
  if ((lpDTCon || !lpDDCon) && image.fileBits == 8) {
    // The colour table first; a short table leaves the missing entries black.
    for (int i = 0; i < 256; ++i) {
      if (i < static_cast<int>(image.palette.size())) {
        uint32_t c = image.palette[static_cast<size_t>(i)];
        lpPal[i] = {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c), 255};
      } else {
        lpPal[i] = PALETTEENTRY{};
      }
    }
  }
  // Then the swatch of the picture itself, loaded without the colour key.
  DDSURFACEDATA temp;
  if (DDCreateSurfaceFromFile(&temp, file, 0, nScreenBpp, 1, DTMEMORYTYPE_SYSTEM, 0, 0, 0, 0, 0) == DDSURF_OK) {
    DDSetPalette_UnPal(lpPal, &temp);
  }
  // Released whether or not the creation succeeded.
  DDReleaseSurfaceData(&temp);
  // True means the file was read; without a usable swatch the entries stay as the steps above left
  // them.
  return true;
}

void DDSetTransmit(uint8_t cbRed, uint8_t cbGreen, uint8_t cbBlue) {
  if (!lpDTCon && lpDDCon) {
    if (nScreenBpp == 16) {
      dwTransColor = DDRGBToPixel(cbRed, cbGreen, cbBlue) & 0xFFFFu;
      // Converted back only for the log, to show what the 16-bit pixel keeps of the requested
      // colour.
      uint32_t rgb = DDPixelToRGB(dwTransColor);
      TraceLog(ja::DrawTransmit16Unsupported);
      TraceLogf("Tr %d RGB32(%d,%d,%d) -> RGB16(%d,%d,%d)", static_cast<int>(dwTransColor), cbRed, cbGreen, cbBlue,
                static_cast<int>(rgb >> 16), static_cast<int>((rgb >> 8) & 0xFF), static_cast<int>(rgb & 0xFF));
    } else if (nScreenBpp == 32) {
      // Red 255, green 0, blue 255 gives 0xFF00FF. The record beside it takes its bytes in the
      // order blue, green, red.
      dwTransColor = cbRed * 65536u + cbGreen * 256u + cbBlue;
      lpDDCon->rgbTransmit = {cbBlue, cbGreen, cbRed};
    }
    return;
  }
  if (!lpDTCon) return;
  lpDTCon->rgbTransmit.rgbtRed = cbRed;
  lpDTCon->rgbTransmit.rgbtGreen = cbGreen;
  lpDTCon->rgbTransmit.rgbtBlue = cbBlue;
  TraceLogf(
      "SetTrans lpDTCon->rgbTransmit.rgbtRed = %d,lpDTCon->rgbTransmit.rgbtGreen = %d,lpDTCon->rgbTransmit.rgbtBlue = "
      "%d",
      cbRed, cbGreen, cbBlue);
  // In Direct3D a transparent texel is 0 whatever colour is asked for; the colour itself only goes
  // into dwBackClear.
  lpDTCon->dwTexClear = 0;
  lpDTCon->wTransmit_16 = 0;
  if (DDIsDirect3D16()) {
    // Five-bit channels: the keyed clear of the back buffer shows them at 8 bits.
    auto up = [](uint32_t v) { return (v & 31u) * 255u / 31u; };
    // Only the low five bits of each channel count here, so callers pass 0-31: 31 becomes 255 and
    // 16 becomes 131.
    lpDTCon->dwBackClear = 0xFF000000u | up(cbRed) << 16 | up(cbGreen) << 8 | up(cbBlue);
    // dwTransColor is left alone, which keeps the word DDSetTransmitFromFile stores there just
    // before its call.
    return;
  }
  lpDTCon->dwBackClear = 0xFF000000u + cbRed * 65536u + cbGreen * 256u + cbBlue;
  dwTransColor = lpDTCon->dwTexClear;
}

int DDSetTransmitFromFile(const char* file) {
  if (!file || (!lpDTCon && !lpDDCon)) return 0;
  DDSURFACEDATA temp;
  if (DDCreateSurfaceFromFile(&temp, file, 0, nScreenBpp, 1, DTMEMORYTYPE_SYSTEM, 0, 0, 0, 0, 0) != DDSURF_OK) {
    TraceLogf(ja::DrawTempCreateFailed, PathForDisplay(file).c_str());
    DDReleaseSurfaceData(&temp);
    return 0;
  }
  {
    // The block ends the lock before the surface is released: unlocking still reaches the texture
    // through temp.
    cSurfaceLock lock;
    if (!lock.Lock(&temp)) {
      TraceLog("FAILED( lpSD->lpDT->lpSurface->LockRect(&(lock), NULL, 0) )");
      TraceLog(ja::DrawLockFailed);
      DDReleaseSurfaceData(&temp);
      return 0;
    }
    uint32_t px = lock.Row32(0)[0];
    if (DDIsDirect3D16()) {
      // The texel as an A1R5G5B5 word; an 8-bit palette image also gives the
      // loader its key colour, entry 0 of its colour table.
      dwTransColor = DDPackA1R5G5B5(px);
      host::DecodedImage image;
      if (DDReadImage(file, image) && image.fileBits == 8 && !image.palette.empty()) {
        uint32_t c = image.palette[0];
        lpDTCon->rgbKey_16 = {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c >> 16)};
      }
      const uint16_t w16 = static_cast<uint16_t>(dwTransColor);
      // The word is split into five-bit channels, which DDSetTransmit widens: 0x7C1F gives 31, 0,
      // 31 and a back clear of 0xFFFF00FF.
      DDSetTransmit(static_cast<uint8_t>((w16 >> 10) & 31), static_cast<uint8_t>((w16 >> 5) & 31),
                    static_cast<uint8_t>(w16 & 31));
      TraceLogf("SetTrans(filename) lpDTCon->wTransmit_16 = (%x)", lpDTCon->wTransmit_16);
    } else if (lpDTCon) {
      DDSetTransmit(static_cast<uint8_t>(px >> 16), static_cast<uint8_t>(px >> 8), static_cast<uint8_t>(px));
    } else {
      // The display's own value of the top-left pixel.
      dwTransColor = px;
      if (nScreenBpp == 32) {
        lpDDCon->rgbTransmit = {static_cast<uint8_t>(px), static_cast<uint8_t>(px >> 8), static_cast<uint8_t>(px >> 16)};
      } else if (nScreenBpp == 16) {
        // The colour 16-bit images are keyed on, unless the project gives its own.
        host::DecodedImage image;
        if (DDReadImage(file, image) && !image.pixels.empty()) {
          // Read from the decoded image and not from px, which has already been brought to the
          // display's format.
          uint32_t c = image.pixels[0];
          lpDDCon->rgbProject = {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c >> 16)};
        }
      }
    }
  }
  DDReleaseSurfaceData(&temp);
  return 1;
}

// Returns 1 on every path, a failed lock included, so the result does not tell whether entries
// were read.
int DDSetPalette_UnPal(PALETTEENTRY* lpPal, DDSURFACEDATA* sd) {
  if (!lpPal) return 1;
  cSurfaceLock lock;
  if (!lock.Lock(sd)) {
    TraceLog("DDSetPalette_UnPal Lock Err");
    return 1;
  }
  // A picture smaller than the swatch area fills only the entries it covers; the others keep their
  // values.
  for (int y = 8; y < 24 && y < lock.m_nHeight; ++y) {
    const uint32_t* row = lock.Row32(y);
    for (int x = 0; x < 16 && x < lock.m_nWidth; ++x) {
      uint32_t px = row[x];
      if (!lpDTCon) {
        // The display's channels at their own precision (5 and 6 bits at 16).
        PALETTEENTRY& e = lpPal[(y - 8) * 16 + x];
        // The pixel at x 3, y 10 is entry 2 * 16 + 3 = 35. At 8 bits it holds an index, so the
        // whole device entry is copied, flags included.
        if (nScreenBpp == 8) {
          e = DevicePalette[px & 0xFF];
          continue;
        }
        e.peRed = static_cast<uint8_t>((px >> TexChannels[0]) & static_cast<uint32_t>(TexChannels[4]));
        e.peGreen = static_cast<uint8_t>((px >> TexChannels[1]) & static_cast<uint32_t>(TexChannels[5]));
        e.peBlue = static_cast<uint8_t>((px >> TexChannels[2]) & static_cast<uint32_t>(TexChannels[6]));
        continue;
      }
      if ((px >> 24) == 0) continue;  // transparent swatch pixels keep their entry
      PALETTEENTRY& e = lpPal[(y - 8) * 16 + x];
      e.peRed = static_cast<uint8_t>(px >> 16);
      e.peGreen = static_cast<uint8_t>(px >> 8);
      e.peBlue = static_cast<uint8_t>(px);
      // The texel's alpha is kept as the entry's flags.
      e.peFlags = static_cast<uint8_t>(px >> 24);
    }
  }
  return 1;
}

int DDMakePalIndexMap(std::vector<uint8_t>* lpMap, DDSURFACEDATA* sd) {
  if (!lpMap) return 0;
  cSurfaceLock lock;
  if (!lock.Lock(sd)) return 0;
  // Rows are m_nPitch entries apart, not m_nWidth, so a reader of the map must step by the pitch
  // as well.
  lpMap->assign(static_cast<size_t>(lock.m_nPitch) * lock.m_nHeight, 0);  // unmatched pixels map to 0
  const bool keyed16 = !lpDTCon && nScreenBpp == 16 && sd->lpDDraw && sd->lpDDraw->bColorKey;
  for (int y = 0; y < lock.m_nHeight; ++y) {
    const uint32_t* row = lock.Row32(y);
    for (int x = 0; x < lock.m_nWidth; ++x) {
      uint32_t rgb = row[x] & 0x00FFFFFFu;
      if (!lpDTCon && nScreenBpp == 16) {
        // In a colour-keyed surface a zero word is the key: it keeps index 0 even if a later entry
        // is black.
        if (keyed16 && row[x] == 0) continue;
        // The 16-bit palette holds the display's precision: compare channels as stored.
        rgb = (((row[x] >> TexChannels[0]) & static_cast<uint32_t>(TexChannels[4])) << 16) |
              (((row[x] >> TexChannels[1]) & static_cast<uint32_t>(TexChannels[5])) << 8) |
              ((row[x] >> TexChannels[2]) & static_cast<uint32_t>(TexChannels[6]));
      }
      // Only an exact match counts, and the search stops at the first one, so of two equal entries
      // the lower number is stored.
      for (int i = 0; i < 256; ++i) {
        const PALETTEENTRY& e = PalEntry[i];
        if (((static_cast<uint32_t>(e.peRed) << 16) | (static_cast<uint32_t>(e.peGreen) << 8) | e.peBlue) == rgb) {
          (*lpMap)[static_cast<size_t>(y) * lock.m_nPitch + x] = static_cast<uint8_t>(i);
          break;
        }
      }
    }
  }
  return 1;
}
