#pragma once
// The pixel model of the renderer, in one place.
//
// - A texture pixel is straight (not premultiplied) 0xAARRGGBB.
// - The back buffer has no alpha channel: every write stores 255 in the top
//   byte, so a read of the back buffer never finds a transparent pixel.
// - Products and blends of two 0-255 values round as (a * b + 127) / 255.
// - The blend of a drawn pixel S over D (source alpha, inverse source alpha)
//   applies to all four channels: A' = As * As + Ad * (255 - As), so the alpha
//   of a render-target texture accumulates.
#include <cstdint>

namespace ddpx {

constexpr uint32_t A(uint32_t c) { return c >> 24; }
constexpr uint32_t R(uint32_t c) { return (c >> 16) & 0xFF; }
constexpr uint32_t G(uint32_t c) { return (c >> 8) & 0xFF; }
constexpr uint32_t B(uint32_t c) { return c & 0xFF; }
constexpr uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return (a << 24) | (r << 16) | (g << 8) | b; }

// a * b / 255, rounded to nearest.
constexpr uint32_t Mul(uint32_t a, uint32_t b) { return (a * b + 127) / 255; }
// s * f + d * (255 - f), over 255, rounded to nearest.
constexpr uint32_t Lerp(uint32_t s, uint32_t d, uint32_t f) { return (s * f + d * (255 - f) + 127) / 255; }

// S drawn over D with the source-alpha blend, all four channels.
inline uint32_t BlendOver(uint32_t s, uint32_t d) {
  uint32_t a = A(s);
  if (a == 255) return s;
  if (a == 0) return d;
  return Argb(Lerp(a, A(d), a), Lerp(R(s), R(d), a), Lerp(G(s), G(d), a), Lerp(B(s), B(d), a));
}

}  // namespace ddpx
