// PNG through libpng's simplified interface: read to straight BGRA bytes
// from a source that passes over the chunks it does not need, write from
// them.
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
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
  // Whether a chunk before the image data says what the samples mean
  // (gamma, colour space, primaries or a profile); the decoder heeds none
  // after it.
  bool SaysColour() const { return m_saysColour; }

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
  bool m_imageData = false;                // IDAT was passed on
  bool m_saysColour = false;               // see SaysColour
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
    if (ChunkIs(type, "IDAT")) m_imageData = true;
    else if (changesPixels && !ChunkIs(type, "tRNS") && !m_imageData) m_saysColour = true;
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

// The decoder reads through stdio: a stream whose reads come from the chunks.
ssize_t ReadFromSource(void* cookie, char* buf, size_t n) {
  auto* source = static_cast<PngChunkSource*>(cookie);
  const size_t got = source->Read(reinterpret_cast<uint8_t*>(buf), n);
  return got == 0 && !source->Failure().empty() ? -1 : static_cast<ssize_t>(got);
}

// Decodes from an open stream of `chunks`; the image is freed on every path.
bool DecodePngStream(std::FILE* stream, const PngChunkSource& chunks, DecodedImage& out, std::string* why) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_stdio(&image, stream)) {
    if (why) *why = image.message;
    return false;
  }
  // The decoder takes 16-bit samples that nothing says the meaning of for
  // linear light, 8-bit ones for sRGB; image viewers take both for sRGB, and
  // a picture saved at either depth draws alike. The header read has passed
  // every chunk the decoder heeds for it, and has set the flags this adds to.
  if (!chunks.SaysColour()) image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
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
  const bool ok = DecodePngStream(stream, chunks, out, why);
  // The stream reads ahead of the decoder, so the file's end reached says
  // nothing of why the decoder stopped; the stream's end-of-file mark does:
  // it is set only when a read wanted bytes that were not there.
  const bool ranOut = std::feof(stream) != 0;
  std::fclose(stream);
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
