// The 17 system sounds and the database sounds: short synthesised tones as
// 8-bit mono PCM WAV files at 22050 Hz, the format the sound layer asks for.
#include <cmath>
#include <cstdio>

#include "sample.h"

namespace sample {

const char* const kDataSounds[] = {"Coin", "Heart", "Shot", "Swing", "Boom", "Chime", "Door", "Laser"};
const int kDataSoundCount = int(sizeof kDataSounds / sizeof kDataSounds[0]);

namespace {

constexpr int kRate = 22050;
constexpr double kTau = 6.283185307179586;

// One voice: a waveform sliding from f0 to f1 over its length, with a quick
// attack and an exponential decay.
struct Voice {
  double start;  // seconds
  double length;
  double f0, f1;
  int wave;      // 0 sine, 1 square, 2 triangle, 3 noise
  double gain;
};

void Put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

bool WriteWav8(const std::string& path, const std::vector<double>& samples) {
  std::vector<uint8_t> b = {'R', 'I', 'F', 'F'};
  Put32(b, uint32_t(36 + samples.size() + samples.size() % 2));
  for (char ch : std::string("WAVEfmt ")) b.push_back(uint8_t(ch));
  Put32(b, 16);
  Put32(b, 1 | (1u << 16));  // PCM, mono
  Put32(b, kRate);
  Put32(b, kRate);         // bytes per second
  Put32(b, 1 | (8u << 16));  // block align 1, 8 bits
  for (char ch : std::string("data")) b.push_back(uint8_t(ch));
  Put32(b, uint32_t(samples.size()));
  for (double s : samples) {
    double v = std::round(128 + 127 * (s < -1 ? -1 : s > 1 ? 1 : s));
    b.push_back(uint8_t(v));
  }
  if (samples.size() % 2) b.push_back(128);  // chunks are padded to even sizes
  return WriteBytes(path, b);
}

std::vector<double> Render(const std::vector<Voice>& voices) {
  double end = 0;
  for (const Voice& v : voices) end = std::max(end, v.start + v.length);
  std::vector<double> out(size_t(end * kRate) + 1, 0.0);
  uint32_t noise = 22222;
  for (const Voice& v : voices) {
    double phase = 0;
    size_t first = size_t(v.start * kRate), n = size_t(v.length * kRate);
    for (size_t i = 0; i < n && first + i < out.size(); ++i) {
      double t = double(i) / kRate, u = double(i) / double(n);
      double f = v.f0 + (v.f1 - v.f0) * u;
      phase += f / kRate;
      phase -= std::floor(phase);
      double s;
      switch (v.wave) {
        case 0: s = std::sin(kTau * phase); break;
        case 1: s = phase < 0.5 ? 0.6 : -0.6; break;
        case 2: s = 4 * std::fabs(phase - 0.5) - 1; break;
        default:
          noise = noise * 1103515245u + 12345u;
          s = ((noise >> 16) & 0x7FFF) / 16384.0 - 1.0;
      }
      double env = std::min(1.0, t / 0.004) * std::exp(-4.0 * u);
      out[first + i] += s * env * v.gain;
    }
  }
  return out;
}

// A rising or falling arpeggio of n notes.
std::vector<Voice> Arp(double base, int n, double ratio, double noteLen, int wave) {
  std::vector<Voice> v;
  double f = base;
  for (int i = 0; i < n; ++i, f *= ratio) v.push_back({i * noteLen, noteLen * 1.6, f, f, wave, 0.45});
  return v;
}

}  // namespace

void WriteSounds() {
  const std::vector<Voice> system[17] = {
      {{0, 0.05, 880, 880, 2, 0.5}},                                  // cursor tick
      Arp(660, 2, 1.5, 0.06, 2),                                      // decide
      {{0, 0.12, 440, 330, 2, 0.5}},                                  // cancel
      {{0, 0.18, 300, 700, 1, 0.35}},                                 // jump
      Arp(523, 3, 1.26, 0.05, 1),                                     // confirm chime
      {{0, 0.08, 1200, 1200, 2, 0.4}, {0.05, 0.1, 1600, 1600, 2, 0.3}},  // menu open
      {{0, 0.07, 700, 900, 2, 0.5}},                                  // page
      {{0, 0.12, 0, 0, 3, 0.6}, {0, 0.1, 200, 90, 1, 0.4}},            // hit
      Arp(600, 6, 0.84, 0.09, 1),                                     // the hero falls
      {{0, 0.25, 0, 0, 3, 0.5}, {0, 0.2, 160, 60, 0, 0.6}},            // defeat
      {{0, 0.22, 200, 900, 0, 0.6}},                                  // spring
      {{0, 0.15, 880, 880, 2, 0.4}, {0.15, 0.15, 660, 660, 2, 0.4}},   // pause
      Arp(392, 4, 1.19, 0.07, 2),                                     // item
      {{0, 0.3, 150, 150, 1, 0.3}, {0, 0.3, 0, 0, 3, 0.25}},           // door
      Arp(523, 5, 1.12, 0.08, 1),                                     // stage clear
      Arp(784, 4, 1.26, 0.07, 1),                                     // extra life
      {{0, 0.1, 1000, 500, 2, 0.45}},                                 // warning
  };
  for (int i = 0; i < 17; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "wave/sys%02d.wav", i);
    if (!WriteWav8(name, Render(system[i]))) Fail(name);
  }
  const std::vector<Voice> data[] = {
      {{0, 0.06, 988, 988, 1, 0.35}, {0.06, 0.25, 1319, 1319, 1, 0.35}},  // coin
      Arp(440, 4, 1.33, 0.06, 0),                                         // heart
      {{0, 0.12, 1400, 400, 1, 0.3}},                                     // shot
      {{0, 0.15, 0, 0, 3, 0.35}, {0, 0.15, 900, 300, 0, 0.3}},             // swing
      {{0, 0.5, 0, 0, 3, 0.7}, {0, 0.4, 120, 40, 0, 0.5}},                 // boom
      {{0, 0.6, 1046, 1046, 0, 0.4}, {0.1, 0.6, 1318, 1318, 0, 0.3}},      // chime
      {{0, 0.25, 90, 140, 1, 0.3}},                                       // door
      {{0, 0.3, 2000, 200, 2, 0.4}},                                      // laser
  };
  for (int i = 0; i < kDataSoundCount; ++i) {
    std::string name = std::string("wave/") + kDataSounds[i] + ".wav";
    if (!WriteWav8(name, Render(data[i]))) Fail(name);
  }
}

}  // namespace sample
