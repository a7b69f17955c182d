#include "draw/dd_depth16.h"

#include "draw/dd_context.h"
#include "draw/dd_device.h"
#include "draw/dd_pixel.h"

namespace {

// The nearest c-bit value, so that a reduced colour reduces to itself.
uint32_t Down(uint32_t v, uint32_t max) { return (v * max + 127) / 255; }
uint32_t Up(uint32_t v, uint32_t max) { return v * 255 / max; }
uint32_t Reduce(uint32_t v, uint32_t max) { return Up(Down(v, max), max); }

}  // namespace

bool DDIsDirect3D16() { return lpDTCon && nScreenBpp == 16; }

uint32_t DDReduceTexel16(uint32_t argb) {
  uint32_t a = ddpx::A(argb) >= 128 ? 255u : 0u;
  return ddpx::Argb(a, Reduce(ddpx::R(argb), 31), Reduce(ddpx::G(argb), 31), Reduce(ddpx::B(argb), 31));
}

uint32_t DDReduceBack16(uint32_t argb) {
  uint32_t gmax = lpDTCon && lpDTCon->nBackFormat == D3DFMT_R5G6B5 ? 63u : 31u;
  return ddpx::Argb(255, Reduce(ddpx::R(argb), 31), Reduce(ddpx::G(argb), gmax), Reduce(ddpx::B(argb), 31));
}

uint16_t DDPackA1R5G5B5(uint32_t argb) {
  return static_cast<uint16_t>(0x8000u | Down(ddpx::R(argb), 31) << 10 | Down(ddpx::G(argb), 31) << 5 |
                               Down(ddpx::B(argb), 31));
}

void DDReduceToBackFormat(cTexture* back) {
  if (!back) return;
  // Each channel takes one of at most 64 values: a table per channel.
  const uint32_t gmax = lpDTCon && lpDTCon->nBackFormat == D3DFMT_R5G6B5 ? 63u : 31u;
  uint8_t r5[256], g[256];
  for (uint32_t v = 0; v < 256; ++v) {
    r5[v] = static_cast<uint8_t>(Reduce(v, 31));
    g[v] = static_cast<uint8_t>(Reduce(v, gmax));
  }
  for (int y = 0; y < back->Height(); ++y) {
    uint32_t* row = back->Row32(y);
    for (int x = 0; x < back->Width(); ++x) {
      uint32_t c = row[x];
      row[x] = ddpx::Argb(255, r5[ddpx::R(c)], g[ddpx::G(c)], r5[ddpx::B(c)]);
    }
  }
}
