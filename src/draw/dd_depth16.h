#pragma once
// Direct3D at 16 bits per pixel. Pictures keep one ARGB word per pixel, but
// every value stands at the precision of its format (cTexture::m_nDepth16):
// textures are A1R5G5B5 (one alpha bit, five bits a channel), the back buffer
// R5G6B5 in full screen and A1R5G5B5 in a window. A channel of c bits holds
// v * 255 / (2^c - 1) for its c-bit value v.
//
// The pixel routines work on the 16-bit words themselves: a word is read from
// a stored pixel and written back through the helpers below, so their
// arithmetic is that of the format.
#include <cstdint>

#include "draw/dd_texture.h"

// True while the Direct3D device runs its 16-bit profile.
bool DDIsDirect3D16();
// The A1R5G5B5 word of a colour, with the alpha bit set.
uint16_t DDPackA1R5G5B5(uint32_t argb);

// The 16-bit word of a stored pixel in a layout (TexChannels or
// BackChannels: shifts of red, green, blue, alpha, then their maxima), the
// alpha bit from the top half of the alpha byte where the layout has one.
uint32_t DDWord16(uint32_t argb, const int* layout);
// The stored pixel of a 16-bit word in a layout (alpha 255 where the layout
// has no alpha or the bit is set, else 0).
uint32_t DDPixelOfWord16(uint32_t word, const int* layout);
// Channel c (0 red, 1 green, 2 blue) of a 16-bit word in a layout.
inline uint32_t DDWordChannel(uint32_t word, const int* layout, int c) {
  return (word >> layout[c]) & static_cast<uint32_t>(layout[4 + c]);
}
// The word of three channels in a layout; with the alpha bit where it has one.
uint32_t DDWordOf(const uint32_t ch[3], const int* layout);

// The transparency test of a source texel under a colour key: at 16 bits the
// word with bit 15 and bit 13 both clear, at 32 bits alpha 0.
bool DDIsTransparentTexel(uint32_t argb);

// A texel copied unchanged into a destination of the 16-bit profile; the
// full-screen back buffer takes it as R5G6B5 with green doubled.
uint32_t DDCopyTexel16(uint32_t argb, bool bFullScreenBack);
