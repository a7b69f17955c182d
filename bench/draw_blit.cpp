// The blit hot paths of the software renderer: keyed sprites, full-screen
// copies, stretches, the pixel-by-pixel copy and the sorted batch, beside the
// yardstick of them all: one plain copy of a 640 x 480 frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "draw/dd_batch.h"
#include "draw/dd_blit.h"
#include "draw/dd_create.h"
#include "draw/dd_device.h"

namespace {

struct Device {
  DDSURFACEDATA sheet, screen, system, keyedScreen;
  Device() {
    DDInit(1, nullptr, 640, 480, 32, 0, 1, 1, 60, 0, Surfaces, SurfaceDefs, kSurfaceCount, 0);
    DDCreateSurface(&sheet, 256, 256, 1, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0);
    DDCreateSurface(&screen, 640, 480, 0, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0);
    DDCreateSurface(&system, 256, 256, 1, 1, DTMEMORYTYPE_SYSTEM, 0, 0);
    DDCreateSurface(&keyedScreen, 640, 480, 1, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0);
    // A sprite sheet with a transparent border around every 32 x 32 cell.
    for (DDSURFACEDATA* sd : {&sheet, &system}) {
      cTexture* t = sd->Texture();
      for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
          t->Row32(y)[x] = (x % 32 < 4 || y % 32 < 4) ? 0u : 0xFF000000u | static_cast<uint32_t>(x * 977 + y);
    }
    screen.Texture()->Clear(0xFF204060);
    // A keyed background: opaque but for a few transparent holes.
    cTexture* k = keyedScreen.Texture();
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) k->Row32(y)[x] = (x % 97 < 3) ? 0u : 0xFF000000u | static_cast<uint32_t>(x + y * 7);
  }
  ~Device() {
    DDReleaseSurfaceData(&sheet);
    DDReleaseSurfaceData(&screen);
    DDReleaseSurfaceData(&system);
    DDReleaseSurfaceData(&keyedScreen);
    DDRelease();
  }
};

Device& Dev() {
  static Device d;
  return d;
}

void KeyedSprites(benchmark::State& state) {
  Device& d = Dev();
  for (auto _ : state) {
    for (int i = 0; i < 256; ++i)
      DDBlt(&BackBuffer, (i * 37) % 620 - 10, (i * 53) % 460 - 10, 32, 32, &d.sheet, (i % 8) * 32, 0, DDBLT_TRANS);
  }
  state.SetItemsProcessed(state.iterations() * 256);
}
BENCHMARK(KeyedSprites);

// The yardstick: 640 x 480 32-bit pixels copied once, memory to memory.
void PlainFrameCopy(benchmark::State& state) {
  std::vector<uint32_t> a(640 * 480, 0xFF204060u), b(640 * 480);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size() * 4);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PlainFrameCopy);

void FullScreenCopy(benchmark::State& state) {
  Device& d = Dev();
  for (auto _ : state) DDBlt(&BackBuffer, 0, 0, 640, 480, &d.screen, 0, 0, 0);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(FullScreenCopy);

// An opaque copy of a keyed picture: the transparent colour shows in its holes.
void KeyedBackgroundOpaque(benchmark::State& state) {
  Device& d = Dev();
  for (auto _ : state) DDBlt(&BackBuffer, 0, 0, 640, 480, &d.keyedScreen, 0, 0, 0);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(KeyedBackgroundOpaque);

void TintedFullScreen(benchmark::State& state) {
  Device& d = Dev();
  DDSetDrawColor(0x80FF8040);
  for (auto _ : state) DDBlt(&BackBuffer, 0, 0, 640, 480, &d.screen, 0, 0, 0);
  DDResetDrawColor();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(TintedFullScreen);

void StretchDouble(benchmark::State& state) {
  Device& d = Dev();
  for (auto _ : state) DDStretchBlt(&BackBuffer, 0, 0, 640, 480, &d.screen, 0, 0, 320, 240, 0);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(StretchDouble);

void LockedSprites(benchmark::State& state) {
  Device& d = Dev();
  for (auto _ : state) {
    for (int i = 0; i < 256; ++i)
      DDBlt(&BackBuffer, (i * 37) % 620, (i * 53) % 460, 32, 32, &d.system, (i % 8) * 32, 0, DDBLT_TRANS);
  }
  state.SetItemsProcessed(state.iterations() * 256);
}
BENCHMARK(LockedSprites);

void SortedBatch(benchmark::State& state) {
  Device& d = Dev();
  for (auto _ : state) {
    DDBeginBatch(1);
    DDSetTextureOrder(&d.sheet);
    for (int i = 0; i < 512; ++i)
      DDBlt(&BackBuffer, (i * 37) % 620, (i * 53) % 460, 32, 32, i % 2 ? &d.sheet : &d.screen, (i % 8) * 32, 0,
            DDBLT_TRANS);
    DDEndBatch();
  }
  state.SetItemsProcessed(state.iterations() * 512);
}
BENCHMARK(SortedBatch);

}  // namespace

BENCHMARK_MAIN();
