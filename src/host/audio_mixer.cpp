/*
 * Turns PCM into 44.1 kHz stereo sample data and plays it through numbered voices summed into one
 * output. ConvertPcm does the rate conversion once, up front, so at play time a voice only steps
 * through its shared data in 32.32 fixed point, with its gains and step recomputed when a setting
 * changes. Render sums the playing voices and then the added sources in float, chunk by chunk, and
 * clamps to 16 bits at the end. The private helpers take no lock themselves and rely on the caller
 * holding it, and a pointer from Find is good only until the voice table next changes.
 */
#include "host/audio_mixer.h"

#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "host/close_request.h"

namespace host {

namespace {

// How often a conversion looks whether the run is ending: every 4 MB made.
constexpr uint64_t kFramesPerCheck = uint64_t{1} << 20;
// From this size on, sample data is a mapping of its own.
constexpr std::size_t kMappedSampleBytes = std::size_t{1} << 20;

}  // namespace

void* MapSampleBytes(std::size_t bytes) {
  // Small pieces come from the heap; the mappings' page rounding would waste
  // more than they hold.
  if (bytes < kMappedSampleBytes) {
    // malloc(0) may return null, which would pass for a failed allocation, so an empty request
    // asks for one byte.
    if (void* p = std::malloc(bytes == 0 ? 1 : bytes)) return p;
    throw std::bad_alloc();
  }
  void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  return p;
}

// The size alone tells heap from mapping, so `bytes` must be the size given to MapSampleBytes;
// another could send a mapping to free().
void UnmapSampleBytes(void* p, std::size_t bytes) {
  if (!p) return;
  if (bytes < kMappedSampleBytes) std::free(p);
  else ::munmap(p, bytes);
}

std::recursive_mutex& AudioMutex() {
  static auto* mutex = new std::recursive_mutex;  // outlives every static destructor
  return *mutex;
}

// Attenuates only: 0 and above is full volume. For example -600 gives 10^-0.3, about 0.5.
float GainOfMillibels(int mB) {
  if (mB <= -10000) return 0.0f;
  if (mB >= 0) return 1.0f;
  return static_cast<float>(std::pow(10.0, mB / 2000.0));
}

std::shared_ptr<const SoundData> ConvertPcm(const uint8_t* data, size_t bytes, int channels, int bits,
                                            int rate) {
  // The checks also protect the divisions by the frame size and the rate further down.
  if ((channels != 1 && channels != 2) || (bits != 8 && bits != 16) || rate <= 0) return nullptr;
  const size_t frameBytes = static_cast<size_t>(channels * bits / 8);
  // A partial frame at the end of the data is dropped.
  const size_t inFrames = bytes / frameBytes;
  auto sampleAt = [&](size_t frame, int ch) -> int {
    const uint8_t* p = data + frame * frameBytes + static_cast<size_t>(ch) * (bits / 8);
    // Unsigned 8-bit has its midpoint at 128: 0 becomes -32768, 128 becomes 0 and 255 becomes
    // 32512.
    if (bits == 8) return (static_cast<int>(p[0]) - 128) * 256;
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
  };
  auto out = std::make_shared<SoundData>();
  out->sourceRate = rate;
  // Empty input is a valid sound without frames, not a null; MixVoice stops such a voice at its
  // first render.
  if (inFrames == 0) return out;
  // Linear interpolation onto the mixer's rate; an equal rate copies exactly.
  const uint64_t outFrames =
      (static_cast<uint64_t>(inFrames) * kMixRate + static_cast<uint64_t>(rate) - 1) / static_cast<uint64_t>(rate);
  // Made a piece at a time, looking between pieces whether the run is
  // ending: a long sound (an hour of it is 600 MB) takes seconds. Its memory
  // is taken whole but written only piece by piece, so that a conversion
  // given up has touched only what it made.
  const size_t total = static_cast<size_t>(outFrames) * 2;
  out->samples.reserve(total);
  for (uint64_t start = 0; start < outFrames; start += kFramesPerCheck) {
    // The first piece is made without looking, so a sound of up to 2^20 output frames (about 24
    // seconds) is converted even as the run ends.
    if (start > 0 && RunEnding()) return nullptr;
    const uint64_t end = std::min(outFrames, start + kFramesPerCheck);
    const size_t size = static_cast<size_t>(end) * 2;
    out->samples.resize(size);
    for (uint64_t i = start; i < end; ++i) {
      // At a rate of 22050, output frame 3 gives num = 66150: input frame 1 and a fraction of 0.5,
      // midway between frames 1 and 2.
      const uint64_t num = i * static_cast<uint64_t>(rate);  // position = num / kMixRate input frames
      const size_t i0 = static_cast<size_t>(num / kMixRate);
      const double frac = static_cast<double>(num % kMixRate) / kMixRate;
      // The last input frame has no successor and is blended with itself, which holds its value.
      const size_t i1 = std::min(i0 + 1, inFrames - 1);
      for (int ch = 0; ch < 2; ++ch) {
        const int src = channels == 1 ? 0 : ch;
        const int a = sampleAt(i0, src);
        const int b = sampleAt(i1, src);
        const double v = a + (b - a) * frac;
        out->samples[static_cast<size_t>(i) * 2 + static_cast<size_t>(ch)] =
            static_cast<int16_t>(std::clamp(static_cast<int>(std::lround(v)), -32768, 32767));
      }
    }
  }
  return out;
}

Mixer::Mixer() {
  m_voices.reserve(256);
  m_sources.reserve(8);
}

// An id is the slot's index plus one. Released slots stay in the table but are not found.
Mixer::Voice* Mixer::Find(int id) {
  if (id <= 0 || static_cast<size_t>(id) > m_voices.size()) return nullptr;
  Voice& v = m_voices[static_cast<size_t>(id - 1)];
  return v.alive ? &v : nullptr;
}

const Mixer::Voice* Mixer::Find(int id) const { return const_cast<Mixer*>(this)->Find(id); }

void Mixer::UpdateGains(Voice& v) {
  const float g = GainOfMillibels(v.volume);
  // Pan attenuates the far side, in hundredths of a decibel like the volume.
  v.gainL = g * (v.pan > 0 ? GainOfMillibels(-v.pan) : 1.0f);
  // A pan of 600 halves the left side and leaves the right alone; 10000 silences the left.
  v.gainR = g * (v.pan < 0 ? GainOfMillibels(v.pan) : 1.0f);
}

// The data is already at kMixRate, so the step is the wanted frequency over the sound's own rate:
// a 22050 Hz sound played at 44100 steps two frames per output frame.
void Mixer::UpdateStep(Voice& v) {
  const int rate = v.data ? v.data->sourceRate : kMixRate;
  const int hz = v.frequency > 0 ? v.frequency : rate;
  v.step = (static_cast<uint64_t>(hz) << 32) / static_cast<uint64_t>(rate > 0 ? rate : kMixRate);
}

// Refusing null data means that a live voice has data, which the other methods use unchecked.
// Released ids are handed out again, latest first, so a caller must forget an id once it releases
// it.
int Mixer::CreateVoice(std::shared_ptr<const SoundData> data) {
  AudioLock lock(AudioMutex());
  if (!data) return 0;
  Voice v;
  v.data = std::move(data);
  v.alive = true;
  UpdateGains(v);
  UpdateStep(v);
  if (!m_free.empty()) {
    const int id = m_free.back();
    m_free.pop_back();
    m_voices[static_cast<size_t>(id - 1)] = std::move(v);
    return id;
  }
  m_voices.push_back(std::move(v));
  return static_cast<int>(m_voices.size());
}

int Mixer::DuplicateVoice(int id) {
  AudioLock lock(AudioMutex());
  const Voice* src = Find(id);
  if (!src) return 0;
  // Copied by value because CreateVoice may grow the table and leave `src` dangling. The duplicate
  // starts stopped, at position 0.
  const Voice copy = *src;
  const int dup = CreateVoice(copy.data);
  Voice* v = Find(dup);
  v->volume = copy.volume;
  v->pan = copy.pan;
  v->frequency = copy.frequency;
  UpdateGains(*v);
  UpdateStep(*v);
  return dup;
}

// Releasing an id twice does nothing the second time, so no id enters the free list twice.
void Mixer::ReleaseVoice(int id) {
  AudioLock lock(AudioMutex());
  Voice* v = Find(id);
  if (!v) return;
  *v = Voice();
  m_free.push_back(id);
}

// Does not rewind: a voice halted by Stop resumes where it was, while one that ran to its end
// starts over, since MixVoice zeroed its position.
bool Mixer::Play(int id, bool loop) {
  AudioLock lock(AudioMutex());
  Voice* v = Find(id);
  if (!v) return false;
  v->playing = true;
  v->loop = loop;
  return true;
}

void Mixer::Stop(int id) {
  AudioLock lock(AudioMutex());
  if (Voice* v = Find(id)) v->playing = false;
}

void Mixer::SetPosition(int id, int frame) {
  AudioLock lock(AudioMutex());
  Voice* v = Find(id);
  if (!v) return;
  // Positions count frames of the sound's own rate.
  const uint64_t f = static_cast<uint64_t>(std::max(frame, 0));
  v->pos = (f * kMixRate << 32) / static_cast<uint64_t>(v->data->sourceRate);
}

int Mixer::GetPosition(int id) const {
  AudioLock lock(AudioMutex());
  const Voice* v = Find(id);
  if (!v) return 0;
  // Back to frames of the sound's own rate, rounded down: mixer frame 3 of a 22050 Hz sound
  // reports 1.
  return static_cast<int>(((v->pos >> 32) * static_cast<uint64_t>(v->data->sourceRate)) / kMixRate);
}

bool Mixer::IsPlaying(int id) const {
  AudioLock lock(AudioMutex());
  const Voice* v = Find(id);
  return v && v->playing;
}

void Mixer::SetVolume(int id, int mB) {
  AudioLock lock(AudioMutex());
  if (Voice* v = Find(id)) {
    v->volume = std::clamp(mB, -10000, 0);
    UpdateGains(*v);
  }
}

int Mixer::GetVolume(int id) const {
  AudioLock lock(AudioMutex());
  const Voice* v = Find(id);
  return v ? v->volume : 0;
}

void Mixer::SetPan(int id, int pan) {
  AudioLock lock(AudioMutex());
  if (Voice* v = Find(id)) {
    v->pan = std::clamp(pan, -10000, 10000);
    UpdateGains(*v);
  }
}

void Mixer::SetFrequency(int id, int hz) {
  AudioLock lock(AudioMutex());
  if (Voice* v = Find(id)) {
    // Zero or less goes back to the sound's own rate; other values are held to 100..200000.
    v->frequency = hz > 0 ? std::clamp(hz, 100, 200000) : 0;
    UpdateStep(*v);
  }
}

int Mixer::VoiceCount() const {
  AudioLock lock(AudioMutex());
  int n = 0;
  for (const Voice& v : m_voices) n += v.alive ? 1 : 0;
  return n;
}

// A source added twice would be heard twice, so repeats are ignored. The pointer is not owned: it
// must be removed before the source is destroyed.
void Mixer::AddSource(MixSource* source) {
  AudioLock lock(AudioMutex());
  if (source && std::find(m_sources.begin(), m_sources.end(), source) == m_sources.end())
    m_sources.push_back(source);
}

void Mixer::RemoveSource(MixSource* source) {
  AudioLock lock(AudioMutex());
  m_sources.erase(std::remove(m_sources.begin(), m_sources.end(), source), m_sources.end());
}

void Mixer::MixVoice(Voice& v, float* mix, int frames) {
  const int16_t* s = v.data->samples.data();
  const uint64_t n = static_cast<uint64_t>(v.data->Frames());
  if (n == 0) {
    v.playing = false;
    return;
  }
  const float gl = v.gainL;
  const float gr = v.gainR;
  for (int i = 0; i < frames; ++i) {
    uint64_t idx = v.pos >> 32;
    // A finished one-shot leaves the rest of the chunk to whatever else is mixed there.
    if (idx >= n) {
      if (!v.loop) {
        v.playing = false;
        v.pos = 0;
        return;
      }
      // Subtracting the length, rather than zeroing, keeps the overshoot and fraction, so a loop
      // holds its pitch and timing across the seam.
      v.pos -= n << 32;
      idx = v.pos >> 32;
      if (idx >= n) {  // a step longer than the whole sound
        v.pos = 0;
        idx = 0;
      }
    }
    // A loop's last frame blends into its first, avoiding a step at the seam; a one-shot holds its
    // last frame.
    const uint64_t next = idx + 1 < n ? idx + 1 : (v.loop ? 0 : idx);
    const float frac = static_cast<float>(static_cast<uint32_t>(v.pos)) * (1.0f / 4294967296.0f);
    const float l0 = s[idx * 2], r0 = s[idx * 2 + 1];
    const float l1 = s[next * 2], r1 = s[next * 2 + 1];
    mix[i * 2] += (l0 + (l1 - l0) * frac) * gl;
    mix[i * 2 + 1] += (r0 + (r1 - r0) * frac) * gr;
    v.pos += v.step;
  }
}

void Mixer::Render(int16_t* out, int frames) {
  AudioLock lock(AudioMutex());
  float mix[kMixChunkFrames * 2];
  while (frames > 0) {
    const int n = std::min(frames, kMixChunkFrames);
    std::fill(mix, mix + n * 2, 0.0f);
    for (Voice& v : m_voices) {
      if (v.alive && v.playing) MixVoice(v, mix, n);
    }
    for (MixSource* src : m_sources) src->Mix(mix, n);
    for (int i = 0; i < n * 2; ++i) {
      // Clamped only after everything is summed, so loud mixes saturate instead of wrapping: 30000
      // + 10000 comes out as 32767.
      const float x = std::clamp(mix[i], -32768.0f, 32767.0f);
      out[i] = static_cast<int16_t>(std::lrint(x));
    }
    out += n * 2;
    frames -= n;
  }
}

// Both lists go together: an id left in the free list would make CreateVoice index past the
// emptied table. Ids start again from 1.
void Mixer::Reset() {
  AudioLock lock(AudioMutex());
  m_voices.clear();
  m_free.clear();
}

Mixer& GetMixer() {
  static auto* mixer = new Mixer;
  return *mixer;
}

}  // namespace host
