#pragma once
// Palette numbers, the palette image and the transparent colour.
#include <cstdint>
#include <vector>

#include "draw/dd_context.h"

// The colour of palette number n in the running mode (Direct3D: 0 is
// transparent black, others opaque ARGB; numbers above 255 give 0).
uint32_t PalNumToRGB(uint32_t dwPalNum);

bool DDLoadPaletteFromFile(PALETTEENTRY* lpPal, const char* file);
void DDSetTransmit(uint8_t cbRed, uint8_t cbGreen, uint8_t cbBlue);
int DDSetTransmitFromFile(const char* file);
// Reads entries 0-255 from the 16 x 16 swatch at x 0-15, y 8-23.
int DDSetPalette_UnPal(PALETTEENTRY* lpPal, DDSURFACEDATA* sd);
int DDMakePalIndexMap(std::vector<uint8_t>* lpMap, DDSURFACEDATA* sd);
