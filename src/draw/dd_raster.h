#pragma once
// The software rasteriser behind the blits and fills. Every routine clips its
// writes to the destination picture, whatever rectangle it is given.
#include <cstdint>

#include "draw/dd_pixel.h"
#include "draw/dd_shade_row.h"
#include "draw/dd_texture.h"

// The texture stage of a quad: diffuse colour, colour and alpha operations
// (texture as first argument, diffuse as second) and the texture factor.
struct DDSHADE {
  uint32_t dwColor = 0xFFFFFFFFu;
  uint32_t dwColorOp = 4;
  uint32_t dwAlphaOp = 2;
  uint32_t dwFactor = 0xFFFFFFFFu;
};

// A textured quad over destination pixels x .. x+w-1, y .. y+h-1: pixel k of a
// row samples texel sx + floor((k + 0.5) * sw / w) (wrapping), the stage
// combines it with the diffuse colour, and the result is blended over the
// destination with its alpha.
void RasterQuad(cTexture& dst, int x, int y, int w, int h, const cTexture& src, int sx, int sy, int sw, int sh,
                const DDSHADE& shade);

// RasterQuad onto the rectangle first set to `under` (the keyed clear of an
// opaque copy), in one pass over the destination.
void RasterQuadOnClear(cTexture& dst, int x, int y, int w, int h, const cTexture& src, int sx, int sy, int sw,
                       int sh, const DDSHADE& shade, uint32_t under);

// What a quad does to one pixel, for callers that find their own texels (a
// turned quad): the texture stage, then the blend over the destination, the
// same pixels as a quad's rows.
class cQuadPixel {
 public:
  cQuadPixel(const DDSHADE& shade, uint32_t writeMask) : m_k(DDMakeRowShade(shade, writeMask)) {}
  void Put(uint32_t& d, uint32_t texel) const { DDShadeRow(&d, &texel, 1, m_k); }

 private:
  DDROWSHADE m_k;
};

// A copy pixel by pixel: pixel k samples texel sx + trunc(k * sw / w); texels
// outside the source are skipped, so are alpha-0 texels when keyed; the texel
// is written raw (alpha included).
void RasterCopy(cTexture& dst, int x, int y, int w, int h, const cTexture& src, int sx, int sy, int sw, int sh,
                bool bKeyed);

// The same copy for display-format surfaces: a keyed copy skips the texels
// equal to `key` (the transparent colour at the pixel's own width).
void RasterCopyColorKey(cTexture& dst, int x, int y, int w, int h, const cTexture& src, int sx, int sy, int sw,
                        int sh, bool bKeyed, uint32_t key);

// Writes one value into every pixel of the rectangle.
void RasterClear(cTexture& dst, int x, int y, int w, int h, uint32_t value);

// A quad of one colour, blended over the destination with the colour's alpha.
void RasterFill(cTexture& dst, int x, int y, int w, int h, uint32_t argb);
