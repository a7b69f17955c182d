// The first MIDI music of a run: the time the window thread takes to answer
// the music request (which the frame that asks waits for), with the synth
// prepared while the title runs, and without preparation for comparison.
// Prints medians of several runs in milliseconds.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "audio/bgm.h"
#include "audio/music_rows.h"
#include "host/fluid_synth.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

// One request for the world map's MIDI music, as the window thread answers it.
double Request(cBgm& bgm) {
  auto start = Clock::now();
  bgm.SetFile(1, "bgm\\WorldMap.mid", 100);
  int ok = bgm.Play(0, 1, 1, 0, 0);
  double ms = Ms(Clock::now() - start);
  if (!ok) std::fprintf(stderr, "music_start: the MIDI music did not start\n");
  return ms;
}

}  // namespace

int main() {
  if (chdir(TW_BUILD_DIR "/sample-game") != 0) {
    std::fprintf(stderr, "music_start: no sample game in %s\n", TW_BUILD_DIR);
    return 1;
  }
  constexpr int kRuns = 7;
  std::vector<double> prepared, early, cold, preparation;
  for (int i = 0; i < kRuns; ++i) {
    OGGINFO ogg[kSystemMusicCount] = {};
    MIDIINFO midi[kSystemMusicCount] = {};
    {
      // Start-up opens the manager; the title runs for a few hundred ms.
      cBgm bgm;
      auto opened = Clock::now();
      bgm.Init(1, ogg, midi, kSystemMusicCount);
      while (!host::SequencerSynthIfMade() && Clock::now() - opened < std::chrono::seconds(10))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      preparation.push_back(Ms(Clock::now() - opened));
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      prepared.push_back(Request(bgm));
      bgm.Release();
    }
    host::ReleaseSequencerSynth();
    {
      // The first scene asks for MIDI music at once.
      cBgm bgm;
      bgm.Init(1, ogg, midi, kSystemMusicCount);
      early.push_back(Request(bgm));
      bgm.Release();
    }
    host::ReleaseSequencerSynth();
    {
      // Without preparation: the request loads the synth itself.
      cBgm bgm;
      bgm.Init(1, ogg, midi, kSystemMusicCount);
      host::ReleaseSequencerSynth();  // drops what Init prepared
      cold.push_back(Request(bgm));
      bgm.Release();
    }
    host::ReleaseSequencerSynth();
  }
  std::printf("synth preparation (worker)      median %8.3f ms\n", Median(preparation));
  std::printf("first MIDI request, prepared    median %8.3f ms\n", Median(prepared));
  std::printf("first MIDI request, at once     median %8.3f ms\n", Median(early));
  std::printf("first MIDI request, unprepared  median %8.3f ms\n", Median(cold));
  return 0;
}
