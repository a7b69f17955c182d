// JPEG through libjpeg. Its errors leave through longjmp back into the
// decoder, which then frees everything and refuses the file. It reads from
// a source as it goes: the segments it passes over (application data,
// comments) are skipped, and it stops at EOI.
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>
#include <jerror.h>

#include "host/image_decode.h"
#include "host/image_source.h"

namespace host {

namespace {

struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void OnError(j_common_ptr info) {
  auto* err = reinterpret_cast<ErrorManager*>(info->err);
  (*info->err->format_message)(info, err->message);
  std::longjmp(err->jump, 1);
}

void OnMessage(j_common_ptr) {}  // warnings are not printed

// libjpeg's source manager over an ImageSource, taking as much at a time as
// libjpeg's own file source. A skip past what it holds is the source's: a
// file source does not read what is passed over.
constexpr size_t kReadBytes = 4096;
const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

struct SourceManager {
  jpeg_source_mgr pub;  // first: libjpeg sees only this
  ImageSource* bytes;
  JOCTET buffer[kReadBytes];
};

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

boolean FillInput(j_decompress_ptr info) {
  auto* src = reinterpret_cast<SourceManager*>(info->src);
  const size_t got = src->bytes->Read(src->buffer, kReadBytes);
  if (!src->bytes->Failure().empty()) ERREXIT(info, JERR_FILE_READ);
  if (got == 0) {
    // The file ends before its EOI: the picture ends here, as libjpeg's own
    // memory source ends it.
    WARNMS(info, JWRN_JPEG_EOF);
    src->pub.next_input_byte = kEndOfImage;
    src->pub.bytes_in_buffer = sizeof kEndOfImage;
    return TRUE;
  }
  src->pub.next_input_byte = src->buffer;
  src->pub.bytes_in_buffer = got;
  return TRUE;
}

void SkipInput(j_decompress_ptr info, long n) {
  auto* src = reinterpret_cast<SourceManager*>(info->src);
  if (n <= 0) return;
  const size_t skip = static_cast<size_t>(n);
  if (skip <= src->pub.bytes_in_buffer) {
    src->pub.next_input_byte += skip;
    src->pub.bytes_in_buffer -= skip;
    return;
  }
  src->bytes->Skip(skip - src->pub.bytes_in_buffer);
  src->pub.bytes_in_buffer = 0;
}

}  // namespace

bool DecodeJpeg(ImageSource& bytes, DecodedImage& out, std::string* why) {
  jpeg_decompress_struct info;
  ErrorManager err;
  info.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = OnError;
  err.pub.output_message = OnMessage;
  err.message[0] = 0;
  // Everything that must survive a longjmp lives outside this frame's registers.
  std::vector<uint8_t>* row = new std::vector<uint8_t>();
  SourceManager* src = new SourceManager;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&info);
    delete row;
    delete src;
    if (why) *why = bytes.Failure().empty() ? err.message : bytes.Failure();
    out = DecodedImage{};
    return false;
  }
  jpeg_create_decompress(&info);
  src->pub.init_source = InitSource;
  src->pub.fill_input_buffer = FillInput;
  src->pub.skip_input_data = SkipInput;
  src->pub.resync_to_restart = jpeg_resync_to_restart;
  src->pub.term_source = TermSource;
  src->pub.next_input_byte = nullptr;
  src->pub.bytes_in_buffer = 0;
  src->bytes = &bytes;
  info.src = &src->pub;
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_RGB;
  if (info.image_width == 0 || info.image_height == 0 || ImageSizeTooLarge(info.image_width, info.image_height)) {
    const int64_t w = info.image_width, h = info.image_height;
    jpeg_destroy_decompress(&info);
    delete row;
    delete src;
    if (w == 0 || h == 0) {
      if (why) *why = "JPEG size invalid";
      return false;
    }
    return RefuseTooLarge(why, w, h);
  }
  jpeg_start_decompress(&info);
  out.width = static_cast<int>(info.output_width);
  out.height = static_cast<int>(info.output_height);
  out.fileBits = 32;
  out.pixels.assign(static_cast<size_t>(out.width) * out.height, 0xFF000000u);
  row->resize(static_cast<size_t>(info.output_width) * info.output_components);
  while (info.output_scanline < info.output_height) {
    JSAMPROW rows[1] = {row->data()};
    int y = static_cast<int>(info.output_scanline);
    if (jpeg_read_scanlines(&info, rows, 1) != 1) break;
    uint32_t* dst = &out.pixels[static_cast<size_t>(y) * out.width];
    for (int x = 0; x < out.width; ++x) {
      const uint8_t* p = row->data() + static_cast<size_t>(x) * info.output_components;
      dst[x] = 0xFF000000u | (static_cast<uint32_t>(p[0]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[2];
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  delete row;
  delete src;
  return true;
}

bool EncodeJpeg(const uint32_t* pixels, int width, int height, int quality, std::vector<uint8_t>& out) {
  if (!pixels || width <= 0 || height <= 0) return false;
  jpeg_compress_struct info;
  ErrorManager err;
  info.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = OnError;
  err.pub.output_message = OnMessage;
  unsigned char* buffer = nullptr;
  unsigned long length = 0;
  std::vector<uint8_t>* row = new std::vector<uint8_t>(static_cast<size_t>(width) * 3);
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&info);
    std::free(buffer);
    delete row;
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &buffer, &length);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    const uint32_t* src = pixels + static_cast<size_t>(info.next_scanline) * width;
    for (int x = 0; x < width; ++x) {
      (*row)[x * 3] = static_cast<uint8_t>(src[x] >> 16);
      (*row)[x * 3 + 1] = static_cast<uint8_t>(src[x] >> 8);
      (*row)[x * 3 + 2] = static_cast<uint8_t>(src[x]);
    }
    JSAMPROW rows[1] = {row->data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  out.assign(buffer, buffer + length);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  delete row;
  return true;
}

}  // namespace host
