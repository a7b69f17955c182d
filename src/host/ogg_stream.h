#pragma once
// One OGG Vorbis piece for the mixer: the file is read into memory at load
// (no disk access in the callback) and decoded as it plays, resampled to the
// mixer's rate, with a loop count; a loop seeks back to the first sample with
// no gap.
#include <memory>
#include <string>
#include <vector>

#include "host/audio_mixer.h"

namespace host {

class OggStream : public MixSource {
 public:
  OggStream();
  ~OggStream() override;
  OggStream(const OggStream&) = delete;
  OggStream& operator=(const OggStream&) = delete;

  // Reads and opens the file; false when it is missing or no Vorbis stream.
  bool Load(const std::string& hostPath);
  // Forgets the loaded piece and sets the gain back to 1.
  void Reset();
  // Starts from the beginning; the piece plays loopCount + 1 times
  // (2147483647: for ever).
  bool Play(int loopCount);
  void Stop();
  bool Playing() const;
  void SetGain(float gain);  // 1.0 = as recorded

  void Mix(float* mix, int frames) override;

 private:
  bool NextFrame(float& left, float& right);  // false at the very end
  bool Refill();

  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace host
