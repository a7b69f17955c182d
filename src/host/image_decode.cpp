#include "host/image_decode.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "host/byte_order.h"
#include "host/files.h"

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

namespace {

// Room for what a file holds besides its pixels' data: headers, colour
// tables, text and colour profiles.
constexpr uint64_t kImageExtraBytes = 4u << 20;

// The size a JPEG header gives in its frame marker, when the head holds it.
bool JpegSize(const uint8_t* d, size_t n, int64_t& w, int64_t& h) {
  size_t i = 2;
  while (i + 4 <= n) {
    if (d[i] != 0xFF) return false;
    const uint8_t m = d[i + 1];
    if (m == 0xFF) {
      ++i;  // fill byte
      continue;
    }
    const size_t len = static_cast<size_t>(d[i + 2]) << 8 | d[i + 3];
    const bool frame = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
    if (frame) {
      if (i + 9 > n) return false;
      h = static_cast<int64_t>(d[i + 5]) << 8 | d[i + 6];
      w = static_cast<int64_t>(d[i + 7]) << 8 | d[i + 8];
      return true;
    }
    if (m == 0xDA || len < 2) return false;  // scan data before any frame: damaged
    i += 2 + len;
  }
  return false;
}

}  // namespace

uint64_t ImageFileBytesBound(const uint8_t* d, size_t n) {
  int64_t w = 0, h = 0;
  uint64_t perPixel = 0, perRow = 0;
  if (n >= 26 && d[0] == 'B' && d[1] == 'M') {
    const uint32_t hdr = Le32(d + 14);
    if (hdr == 12) {
      w = d[18] | d[19] << 8;
      h = d[20] | d[21] << 8;
    } else {
      w = static_cast<int32_t>(Le32(d + 18));
      h = static_cast<int32_t>(Le32(d + 22));
      if (h < 0) h = -h;
    }
    // At most 4 bytes a pixel and 3 of padding a row; run-length data takes
    // at most 2 a pixel and 2 a row.
    perPixel = 4;
    perRow = 4;
  } else if (n >= 33 && d[0] == 0x89 && d[1] == 'P' && d[2] == 'N' && d[3] == 'G') {
    w = Be32(d + 16);
    h = Be32(d + 20);
    // At most 8 bytes a pixel (16-bit RGBA) and a filter byte a row (and one
    // for each row of the interlaced passes), stored without compression:
    // deflate's stored blocks and the chunks around them add a sixteenth.
    perPixel = 9;
    perRow = 8;
  } else if (n >= 4 && d[0] == 0xFF && d[1] == 0xD8) {
    // Coded data takes at most about 5 bytes a pixel for each of 3
    // components; a frame marker beyond the head: the largest size allowed.
    if (!JpegSize(d, n, w, h)) w = kMaxImagePixels, h = 1;
    perPixel = 16;
    perRow = 0;
  } else {
    return n;
  }
  if (w <= 0 || h <= 0 || ImageSizeTooLarge(w, h)) return n;
  return static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * perPixel + static_cast<uint64_t>(h) * perRow +
         kImageExtraBytes;
}

bool LoadImageFile(const std::string& hostPath, DecodedImage& out, std::string* why) {
  out = DecodedImage{};
  tTooLargeW = tTooLargeH = -1;
  if (hostPath.empty()) {
    SetWhy(why, "no file name");
    return false;
  }
  PooledBytes bytes;
  bool missing = false;
  if (!ReadFileHead(hostPath, bytes, kImageHeadBytes, missing)) {
    SetWhy(why, missing ? "cannot open file" : "cannot read file");
    return false;
  }
  // The rest only as far as the header says the picture can need: a file
  // larger than that ends in something no decoder reads.
  const uint64_t bound = ImageFileBytesBound(bytes.data(), bytes.size());
  if (bytes.size() == kImageHeadBytes && bound > bytes.size() &&
      !ReadFileHead(hostPath, bytes, static_cast<long long>(std::min<uint64_t>(bound, kMaxWholeFileBytes)), missing)) {
    SetWhy(why, missing ? "cannot open file" : "cannot read file");
    return false;
  }
  return DecodeImage(bytes.data(), bytes.size(), out, why);
}

}  // namespace host
