#pragma once
// Shared helpers of the drawing tests: a started device, surfaces filled
// from pixel lists, bitmap files built in code, and a scratch folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "draw/dd_batch.h"
#include "draw/dd_blit.h"
#include "draw/dd_context.h"
#include "draw/dd_create.h"
#include "draw/dd_device.h"
#include "draw/dd_fill.h"
#include "draw/dd_palette.h"
#include "draw/dd_present.h"
#include "draw/dd_services.h"

namespace drawtest {

// Little-endian byte builder for bitmap files.
struct Bytes {
  std::vector<uint8_t> v;
  void U8(unsigned x) { v.push_back(static_cast<uint8_t>(x)); }
  void U16(unsigned x) {
    U8(x & 0xFF);
    U8((x >> 8) & 0xFF);
  }
  void U32(uint32_t x) {
    U16(x & 0xFFFF);
    U16(x >> 16);
  }
};

// A bitmap file: `rows` are the stored pixel rows (already padded and in file
// order), `palette` 0x00RRGGBB entries, `masks` the bit fields when given.
inline std::vector<uint8_t> MakeBmp(int w, int h, int bits, uint32_t compression, const std::vector<uint8_t>& pixelData,
                                    const std::vector<uint32_t>& palette = {},
                                    const std::vector<uint32_t>& masks = {}) {
  Bytes b;
  uint32_t off = 14 + 40 + static_cast<uint32_t>(masks.size() * 4 + palette.size() * 4);
  b.U8('B');
  b.U8('M');
  b.U32(off + static_cast<uint32_t>(pixelData.size()));
  b.U32(0);
  b.U32(off);
  b.U32(40);
  b.U32(static_cast<uint32_t>(w));
  b.U32(static_cast<uint32_t>(h));
  b.U16(1);
  b.U16(static_cast<unsigned>(bits));
  b.U32(compression);
  b.U32(static_cast<uint32_t>(pixelData.size()));
  b.U32(2835);
  b.U32(2835);
  b.U32(static_cast<uint32_t>(palette.size()));
  b.U32(0);
  for (uint32_t m : masks) b.U32(m);
  for (uint32_t c : palette) b.U32(c);
  b.v.insert(b.v.end(), pixelData.begin(), pixelData.end());
  return b.v;
}

// A 24-bit bottom-up bitmap of 0x??RRGGBB pixels given top row first.
inline std::vector<uint8_t> MakeBmp24(int w, int h, const std::vector<uint32_t>& px) {
  std::vector<uint8_t> data;
  int stride = (w * 3 + 3) & ~3;
  for (int y = h - 1; y >= 0; --y) {
    for (int x = 0; x < w; ++x) {
      uint32_t c = px[static_cast<size_t>(y) * w + x];
      data.push_back(static_cast<uint8_t>(c));
      data.push_back(static_cast<uint8_t>(c >> 8));
      data.push_back(static_cast<uint8_t>(c >> 16));
    }
    for (int p = w * 3; p < stride; ++p) data.push_back(0);
  }
  return MakeBmp(w, h, 24, 0, data);
}

inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path().empty()
                                          ? std::filesystem::path(".")
                                          : std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// An opaque pixel that tells where it is: 0xFF000000 | y << 8 | x.
inline uint32_t C(int x, int y) { return 0xFF000000u | static_cast<uint32_t>(y << 8 | x); }

// A w x h source whose pixel (x, y) is C(x, y).
inline std::vector<uint32_t> Coords(int w, int h) {
  std::vector<uint32_t> v;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) v.push_back(C(x, y));
  return v;
}

// A started 640 x 480 device in a scratch folder (relative game paths land
// there). Error boxes are collected instead of shown. The palettes and the
// key colour, which outlive a device, are given back as they were.
class DrawTest : public ::testing::Test {
 protected:
  std::filesystem::path m_old;
  std::filesystem::path m_dir;
  std::vector<std::string> m_boxes;
  std::deque<DDSURFACEDATA> m_surfs;  // records made by a test, released after it
  std::vector<PALETTEENTRY> m_palette, m_paletteOrg;
  uint32_t m_transColor = 0;

  DDSURFACEDATA& New() { return m_surfs.emplace_back(); }

  void SetUp() override {
    m_palette.assign(PalEntry, PalEntry + 256);
    m_paletteOrg.assign(PalEntry_Org, PalEntry_Org + 256);
    m_transColor = dwTransColor;
    m_old = std::filesystem::current_path();
    char tmpl[] = "/tmp/tw_draw_XXXXXX";
    m_dir = mkdtemp(tmpl);
    std::filesystem::current_path(m_dir);
    DDSetErrorBoxHandler([this](const std::string& t) { m_boxes.push_back(t); });
    ASSERT_TRUE(DDInit(1, nullptr, 640, 480, 32, 0, 1, 1, 60, 0, Surfaces, SurfaceDefs, kSurfaceCount, 0));
    LinkAliasSurfaces();
  }
  void TearDown() override {
    for (auto& sd : m_surfs) DDReleaseSurfaceData(&sd);
    DDRelease();
    DDFreeContexts();
    for (auto& sd : Surfaces) {
      sd.lpAlias = nullptr;
      sd.bLost = 0;
    }
    InitSurfaceTable();
    DDSetErrorBoxHandler(nullptr);
    DDSetFrameWaitHandler(nullptr);
    DDSetFontRestoreHandler(nullptr);
    std::copy(m_palette.begin(), m_palette.end(), PalEntry);
    std::copy(m_paletteOrg.begin(), m_paletteOrg.end(), PalEntry_Org);
    dwTransColor = m_transColor;
    std::filesystem::current_path(m_old);
    std::filesystem::remove_all(m_dir);
  }

  // A blank surface of the given kind filled with `px` (top row first).
  DDSURFACEDATA& Make(int w, int h, const std::vector<uint32_t>& px, int key = 0,
                      int memType = DTMEMORYTYPE_VIDEO_RT) {
    DDSURFACEDATA& sd = New();
    EXPECT_TRUE(DDCreateSurface(&sd, w, h, key, 0, memType, 0, 0));
    cTexture* t = sd.Texture();
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) t->Row32(y)[x] = px.empty() ? 0 : px[static_cast<size_t>(y) * w + x];
    return sd;
  }
  static uint32_t Px(const DDSURFACEDATA& sd, int x, int y) { return sd.Texture()->Get(x, y); }
  static void FillAll(DDSURFACEDATA& sd, uint32_t v) { sd.Texture()->Clear(v); }
};

}  // namespace drawtest
