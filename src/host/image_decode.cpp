#include "host/image_decode.h"

#include <string>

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
  return width > kMaxImageSide || height > kMaxImageSide || width * height > kMaxImagePixels;
}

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

bool DecodeImage(const uint8_t* data, size_t size, DecodedImage& out, std::string* why) {
  out = DecodedImage{};
  tTooLargeW = tTooLargeH = -1;
  if (!data || size < 4) {
    SetWhy(why, "file too short");
    return false;
  }
  if (data[0] == 'B' && data[1] == 'M') return DecodeBmp(data, size, out, why);
  if (size >= 8 && data[0] == 0x89 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G') {
    return DecodePng(data, size, out, why);
  }
  if (data[0] == 0xFF && data[1] == 0xD8) return DecodeJpeg(data, size, out, why);
  SetWhy(why, "unknown image format");
  return false;
}

}  // namespace host
