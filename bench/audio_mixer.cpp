// Cost of one game frame of audio (735 stereo frames at 44.1 kHz): the mixer
// with many sound voices, and the MIDI synthesiser driven by the sequencer.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "audio/midi_stream.h"
#include "host/audio_mixer.h"
#include "host/fluid_synth.h"

namespace {

constexpr int kFrame = host::kMixRate / 60;

void BM_MixVoices(benchmark::State& state) {
  host::Mixer& m = host::GetMixer();
  m.Reset();
  // One second of 16-bit mono at 22050 Hz, two bytes a sample.
  std::vector<uint8_t> pcm(22050 * 2);
  // Only the high byte of each little-endian sample is set; the cast wraps it, so i = 38 gives 266
  // - 256 = 10.
  for (size_t i = 0; i < pcm.size(); i += 2) pcm[i + 1] = static_cast<uint8_t>(i * 7);
  auto data = host::ConvertPcm(pcm.data(), pcm.size(), 1, 16, 22050);
  for (int i = 0; i < state.range(0); ++i) {
    const int id = m.CreateVoice(data);
    m.SetVolume(id, -150);
    m.SetFrequency(id, 22050 + i * 100);
    m.Play(id, true);
  }
  std::vector<int16_t> out(kFrame * 2);
  for (auto _ : state) {
    m.Render(out.data(), kFrame);
    benchmark::DoNotOptimize(out.data());
  }
  // The mixer is shared with BM_MidiFrame, so voices left here would add to its cost.
  m.Reset();
}
BENCHMARK(BM_MixVoices)->Arg(1)->Arg(16)->Arg(64);

void BM_MidiFrame(benchmark::State& state) {
  host::FluidSynthOut* synth = host::SequencerSynth();
  if (!synth) {
    state.SkipWithError("no SoundFont");
    return;
  }
  // Sixteen channels holding chords, a controller sweep and a new note every 12 ticks.
  std::vector<uint8_t> track;
  for (int ch = 0; ch < 16; ++ch) {
    track.insert(track.end(), {0x00, static_cast<uint8_t>(0xC0 | ch), static_cast<uint8_t>(ch * 5)});
    // No note-off follows, so the chords stay held; channel 15 gets notes 63, 67 and 71.
    for (int k = 0; k < 3; ++k)
      track.insert(track.end(), {0x00, static_cast<uint8_t>(0x90 | ch), static_cast<uint8_t>(48 + ch + k * 4), 90});
  }
  for (int i = 0; i < 400; ++i) {
    const uint8_t ch = static_cast<uint8_t>(i % 16);
    // The sweep moves controller 7 (volume) on the first channel only, while the notes rotate
    // through all sixteen.
    track.insert(track.end(), {0x0C, 0xB0, 0x07, static_cast<uint8_t>(i % 128)});
    track.insert(track.end(), {0x00, static_cast<uint8_t>(0x90 | ch), static_cast<uint8_t>(60 + i % 12), 100});
  }
  track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
  // Format 0, one track, 96 ticks to the quarter note: 400 steps of 12 ticks make 50 quarters, 25
  // s at MIDI's default tempo.
  std::vector<uint8_t> smf = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k'};
  const uint32_t len = static_cast<uint32_t>(track.size());
  // The chunk length is big-endian: 240 + 3200 + 4 = 3444 bytes is written as 00 00 0D 74.
  for (int i = 3; i >= 0; --i) smf.push_back(static_cast<uint8_t>(len >> (8 * i)));
  smf.insert(smf.end(), track.begin(), track.end());
  const std::string path = std::filesystem::temp_directory_path() / "tw_bench_audio.mid";
  // The temporary stream closes at the end of this statement, so the file is complete before
  // cMidiStream opens it.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(smf.data()), static_cast<std::streamsize>(smf.size()));
  cMidiStream stream(path.c_str());
  if (!stream.HasImage()) {
    state.SkipWithError("the MIDI file did not load");
    return;
  }
  stream.Open(synth);
  synth->SetClock(&stream);
  stream.Play(1);
  std::vector<int16_t> out(kFrame * 2);
  int peak = 0;
  for (auto _ : state) {
    host::GetMixer().Render(out.data(), kFrame);
    // Negating as int keeps -32768 from overflowing; it counts as 32768.
    for (int16_t v : out) peak = std::max(peak, v < 0 ? -v : static_cast<int>(v));
  }
  state.counters["peak"] = peak;
  // The synth outlives the local stream, so its clock pointer is cleared before the stream is
  // destroyed.
  synth->SetClock(nullptr);
  std::filesystem::remove(path);
}
BENCHMARK(BM_MidiFrame);

}  // namespace

BENCHMARK_MAIN();
