// Reading the sample game's data with the player's classes: the database and
// the common palette of the start-up, and each stage as a stage start reads it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <string>

#include "draw/dd_create.h"
#include "host/image_cache.h"
#include "records/database.h"
#include "records/palette_data.h"
#include "records/stage_data.h"

namespace {

const char* const kStages[] = {"data\\stg4\\w01-1.stg4_816", "data\\stg4\\w02-1.stg4_816", "data\\stg4\\w02-2.stg4_816",
                               "data\\stg4\\w03-1.stg4_816", "data\\stg4\\c01-1.stg4_816", "data\\stg4\\c01-2.stg4_816"};

// The project loaded once, inside the sample game's folder.
struct Project {
  bool ok = false;
  cLoadEnv env;
  cPaletteData common;
  std::vector<cBlockDef> blocks = std::vector<cBlockDef>(1);
  std::vector<cCharaDef> charas = std::vector<cCharaDef>(1);
  std::vector<cItemDef> items = std::vector<cItemDef>(1);

  Project() {
    if (chdir(TW_BUILD_DIR "/sample-game") != 0 || !Database.Load()) return;
    Database.FillLoadEnv(env);
    env.stage = {&blocks, &charas, &items};
    if (!common.LoadFromFile("data\\CommonPalette.cplt4", &env)) return;
    env.common = common.Lists();
    ok = true;
  }
};

Project& Game() {
  static Project p;
  return p;
}

void BM_LoadDatabase(benchmark::State& state) {
  if (!Game().ok) return state.SkipWithError("the sample game is not built");
  for (auto _ : state) {
    cDatabase db;
    benchmark::DoNotOptimize(db.Load());
  }
}
BENCHMARK(BM_LoadDatabase);

void BM_LoadStage(benchmark::State& state) {
  Project& p = Game();
  if (!p.ok) return state.SkipWithError("the sample game is not built");
  const char* path = kStages[state.range(0)];
  state.SetLabel(path);
  for (auto _ : state) {
    cStageData s;
    cLoadEnv e = p.env;
    e.pStageInPlay = &s;
    if (!s.LoadFromFile(path, &e)) return state.SkipWithError("a stage did not load");
    benchmark::DoNotOptimize(s.m_vPlacedBlocks.data());
  }
}
BENCHMARK(BM_LoadStage)->DenseRange(0, 5);

// The pictures a world-map entry loads: decoded from their files the first
// time (arg 0), from memory when the scene is entered again (arg 1).
const char* const kWorldMapImages[] = {"bmp\\WorldBack.bmp", "bmp\\WorldMapChip.bmp", "bmp\\WorldEvent.bmp",
                                       "bmp\\Accessory.bmp", "bmp\\Window.bmp"};

void BM_WorldMapImages(benchmark::State& state) {
  if (!Game().ok) return state.SkipWithError("the sample game is not built");
  const bool again = state.range(0) != 0;
  state.SetLabel(again ? "entered again" : "first entry");
  host::ClearImageCache();
  for (auto _ : state) {
    if (!again) host::ClearImageCache();
    for (const char* f : kWorldMapImages) {
      host::DecodedImage image;
      if (!DDReadImage(f, image)) return state.SkipWithError("a picture did not load");
      benchmark::DoNotOptimize(image.pixels.data());
    }
  }
}
BENCHMARK(BM_WorldMapImages)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
