/*
 * Packs 32-bit pixels into RGB rows and has libpng compress them into the caller's byte vector,
 * which then goes to the output in a single call. The write callback appends each piece as libpng
 * produces it. Errors raised while writing jump back to one handler, which frees the structures
 * and empties the vector, so no partial picture is left.
 */
#include "host/png_file.h"

#include <png.h>

#include "host/output_file.h"

namespace host {
namespace {

extern "C" void AppendPngBytes(png_structp png, png_bytep data, png_size_t size) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  bool grown = true;
  try {
    out->insert(out->end(), data, data + size);
  } catch (...) {  // no C++ exception may cross the library's frames
    grown = false;
  }
  // Raised only after the catch block has ended, since png_error jumps away and does not return
  // here.
  if (!grown) png_error(png, "out of memory");
}

extern "C" void FlushNothing(png_structp) {}

}  // namespace

// Encoded in memory first: the file is then written in one go, so that an
// output that waits (a pipe) is never waited on from inside the encoder.
bool EncodeRgbPng(const uint32_t* pixels, int width, int height, std::vector<uint8_t>& out) {
  out.clear();
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  // Made before setjmp, so that the jump back skips no destructor and the row is still freed on
  // return.
  std::vector<png_byte> row(static_cast<size_t>(width) * 3);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    out.clear();
    return false;
  }
  png_set_write_fn(png, &out, AppendPngBytes, FlushNothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    const uint32_t* src = pixels + static_cast<size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      // The top byte is dropped: 0x00112233 is stored as 0x11, 0x22, 0x33.
      row[static_cast<size_t>(x) * 3 + 0] = static_cast<png_byte>(src[x] >> 16);
      row[static_cast<size_t>(x) * 3 + 1] = static_cast<png_byte>(src[x] >> 8);
      row[static_cast<size_t>(x) * 3 + 2] = static_cast<png_byte>(src[x]);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool WritePng(const std::string& path, const uint32_t* pixels, int width, int height) {
  std::vector<uint8_t> bytes;
  // A failed encoding stops here, before the output is touched.
  return EncodeRgbPng(pixels, width, height, bytes) &&
         WriteOutputFile(path, bytes.data(), bytes.size()).status == OutputStatus::kDone;
}

}  // namespace host
