// PNG through libpng's simplified interface: read to straight BGRA bytes
// from a source that passes over the chunks it does not need (interlaced
// 16-bit pictures through its row reader, set up alike), write from them.
#include <png.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "host/byte_order.h"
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

// The largest chunk length the format allows (2^31 - 1).
constexpr uint32_t kMaxChunkLength = 0x7FFFFFFFu;

bool ChunkIs(const uint8_t* type, const char* name) { return std::memcmp(type, name, 4) == 0; }

// A PNG's chunks as its decoder reads them, without the ancillary chunks it
// passes over (texts, times, EXIF and any it does not know), which the
// format lets be of any length and number: they are skipped, not read.
// Passed on: the critical chunks and those that change the pixels
// (transparency, gamma, colour space and profile), up to IEND.
class PngChunkSource {
 public:
  explicit PngChunkSource(ImageSource& file) : m_file(file) {}
  // Up to `n` of the next bytes; 0 at the end or after a failure.
  size_t Read(uint8_t* buf, size_t n);
  const std::string& Failure() const { return m_file.Failure(); }

 private:
  // Takes the next chunk's header, passing over the chunks not needed;
  // false at the end.
  bool NextChunk();

  ImageSource& m_file;
  uint8_t m_header[8] = {};
  size_t m_headerAt = 0, m_headerEnd = 0;  // header bytes still to hand on
  uint64_t m_body = 8;                     // bytes to pass on before the next header: first the signature
  bool m_first = true;                     // the next chunk is the first (IHDR, judged by the decoder)
  bool m_last = false;                     // no chunk follows what is being passed on
};

bool PngChunkSource::NextChunk() {
  for (;;) {
    if (m_last) return false;
    m_headerAt = 0;
    m_headerEnd = ReadFully(m_file, m_header, sizeof m_header);
    if (m_headerEnd < sizeof m_header) {
      // A file that ends inside a header: the decoder sees it end there.
      m_last = true;
      return m_headerEnd > 0;
    }
    const uint32_t length = Be32(m_header);
    const uint8_t* type = m_header + 4;
    if (length > kMaxChunkLength) {
      m_last = true;  // no PNG has such a length: the decoder refuses it from the header
      return true;
    }
    // A name of other bytes than letters is refused by the decoder, whatever it is.
    const bool named =
        std::all_of(type, type + 4, [](uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
    const bool critical = (type[0] & 0x20) == 0;
    const bool changesPixels = ChunkIs(type, "tRNS") || ChunkIs(type, "gAMA") || ChunkIs(type, "cHRM") ||
                               ChunkIs(type, "sRGB") || ChunkIs(type, "iCCP");
    const bool first = m_first;
    m_first = false;
    if (named && !critical && !changesPixels && !first) {
      m_file.Skip(uint64_t{length} + 4);  // the data and its CRC
      continue;
    }
    m_body = uint64_t{length} + 4;
    m_last = ChunkIs(type, "IEND");
    return true;
  }
}

size_t PngChunkSource::Read(uint8_t* buf, size_t n) {
  size_t got = 0;
  while (got < n) {
    if (m_headerAt < m_headerEnd) {
      const size_t take = std::min(n - got, m_headerEnd - m_headerAt);
      std::memcpy(buf + got, m_header + m_headerAt, take);
      m_headerAt += take;
      got += take;
      continue;
    }
    if (m_body > 0) {
      const size_t want = static_cast<size_t>(std::min<uint64_t>(n - got, m_body));
      const size_t k = m_file.Read(buf + got, want);
      if (k == 0) {
        m_body = 0;
        m_last = true;  // the file ends inside a chunk
        break;
      }
      m_body -= k;
      got += k;
      continue;
    }
    if (!NextChunk()) break;
  }
  return got;
}

// The first bytes of a picture read ahead, to choose the way to decode it
// from its header, and handed on again before the rest.
class HeadReadAhead final : public ImageSource {
 public:
  // The signature and IHDR up to its interlace method.
  static constexpr size_t kHeadBytes = 29;

  explicit HeadReadAhead(ImageSource& file) : m_file(file), m_headLen(ReadFully(file, m_head, kHeadBytes)) {}
  // Whether the header is that of an interlaced picture of 16-bit samples.
  bool Interlaced16() const {
    return m_headLen == kHeadBytes && ChunkIs(m_head + 12, "IHDR") && m_head[24] == 16 && m_head[28] == 1;
  }
  size_t Read(uint8_t* buf, size_t n) override {
    if (m_at == m_headLen) return m_file.Read(buf, n);
    const size_t take = std::min(n, m_headLen - m_at);
    std::memcpy(buf, m_head + m_at, take);
    m_at += take;
    return take;
  }
  void Skip(uint64_t n) override {
    const size_t inHead = static_cast<size_t>(std::min<uint64_t>(n, m_headLen - m_at));
    m_at += inHead;
    if (n > inHead) m_file.Skip(n - inHead);
  }
  const std::string& Failure() const override { return m_file.Failure(); }

 private:
  ImageSource& m_file;
  uint8_t m_head[kHeadBytes] = {};
  size_t m_headLen;
  size_t m_at = 0;
};

// The decoder reads through stdio: a stream whose reads come from the chunks.
ssize_t ReadFromSource(void* cookie, char* buf, size_t n) {
  auto* source = static_cast<PngChunkSource*>(cookie);
  const size_t got = source->Read(reinterpret_cast<uint8_t*>(buf), n);
  return got == 0 && !source->Failure().empty() ? -1 : static_cast<ssize_t>(got);
}

// Whether a picture of the header's size is decoded; the refusal otherwise.
bool SizeAccepted(png_uint_32 width, png_uint_32 height, std::string* why) {
  if (width == 0 || height == 0) {
    if (why) *why = "PNG size invalid";
    return false;
  }
  if (ImageSizeTooLarge(width, height)) return RefuseTooLarge(why, width, height);
  return true;
}

// The simplified reader's image, freed on every path.
struct SimplifiedImage {
  png_image image;
  SimplifiedImage() {
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
  }
  ~SimplifiedImage() { png_image_free(&image); }
  SimplifiedImage(const SimplifiedImage&) = delete;
  SimplifiedImage& operator=(const SimplifiedImage&) = delete;
};

// Decodes from an open stream with the simplified reader.
bool DecodePngStream(std::FILE* stream, DecodedImage& out, std::string* why) {
  SimplifiedImage simplified;
  png_image& image = simplified.image;
  if (!png_image_begin_read_from_stdio(&image, stream)) {
    if (why) *why = image.message;
    return false;
  }
  // The decoder takes 16-bit samples for linear light unless told otherwise,
  // 8-bit ones for sRGB; image viewers take both for sRGB, and a picture
  // saved at either depth draws alike. The flag tells it otherwise only
  // where the file gives no gamma the decoder accepts (gAMA, sRGB, a profile
  // it knows as sRGB): a gAMA of 1.0 stays linear, while primaries alone, a
  // profile it does not know and a colour chunk it rejects draw as sRGB. It
  // is set after the header read, which sets the flags.
  image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
  if (!SizeAccepted(image.width, image.height, why)) return false;
  image.format = PNG_FORMAT_BGRA;
  std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) {
    if (why) *why = image.message;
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
  return true;
}

// The decoder's reasons are as long as the simplified reader keeps them, so
// that a refusal reads alike whichever way the file was decoded.
constexpr size_t kReasonBytes = sizeof(png_image::message);

// The row reader's structures and the reason it stopped, freed on every
// path.
struct RowReader {
  png_structp png = nullptr;
  png_infop info = nullptr;
  char why[kReasonBytes] = "";
  ~RowReader() { png_destroy_read_struct(&png, &info, nullptr); }
};

extern "C" void StopAtPngError(png_structp png, png_const_charp message) {
  std::snprintf(static_cast<char*>(png_get_error_ptr(png)), kReasonBytes, "%s", message);
  png_longjmp(png, 1);
}

// Warnings (a colour chunk passed over) change nothing the picture needs,
// as with the simplified reader, which keeps them from stderr too.
extern "C" void PassOverPngWarning(png_structp, png_const_charp) {}

// The row reader's work from the header on; false with `why` set where the
// decoder stopped. Nothing lives in this frame that the error's jump back
// to it would need to undo: what is held belongs to `reader` and `out`.
bool ReadInterlaced16(RowReader& reader, std::FILE* stream, DecodedImage& out, std::string* why) {
  png_structp png = reader.png;
  png_infop info = reader.info;
  if (setjmp(png_jmpbuf(png))) {
    if (why) *why = reader.why;
    return false;
  }
  png_init_io(png, stream);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  if (!SizeAccepted(width, height, why)) return false;
  // What the simplified reader sets up for 8-bit BGRA: every kind of sample
  // to 8-bit B, G, R and straight alpha (opaque where the file has none),
  // samples of no gamma the file gives taken for sRGB and drawn as sRGB.
  png_set_expand(png);
  png_set_gray_to_rgb(png);
  png_set_alpha_mode_fixed(png, PNG_ALPHA_PNG, PNG_DEFAULT_sRGB);
  png_set_scale_16(png);
  png_set_bgr(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const size_t rowBytes = size_t{width} * 4;
  if (png_get_rowbytes(png, info) != rowBytes) {
    if (why) *why = "PNG rows of an unexpected size";
    return false;
  }
  // Each pass puts its pixels in their places in the picture's own rows.
  out.pixels.resize(size_t{width} * height);
  uint8_t* const rows = reinterpret_cast<uint8_t*>(out.pixels.data());
  for (int pass = 0; pass < passes; ++pass) {
    for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, rows + y * rowBytes, nullptr);
  }
  // B, G, R, A bytes are 0xAARRGGBB words where the low byte comes first.
  if constexpr (std::endian::native != std::endian::little) {
    for (uint32_t& word : out.pixels) {
      const uint8_t* p = reinterpret_cast<const uint8_t*>(&word);
      word = (static_cast<uint32_t>(p[3]) << 24) | (static_cast<uint32_t>(p[2]) << 16) |
             (static_cast<uint32_t>(p[1]) << 8) | p[0];
    }
  }
  out.width = static_cast<int>(width);
  out.height = static_cast<int>(height);
  out.fileBits = 32;
  return true;
}

// Interlaced 16-bit pictures go through the row reader: the simplified
// reader mixes rows of different passes when it brings 16-bit samples to 8
// bits, and draws such a picture wrong; the row reader's own interlace
// handling puts each pass's pixels in place. It is set up as the simplified
// reader sets itself up, so that the picture draws as its non-interlaced
// twin, and stops where that reader stops (after the last row's data, not
// at IEND). It holds the picture's pixels and a few rows of 16-bit samples,
// where the simplified reader holds a second copy of the pixels.
bool DecodeInterlaced16(std::FILE* stream, DecodedImage& out, std::string* why) {
  RowReader reader;
  reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, reader.why, StopAtPngError, PassOverPngWarning);
  if (reader.png) reader.info = png_create_info_struct(reader.png);
  if (!reader.info) throw std::bad_alloc();
  if (ReadInterlaced16(reader, stream, out, why)) return true;
  out = DecodedImage{};
  return false;
}

struct CloseStream {
  void operator()(std::FILE* stream) const { std::fclose(stream); }
};

}  // namespace

bool DecodePng(ImageSource& file, DecodedImage& out, std::string* why) {
  HeadReadAhead head(file);
  PngChunkSource chunks(head);
  cookie_io_functions_t io{};
  io.read = ReadFromSource;
  std::unique_ptr<std::FILE, CloseStream> stream(::fopencookie(&chunks, "rb", io));
  if (!stream) throw std::bad_alloc();
  const bool ok =
      head.Interlaced16() ? DecodeInterlaced16(stream.get(), out, why) : DecodePngStream(stream.get(), out, why);
  // The stream reads ahead of the decoder, so the file's end reached says
  // nothing of why the decoder stopped; the stream's end-of-file mark does:
  // it is set only when a read wanted bytes that were not there.
  const bool ranOut = std::feof(stream.get()) != 0;
  stream.reset();
  if (!file.Failure().empty()) {
    if (why) *why = file.Failure();
    out = DecodedImage{};
    return false;
  }
  // The decoder takes a stream that gives fewer bytes than asked for a read
  // error; here it is the file's end: say so, as libpng says it of bytes in
  // memory. Any other failure is the decoder's own.
  if (!ok && why && ranOut) *why = "read beyond end of data";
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
