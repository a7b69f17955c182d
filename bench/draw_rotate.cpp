// Full-screen rotation (the screen-rotation effect of stage play) through the
// Direct3D quad and the DirectDraw locked path, each reported as a ratio to
// one full-frame copy on the same machine (counter "x_copy").
#include <benchmark/benchmark.h>

#include <chrono>

#include "draw/dd_blit.h"
#include "draw/dd_create.h"
#include "draw/dd_device.h"
#include "draw/dd_lens.h"

namespace {

struct Screens {
  DDSURFACEDATA saved;
  explicit Screens(int renderer) {
    DDInit(renderer, nullptr, 640, 480, 32, 0, 1, 1, 60, 0, Surfaces, SurfaceDefs, kSurfaceCount, 0);
    DDCreateSurface(&saved, 640, 480, 0, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0);
    cTexture* t = saved.Texture();
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) t->Row32(y)[x] = 0xFF000000u | static_cast<uint32_t>(x * 977 + y * 131);
  }
  ~Screens() {
    DDReleaseSurfaceData(&saved);
    DDRelease();
    DDFreeContexts();
  }
};

// Nanoseconds of one full-frame copy, measured on the running renderer.
double CopyNs(Screens& s) {
  constexpr int kRounds = 200;
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < kRounds; ++i) DDBlt(&BackBuffer, 0, 0, 640, 480, &s.saved, 0, 0, 0);
  auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::nano>(t1 - t0).count() / kRounds;
}

void Rotate(benchmark::State& state, int renderer) {
  Screens s(renderer);
  const double copy = CopyNs(s);
  int angle = 0;
  auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    DDRotateBlt(&BackBuffer, 320, 240, 640, 480, 320, 240, 7 + (angle++ % 40), &s.saved, 0, 0, 0);
  }
  auto t1 = std::chrono::steady_clock::now();
  const double each = std::chrono::duration<double, std::nano>(t1 - t0).count() / static_cast<double>(state.iterations());
  state.counters["copy_us"] = copy / 1000.0;
  state.counters["x_copy"] = each / copy;
}

void RotateDirect3D(benchmark::State& state) { Rotate(state, 1); }
void RotateDirectDraw(benchmark::State& state) { Rotate(state, 0); }
BENCHMARK(RotateDirect3D)->Unit(benchmark::kMillisecond);
BENCHMARK(RotateDirectDraw)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
