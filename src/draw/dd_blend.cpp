#include "draw/dd_blend.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "draw/dd_depth16.h"
#include "draw/dd_effect_pair.h"
#include "draw/dd_lock.h"
#include "draw/dd_pixel.h"
#include "draw/dd_raster.h"
#include "host/files.h"
#include "host/game_path.h"

uint8_t BlendTable[kBlendTableSize];

namespace {

// Whether the quad path applies: a destination the device renders into and
// a source it can texture from.
bool QuadPath(const DDEFFECTPAIR& p) {
  return p.lpDst->lpDT && p.lpDst->lpDT->bRenderTarget && p.lpSrc->lpDT &&
         p.lpSrc->lpDT->nMemoryType != DTMEMORYTYPE_SYSTEM;
}

// Source reading of the locked paths. A mirrored alias is read through the
// same flip the quad path draws it with.
struct SrcMap {
  int64_t sx = 0, sy = 0;
  bool flipX = false, flipY = false;
  SrcMap(DDSURFACEDATA* src, int x, int y, int w, int h) {
    int ax = x, ay = y, aw = w, ah = h;
    DDAdjustMirrorRect(src, &ax, &ay, &aw, &ah);
    flipX = aw < 0;
    flipY = ah < 0;
    sx = ax;
    sy = ay;
  }
  int64_t X(int64_t j) const { return flipX ? sx - 1 - j : sx + j; }
  int64_t Y(int64_t i) const { return flipY ? sy - 1 - i : sy + i; }
};

void Quad(DDEFFECTPAIR& p, DDSURFACEDATA* src, int x, int y, int w, int h, int sx, int sy, const DDSHADE& shade) {
  int sw = w, sh = h;
  DDAdjustMirrorRect(src, &sx, &sy, &sw, &sh);
  if (!DDBeginScene() || !DDSetRenderTarget(0, p.lpDst)) return;
  RasterQuad(*p.pDst, x, y, w, h, *p.pSrc, sx, sy, sw, sh, shade);
}

// Runs `pixel(dst, src)` over the rectangle's pixels inside both surfaces.
template <typename F>
void Locked(DDEFFECTPAIR& p, DDSURFACEDATA* src, int x, int y, int w, int h, int sx, int sy, F&& pixel) {
  SrcMap map(src, sx, sy, w, h);
  int64_t j0, j1, i0, i1;
  DDVisibleRange(x, w, p.nDstW, j0, j1);
  DDVisibleRange(y, h, p.nDstH, i0, i1);
  for (int64_t i = i0; i < i1; ++i) {
    for (int64_t j = j0; j < j1; ++j) {
      int64_t u = map.X(j), v = map.Y(i);
      if (!p.InSrc(u, v)) continue;
      uint32_t& d = p.Dst(x + j, y + i);
      pixel(d, p.Src(u, v));
    }
  }
}

}  // namespace

uint8_t DDLoadBlendTable(uint8_t* lpTable, const char* file) {
  if (lpDTCon) return 1;
  if (!lpTable || !file) return 0;
  std::string path = host::ResolvePath(file);
  if (path.empty()) return 0;
  std::FILE* f = host::OpenRegularFileStream(path, "rb");
  if (!f) return 0;
  // A short file fills only its own length; the rest of the table keeps what
  // it held (a table of mixes is never a hazard, only a wrong colour).
  [[maybe_unused]] size_t got = std::fread(lpTable, 1, kBlendTableSize, f);
  std::fclose(f);
  return 1;
}

uint8_t DDTintBlt(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src, int sx, int sy, int bColorKey,
                  const PALETTEENTRY* lpPal, const uint8_t* lpTable, int nPalNum, int nLevel) {
  if (nLevel == 0) return 0;
  if (!lpDTCon) return DDTintBltDirectDraw(dst, x, y, w, h, src, sx, sy, bColorKey, lpPal, lpTable, nPalNum, nLevel);
  if (nLevel < 0 || !lpPal) return 0;
  DDEFFECTPAIR p;
  if (!p.Open(dst, src)) return 0;
  const PALETTEENTRY& pe = lpPal[nPalNum & 0xFF];
  if (QuadPath(p)) {
    static constexpr uint32_t kFactor[5] = {0, 128, 80, 48, 16};
    DDSHADE shade;
    shade.dwColor = ddpx::Argb(255, pe.peRed, pe.peGreen, pe.peBlue);  // the tint, as the second argument
    shade.dwColorOp = D3DTOP_BLENDFACTORALPHA;
    shade.dwAlphaOp = D3DTOP_SELECTARG1;
    shade.dwFactor = (nLevel <= 4 ? kFactor[nLevel] : 0u) << 24 | (shade.dwColor & 0xFFFFFF);
    Quad(p, src, x, y, w, h, sx, sy, shade);
    return 1;
  }
  const uint32_t c8[3] = {pe.peRed, pe.peGreen, pe.peBlue};
  float f = 0.0f;
  if (nLevel >= 2 && nLevel <= 4) f = static_cast<float>(64 >> (nLevel - 2)) * 0.003921569f;
  const bool sixteen = DDIsDirect3D16();
  // The tint colour at the texture's channel precision.
  uint32_t c[3];
  float term[3];
  for (int k = 0; k < 3; ++k) {
    c[k] = sixteen ? c8[k] * static_cast<uint32_t>(TexChannels[4 + k]) / 255 : c8[k];
    term[k] = (1.0f - f) * static_cast<float>(c[k]);
  }
  if (sixteen) {
    // On the words: the source in the texture layout; the full-screen back
    // buffer takes R5G6B5 with green doubled and no alpha bit.
    const bool back = DDIsPrimaryFullScreen(p.lpDst);
    const int* out = back ? BackChannels : TexChannels;
    Locked(p, src, x, y, w, h, sx, sy, [&](uint32_t& d, uint32_t s) {
      if (bColorKey == 1 && DDIsTransparentTexel(s)) return;
      const uint32_t sw = DDWord16(s, TexChannels);
      uint32_t ch[3];
      for (int k = 0; k < 3; ++k) {
        const uint32_t v = DDWordChannel(sw, TexChannels, k);
        if (nLevel == 1) ch[k] = back && k == 1 ? v + c[k] : (v + c[k]) >> 1;
        else ch[k] = static_cast<uint32_t>(static_cast<float>(v) * f + term[k]) << (back && k == 1 ? 1 : 0);
      }
      d = DDPixelOfWord16(DDWordOf(ch, out), out);
    });
    return 1;
  }
  Locked(p, src, x, y, w, h, sx, sy, [&](uint32_t& d, uint32_t s) {
    if (bColorKey == 1 && ddpx::A(s) == 0) return;
    const uint32_t ch[3] = {ddpx::R(s), ddpx::G(s), ddpx::B(s)};
    uint32_t out[3];
    for (int k = 0; k < 3; ++k) {
      if (nLevel == 1) out[k] = (ch[k] + c[k]) >> 1;
      else out[k] = static_cast<uint32_t>(static_cast<float>(ch[k]) * f + term[k]);
    }
    d = ddpx::Argb(255, out[0], out[1], out[2]);
  });
  return 1;
}

uint8_t DDHalfBltLevel(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src, int sx, int sy,
                       int bColorKey, const uint8_t* lpTable, int nLevel) {
  if (!lpDTCon) return DDHalfBltLevelDirectDraw(dst, x, y, w, h, src, sx, sy, bColorKey, lpTable, nLevel);
  DDEFFECTPAIR p;
  if (!p.Open(dst, src)) return 0;
  if (QuadPath(p)) {
    DDSHADE shade;
    shade.dwColor = (static_cast<uint32_t>(255 - nLevel) & 0xFF) << 24 | 0xFFFFFFu;
    shade.dwColorOp = D3DTOP_MODULATE;
    shade.dwAlphaOp = D3DTOP_MODULATE;
    Quad(p, src, x, y, w, h, sx, sy, shade);
    return 1;
  }
  if (DDIsDirect3D16()) {
    // On the words: the full-screen back buffer (R5G6B5) mixes its six-bit
    // green with the source's five-bit green doubled.
    const bool back = DDIsPrimaryFullScreen(p.lpDst);
    const int* dl = back ? BackChannels : TexChannels;
    Locked(p, src, x, y, w, h, sx, sy, [&](uint32_t& d, uint32_t s) {
      if (bColorKey == 1 && DDIsTransparentTexel(s)) return;
      const uint32_t sw = DDWord16(s, TexChannels), dw = DDWord16(d, dl);
      uint32_t ch[3];
      for (int k = 0; k < 3; ++k) {
        const uint32_t sv = DDWordChannel(sw, TexChannels, k), dv = DDWordChannel(dw, dl, k);
        ch[k] = back && k == 1 ? (dv + 2 * sv) >> 1 : (sv + dv) >> 1;
      }
      d = DDPixelOfWord16(DDWordOf(ch, dl), dl);
    });
    return 1;
  }
  Locked(p, src, x, y, w, h, sx, sy, [&](uint32_t& d, uint32_t s) {
    if (bColorKey == 1 && ddpx::A(s) == 0) return;
    d = ddpx::Argb(255, (ddpx::R(s) + ddpx::R(d)) >> 1, (ddpx::G(s) + ddpx::G(d)) >> 1,
                   (ddpx::B(s) + ddpx::B(d)) >> 1);
  });
  return 1;
}

uint8_t DDHalfBlt(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src, int sx, int sy, int bColorKey,
                  const uint8_t* lpTable) {
  return DDHalfBltLevel(dst, x, y, w, h, src, sx, sy, bColorKey, lpTable, 128);
}
