#pragma once
// Writes a 32-bit 0x00RRGGBB picture as an 8-bit RGB PNG file.
#include <cstdint>
#include <string>

namespace host {

bool WritePng(const std::string& path, const uint32_t* pixels, int width, int height);

}  // namespace host
