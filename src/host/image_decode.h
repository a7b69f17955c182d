#pragma once
// Image files to pixels: Windows bitmaps (1, 4, 8, 16, 24 and 32 bits, RLE4 and
// RLE8, either row order), PNG and JPEG, recognised by their content rather
// than their name. The result is always 32-bit straight ARGB, top row first.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/pixel_alloc.h"

namespace host {

struct DecodedImage {
  int width = 0;
  int height = 0;
  // 0xAARRGGBB, width * height, top row first.
  std::vector<uint32_t, UnclearedPixelAlloc<uint32_t>> pixels;
  // Bits per pixel of the file (1, 4, 8, 16, 24, 32); PNG and JPEG report 32.
  int fileBits = 0;
  // The file's colour table for indexed bitmaps, 0x00RRGGBB, as many entries
  // as the file holds (at most 256); empty otherwise.
  std::vector<uint32_t> palette;
  // Indexed bitmaps (1, 4, 8 bits): each pixel's colour-table index, width *
  // height, top row first; empty for other images.
  std::vector<uint8_t, UnclearedPixelAlloc<uint8_t>> indices;
};

// Largest side and area accepted; bigger images are refused as damaged.
constexpr int kMaxImageSide = 16384;
constexpr int64_t kMaxImagePixels = int64_t{1} << 26;

// Decodes an image held in memory. On failure `why` (when given) says why.
bool DecodeImage(const uint8_t* data, size_t size, DecodedImage& out, std::string* why = nullptr);

// Reads and decodes a file (host path).
bool LoadImageFile(const std::string& hostPath, DecodedImage& out, std::string* why = nullptr);

// Encoders used by the tests to build fixtures in memory.
bool EncodePng(const uint32_t* pixels, int width, int height, std::vector<uint8_t>& out);
bool EncodeJpeg(const uint32_t* pixels, int width, int height, int quality, std::vector<uint8_t>& out);

// Format decoders behind DecodeImage (exposed for the dispatcher only).
bool DecodeBmp(const uint8_t* data, size_t size, DecodedImage& out, std::string* why);
bool DecodePng(const uint8_t* data, size_t size, DecodedImage& out, std::string* why);
bool DecodeJpeg(const uint8_t* data, size_t size, DecodedImage& out, std::string* why);

}  // namespace host
