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

// The kind of picture the first bytes (at least 8, or all the file has) begin.
enum class ImageKind { kUnknown, kBmp, kPng, kJpeg };
ImageKind ImageKindOf(const uint8_t* data, size_t size);

// Decodes an image held in memory. On failure `why` (when given) says why.
// Files are read by LoadImageFile (host/image_file.h).
bool DecodeImage(const uint8_t* data, size_t size, DecodedImage& out, std::string* why = nullptr);

// Encoders used by the tests to build fixtures in memory.
bool EncodePng(const uint32_t* pixels, int width, int height, std::vector<uint8_t>& out);
bool EncodeJpeg(const uint32_t* pixels, int width, int height, int quality, std::vector<uint8_t>& out);

// Format decoders behind DecodeImage and LoadImageFile (host/image_file.h).
// PNG and JPEG read from a source as they go (host/image_source.h).
class ImageSource;
bool DecodeBmp(const uint8_t* data, size_t size, DecodedImage& out, std::string* why);
bool DecodePng(ImageSource& bytes, DecodedImage& out, std::string* why);
bool DecodeJpeg(ImageSource& bytes, DecodedImage& out, std::string* why);
// The bytes of a bitmap file that its decoder reads, in its order, for
// DecodeImage: the headers and the colour table, then the pixels where the
// header puts them, up to their last row or the RLE stream's end. What the
// decoder passes over is skipped, and the sizes and offsets in the bytes
// held moved to match: the part of a header larger than any kind of header,
// and what lies between the colour table and the pixels (a gap, a colour
// profile). An RLE stream is held up to a bound from the picture's size:
// four bytes a pixel and a row, twice what a stream that codes each pixel
// alone takes; codes beyond it that move nowhere or off the picture may go
// on for ever. A file that ends early or a header the decoder refuses hands
// on what was read, for the decoder to judge.
void ReadBmpFile(ImageSource& file, std::vector<uint8_t, UnclearedPixelAlloc<uint8_t>>& out);

}  // namespace host
