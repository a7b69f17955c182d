// The music: short looping tunes written as standard MIDI files by our own
// writer, and one rendered by a small synthesiser into an OGG Vorbis file.
#include <algorithm>
#include <cmath>

#include "host/ogg_encoder.h"
#include "sample.h"

namespace sample {

namespace {

struct Note {
  int tick;  // start, 480 per quarter note
  int len;
  int key;
  int vel;
  int chan;
};

// A tune: four bars per chord cycle, a bass, a chord pad and a melody.
struct Tune {
  int tempo;   // quarter notes per minute
  int root;    // MIDI key of the tonic
  int lead, pad, bass;  // General MIDI programs
  int bars;
  uint32_t seed;
  bool minor;
};

std::vector<Note> Compose(const Tune& t) {
  static const int majorProg[4][3] = {{0, 4, 7}, {7, 11, 14}, {9, 12, 16}, {5, 9, 12}};  // I V vi IV
  static const int minorProg[4][3] = {{0, 3, 7}, {8, 12, 15}, {3, 7, 10}, {10, 14, 17}};  // i VI III VII
  static const int majorScale[7] = {0, 2, 4, 5, 7, 9, 11};
  static const int minorScale[7] = {0, 2, 3, 5, 7, 8, 10};
  const auto& prog = t.minor ? minorProg : majorProg;
  const int* scale = t.minor ? minorScale : majorScale;
  std::vector<Note> notes;
  Rng rng(t.seed);
  int degree = 2;
  for (int bar = 0; bar < t.bars; ++bar) {
    const int* chord = prog[bar % 4];
    const int start = bar * 1920;
    notes.push_back({start, 900, t.root - 24 + chord[0], 90, 2});
    notes.push_back({start + 960, 900, t.root - 24 + chord[0] + (bar % 2 ? 7 : 12), 80, 2});
    for (int k = 0; k < 3; ++k) notes.push_back({start, 1900, t.root - 12 + chord[k], 50, 1});
    for (int beat = 0; beat < 8; ++beat) {
      if (beat % 4 == 3 && rng.Below(3) == 0) continue;  // breathe now and then
      degree += rng.Below(5) - 2;
      if (beat == 0) degree = (chord[rng.Below(3)] == chord[0] ? 0 : 2) + 7;  // lean on the chord
      degree = std::clamp(degree, 3, 13);
      int key = t.root + 12 * (degree / 7) + scale[degree % 7] - 12 + 12;
      int len = beat % 2 ? 220 : 440;
      notes.push_back({start + beat * 240, len, key, 100 - (beat % 2) * 20, 0});
    }
  }
  return notes;
}

void VarLen(std::vector<uint8_t>& b, uint32_t v) {
  uint8_t tmp[5];
  int n = 0;
  tmp[n++] = v & 0x7F;
  while (v >>= 7) tmp[n++] = uint8_t(0x80 | (v & 0x7F));
  while (n) b.push_back(tmp[--n]);
}

void Be32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 3; i >= 0; --i) b.push_back(uint8_t(v >> (8 * i)));
}

// A format 0 file: tempo, programs, then every note on and off in time order.
std::vector<uint8_t> Smf(const Tune& t, const std::vector<Note>& notes) {
  struct Ev {
    int tick;
    int order;  // note offs before note ons at the same tick
    std::vector<uint8_t> bytes;
  };
  std::vector<Ev> evs;
  const uint32_t usPerQuarter = uint32_t(60000000 / t.tempo);
  evs.push_back({0, 0, {0xFF, 0x51, 0x03, uint8_t(usPerQuarter >> 16), uint8_t(usPerQuarter >> 8), uint8_t(usPerQuarter)}});
  evs.push_back({0, 0, {0xC0, uint8_t(t.lead)}});
  evs.push_back({0, 0, {0xC1, uint8_t(t.pad)}});
  evs.push_back({0, 0, {0xC2, uint8_t(t.bass)}});
  evs.push_back({0, 0, {0xB1, 7, 70}});  // the pad a little quieter
  for (const Note& n : notes) {
    evs.push_back({n.tick, 2, {uint8_t(0x90 | n.chan), uint8_t(n.key), uint8_t(n.vel)}});
    evs.push_back({n.tick + n.len, 1, {uint8_t(0x80 | n.chan), uint8_t(n.key), 0}});
  }
  std::stable_sort(evs.begin(), evs.end(), [](const Ev& a, const Ev& b) {
    return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
  });
  std::vector<uint8_t> track;
  int last = 0;
  for (const Ev& e : evs) {
    VarLen(track, uint32_t(e.tick - last));
    last = e.tick;
    track.insert(track.end(), e.bytes.begin(), e.bytes.end());
  }
  // The end of the track lands on the bar line, so that the loop keeps time.
  VarLen(track, uint32_t(t.bars * 1920 - last));
  track.insert(track.end(), {0xFF, 0x2F, 0x00});

  std::vector<uint8_t> b = {'M', 'T', 'h', 'd'};
  Be32(b, 6);
  b.insert(b.end(), {0, 0, 0, 1, 0x01, 0xE0});  // format 0, one track, 480 ticks per quarter
  b.insert(b.end(), {'M', 'T', 'r', 'k'});
  Be32(b, uint32_t(track.size()));
  b.insert(b.end(), track.begin(), track.end());
  return b;
}

// A soft additive rendering of the same notes, mono 16-bit.
std::vector<int16_t> Synth(const Tune& t, const std::vector<Note>& notes, int rate) {
  const double secPerTick = 60.0 / t.tempo / 480.0;
  std::vector<double> mix(size_t(t.bars * 1920 * secPerTick * rate) + 1, 0.0);
  for (const Note& n : notes) {
    const double f = 440.0 * std::pow(2.0, (n.key - 69) / 12.0);
    const size_t first = size_t(n.tick * secPerTick * rate);
    const size_t len = size_t(n.len * secPerTick * rate);
    const double gain = n.vel / 127.0 * (n.chan == 0 ? 0.22 : n.chan == 1 ? 0.07 : 0.2);
    for (size_t i = 0; i < len + size_t(rate / 20) && first + i < mix.size(); ++i) {
      double time = double(i) / rate;
      double env = std::min(1.0, time / 0.01) * (i < len ? std::exp(-time * (n.chan == 1 ? 0.5 : 3.0)) : 0.0);
      if (i >= len) env = std::exp(-(time - double(len) / rate) * 60.0) * std::exp(-double(len) / rate * 3.0);
      double ph = 6.283185307179586 * f * time;
      double s = std::sin(ph) + 0.3 * std::sin(2 * ph) + (n.chan == 0 ? 0.15 * std::sin(3 * ph) : 0.0);
      mix[first + i] += s * env * gain;
    }
  }
  std::vector<int16_t> out(mix.size());
  for (size_t i = 0; i < mix.size(); ++i) out[i] = int16_t(std::lround(std::clamp(mix[i], -1.0, 1.0) * 30000));
  return out;
}

}  // namespace

void WriteMusic() {
  struct Song {
    const char* file;
    Tune tune;
  };
  // General MIDI programs: 80 square lead, 0 piano, 73 flute, 48 strings,
  // 33 finger bass, 38 synth bass, 11 vibraphone, 19 church organ.
  const Song songs[] = {
      {"bgm/Title.mid", {112, 72, 73, 48, 33, 8, 1, false}},
      {"bgm/WorldMap.mid", {100, 67, 11, 0, 33, 8, 2, false}},
      {"bgm/Challenge.mid", {140, 69, 80, 48, 38, 8, 3, true}},
      {"bgm/Option.mid", {90, 65, 11, 48, 33, 4, 4, false}},
      {"bgm/Stage.mid", {132, 72, 80, 0, 38, 8, 5, false}},
      {"bgm/Boss.mid", {150, 64, 80, 19, 38, 8, 6, true}},
  };
  for (const Song& p : songs) {
    if (!WriteBytes(p.file, Smf(p.tune, Compose(p.tune)))) Fail(p.file);
  }
  // The title song again as OGG: its rendering, at a rate the mixer takes.
  const Tune& title = songs[0].tune;
  std::vector<uint8_t> ogg = host::EncodeOggVorbis(Synth(title, Compose(title), 22050), 1, 22050, 0.3f);
  if (ogg.empty() || !WriteBytes("bgm/Title.ogg", ogg)) Fail("bgm/Title.ogg");
}

}  // namespace sample
