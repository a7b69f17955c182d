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

// Largest side and area accepted; bigger images are refused as too large.
// The side is the drawing device's own texture limit. The area keeps one
// picture at 32 MB of pixels (4096 x 2048, 8192 x 1024, 16384 x 512), larger
// than the devices a game was made for would draw; a stage's eight layers at
// the bound load in a few seconds and well under 1 GB, where seven of
// 8192 x 8192 took 15 s and 5.8 GB.
constexpr int kMaxImageSide = 16384;
constexpr int64_t kMaxImagePixels = int64_t{1} << 23;

// Whether either side or the area is beyond the bounds above.
bool ImageSizeTooLarge(int64_t width, int64_t height);
// The decoders' refusal of a picture too large: `why` says so with the
// size, which TakeImageTooLarge gives back on this thread.
bool RefuseTooLarge(std::string* why, int64_t width, int64_t height);
// The size of the image the calling thread's last decode refused as too
// large, once; false when that decode refused nothing for its size or the
// refusal was taken already.
bool TakeImageTooLarge(int64_t& width, int64_t& height);

// Decodes an image held in memory. On failure `why` (when given) says why.
bool DecodeImage(const uint8_t* data, size_t size, DecodedImage& out, std::string* why = nullptr);

// Reads and decodes a file (host path). The header is read first: a picture
// beyond the bounds is refused from it, and no more of the file is held than
// its kind can need for the size the header gives (whatever follows the
// picture's own data, a hole of a gigabyte included, stays unread). What the
// decoder passes over and the format lets grow without limit (PNG text and
// other ancillary chunks, JPEG application segments and comments) is skipped
// without being read, wherever it lies.
bool LoadImageFile(const std::string& hostPath, DecodedImage& out, std::string* why = nullptr);
// The bytes of a header read before the rest of a picture file.
constexpr size_t kImageHeadBytes = 64 * 1024;
// The most bytes a picture file starting with `head` can need held: its
// headers and what its kind takes at most for the pixels the header gives. A
// header giving a size beyond the bounds, or no size, needs only itself.
uint64_t ImageFileBytesBound(const uint8_t* head, size_t n);

// Encoders used by the tests to build fixtures in memory.
bool EncodePng(const uint32_t* pixels, int width, int height, std::vector<uint8_t>& out);
bool EncodeJpeg(const uint32_t* pixels, int width, int height, int quality, std::vector<uint8_t>& out);

// Format decoders behind DecodeImage (exposed for the dispatcher only).
bool DecodeBmp(const uint8_t* data, size_t size, DecodedImage& out, std::string* why);
bool DecodePng(const uint8_t* data, size_t size, DecodedImage& out, std::string* why);
bool DecodeJpeg(const uint8_t* data, size_t size, DecodedImage& out, std::string* why);

}  // namespace host
