// Decoding of bitmap, PNG and JPEG files built in code.
#include "host/image_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "draw_fixture.h"
#include "fixtures/proc_self.h"
#include "host/byte_order.h"
#include "host/image_source.h"
#include "host/message_queue.h"
#include "fixtures/png_chunks.h"
#include "fixtures/png_claiming_size.h"
#include "fixtures/png_writer.h"

namespace draw_image_decode_test {

using drawtest::MakeBmp;

constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF,
                   kBlack = 0xFF000000;

host::DecodedImage Decode(const std::vector<uint8_t>& bytes, bool expectOk = true) {
  host::DecodedImage img;
  std::string why;
  EXPECT_EQ(host::DecodeImage(bytes.data(), bytes.size(), img, &why), expectOk) << why;
  return img;
}

// The decoded buffers as plain vectors, to compare with expected values.
template <class V>
std::vector<typename V::value_type> AsVector(const V& v) {
  return {v.begin(), v.end()};
}

struct BmpCase {
  const char* name;
  std::vector<uint8_t> file;
  int w, h;
  std::vector<uint32_t> expect;  // top row first
};

// `bmp` (with a 40-byte header) with an OS/2 2.x header of `size` bytes:
// the fields past it left out.
std::vector<uint8_t> WithShortHeader(std::vector<uint8_t> bmp, uint32_t size) {
  bmp.erase(bmp.begin() + 14 + size, bmp.begin() + 14 + 40);
  host::PutLe32(&bmp[2], static_cast<uint32_t>(bmp.size()));
  host::PutLe32(&bmp[10], host::Le32(&bmp[10]) - (40 - size));
  host::PutLe32(&bmp[14], size);
  return bmp;
}

std::vector<BmpCase> Cases() {
  std::vector<BmpCase> c;
  const std::vector<uint32_t> pal = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  // 1 bit, 3 x 2, bottom-up: bottom row 1 0 1, top row 0 1 1.
  c.push_back({"1bit", MakeBmp(3, 2, 1, 0, {0xA0, 0, 0, 0, 0x60, 0, 0, 0}, {0x000000, 0xFFFFFF}), 3, 2,
               {kBlack, kWhite, kWhite, kWhite, kBlack, kWhite}});
  // 4 bit, 3 x 1: indices 1 2 3.
  c.push_back({"4bit", MakeBmp(3, 1, 4, 0, {0x12, 0x30, 0, 0}, pal), 3, 1, {kRed, kGreen, kBlue}});
  // 8 bit, 2 x 2 bottom-up: bottom 3 4, top 1 2.
  c.push_back({"8bit", MakeBmp(2, 2, 8, 0, {3, 4, 0, 0, 1, 2, 0, 0}, pal), 2, 2, {kRed, kGreen, kBlue, kWhite}});
  // 8 bit top-down (negative height).
  c.push_back({"8bit-topdown", MakeBmp(2, -2, 8, 0, {3, 4, 0, 0, 1, 2, 0, 0}, pal), 2, 2,
               {kBlue, kWhite, kRed, kGreen}});
  // 8 bit index beyond a short table reads black.
  c.push_back({"8bit-short-table", MakeBmp(1, 1, 8, 0, {9, 0, 0, 0}, pal), 1, 1, {kBlack}});
  // 16 bit 5-5-5: 0x7C00 red, 0x001F blue.
  c.push_back({"16bit-555", MakeBmp(2, 1, 16, 0, {0x00, 0x7C, 0x1F, 0x00}), 2, 1, {kRed, kBlue}});
  // 16 bit bit fields 5-6-5: 0x07E0 green, 0xF800 red.
  c.push_back({"16bit-565", MakeBmp(2, 1, 16, 3, {0xE0, 0x07, 0x00, 0xF8}, {}, {0xF800, 0x07E0, 0x001F}), 2, 1,
               {kGreen, kRed}});
  // 24 bit with row padding, 1 x 2 bottom-up.
  c.push_back({"24bit", MakeBmp(1, 2, 24, 0, {0xFF, 0, 0, 0, 0, 0, 0xFF, 0}), 1, 2, {kRed, kBlue}});
  // 32 bit plain: the fourth byte means nothing.
  c.push_back({"32bit", MakeBmp(1, 1, 32, 0, {0x10, 0x20, 0x30, 0x00}), 1, 1, {0xFF302010}});
  // 32 bit with an alpha field keeps the alpha.
  c.push_back({"32bit-alpha", MakeBmp(1, 1, 32, 6, {0x10, 0x20, 0x30, 0x80}, {}, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}),
               1, 1, {0x80302010}});
  // RLE8 4 x 2: bottom row runs, end of line, top row an absolute run of 3 (last pixel untouched).
  c.push_back({"rle8", MakeBmp(4, 2, 8, 1, {3, 1, 1, 2, 0, 0, 0, 3, 3, 4, 1, 0, 0, 0, 1}, pal), 4, 2,
               {kBlue, kWhite, kRed, kBlack, kRed, kRed, kRed, kGreen}});
  // RLE8 absolute run of 3 (padded) then end of bitmap.
  c.push_back({"rle8-absolute", MakeBmp(3, 1, 8, 1, {0, 3, 1, 2, 3, 0, 0, 1}, pal), 3, 1, {kRed, kGreen, kBlue}});
  // RLE4 3 x 1: run of 3 alternating 1/2, end.
  c.push_back({"rle4", MakeBmp(3, 1, 4, 2, {3, 0x12, 0, 1}, pal), 3, 1, {kRed, kGreen, kRed}});
  // RLE4 absolute 3 nibbles 3 2 1, end.
  c.push_back({"rle4-absolute", MakeBmp(3, 1, 4, 2, {0, 3, 0x32, 0x10, 0, 1}, pal), 3, 1, {kBlue, kGreen, kRed}});
  // OS/2 2.x headers of 16 bytes (to the bit count) and 24 (to the
  // compression and the image size): the same pictures as above.
  c.push_back({"os2-16", WithShortHeader(MakeBmp(2, 2, 8, 0, {3, 4, 0, 0, 1, 2, 0, 0}, pal), 16), 2, 2,
               {kRed, kGreen, kBlue, kWhite}});
  c.push_back({"os2-24-rle8",
               WithShortHeader(MakeBmp(4, 2, 8, 1, {3, 1, 1, 2, 0, 0, 0, 3, 3, 4, 1, 0, 0, 0, 1}, pal), 24), 4, 2,
               {kBlue, kWhite, kRed, kBlack, kRed, kRed, kRed, kGreen}});
  return c;
}

// The bitmaps are drawn as expected from memory and from a file, which
// hands the decoder only the parts it reads.
TEST(ImageDecode, BitmapVariants) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("tw-bmp-" + std::to_string(getpid()) + ".bmp");
  for (const BmpCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    host::DecodedImage img = Decode(c.file);
    ASSERT_EQ(img.width, c.w);
    ASSERT_EQ(img.height, c.h);
    EXPECT_EQ(AsVector(img.pixels), c.expect);
    drawtest::WriteFile(path.string(), c.file);
    host::DecodedImage read;
    std::string why;
    ASSERT_TRUE(host::LoadImageFile(path.string(), read, &why)) << why;
    EXPECT_EQ(AsVector(read.pixels), c.expect);
    EXPECT_EQ(AsVector(read.indices), AsVector(img.indices));
  }
  std::filesystem::remove(path);
}

TEST(ImageDecode, IndexedBitmapKeepsItsColourTable) {
  host::DecodedImage img = Decode(MakeBmp(1, 1, 8, 0, {0, 0, 0, 0}, {0x112233, 0x445566}));
  EXPECT_EQ(img.fileBits, 8);
  EXPECT_EQ(img.palette, (std::vector<uint32_t>{0x112233, 0x445566}));
  // Indices are kept, top row first, for 1-, 4- and 8-bit files and RLE alike.
  struct Case {
    std::vector<uint8_t> file;
    std::vector<uint8_t> indices;
  };
  const Case cases[] = {
      {MakeBmp(2, 2, 8, 0, {1, 2, 0, 0, 3, 4, 0, 0}, std::vector<uint32_t>(5)), {3, 4, 1, 2}},
      {MakeBmp(3, 1, 4, 0, {0x21, 0xF0, 0, 0}, std::vector<uint32_t>(16)), {2, 1, 15}},
      {MakeBmp(3, 1, 1, 0, {0xA0, 0, 0, 0}, std::vector<uint32_t>(2)), {1, 0, 1}},
      {MakeBmp(2, 1, 8, 1, {2, 7, 0, 1}, std::vector<uint32_t>(8)), {7, 7}},
  };
  for (const Case& c : cases) EXPECT_EQ(AsVector(Decode(c.file).indices), c.indices);
  EXPECT_TRUE(Decode(MakeBmp(1, 1, 24, 0, {1, 2, 3, 0})).indices.empty());
}

TEST(ImageDecode, DamagedFilesAreRefused) {
  std::vector<uint8_t> good = MakeBmp(4, 4, 24, 0, std::vector<uint8_t>(48, 0));
  std::vector<uint8_t> truncated(good.begin(), good.end() - 5);
  std::vector<uint8_t> huge = MakeBmp(100000, 100000, 24, 0, {0, 0, 0, 0});
  std::vector<uint8_t> badOffset = good;
  badOffset[10] = 0xFF;
  badOffset[11] = 0xFF;
  std::vector<uint8_t> badDepth = MakeBmp(1, 1, 7, 0, {0, 0, 0, 0});
  std::vector<uint8_t> rleTopDown = MakeBmp(1, -1, 8, 1, {1, 0, 0, 1}, {0});
  std::vector<uint8_t> headerOnly(good.begin(), good.begin() + 20);
  std::vector<uint8_t> notAnImage = {'h', 'e', 'l', 'l', 'o'};
  for (const auto* f : {&truncated, &huge, &badOffset, &badDepth, &rleTopDown, &headerOnly, &notAnImage}) {
    Decode(*f, false);
  }
  // An RLE stream that runs off the picture is cut at its edges.
  host::DecodedImage img = Decode(MakeBmp(2, 1, 8, 1, {200, 1, 0, 2, 50, 50, 0, 1}, {0, 0xFF0000}));
  EXPECT_EQ(AsVector(img.pixels), (std::vector<uint32_t>{kRed, kRed}));
}

// Runs that never end their row carry the column past what an int holds
// (2^31 / 255 runs of 255 pixels, some 17 MB): they are off the picture
// and drawn nowhere, and the pixel before them stays.
TEST(ImageDecode, AnRleRowOfBillionsOfColumnsIsCutAtTheEdge) {
  std::vector<uint8_t> rle = {1, 1};  // one pixel of index 1
  const size_t runs = (size_t{1} << 31) / 255 + 16;
  rle.reserve(rle.size() + runs * 2 + 2);
  for (size_t i = 0; i < runs; ++i) rle.insert(rle.end(), {255, 0});
  rle.insert(rle.end(), {0, 1});
  host::DecodedImage img = Decode(MakeBmp(1, 1, 8, 1, rle, {0, 0xFF0000}));
  EXPECT_EQ(AsVector(img.pixels), (std::vector<uint32_t>{kRed}));
}

// A picture is bounded by its side (16384) and its area (2^23 pixels,
// 4096 x 2048): one beyond either is refused from its header, before any
// pixel is decoded, and the refusal gives its size; one within them goes on
// to its data (here damaged). 8192 x 8192 was decoded, 256 MB a picture.
TEST(ImageDecode, PicturesBeyondTheSizeBoundAreRefusedAsTooLarge) {
  struct Case {
    uint32_t w, h;
    bool tooLarge;
  } cases[] = {
      {8192, 8192, true}, {4097, 2048, true}, {16384, 513, true}, {16385, 1, true}, {1, 16385, true},
      {1000000, 1000000, true},  // the largest libpng reads a header of
      {4096, 2048, false}, {2048, 4096, false}, {16384, 512, false}, {16384, 1, false},
  };
  // An interlaced 16-bit picture is read another way, and bounded alike.
  const std::vector<uint8_t> interlaced16 = fixture::WrittenPng(1, 1, 16, PNG_COLOR_TYPE_RGB, true, {1, 2, 3});
  for (bool interlaced : {false, true}) {
    for (const Case& c : cases) {
      const std::string png =
          interlaced ? fixture::PngClaimingSize(c.w, c.h, interlaced16) : fixture::PngClaimingSize(c.w, c.h);
      ASSERT_FALSE(png.empty());
      host::DecodedImage img;
      std::string why;
      int64_t w = 0, h = 0;
      EXPECT_FALSE(host::DecodeImage(reinterpret_cast<const uint8_t*>(png.data()), png.size(), img, &why));
      EXPECT_EQ(host::TakeImageTooLarge(w, h), c.tooLarge)
          << c.w << " x " << c.h << (interlaced ? " interlaced 16-bit" : "") << ": " << why;
      if (c.tooLarge) {
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
        EXPECT_FALSE(host::TakeImageTooLarge(w, h));  // taken once
      }
    }
  }
  // A bitmap header is checked the same way.
  host::DecodedImage img;
  int64_t w = 0, h = 0;
  const std::vector<uint8_t> bmp = MakeBmp(8192, 8192, 24, 0, {0, 0, 0, 0});
  EXPECT_FALSE(host::DecodeImage(bmp.data(), bmp.size(), img));
  EXPECT_TRUE(host::TakeImageTooLarge(w, h));
}

// A picture file is read only as far as its decoder reads it: a small
// picture followed by a hole to 1 GB (read whole, it took 10 s and 1 GB) is
// decoded from its first bytes, and one claiming a size beyond the bound is
// refused from its header alone.
TEST(ImageDecode, APictureFileIsReadOnlyAsFarAsItsDecoderReads) {
  std::vector<uint32_t> px(64 * 48, kGreen);
  std::vector<uint8_t> png, jpg;
  ASSERT_TRUE(host::EncodePng(px.data(), 64, 48, png));
  ASSERT_TRUE(host::EncodeJpeg(px.data(), 64, 48, 90, jpg));
  const std::string huge = fixture::PngClaimingSize(8192, 8192);
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    bool ok;
    long long mostRead;  // 64 x 48 needs far less than this; the head is 64 KB
  } cases[] = {
      {"png", png, true, 16 << 20},
      {"jpeg", jpg, true, 16 << 20},
      {"bmp", MakeBmp(2, 2, 24, 0, {0, 0, 0xFF, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0}), true, 16 << 20},
      {"rle bmp", MakeBmp(3, 1, 8, 1, {0, 3, 1, 2, 3, 0, 0, 1}, {0, 0xFF0000, 0xFF00, 0xFF}), true, 16 << 20},
      {"png too large", std::vector<uint8_t>(huge.begin(), huge.end()), false, 1 << 20},
  };
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("tw-hole-" + std::to_string(getpid()) + ".img");
  for (const Case& c : cases) {
    {
      std::ofstream f(path, std::ios::binary | std::ios::trunc);
      f.write(reinterpret_cast<const char*>(c.file.data()), static_cast<std::streamsize>(c.file.size()));
    }
    std::filesystem::resize_file(path, 1000ull << 20);  // a hole: no disk taken
    host::DecodedImage img;
    std::string why;
    const long long before = fixture::BytesRead();
    EXPECT_EQ(host::LoadImageFile(path.string(), img, &why), c.ok) << c.name << ": " << why;
    const long long read = fixture::BytesRead() - before;
    EXPECT_LT(read, c.mostRead) << c.name;
    if (c.ok) {
      EXPECT_GT(img.width * img.height, 0) << c.name;
    }
  }
  std::filesystem::remove(path);
}

// Metadata that the decoder passes over and the format lets grow without
// limit is skipped wherever it lies, not read: a PNG with an 8 MB text chunk
// before its data (its bytes past the bound of a picture of its size, which
// refused it) and a JPEG with 8 MB of application segments and a comment
// before its frame decode to the same pixels as without them, and reading
// them takes far less than their size.
TEST(ImageDecode, MetadataTheDecoderPassesOverIsSkipped) {
  std::vector<uint32_t> px(64 * 48);
  for (size_t i = 0; i < px.size(); ++i) px[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
  std::vector<uint8_t> png, jpg;
  ASSERT_TRUE(host::EncodePng(px.data(), 64, 48, png));
  ASSERT_TRUE(host::EncodeJpeg(px.data(), 64, 48, 90, jpg));
  std::vector<uint8_t> text = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0};
  text.resize(8u << 20, 'x');
  // After SOI and the JFIF segment (APP0): 128 APP1 segments of 64 KB and a
  // comment of 64 KB.
  ASSERT_TRUE(jpg.size() > 20 && jpg[2] == 0xFF && jpg[3] == 0xE0);
  std::vector<uint8_t> segments;
  for (int i = 0; i <= 128; ++i) {
    segments.insert(segments.end(), {0xFF, static_cast<uint8_t>(i < 128 ? 0xE1 : 0xFE), 0xFF, 0xFF});
    segments.resize(segments.size() + 0xFFFD, static_cast<uint8_t>(i));
  }
  std::vector<uint8_t> jpgWithSegments = jpg;
  jpgWithSegments.insert(jpgWithSegments.begin() + 4 + (jpg[4] << 8 | jpg[5]), segments.begin(), segments.end());
  struct Case {
    const char* name;
    std::vector<uint8_t> plain, withMetadata;
  } cases[] = {
      {"png text chunk", png, fixture::WithChunkBeforeIdat(png, fixture::PngChunk("tEXt", text))},
      {"jpeg application segments and comment", jpg, jpgWithSegments},
  };
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("tw-metadata-" + std::to_string(getpid()) + ".img");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_GT(c.withMetadata.size(), 8u << 20);
    {
      std::ofstream f(path, std::ios::binary | std::ios::trunc);
      const std::vector<uint8_t>& b = c.withMetadata;
      f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    host::DecodedImage img;
    std::string why;
    const long long before = fixture::BytesRead();
    ASSERT_TRUE(host::LoadImageFile(path.string(), img, &why)) << why;
    EXPECT_LT(fixture::BytesRead() - before, 1 << 20);
    const host::DecodedImage plain = Decode(c.plain);
    EXPECT_EQ(img.width, 64);
    EXPECT_EQ(img.height, 48);
    EXPECT_EQ(AsVector(img.pixels), AsVector(plain.pixels));
  }
  std::filesystem::remove(path);
}

// The format lets a PNG hold any number of chunks the decoder passes over,
// each as small as 14 bytes. Two million of them after the header (28 MB)
// are read a buffer at a time, not with a read or two per chunk (which took
// four million reads and seconds), and the picture is the same.
TEST(ImageDecode, APngOfMillionsOfTinyChunksIsReadABufferAtATime) {
  std::vector<uint32_t> px(64 * 48);
  for (size_t i = 0; i < px.size(); ++i) px[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
  std::vector<uint8_t> png;
  ASSERT_TRUE(host::EncodePng(px.data(), 64, 48, png));
  const std::vector<uint8_t> tiny = fixture::PngChunk("tEXt", {'a', 0});
  ASSERT_EQ(tiny.size(), 14u);
  constexpr size_t kChunks = 2000000;
  std::vector<uint8_t> chunky(png.begin(), png.begin() + 33);  // the signature and IHDR
  chunky.reserve(png.size() + kChunks * tiny.size());
  for (size_t i = 0; i < kChunks; ++i) chunky.insert(chunky.end(), tiny.begin(), tiny.end());
  chunky.insert(chunky.end(), png.begin() + 33, png.end());
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("tw-chunks-" + std::to_string(getpid()) + ".png");
  drawtest::WriteFile(path.string(), chunky);
  host::DecodedImage img;
  std::string why;
  const long long before = fixture::ReadCalls();
  ASSERT_TRUE(host::LoadImageFile(path.string(), img, &why)) << why;
  const long long calls = fixture::ReadCalls() - before;
  std::filesystem::remove(path);
  // 28 MB in reads of 64 KB are some 430.
  EXPECT_LT(calls, 2000);
  EXPECT_EQ(img.width, 64);
  EXPECT_EQ(img.height, 48);
  EXPECT_EQ(AsVector(img.pixels), AsVector(Decode(png).pixels));
}

// A thread asked to quit (the program closing) stops a picture's read at
// its next read of the file: the picture is not decoded for nobody, and
// the load fails with nothing drawn. The same read on a thread going on
// draws it.
TEST(ImageDecode, APictureReadStopsOnAThreadAskedToQuit) {
  std::vector<uint32_t> px(64 * 48, kGreen);
  std::vector<uint8_t> png;
  ASSERT_TRUE(host::EncodePng(px.data(), 64, 48, png));
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("tw-quit-" + std::to_string(getpid()) + ".png");
  drawtest::WriteFile(path.string(), png);
  for (const bool quit : {false, true}) {
    bool ok = false;
    size_t pixels = 0;
    std::thread reader([&] {
      host::MessageQueue queue;
      queue.BindToCurrentThread();
      if (quit) queue.PostQuit();
      host::DecodedImage img;
      ok = host::LoadImageFile(path.string(), img);
      pixels = img.pixels.size();
      queue.Unbind();
    });
    reader.join();
    EXPECT_EQ(ok, !quit) << quit;
    EXPECT_EQ(pixels, quit ? 0u : px.size()) << quit;
  }
  std::filesystem::remove(path);
}

// Nothing guessed from a picture's head bounds its read: the decoder reads
// the file to its own end, passing over what it does not need. Pictures that
// were cut short or refused when the bytes kept were bounded by the head
// (a camera's metadata before a JPEG's frame pushed the frame past the head,
// and the picture was drawn to its first rows; a colour profile counted
// against a small picture's bound; a bitmap's pixels behind a gap) are drawn
// as the same pictures without the extra bytes, and the bytes passed over are
// not read.
TEST(ImageDecode, PicturesAreReadToTheDecodersOwnEnd) {
  std::vector<uint32_t> px(640 * 480);
  for (size_t i = 0; i < px.size(); ++i) px[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
  std::vector<uint8_t> jpg, png;
  ASSERT_TRUE(host::EncodeJpeg(px.data(), 640, 480, 100, jpg));
  ASSERT_TRUE(host::EncodePng(px.data(), 64, 48, png));
  auto segment = [](uint8_t marker, size_t bodyBytes, uint8_t fill) {
    std::vector<uint8_t> seg = {0xFF, marker, static_cast<uint8_t>((bodyBytes + 2) >> 8),
                                static_cast<uint8_t>(bodyBytes + 2)};
    seg.resize(seg.size() + bodyBytes, fill);
    return seg;
  };
  auto afterSoi = [&jpg](const std::vector<uint8_t>& segments) {
    std::vector<uint8_t> out = jpg;
    out.insert(out.begin() + 2, segments.begin(), segments.end());
    return out;
  };
  std::vector<uint8_t> camera = segment(0xE1, 40 << 10, 'e');
  const std::vector<uint8_t> app2 = segment(0xE2, 30 << 10, 'i');
  camera.insert(camera.end(), app2.begin(), app2.end());
  std::vector<uint8_t> adobe;  // 6.5 MB of APP14 segments (not the colour-coding kind, which says "Adobe")
  while (adobe.size() < (13u << 19)) {
    const std::vector<uint8_t> seg = segment(0xEE, 0xFFFD, 'z');
    adobe.insert(adobe.end(), seg.begin(), seg.end());
  }
  std::vector<uint8_t> profile = {'I', 'C', 'C', 0, 0};  // a name, the compression method, data
  profile.resize(5u << 20, 0x5A);
  std::vector<uint8_t> pngWithProfile = png;
  const std::vector<uint8_t> iccp = fixture::PngChunk("iCCP", profile);
  pngWithProfile.insert(pngWithProfile.begin() + 33, iccp.begin(), iccp.end());  // right after IHDR
  // A bitmap whose pixels lie 6 MB past its colour table.
  const std::vector<uint8_t> bmp = MakeBmp(3, 2, 8, 0, {1, 2, 3, 0, 3, 2, 1, 0}, {0x000000, 0xFF0000, 0x00FF00, 0x0000FF});
  std::vector<uint8_t> bmpWithGap = bmp;
  const size_t pixelsAt = host::Le32(&bmp[10]);
  bmpWithGap.insert(bmpWithGap.begin() + static_cast<long>(pixelsAt), 6u << 20, 0xCC);
  host::PutLe32(&bmpWithGap[10], static_cast<uint32_t>(pixelsAt + (6u << 20)));
  // A header larger than any kind of header, its tail 5 MB of nothing.
  std::vector<uint8_t> bmpWithLargeHeader = bmp;
  bmpWithLargeHeader.insert(bmpWithLargeHeader.begin() + 14 + 40, (5u << 20) + 84, 0);
  host::PutLe32(&bmpWithLargeHeader[14], (5u << 20) + 124);
  host::PutLe32(&bmpWithLargeHeader[10], static_cast<uint32_t>(pixelsAt + (5u << 20) + 84));
  // An RLE stream whose moves that go nowhere (a delta of 0, 0) run for 50
  // MB before its end mark: held only as far as a picture of its size can
  // need, and drawn as far as that.
  const std::vector<uint8_t> rle = MakeBmp(2, 1, 8, 1, {2, 1, 0, 1}, {0, 0xFF0000});
  std::vector<uint8_t> rleWithMoves(rle.begin(), rle.end() - 2);
  for (size_t i = 0; i < (50u << 20) / 4; ++i) rleWithMoves.insert(rleWithMoves.end(), {0, 2, 0, 0});
  rleWithMoves.insert(rleWithMoves.end(), {0, 1});
  struct Case {
    const char* name;
    std::vector<uint8_t> plain, withExtra;
  } cases[] = {
      {"bitmap with a header larger than any", bmp, bmpWithLargeHeader},
      {"bitmap RLE stream of moves that go nowhere", rle, rleWithMoves},
      {"jpeg with a camera's APP1 and APP2 after SOI", jpg, afterSoi(camera)},
      {"jpeg with 6.5 MB of APP14 before its frame", jpg, afterSoi(adobe)},
      {"png with a 5 MB colour profile", png, pngWithProfile},
      {"bitmap with a gap before its pixels", bmp, bmpWithGap},
  };
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("tw-extra-" + std::to_string(getpid()) + ".img");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    drawtest::WriteFile(path.string(), c.withExtra);
    host::DecodedImage img;
    std::string why;
    const long long before = fixture::BytesRead();
    ASSERT_TRUE(host::LoadImageFile(path.string(), img, &why)) << why;
    const long long read = fixture::BytesRead() - before;
    const host::DecodedImage plain = Decode(c.plain);
    ASSERT_GT(plain.width, 0);
    EXPECT_EQ(img.width, plain.width);
    EXPECT_EQ(img.height, plain.height);
    EXPECT_EQ(AsVector(img.pixels), AsVector(plain.pixels));
    // The profile is the decoder's to read; the rest is passed over.
    const size_t needed = c.plain.size() + (&c.withExtra == &cases[4].withExtra ? iccp.size() : 0);
    EXPECT_LT(read, static_cast<long long>(needed + (1 << 20)));
  }
  std::filesystem::remove(path);
}

// Whatever stops a source short (a read error, a file that shrinks while it
// is read) fails the decode with the source's words, wherever it comes: never
// a picture with its rows missing counted as drawn. A source that ends where
// its bytes end is a picture as libjpeg's own memory source gives it.
TEST(ImageDecode, ASourceThatFailsFailsTheDecode) {
  class FailingSource final : public host::ImageSource {
   public:
    FailingSource(const std::vector<uint8_t>& bytes, size_t failAt) : m_inner(bytes.data(), failAt) {}
    size_t Read(uint8_t* buf, size_t n) override {
      const size_t k = m_inner.Read(buf, n);
      if (k == 0 && n > 0) m_failure = "cannot read file";
      return k;
    }
    void Skip(uint64_t n) override { m_inner.Skip(n); }
    const std::string& Failure() const override { return m_failure; }

   private:
    host::MemoryImageSource m_inner;
    std::string m_failure;
  };
  std::vector<uint32_t> px(64 * 48, kGreen);
  std::vector<uint8_t> png, jpg;
  ASSERT_TRUE(host::EncodePng(px.data(), 64, 48, png));
  ASSERT_TRUE(host::EncodeJpeg(px.data(), 64, 48, 90, jpg));
  using Decoder = bool (*)(host::ImageSource&, host::DecodedImage&, std::string*);
  struct Case {
    const char* name;
    Decoder decode;
    const std::vector<uint8_t>& file;
    size_t lastByte;  // a late failure that still fails: the decoder reads that byte (for a PNG the last before IEND)
  } cases[] = {{"png", host::DecodePng, png, png.size() - 13}, {"jpeg", host::DecodeJpeg, jpg, jpg.size() - 1}};
  for (const Case& c : cases) {
    for (size_t at : {size_t{4}, c.file.size() / 2, c.lastByte}) {
      FailingSource source(c.file, at);
      host::DecodedImage img;
      std::string why;
      EXPECT_FALSE(c.decode(source, img, &why)) << c.name << " failing at " << at;
      EXPECT_EQ(why, "cannot read file");
      EXPECT_TRUE(img.pixels.empty());
    }
  }
  // A JPEG that really ends early is drawn to where its data ends.
  const std::vector<uint8_t> cut(jpg.begin(), jpg.end() - 2);
  host::MemoryImageSource source(cut.data(), cut.size());
  host::DecodedImage img;
  EXPECT_TRUE(host::DecodeJpeg(source, img, nullptr));
  EXPECT_EQ(img.pixels.size(), px.size());
}

TEST(ImageDecode, PngRoundTripKeepsAlpha) {
  std::vector<uint32_t> px = {0xFFFF0000, 0x80112233, 0x00000000, 0xFF00FF00, 0x01020304, 0xFFFFFFFF};
  std::vector<uint8_t> png;
  ASSERT_TRUE(host::EncodePng(px.data(), 3, 2, png));
  host::DecodedImage img = Decode(png);
  EXPECT_EQ(img.width, 3);
  EXPECT_EQ(img.height, 2);
  EXPECT_EQ(AsVector(img.pixels), px);
  std::vector<uint8_t> cut(png.begin(), png.begin() + static_cast<long>(png.size() / 2));
  Decode(cut, false);
}

// Samples are sRGB at 16 bits as at 8, unless the file gives a gamma the
// decoder accepts: a 16-bit picture draws as its 8-bit twin. A gAMA of 1.0
// makes the samples linear light, drawn as 255 * (v / 255)^(1 / 2.2), with
// primaries or not. Primaries alone, a profile the decoder does not know as
// sRGB (an image editor's own sRGB profile) and colour chunks it rejects give
// no gamma; they drew 72 levels lighter than the twin.
TEST(ImageDecode, SixteenBitPngSamplesAreSrgbUnlessTheFileGivesAGamma) {
  // A grey ramp, and a red of half alpha.
  const std::vector<uint16_t> rgb8 = {32, 32, 32, 64, 64, 64, 128, 128, 128};
  const std::vector<uint16_t> rgba8 = {32, 32, 32, 255, 64, 64, 64, 255, 200, 0, 0, 128};
  auto widen = [](std::vector<uint16_t> v) {
    for (uint16_t& s : v) s = static_cast<uint16_t>(s * 257);
    return v;
  };
  auto chunk32 = [](const char* type, std::vector<uint32_t> values) {
    std::vector<uint8_t> data;
    for (uint32_t v : values) fixture::PutBe32(data, v);
    return fixture::PngChunk(type, data);
  };
  const std::vector<uint8_t> gama = chunk32("gAMA", {100000});  // 1.0
  const std::vector<uint8_t> chrm =  // the sRGB primaries and white
      chunk32("cHRM", {31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000});
  std::vector<uint8_t> damagedProfile = {'x', 0, 0};
  const std::vector<uint8_t> noProfile = fixture::StoredZlib(std::vector<uint8_t>(200, 0x5A));
  damagedProfile.insert(damagedProfile.end(), noProfile.begin(), noProfile.end());
  const std::vector<uint32_t> twin = {0xFF202020, 0xFF404040, 0xFF808080};
  const std::vector<uint32_t> linear = {0xFF636363, 0xFF888888, 0xFFBABABA};  // 99, 136, 186
  const std::vector<uint32_t> twinWithAlpha = {0xFF202020, 0xFF404040, 0x80C80000};
  auto ramp16 = [&](const std::vector<std::vector<uint8_t>>& chunks) {
    return fixture::TruecolourPng(3, 1, 16, false, widen(rgb8), chunks);
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> png;
    std::vector<uint32_t> want;
  } cases[] = {
      {"8-bit rgb", fixture::TruecolourPng(3, 1, 8, false, rgb8), twin},
      {"16-bit rgb", ramp16({}), twin},
      {"16-bit rgba", fixture::TruecolourPng(3, 1, 16, true, widen(rgba8)), twinWithAlpha},
      {"16-bit sRGB", ramp16({fixture::PngChunk("sRGB", {0})}), twin},
      {"16-bit gAMA 1.0", ramp16({gama}), linear},
      {"16-bit gAMA 1.0 and cHRM", ramp16({gama, chrm}), linear},
      {"16-bit cHRM alone", ramp16({chrm}), twin},
      {"16-bit unknown profile", ramp16({fixture::UnknownProfileChunk()}), twin},
      {"16-bit rgba unknown profile",
       fixture::TruecolourPng(3, 1, 16, true, widen(rgba8), {fixture::UnknownProfileChunk()}), twinWithAlpha},
      {"16-bit damaged profile", ramp16({fixture::PngChunk("iCCP", damagedProfile)}), twin},
      {"16-bit gAMA of 0", ramp16({chunk32("gAMA", {0})}), twin},
      {"16-bit sRGB of no intent", ramp16({fixture::PngChunk("sRGB", {9})}), twin},
  };
  for (const Case& c : cases) {
    const host::DecodedImage img = Decode(c.png);
    ASSERT_EQ(img.pixels.size(), 3u) << c.name;
    for (size_t i = 0; i < 3; ++i) {
      for (int s : {0, 8, 16, 24}) {
        const int got = static_cast<int>((img.pixels[i] >> s) & 0xFF), want = static_cast<int>((c.want[i] >> s) & 0xFF);
        EXPECT_LE(std::abs(got - want), 1) << c.name << " pixel " << i << " shift " << s << ": " << got;
      }
    }
  }
}

// The largest difference of one channel between two pictures of the same
// size.
int WorstChannelDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  int worst = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    for (int s : {0, 8, 16, 24}) {
      worst = std::max(worst, std::abs(static_cast<int>((a[i] >> s) & 0xFF) - static_cast<int>((b[i] >> s) & 0xFF)));
    }
  }
  return worst;
}

// An interlaced picture draws as its non-interlaced twin. Samples with no
// gamma given are the 8-bit twin's, each the 16-bit sample scaled by
// 255 / 65535 and rounded; one of gAMA 1.0 draws as the same file not
// interlaced. The pixels of an interlaced 16-bit picture were off by up to
// 250 in most rows: the simplified reader mixes rows of its seven passes
// when it brings 16-bit samples to 8 bits.
TEST(ImageDecode, AnInterlacedSixteenBitPngDrawsAsItsNonInterlacedTwin) {
  constexpr int kW = 37, kH = 29;  // every pass of Adam7 has pixels, none a whole row
  std::vector<uint8_t> gama;
  fixture::PutBe32(gama, 100000);
  struct Case {
    const char* name;
    int colourType, channels;
    std::vector<std::vector<uint8_t>> chunks;
    bool gammaGiven;
  } cases[] = {
      {"rgb", PNG_COLOR_TYPE_RGB, 3, {}, false},
      {"rgba", PNG_COLOR_TYPE_RGB_ALPHA, 4, {}, false},
      {"grey", PNG_COLOR_TYPE_GRAY, 1, {}, false},
      {"grey alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 2, {}, false},
      {"rgb unknown profile", PNG_COLOR_TYPE_RGB, 3, {fixture::UnknownProfileChunk()}, false},
      {"rgb gAMA 1.0", PNG_COLOR_TYPE_RGB, 3, {fixture::PngChunk("gAMA", gama)}, true},
      {"rgba gAMA 1.0", PNG_COLOR_TYPE_RGB_ALPHA, 4, {fixture::PngChunk("gAMA", gama)}, true},
  };
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("tw-interlaced-" + std::to_string(getpid()) + ".png");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint16_t> samples(static_cast<size_t>(kW) * kH * c.channels);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<uint16_t>(i * 2654435761u >> 13);
    std::vector<uint32_t> want;
    if (c.gammaGiven) {
      want = AsVector(Decode(fixture::WrittenPng(kW, kH, 16, c.colourType, false, samples, c.chunks)).pixels);
    } else {
      auto to8 = [](uint16_t v) { return static_cast<uint32_t>((v * 255u + 32767u) / 65535u); };
      const bool alpha = c.channels % 2 == 0;
      for (size_t at = 0; at < samples.size(); at += static_cast<size_t>(c.channels)) {
        const uint32_t r = to8(samples[at]);
        const uint32_t g = c.channels >= 3 ? to8(samples[at + 1]) : r, b = c.channels >= 3 ? to8(samples[at + 2]) : r;
        const uint32_t a = alpha ? to8(samples[at + static_cast<size_t>(c.channels) - 1]) : 0xFF;
        want.push_back(a << 24 | r << 16 | g << 8 | b);
      }
    }
    const std::vector<uint8_t> png = fixture::WrittenPng(kW, kH, 16, c.colourType, true, samples, c.chunks);
    ASSERT_FALSE(png.empty());
    ASSERT_EQ(png[28], 1);  // interlaced
    drawtest::WriteFile(path.string(), png);
    host::DecodedImage fromFile;
    std::string why;
    ASSERT_TRUE(host::LoadImageFile(path.string(), fromFile, &why)) << why;
    const host::DecodedImage fromMemory = Decode(png);
    const host::DecodedImage* const decoded[] = {&fromFile, &fromMemory};
    for (const host::DecodedImage* img : decoded) {
      ASSERT_EQ(img->width, kW);
      ASSERT_EQ(img->height, kH);
      ASSERT_EQ(img->pixels.size(), want.size());
      EXPECT_LE(WorstChannelDifference(AsVector(img->pixels), want), 1)
          << (img == &fromFile ? "from a file" : "from memory");
    }
  }
  std::filesystem::remove(path);
}

// A PNG the decoder refuses is refused with its reason, whatever else is
// wrong with the file: a CRC error stays one where the file also lacks its
// end. Only a file that ends where the decoder wants more ran out of data.
TEST(ImageDecode, ADamagedPngIsRefusedForTheDecodersReason) {
  std::vector<uint32_t> px(64 * 48, kGreen);
  std::vector<uint8_t> eightBit;
  ASSERT_TRUE(host::EncodePng(px.data(), 64, 48, eightBit));
  // An interlaced 16-bit picture is read another way, and refused alike.
  std::vector<uint16_t> samples(64 * 48 * 3);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<uint16_t>(i * 40503u);
  const std::vector<uint8_t> interlaced16 = fixture::WrittenPng(64, 48, 16, PNG_COLOR_TYPE_RGB, true, samples);
  const std::vector<uint8_t>* const files[] = {&eightBit, &interlaced16};
  for (const std::vector<uint8_t>* file : files) {
    SCOPED_TRACE(file == &eightBit ? "8-bit" : "interlaced 16-bit");
    const std::vector<uint8_t>& png = *file;
    const std::vector<uint8_t> noEnd(png.begin(), png.end() - 12);  // IEND left out
    std::vector<uint8_t> badIdatCrc = noEnd, badIhdrCrc = noEnd;
    badIdatCrc.back() ^= 0x01;
    badIhdrCrc[32] ^= 0x01;  // the last byte of IHDR's CRC
    struct Case {
      const char* name;
      std::vector<uint8_t> file;
      const char* why;
    } cases[] = {
        {"IDAT CRC, no IEND", badIdatCrc, "IDAT: CRC error"},
        {"IHDR CRC, no IEND", badIhdrCrc, "IHDR: CRC error"},
        {"cut inside IDAT", std::vector<uint8_t>(png.begin(), png.end() - 20), "read beyond end of data"},
        {"cut after IHDR", std::vector<uint8_t>(png.begin(), png.begin() + 33), "read beyond end of data"},
    };
    const auto path = std::filesystem::temp_directory_path() / ("tw-damaged-" + std::to_string(getpid()) + ".png");
    for (const Case& c : cases) {
      host::DecodedImage img;
      std::string why;
      EXPECT_FALSE(host::DecodeImage(c.file.data(), c.file.size(), img, &why)) << c.name;
      EXPECT_EQ(why, c.why) << c.name;
      drawtest::WriteFile(path.string(), c.file);
      why.clear();
      EXPECT_FALSE(host::LoadImageFile(path.string(), img, &why)) << c.name;
      EXPECT_EQ(why, c.why) << c.name << " from a file";
    }
    std::filesystem::remove(path);
  }
}

TEST(ImageDecode, JpegRoundTripIsClose) {
  std::vector<uint32_t> px(16 * 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) px[static_cast<size_t>(y * 16 + x)] = x < 8 ? 0xFFC03010 : 0xFF1040E0;
  std::vector<uint8_t> jpg;
  ASSERT_TRUE(host::EncodeJpeg(px.data(), 16, 16, 95, jpg));
  host::DecodedImage img = Decode(jpg);
  ASSERT_EQ(img.pixels.size(), px.size());
  for (size_t i = 0; i < px.size(); ++i) {
    if (i % 16 >= 4 && i % 16 < 12) continue;  // the colour edge blurs
    for (int s : {0, 8, 16}) {
      int a = static_cast<int>((px[i] >> s) & 0xFF), b = static_cast<int>((img.pixels[i] >> s) & 0xFF);
      ASSERT_LE(std::abs(a - b), 24) << i;
    }
    ASSERT_EQ(img.pixels[i] >> 24, 0xFFu);
  }
  std::vector<uint8_t> cut(jpg.begin(), jpg.begin() + 40);
  host::DecodedImage bad;
  host::DecodeImage(cut.data(), cut.size(), bad);  // refused or partial, never a crash
}

}  // namespace draw_image_decode_test
