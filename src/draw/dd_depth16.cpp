/*
 * Converts between stored ARGB pixels and the 16-bit words of a layout, and answers the colour-key
 * and copy questions that depend on those words. DDWord16 packs a pixel and DDPixelOfWord16
 * unpacks one; a change of layout goes through both, with the channels regrouped by DDWordOf in
 * between.
 */
#include "draw/dd_depth16.h"

#include "draw/dd_context.h"
#include "draw/dd_device.h"
#include "draw/dd_pixel.h"

namespace {

// The nearest c-bit value, so that a stored value reads back as itself.
uint32_t Down(uint32_t v, uint32_t max) { return (v * max + 127) / 255; }
// Truncates, which the rounding in Down makes good: 24 of 31 goes up to 197, and (197 * 31 + 127)
// / 255 is 24 again, where plain truncation would give 23.
uint32_t Up(uint32_t v, uint32_t max) { return max ? v * 255 / max : 0; }

}  // namespace

bool DDIsDirect3D16() { return lpDTCon && nScreenBpp == 16; }

uint16_t DDPackA1R5G5B5(uint32_t argb) {
  return static_cast<uint16_t>(0x8000u | Down(ddpx::R(argb), 31) << 10 | Down(ddpx::G(argb), 31) << 5 |
                               Down(ddpx::B(argb), 31));
}

uint32_t DDWord16(uint32_t argb, const int* L) {
  const uint32_t c[3] = {ddpx::R(argb), ddpx::G(argb), ddpx::B(argb)};
  uint32_t w = 0;
  for (int k = 0; k < 3; ++k) w |= Down(c[k], static_cast<uint32_t>(L[4 + k])) << L[k];
  if (L[7] && ddpx::A(argb) >= 128) w |= static_cast<uint32_t>(L[7]) << L[3];
  return w;
}

uint32_t DDPixelOfWord16(uint32_t word, const int* L) {
  uint32_t a = !L[7] || ((word >> L[3]) & static_cast<uint32_t>(L[7])) ? 255u : 0u;
  return ddpx::Argb(a, Up(DDWordChannel(word, L, 0), static_cast<uint32_t>(L[4])),
                    Up(DDWordChannel(word, L, 1), static_cast<uint32_t>(L[5])),
                    Up(DDWordChannel(word, L, 2), static_cast<uint32_t>(L[6])));
}

uint32_t DDWordOf(const uint32_t ch[3], const int* L) {
  uint32_t w = 0;
  for (int k = 0; k < 3; ++k) w |= (ch[k] & static_cast<uint32_t>(L[4 + k])) << L[k];
  return w | (static_cast<uint32_t>(L[7]) & 1u) << L[3];
}

bool DDIsTransparentTexel(uint32_t argb) {
  // In A1R5G5B5 bit 13 belongs to red, so a texel with alpha 0 still counts as opaque when its
  // five-bit red is 8.
  if (DDIsDirect3D16()) return (DDWord16(argb, TexChannels) & 0xA000u) == 0;
  return ddpx::A(argb) == 0;
}

uint32_t DDCopyTexel16(uint32_t argb, bool bFullScreenBack) {
  if (!bFullScreenBack) return argb;
  const uint32_t word = DDWord16(argb, TexChannels);
  // Doubling brings five-bit green to the six-bit scale: 31 becomes 62 of 63, stored as 250.
  const uint32_t ch[3] = {DDWordChannel(word, TexChannels, 0), DDWordChannel(word, TexChannels, 1) << 1,
                          DDWordChannel(word, TexChannels, 2)};
  return DDPixelOfWord16(DDWordOf(ch, BackChannels), BackChannels);
}
