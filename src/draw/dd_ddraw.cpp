/*
 * Turns colours into pixel words of the running depth and back, and looks after the device palette
 * of 8-bit displays. The conversions go by nScreenBpp and, at 16 bits, by TexChannels, so the
 * device start has to set both first. At 8 bits three palettes are in play: colours are matched
 * against PalEntry, the cycle step rotates PalEntry_Org, and pixels are read back through
 * DevicePalette unless a caller passes another. Setup8BitPalette has to fill the first two before
 * the cycle step has colours to rotate.
 */
#include "draw/dd_ddraw.h"

#include <algorithm>
#include <vector>

#include "core/ini_setting.h"
#include "core/text.h"
#include "core/log.h"
#include "core/path.h"
#include "draw/palette_cycle.h"
#include "draw/dd_create.h"
#include "draw/dd_palette.h"
#include "draw/dd_services.h"
#include "draw/dd_surface.h"
#include "host/close_request.h"
#include "host/game_path.h"
#include "ja_text.h"

PALETTEENTRY DevicePalette[256];

// ---- pixel values ----

int DDNearestPalIndex(const PALETTEENTRY* pal, uint32_t r, uint32_t g, uint32_t b) {
  int best = 0;
  int64_t bestD = INT64_MAX;
  for (int i = 0; i < 256; ++i) {
    // Widened to signed 64 bits because r, g and b are unsigned: 10 - 20 has to give -10, not a
    // number near 2^32.
    int64_t dr = int64_t{pal[i].peRed} - r, dg = int64_t{pal[i].peGreen} - g, db = int64_t{pal[i].peBlue} - b;
    int64_t d = dr * dr + dg * dg + db * db;
    if (d < bestD) {
      bestD = d;
      best = i;
      if (d == 0) break;
    }
  }
  return best;
}

uint32_t DDRGBToPixel(uint32_t r, uint32_t g, uint32_t b) {
  r &= 0xFF;
  g &= 0xFF;
  b &= 0xFF;
  switch (nScreenBpp) {
    case 8:
      return static_cast<uint32_t>(DDNearestPalIndex(PalEntry, r, g, b));
    case 16:
      // Truncation loses the low bits: red 200 becomes 200 * 31 / 255 = 24, which at shift 11 is
      // 0xC000.
      return (DDScaleDown(r, TexChannels[4]) << TexChannels[0]) | (DDScaleDown(g, TexChannels[5]) << TexChannels[1]) |
             (DDScaleDown(b, TexChannels[6]) << TexChannels[2]);
    default:
      return (r << 16) | (g << 8) | b;
  }
}

uint32_t DDPixelToRGB(uint32_t px, const PALETTEENTRY* pal) {
  switch (nScreenBpp) {
    case 8: {
      const PALETTEENTRY& e = pal[px & 0xFF];
      return (static_cast<uint32_t>(e.peRed) << 16) | (static_cast<uint32_t>(e.peGreen) << 8) | e.peBlue;
    }
    case 16: {
      auto ch = [px](int i) {
        // A channel maximum is all ones, so it doubles as the mask: 0xC000 >> 11 leaves 24, which
        // scales up to 197.
        uint32_t max = static_cast<uint32_t>(TexChannels[4 + i]);
        return DDScaleUp((px >> TexChannels[i]) & max, max);
      };
      return (ch(0) << 16) | (ch(1) << 8) | ch(2);
    }
    default:
      return px & 0x00FFFFFFu;
  }
}

void DDPlotCoverage(cTexture& tex, int clipW, int clipH, int64_t ox, int64_t oy, const uint8_t* cov, int cw, int ch,
                    uint32_t pixel) {
  if (!cov) return;
  clipW = std::min(clipW, tex.Width());
  clipH = std::min(clipH, tex.Height());
  for (int j = 0; j < ch; ++j) {
    // Worked out in 64 bits and tested before Row32, so a mask placed far off the picture neither
    // wraps round nor asks for a row outside it.
    int64_t py = oy + j;
    if (py < 0 || py >= clipH) continue;
    uint32_t* row = tex.Row32(static_cast<int>(py));
    for (int i = 0; i < cw; ++i) {
      int64_t px = ox + i;
      if (px < 0 || px >= clipW) continue;
      if (cov[static_cast<size_t>(j) * cw + i] >= 128) row[px] = pixel;
    }
  }
}

// ---- the device palette ----

void DDSetPaletteEntries(const PALETTEENTRY* pal, int first, int count) {
  if (!pal) return;
  int lo = std::clamp(first, 0, 256);
  // Summed in 64 bits so that first + count cannot overflow. A first of -5 with a count of 10
  // sends entries 0 to 4, taken from the same indices of pal; a negative count sends none.
  int hi = static_cast<int>(std::clamp<int64_t>(int64_t{first} + count, 0, 256));
  for (int i = lo; i < hi; ++i) DevicePalette[i] = pal[i];
}

void DDInitDevicePalette(int bWindow) {
  for (int i = 0; i < 256; ++i) {
    PALETTEENTRY& e = DevicePalette[i];
    bool system = i < 10 || i >= 246;
    if (bWindow && system) {
      e = {static_cast<uint8_t>(i), 0, 0, 2};
    } else {
      e = {static_cast<uint8_t>(i), static_cast<uint8_t>(i), 0, 1};
    }
  }
  if (!bWindow) DevicePalette[0].peBlue = 255;
}

// ---- 8-bit palette set-up and cycling ----

namespace {

bool EightBitActive() { return DDIsDirectDraw() && nScreenBpp == 8; }

}  // namespace

int Setup8BitPalette(int variant) {
  if (!EightBitActive()) return 1;
  variant = ClampPaletteVariant(variant);
  std::string path = BlendTablePath(variant);
  if (!DDLoadBlendTable(BlendTable, path.c_str())) {
    DDErrBox(StrF(ja::DrawLoadFailed, PathForDisplay(path).c_str()));
    return 0;
  }
  const char* image = lpSurfaceInfo && nSurfaceCount > 0 ? lpSurfaceInfo[0].strFile.c_str() : "bmp\\plt\\Palette.bmp";
  if (!DDLoadPaletteFromFile(PalEntry, image)) {
    if (host::RunEnding()) return 1;  // given up as the program closes, which no frame follows: no error
    TraceLog(ja::DrawPaletteLoadFailed);
    DDErrBox(DDLoadFailedText(image));
    return 0;
  }
  ArrangePaletteVariant(PalEntry, variant);
  // Copied after the arranging, so the cycle starts from the variant's colours. The cycle step
  // rotates this copy and leaves PalEntry, and with it the colour matching, as it is.
  std::copy(PalEntry, PalEntry + 256, PalEntry_Org);
  // Entry 255 keeps what the palette load sent.
  DDSetPaletteEntries(PalEntry_Org, 0, 255);
  return 1;
}

void DDCyclePalette8() {
  RotateCycleGroups(PalEntry_Org);
  DDSetPaletteEntries(PalEntry_Org, 208, 32);
}

void DDInstallPaletteCycle(bool bInstall) {
  if (bInstall) SetEightBitCycleHook(EightBitActive, DDCyclePalette8);
  else SetEightBitCycleHook(nullptr, nullptr);
}

bool DDVideoStretch() { return DDIsDirectDraw() && nScreenBpp != 8 && IniSetting.DD_VideoStretch != 0; }
