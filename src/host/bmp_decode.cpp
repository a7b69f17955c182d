// Windows bitmap reading and decoding: every header size in use (core, OS/2
// 2.x, info, v2-v5), 1, 4, 8, 16, 24 and 32 bits, RLE4 and RLE8, bit fields,
// either row order. Every read is bounds-checked; a damaged file is refused,
// never read past its end.
#include <algorithm>
#include <cstring>

#include "host/byte_order.h"
#include "host/files.h"
#include "host/image_decode.h"
#include "host/image_source.h"

namespace host {

namespace {

constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiRle8 = 1;
constexpr uint32_t kBiRle4 = 2;
constexpr uint32_t kBiBitfields = 3;
constexpr uint32_t kBiAlphaBitfields = 6;
// The shortest OS/2 2.x header: its size, width, height, planes and bit count.
constexpr uint32_t kOs2MinHeader = 16;

bool Fail(std::string* why, const char* text) {
  if (why) *why = text;
  return false;
}

// One channel of a bit-field pixel, scaled to 0-255.
struct Field {
  uint32_t mask = 0;
  int shift = 0;
  uint32_t max = 0;
  void Set(uint32_t m) {
    mask = m;
    shift = 0;
    max = 0;
    if (!m) return;
    while (!((m >> shift) & 1)) ++shift;
    max = m >> shift;
  }
  uint32_t Get(uint32_t px) const {
    if (!mask) return 0;
    uint64_t v = (px & mask) >> shift;
    return static_cast<uint32_t>(v * 255 / max);
  }
};

// How an RLE stream walk stopped.
enum class RleStop { kEndMark, kLastRow, kDataEnd, kCut };

// Walks an RLE4/RLE8 stream of `n` bytes, giving each pixel's index to
// put(x, y, index) (bottom-up rows as stored, x and y possibly off the
// picture); `used` is where it stopped, past the last whole code. kCut: a
// code's bytes run past `n`.
template <class Put>
RleStop WalkRle(const uint8_t* p, size_t n, int64_t height, bool four, size_t& used, Put&& put) {
  size_t i = 0;
  // Wide enough for every run a stream of any length can hold: runs off the
  // right edge go on counting without wrapping into the picture.
  int64_t x = 0, y = 0;
  RleStop stop = RleStop::kDataEnd;
  while (i + 1 < n) {
    uint8_t count = p[i], value = p[i + 1];
    i += 2;
    if (count > 0) {
      for (int k = 0; k < count; ++k) put(x++, y, four ? ((k & 1) ? (value & 0x0F) : (value >> 4)) : value);
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++y;
    } else if (value == 1) {  // end of bitmap
      stop = RleStop::kEndMark;
      break;
    } else if (value == 2) {  // delta
      if (i + 1 >= n) {
        i -= 2;  // `used` ends before the code that was cut
        stop = RleStop::kCut;
        break;
      }
      x += p[i];
      y += p[i + 1];
      i += 2;
    } else {  // absolute run
      size_t bytes = four ? (value + 1u) / 2u : value;
      if (i + bytes > n) {
        i -= 2;
        stop = RleStop::kCut;
        break;
      }
      for (int k = 0; k < value; ++k) {
        put(x++, y, four ? ((k & 1) ? (p[i + k / 2] & 0x0F) : (p[i + k / 2] >> 4)) : p[i + k]);
      }
      i += (bytes + 1) & ~size_t{1};  // runs are padded to 16 bits
    }
    if (y >= height) {
      stop = RleStop::kLastRow;
      break;
    }
  }
  used = std::min(i, n);
  return stop;
}

// RLE4/RLE8 streams to one index per pixel (bottom-up rows as stored).
bool DecodeRle(const uint8_t* p, size_t n, int width, int height, bool four, std::vector<uint8_t>& idx) {
  idx.assign(static_cast<size_t>(width) * height, 0);
  size_t used = 0;
  const RleStop stop = WalkRle(p, n, height, four, used, [&](int64_t x, int64_t y, uint8_t v) {
    if (x >= 0 && x < width && y >= 0 && y < height) idx[static_cast<size_t>(y) * width + static_cast<size_t>(x)] = v;
  });
  return stop != RleStop::kCut;  // a stream without its end mark keeps what it drew
}

// A bitmap's headers as its decoder takes them.
struct BmpHeader {
  uint32_t offBits = 0;
  uint32_t hdrSize = 0;  // with bit masks that follow a short header
  int width = 0, height = 0;
  int bits = 0;
  uint32_t clrUsed = 0;
  int palEntrySize = 4;
  Field fr, fg, fb, fa;
  bool haveMasks = false;
  bool topDown = false;
  bool rle = false, four = false;
};

// Reads and checks the headers; false (with `why`) when the decoder refuses
// the file from them.
bool ReadBmpHeader(const uint8_t* d, size_t n, BmpHeader& b, std::string* why) {
  if (n < 14 + 12) return Fail(why, "bitmap header truncated");
  b.offBits = Le32(d + 10);
  uint32_t hdrSize = Le32(d + 14);
  if (hdrSize < 12 || 14 + static_cast<uint64_t>(hdrSize) > n) return Fail(why, "bitmap header truncated");
  const uint8_t* h = d + 14;
  int64_t width = 0, height = 0;
  int& bits = b.bits;
  uint32_t compression = kBiRgb;
  Field &fr = b.fr, &fg = b.fg, &fb = b.fb, &fa = b.fa;
  bool& haveMasks = b.haveMasks;
  // An OS/2 2.x header may end anywhere from its bit count on: its fields
  // are those of the info header, and those it leaves out read as zero.
  uint8_t shortHeader[40] = {};
  if (hdrSize == 12) {  // core header
    width = Le16(h + 4);
    height = static_cast<int16_t>(Le16(h + 6));
    bits = Le16(h + 10);
    b.palEntrySize = 3;
  } else {
    if (hdrSize < kOs2MinHeader) return Fail(why, "bitmap header truncated");
    if (hdrSize < 40) {
      std::memcpy(shortHeader, h, hdrSize);
      h = shortHeader;
    }
    width = static_cast<int32_t>(Le32(h + 4));
    height = static_cast<int32_t>(Le32(h + 8));
    bits = Le16(h + 14);
    compression = Le32(h + 16);
    b.clrUsed = Le32(h + 32);
    // To a short OS/2 header, 3 is a Huffman code, which no game uses.
    if (hdrSize < 40 && compression >= kBiBitfields) return Fail(why, "bitmap compression not supported");
    if (compression == kBiBitfields || compression == kBiAlphaBitfields) {
      const uint8_t* m = nullptr;
      size_t need = compression == kBiAlphaBitfields ? 16 : 12;
      if (hdrSize >= 52) {
        m = h + 40;
        if (hdrSize < 56) need = 12;
        else need = 16;
      } else {
        if (14 + 40 + need > n) return Fail(why, "bitmap masks truncated");
        m = h + 40;
      }
      fr.Set(Le32(m));
      fg.Set(Le32(m + 4));
      fb.Set(Le32(m + 8));
      if (need == 16) fa.Set(Le32(m + 12));
      haveMasks = true;
      if (hdrSize == 40) hdrSize += static_cast<uint32_t>(need);  // masks sit before the colour table
    }
  }
  b.topDown = height < 0;
  if (b.topDown) height = -height;
  if (width <= 0 || height <= 0) return Fail(why, "bitmap size invalid");
  if (ImageSizeTooLarge(width, height)) return RefuseTooLarge(why, width, height);
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
    return Fail(why, "bitmap depth not supported");
  }
  b.rle = compression == kBiRle8 || compression == kBiRle4;
  b.four = compression == kBiRle4;
  const bool rle = b.rle;
  if (compression == kBiRle8 && bits != 8) return Fail(why, "bitmap compression invalid");
  if (compression == kBiRle4 && bits != 4) return Fail(why, "bitmap compression invalid");
  if (haveMasks && bits != 16 && bits != 32) return Fail(why, "bitmap compression invalid");
  if (!rle && !haveMasks && compression != kBiRgb) return Fail(why, "bitmap compression not supported");
  if (rle && b.topDown) return Fail(why, "bitmap compression invalid");
  b.width = static_cast<int>(width);
  b.height = static_cast<int>(height);
  b.hdrSize = hdrSize;
  return true;
}

}  // namespace

bool DecodeBmp(const uint8_t* d, size_t n, DecodedImage& out, std::string* why) {
  BmpHeader b;
  if (!ReadBmpHeader(d, n, b, why)) return false;
  const uint32_t offBits = b.offBits, hdrSize = b.hdrSize, clrUsed = b.clrUsed;
  const int bits = b.bits, palEntrySize = b.palEntrySize;
  const bool haveMasks = b.haveMasks, topDown = b.topDown, rle = b.rle;
  Field &fr = b.fr, &fg = b.fg, &fb = b.fb, &fa = b.fa;
  const int w = b.width, ht = b.height;
  out.width = w;
  out.height = ht;
  out.fileBits = bits;

  // Colour table: between the header and the pixels.
  if (bits <= 8) {
    uint32_t entries = clrUsed ? clrUsed : (1u << bits);
    if (entries > 256) entries = 256;
    size_t palStart = 14 + static_cast<size_t>(hdrSize);
    size_t palEnd = offBits >= palStart && offBits <= n ? offBits : n;
    size_t avail = palEnd > palStart ? (palEnd - palStart) / palEntrySize : 0;
    if (entries > avail) entries = static_cast<uint32_t>(avail);
    out.palette.resize(entries);
    for (uint32_t i = 0; i < entries; ++i) {
      const uint8_t* e = d + palStart + static_cast<size_t>(i) * palEntrySize;
      out.palette[i] = (static_cast<uint32_t>(e[2]) << 16) | (static_cast<uint32_t>(e[1]) << 8) | e[0];
    }
  }
  if (offBits < 14 + 12 || offBits >= n) return Fail(why, "bitmap pixels missing");
  const uint8_t* px = d + offBits;
  size_t avail = n - offBits;

  // Every pixel (and index) is written below: not filled first.
  out.pixels.resize(static_cast<size_t>(w) * ht);
  if (bits <= 8) out.indices.resize(static_cast<size_t>(w) * ht);
  auto lookup = [&](uint32_t i) -> uint32_t {
    return 0xFF000000u | (i < out.palette.size() ? out.palette[i] : 0u);
  };
  // Indexed pixels keep their index as well as their colour.
  auto put = [&](int x, int y, uint32_t i) {
    size_t at = static_cast<size_t>(y) * w + x;
    out.pixels[at] = lookup(i);
    out.indices[at] = static_cast<uint8_t>(i);
  };

  if (rle) {
    std::vector<uint8_t> idx;
    if (!DecodeRle(px, avail, w, ht, b.four, idx)) return Fail(why, "bitmap RLE data damaged");
    for (int y = 0; y < ht; ++y)
      for (int x = 0; x < w; ++x) put(x, ht - 1 - y, idx[static_cast<size_t>(y) * w + x]);
    return true;
  }

  size_t stride = ((static_cast<size_t>(w) * bits + 31) / 32) * 4;
  if (stride * static_cast<size_t>(ht) > avail) return Fail(why, "bitmap pixels truncated");
  if (bits == 16 && !haveMasks) {
    fr.Set(0x7C00);
    fg.Set(0x03E0);
    fb.Set(0x001F);
  }
  for (int y = 0; y < ht; ++y) {
    const uint8_t* s = px + stride * static_cast<size_t>(topDown ? y : ht - 1 - y);
    uint32_t* row = &out.pixels[static_cast<size_t>(y) * w];
    switch (bits) {
      case 1:
        for (int x = 0; x < w; ++x) put(x, y, (s[x >> 3] >> (7 - (x & 7))) & 1);
        break;
      case 4:
        for (int x = 0; x < w; ++x) put(x, y, (x & 1) ? (s[x >> 1] & 0x0F) : (s[x >> 1] >> 4));
        break;
      case 8:
        for (int x = 0; x < w; ++x) put(x, y, s[x]);
        break;
      case 16:
        for (int x = 0; x < w; ++x) {
          uint32_t v = Le16(s + 2 * x);
          uint32_t a = fa.mask ? fa.Get(v) : 255;
          row[x] = (a << 24) | (fr.Get(v) << 16) | (fg.Get(v) << 8) | fb.Get(v);
        }
        break;
      case 24:
        for (int x = 0; x < w; ++x) {
          const uint8_t* p = s + 3 * x;
          row[x] = 0xFF000000u | (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[0];
        }
        break;
      case 32:
        for (int x = 0; x < w; ++x) {
          uint32_t v = Le32(s + 4 * x);
          if (haveMasks) {
            uint32_t a = fa.mask ? fa.Get(v) : 255;
            row[x] = (a << 24) | (fr.Get(v) << 16) | (fg.Get(v) << 8) | fb.Get(v);
          } else {
            row[x] = 0xFF000000u | (v & 0x00FFFFFFu);  // the fourth byte of a plain bitmap means nothing
          }
        }
        break;
    }
  }
  return true;
}

namespace {

// Where the decoder finds what it reads after a bitmap's headers: the pixels
// at `offset`, `bytes` of them, or an RLE stream (`rle`) that ends where
// WalkRle says; the colour table between `headersEnd` and the pixels.
struct BmpLayout {
  uint32_t offset = 0;
  uint64_t headersEnd = 0;
  uint64_t bytes = 0;
  bool rle = false, four = false;
  int width = 0, height = 0;
};

// False when the headers in the first `n` bytes refuse the file.
bool BmpPixelLayout(const uint8_t* d, size_t n, BmpLayout& out) {
  BmpHeader b;
  if (!ReadBmpHeader(d, n, b, nullptr)) return false;
  out.offset = b.offBits;
  out.headersEnd = 14 + uint64_t{b.hdrSize};
  out.rle = b.rle;
  out.four = b.four;
  out.height = b.height;
  out.bytes = b.rle ? 0 : (static_cast<uint64_t>(b.width) * b.bits + 31) / 32 * 4 * b.height;
  out.width = b.width;
  return true;
}

// The largest header of any kind (the fifth version's); a larger one holds
// nothing the decoder reads past these bytes.
constexpr uint32_t kLargestHeader = 124;
// An RLE stream is taken in steps that start small (most pictures end in
// the first) and double to a bound, so that a long stream costs few reads
// and a short one holds little more than itself.
constexpr uint64_t kFirstRleStep = 4096;
constexpr uint64_t kLargestRleStep = uint64_t{16} << 20;
// What is appended from the file at a time: a large picture's pixels are
// read into what holds them without one allocation the size of the file.
constexpr uint64_t kAppendStep = uint64_t{1} << 20;

// Appends up to `n` more bytes to `out`: fewer only where the file ends or
// fails.
void Append(ImageSource& f, uint64_t n, PooledBytes& out) {
  while (n > 0) {
    const size_t at = out.size();
    const size_t want = static_cast<size_t>(std::min(n, kAppendStep));
    out.resize(at + want);  // not cleared: the reads fill it
    const size_t got = ReadFully(f, out.data() + at, want);
    out.resize(at + got);
    if (got < want) return;
    n -= got;
  }
}

// Appends until `out` holds `size` bytes (or the file ends).
void AppendTo(ImageSource& f, uint64_t size, PooledBytes& out) {
  if (size > out.size()) Append(f, size - out.size(), out);
}

}  // namespace

void ReadBmpFile(ImageSource& f, PooledBytes& out) {
  AppendTo(f, 18, out);  // the file header and the size of the next
  if (out.size() < 18) return;
  const uint32_t offset = Le32(&out[10]), headerSize = Le32(&out[14]);
  uint64_t skipped = 0;  // bytes of the file passed over before those held
  if (headerSize > kLargestHeader) {
    // Pixels inside a header larger than any kind of header: no picture;
    // the decoder refuses the header it is handed.
    if (offset < 14 + uint64_t{headerSize}) return;
    AppendTo(f, 14 + kLargestHeader, out);
    if (out.size() < 14 + kLargestHeader) return;
    skipped = headerSize - kLargestHeader;
    f.Skip(skipped);
    PutLe32(&out[14], kLargestHeader);
    PutLe32(&out[10], static_cast<uint32_t>(offset - skipped));
  }
  // The headers and the bit masks that can follow a short one.
  AppendTo(f, 14 + uint64_t{Le32(&out[14])} + 16, out);
  BmpLayout layout;
  if (!BmpPixelLayout(out.data(), out.size(), layout)) return;
  // A colour table has at most 256 entries of at most 4 bytes.
  const uint64_t tableEnd = layout.headersEnd + 16 + 256 * 4;
  AppendTo(f, std::min<uint64_t>(layout.offset, tableEnd), out);
  uint64_t start = layout.offset;
  if (start > out.size()) {
    if (out.size() < tableEnd) return;  // the file ends before its pixels
    f.Skip(start - out.size());
    start = out.size();
    PutLe32(&out[10], static_cast<uint32_t>(start));
  }
  if (!layout.rle) {
    AppendTo(f, start + layout.bytes, out);
    return;
  }
  const uint64_t most = (static_cast<uint64_t>(layout.width) + 1) * (static_cast<uint64_t>(layout.height) + 1) * 4;
  for (uint64_t more = kFirstRleStep;; more = std::min(more * 2, kLargestRleStep)) {
    const uint64_t held = out.size() - start;
    size_t whole = 0;
    const RleStop stop = WalkRle(out.data() + start, held, layout.height, layout.four, whole,
                                 [](int64_t, int64_t, uint8_t) {});
    if (stop == RleStop::kEndMark || stop == RleStop::kLastRow) return;
    if (held >= most) {
      out.resize(start + whole);  // no code cut by the bound: the stream ends before it
      return;
    }
    const size_t before = out.size();
    Append(f, std::min(more, most - held), out);
    if (out.size() == before) return;
  }
}

}  // namespace host
