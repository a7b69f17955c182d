#pragma once
// Direct3D at 16 bits per pixel. Pictures keep one straight ARGB word per
// pixel, but every value stands at the precision of its format: textures are
// A1R5G5B5 (one alpha bit, five bits a channel), the back buffer R5G6B5 in
// full screen and A1R5G5B5 in a window. A channel of c bits holds
// v * 255 / (2^c - 1) for its c-bit value v, the nearest value to the 8-bit
// channel.
#include <cstdint>

#include "draw/dd_texture.h"

// True while the Direct3D device runs its 16-bit profile.
bool DDIsDirect3D16();
// One colour at A1R5G5B5 precision: alpha 255 from 128 on, else 0.
uint32_t DDReduceTexel16(uint32_t argb);
// One colour at the back buffer's precision (alpha 255).
uint32_t DDReduceBack16(uint32_t argb);
// The A1R5G5B5 word of a colour, with the alpha bit set.
uint16_t DDPackA1R5G5B5(uint32_t argb);
// Every pixel of the back buffer at its format's precision (the present
// hands on what a 16-bit back buffer holds).
void DDReduceToBackFormat(cTexture* back);
