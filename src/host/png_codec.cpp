// PNG through libpng's simplified interface: read to straight BGRA bytes
// from a source that passes over the chunks it does not need, write from
// them.
#include <png.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "host/image_decode.h"
#include "host/image_source.h"

namespace host {

namespace {

// 0xAARRGGBB words to B, G, R, A bytes (or B, G, R) row by row.
std::vector<uint8_t> ToBgra(const uint32_t* pixels, int width, int height, int pitch, bool alpha) {
  int channels = alpha ? 4 : 3;
  std::vector<uint8_t> bytes(static_cast<size_t>(width) * height * channels);
  size_t o = 0;
  for (int y = 0; y < height; ++y) {
    const uint32_t* row = pixels + static_cast<size_t>(y) * pitch;
    for (int x = 0; x < width; ++x) {
      uint32_t v = row[x];
      bytes[o++] = static_cast<uint8_t>(v);
      bytes[o++] = static_cast<uint8_t>(v >> 8);
      bytes[o++] = static_cast<uint8_t>(v >> 16);
      if (alpha) bytes[o++] = static_cast<uint8_t>(v >> 24);
    }
  }
  return bytes;
}

}  // namespace

namespace {

// The decoder reads through stdio: a stream whose reads come from the source.
ssize_t ReadFromSource(void* cookie, char* buf, size_t n) {
  auto* source = static_cast<ImageSource*>(cookie);
  const size_t got = source->Read(reinterpret_cast<uint8_t*>(buf), n);
  return got == 0 && !source->Failure().empty() ? -1 : static_cast<ssize_t>(got);
}

// Decodes from an open stream; the image is freed on every path.
bool DecodePngStream(std::FILE* stream, DecodedImage& out, std::string* why) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_stdio(&image, stream)) {
    if (why) *why = image.message;
    return false;
  }
  if (image.width == 0 || image.height == 0 || ImageSizeTooLarge(image.width, image.height)) {
    png_image_free(&image);
    if (image.width == 0 || image.height == 0) {
      if (why) *why = "PNG size invalid";
      return false;
    }
    return RefuseTooLarge(why, image.width, image.height);
  }
  image.format = PNG_FORMAT_BGRA;
  std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) {
    if (why) *why = image.message;
    png_image_free(&image);
    return false;
  }
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.fileBits = 32;
  out.pixels.resize(static_cast<size_t>(out.width) * out.height);
  for (size_t i = 0; i < out.pixels.size(); ++i) {
    const uint8_t* p = &bytes[i * 4];
    out.pixels[i] = (static_cast<uint32_t>(p[3]) << 24) | (static_cast<uint32_t>(p[2]) << 16) |
                    (static_cast<uint32_t>(p[1]) << 8) | p[0];
  }
  png_image_free(&image);
  return true;
}

}  // namespace

bool DecodePng(ImageSource& file, DecodedImage& out, std::string* why) {
  PngChunkSource chunks(file);
  cookie_io_functions_t io{};
  io.read = ReadFromSource;
  std::FILE* stream = ::fopencookie(&chunks, "rb", io);
  if (!stream) throw std::bad_alloc();
  const bool ok = DecodePngStream(stream, out, why);
  std::fclose(stream);
  if (!file.Failure().empty()) {
    if (why) *why = file.Failure();
    out = DecodedImage{};
    return false;
  }
  // A stream that gives fewer bytes than asked is the file's end here, not
  // an error of the disk: say so, as libpng says it of bytes in memory.
  if (!ok && why && *why == "Read Error") *why = "read beyond end of data";
  return ok;
}

bool EncodePng(const uint32_t* pixels, int width, int height, std::vector<uint8_t>& out) {
  if (!pixels || width <= 0 || height <= 0) return false;
  std::vector<uint8_t> bytes = ToBgra(pixels, width, height, width, true);
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_BGRA;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, bytes.data(), 0, nullptr)) return false;
  out.resize(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, bytes.data(), 0, nullptr)) return false;
  out.resize(size);
  return true;
}

}  // namespace host
