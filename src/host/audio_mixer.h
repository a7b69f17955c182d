#pragma once
// Our own mixer: the stand-in for the sound card's secondary buffers. Sounds
// are voices over shared sample data (several voices may share one piece of
// data, like duplicated buffers), each with its own position, volume, pan and
// frequency; music players join as sources that add their samples. The output
// is 16-bit stereo at kMixRate. Every call takes the audio lock, so the device
// callback, the window thread and the game thread never meet half-way.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace host {

inline constexpr int kMixRate = 44100;
inline constexpr int kMixChannels = 2;
// The mixer renders in chunks of at most this many frames; each source's Mix
// gets one chunk at a time.
inline constexpr int kMixChunkFrames = 512;

// The one audio lock: the mixer callback, the sequencer inside it and every
// entry point of the sound and music layers hold it. Recursive, so that an
// entry point may call another.
std::recursive_mutex& AudioMutex();
using AudioLock = std::lock_guard<std::recursive_mutex>;

// Memory for sample data. A long sound is hundreds of MB: its memory is
// taken straight from the system (untouched pages cost nothing until they
// are written) and handed straight back, so that a conversion given up as
// the run ends neither touched nor has to walk what it did not make.
template <class T>
struct SampleAlloc {
  using value_type = T;
  SampleAlloc() = default;
  template <class U>
  SampleAlloc(const SampleAlloc<U>&) {}
  T* allocate(std::size_t n);
  void deallocate(T* p, std::size_t n);
  template <class U>
  bool operator==(const SampleAlloc<U>&) const { return true; }
};
void* MapSampleBytes(std::size_t bytes);
void UnmapSampleBytes(void* p, std::size_t bytes);
template <class T>
T* SampleAlloc<T>::allocate(std::size_t n) {
  if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
  return static_cast<T*>(MapSampleBytes(n * sizeof(T)));
}
template <class T>
void SampleAlloc<T>::deallocate(T* p, std::size_t n) {
  UnmapSampleBytes(p, n * sizeof(T));
}

// Sample data already in the mixer's format: interleaved stereo int16 at
// kMixRate. `sourceRate` is the rate the sound was recorded at; the voice's
// frequency is relative to it.
struct SoundData {
  std::vector<int16_t, SampleAlloc<int16_t>> samples;  // 2 per frame
  int sourceRate = kMixRate;
  int Frames() const { return static_cast<int>(samples.size() / 2); }
};

// Converts PCM (8-bit unsigned or 16-bit signed little-endian, 1 or 2
// channels, any rate) to the mixer's format. Null for any other layout, and
// for a long sound whose conversion the run's end cut short (RunEnding in
// host/close_request.h).
std::shared_ptr<const SoundData> ConvertPcm(const uint8_t* data, size_t bytes, int channels, int bits,
                                            int rate);

// Something that adds its own samples to the mix (music players). Called
// inside the callback with the audio lock held: no I/O, no allocation, no
// blocking. `mix` holds `frames` interleaved stereo floats on the int16 scale
// (full scale is 32768), so that a voice at full volume comes out bit-exact.
class MixSource {
 public:
  virtual ~MixSource() = default;
  virtual void Mix(float* mix, int frames) = 0;
};

// Gain of a volume in hundredths of a decibel: 10^(mB / 2000); -10000 and
// below is exact silence.
float GainOfMillibels(int mB);

class Mixer {
 public:
  Mixer();

  // Voices. Ids are positive; 0 is "no voice".
  int CreateVoice(std::shared_ptr<const SoundData> data);
  int DuplicateVoice(int id);  // shares the data, copies volume, pan, frequency
  void ReleaseVoice(int id);
  bool Play(int id, bool loop);
  void Stop(int id);
  void SetPosition(int id, int frame);
  int GetPosition(int id) const;
  bool IsPlaying(int id) const;
  void SetVolume(int id, int mB);  // -10000..0
  int GetVolume(int id) const;
  void SetPan(int id, int pan);  // -10000 (left) .. 10000 (right)
  void SetFrequency(int id, int hz);  // 0 = the data's own rate
  int VoiceCount() const;  // voices alive (tests, leaks)

  void AddSource(MixSource* source);
  void RemoveSource(MixSource* source);

  // Renders `frames` stereo frames into `out` (interleaved int16). This is the
  // device callback's work and what tests and the headless pump call.
  void Render(int16_t* out, int frames);

  // Drops every voice (tests). Sources stay: their owners leave on their own.
  void Reset();

 private:
  struct Voice {
    std::shared_ptr<const SoundData> data;
    bool alive = false;
    bool playing = false;
    bool loop = false;
    uint64_t pos = 0;   // 32.32 fixed-point frame position
    uint64_t step = 1ull << 32;
    int volume = 0;
    int pan = 0;
    int frequency = 0;
    float gainL = 1.0f, gainR = 1.0f;
  };
  Voice* Find(int id);
  const Voice* Find(int id) const;
  static void UpdateGains(Voice& v);
  static void UpdateStep(Voice& v);
  void MixVoice(Voice& v, float* mix, int frames);

  std::vector<Voice> m_voices;
  std::vector<int> m_free;
  std::vector<MixSource*> m_sources;
};

// The process's mixer (never destroyed, so that late shutdown code may still
// call it).
Mixer& GetMixer();

}  // namespace host
