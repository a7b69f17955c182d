#pragma once
// Writes a 32-bit 0x00RRGGBB picture as an 8-bit RGB PNG file.
#include <cstdint>
#include <string>
#include <vector>

namespace host {

// The picture as the bytes of an 8-bit RGB PNG file; false when it cannot be
// encoded.
bool EncodeRgbPng(const uint32_t* pixels, int width, int height, std::vector<uint8_t>& out);
// The same written as `path` (an output: see host/output_file.h).
bool WritePng(const std::string& path, const uint32_t* pixels, int width, int height);

}  // namespace host
