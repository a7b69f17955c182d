/*
 * Picks a decoder by a picture's first bytes and returns its result. A size refusal travels beside
 * the error text in thread-local values: DecodeImage clears them, RefuseTooLarge sets them, and
 * TakeImageTooLarge hands them out once, on the same thread.
 */
#include "host/image_decode.h"

#include <string>

#include "host/image_source.h"

namespace host {

namespace {

void SetWhy(std::string* why, const char* text) {
  if (why) *why = text;
}

// The size the last decode on this thread refused, or -1.
thread_local int64_t tTooLargeW = -1;
thread_local int64_t tTooLargeH = -1;

}  // namespace

bool ImageSizeTooLarge(int64_t width, int64_t height) {
  // 8192 x 1024 is exactly 2^23 pixels and passes; 16384 x 1024 is within the side limit but fails
  // on area.
  return width > kMaxImageSide || height > kMaxImageSide || width * height > kMaxImagePixels;
}

// The result is false in every case, so a decoder can return this call as its own failure.
bool RefuseTooLarge(std::string* why, int64_t width, int64_t height) {
  tTooLargeW = width;
  tTooLargeH = height;
  if (why) *why = "image too large (" + std::to_string(width) + " x " + std::to_string(height) + ")";
  return false;
}

bool TakeImageTooLarge(int64_t& width, int64_t& height) {
  if (tTooLargeW < 0) return false;
  width = tTooLargeW;
  height = tTooLargeH;
  tTooLargeW = tTooLargeH = -1;
  return true;
}

ImageKind ImageKindOf(const uint8_t* d, size_t n) {
  if (n >= 2 && d[0] == 'B' && d[1] == 'M') return ImageKind::kBmp;
  if (n >= 8 && d[0] == 0x89 && d[1] == 'P' && d[2] == 'N' && d[3] == 'G') return ImageKind::kPng;
  if (n >= 2 && d[0] == 0xFF && d[1] == 0xD8) return ImageKind::kJpeg;
  return ImageKind::kUnknown;
}

bool DecodeImage(const uint8_t* data, size_t size, DecodedImage& out, std::string* why) {
  out = DecodedImage{};
  // Cleared before the early return below, so that an older refusal is not taken for this image's.
  tTooLargeW = tTooLargeH = -1;
  if (!data || size < 4) {
    SetWhy(why, "file too short");
    return false;
  }
  MemoryImageSource bytes(data, size);
  switch (ImageKindOf(data, size)) {
    case ImageKind::kBmp: return DecodeBmp(data, size, out, why);
    case ImageKind::kPng: return DecodePng(bytes, out, why);
    case ImageKind::kJpeg: return DecodeJpeg(bytes, out, why);
    case ImageKind::kUnknown: break;
  }
  SetWhy(why, "unknown image format");
  return false;
}

}  // namespace host
