#pragma once
// The inner loop of every textured quad: one row of texels through the
// texture stage and the source-alpha blend onto one row of the destination,
// several pixels at a time. The pixels are exactly those of the pixel model
// (dd_pixel.h) taken one at a time.
#include <cstdint>

struct DDSHADE;

// The texture stage of one quad reduced to per-channel constants (order blue,
// green, red, alpha, as the bytes of a pixel lie in memory): the stage gives
// clamp((t * mul + add + 127) / 255 + bias, 0, 255) for texel channel t.
struct DDROWSHADE {
  uint16_t mul[4];
  uint16_t add[4];
  int16_t bias[4];
  bool bBias = false;      // some bias is not 0
  bool bIdentity = false;  // the stage hands every texel on unchanged
  bool bOpaque = false;    // the stage's alpha is 255 whatever the texel
  uint32_t dwMask = 0;     // or'ed into every written pixel (the back buffer's alpha)
};

DDROWSHADE DDMakeRowShade(const DDSHADE& shade, uint32_t dwWriteMask);

// Draws texels sr[0..n) over pixels dr[0..n). sr and dr must not overlap.
void DDShadeRow(uint32_t* dr, const uint32_t* sr, int n, const DDROWSHADE& k);
