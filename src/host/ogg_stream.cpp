/*
 * Plays an Ogg Vorbis file from memory, with vorbisfile reading it through the Mem callbacks. Load
 * opens the piece, Play rewinds it and hands it to the mixer, and Mix adds resampled stereo to the
 * mixer's buffer. Mix pulls single frames from NextFrame, which calls Refill for more decoded
 * audio or a loop's restart. The control methods take AudioMutex, whereas Mix, NextFrame and
 * Refill take no lock and rely on their caller for it.
 */
#include "host/ogg_stream.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

#include "host/wav_file.h"

namespace host {
namespace {

constexpr int kBufferFrames = 1024;

struct Memory {
  std::vector<uint8_t> bytes;
  size_t pos = 0;
};

size_t MemRead(void* out, size_t size, size_t count, void* src) {
  auto* m = static_cast<Memory*>(src);
  const size_t want = size * count;
  // MemSeek keeps pos within the size, so this subtraction cannot wrap.
  const size_t n = std::min(want, m->bytes.size() - m->pos);
  // An empty file has no bytes to point at: nothing to copy.
  if (n > 0) std::memcpy(out, m->bytes.data() + m->pos, n);
  m->pos += n;
  return size ? n / size : 0;
}

int MemSeek(void* src, ogg_int64_t offset, int whence) {
  auto* m = static_cast<Memory*>(src);
  ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<ogg_int64_t>(m->pos)
                                                                 : static_cast<ogg_int64_t>(m->bytes.size());
  const ogg_int64_t to = base + offset;
  // Seeking to exactly the size is allowed: vorbisfile goes to the end to learn the length.
  if (to < 0 || to > static_cast<ogg_int64_t>(m->bytes.size())) return -1;
  m->pos = static_cast<size_t>(to);
  return 0;
}

long MemTell(void* src) { return static_cast<long>(static_cast<Memory*>(src)->pos); }

}  // namespace

struct OggStream::Impl {
  Memory memory;
  OggVorbis_File file;
  bool open = false;
  bool playing = false;
  int channels = 0;
  int rate = kMixRate;
  int loopsLeft = 0;
  float gain = 1.0f;
  // Decoded frames waiting, and the two frames the resampler stands between.
  float buffer[kBufferFrames * 2];
  int bufferCount = 0, bufferPos = 0;
  // Tells a loop that produced audio from one that produced none, see Refill.
  long framesSinceSeek = 0;
  float a[2] = {0, 0}, b[2] = {0, 0};
  bool haveB = false;
  uint64_t frac = 0;  // 32.32 position between a and b
  uint64_t step = 1ull << 32;
};

OggStream::OggStream() : m_impl(std::make_unique<Impl>()) {}

OggStream::~OggStream() {
  // Reset locks again while this lock is held, so AudioMutex has to be recursive.
  AudioLock lock(AudioMutex());
  GetMixer().RemoveSource(this);
  Reset();
}

bool OggStream::Load(const std::string& hostPath) {
  std::vector<uint8_t> bytes;
  // Read before the lock is taken, so a slow disk does not hold up the audio.
  if (!ReadWholeFile(hostPath, bytes)) return false;
  AudioLock lock(AudioMutex());
  Reset();
  Impl& m = *m_impl;
  m.memory.bytes = std::move(bytes);
  m.memory.pos = 0;
  // No close callback: the bytes belong to Impl, not to vorbisfile.
  const ov_callbacks cb = {MemRead, MemSeek, nullptr, MemTell};
  if (ov_open_callbacks(&m.memory, &m.file, nullptr, 0, cb) != 0) {
    m.memory = Memory();
    return false;
  }
  m.open = true;
  const vorbis_info* info = ov_info(&m.file, -1);
  if (!info || info->channels < 1 || info->rate < 1000 || info->rate > 200000) {
    Reset();
    return false;
  }
  m.channels = info->channels;
  m.rate = static_cast<int>(info->rate);
  // Source frames per output frame in 32.32 fixed point: a file at half of kMixRate gets 1 << 31,
  // or 0.5.
  m.step = (static_cast<uint64_t>(m.rate) << 32) / kMixRate;
  return true;
}

void OggStream::Reset() {
  AudioLock lock(AudioMutex());
  Impl& m = *m_impl;
  // Has to come before the memory is dropped, since the open file reads from it.
  if (m.open) ov_clear(&m.file);
  m.open = false;
  m.playing = false;
  m.memory = Memory();
  m.gain = 1.0f;
}

bool OggStream::Play(int loopCount) {
  AudioLock lock(AudioMutex());
  Impl& m = *m_impl;
  if (!m.open || ov_pcm_seek(&m.file, 0) != 0) return false;
  m.loopsLeft = std::max(loopCount, 0);
  m.bufferCount = m.bufferPos = 0;
  m.framesSinceSeek = 0;
  m.frac = 0;
  m.haveB = false;
  m.playing = true;
  // Fills both ends of the first interpolation. A piece with no frame at all fails here; one with
  // a single frame plays with haveB false.
  if (!NextFrame(m.a[0], m.a[1])) {
    m.playing = false;
    return false;
  }
  m.haveB = NextFrame(m.b[0], m.b[1]);
  GetMixer().AddSource(this);
  return true;
}

void OggStream::Stop() {
  AudioLock lock(AudioMutex());
  // The source stays with the mixer; Mix returns at once while playing is false.
  m_impl->playing = false;
}

bool OggStream::Playing() const {
  AudioLock lock(AudioMutex());
  return m_impl->playing;
}

void OggStream::SetGain(float gain) {
  AudioLock lock(AudioMutex());
  m_impl->gain = std::max(gain, 0.0f);
}

bool OggStream::Refill() {
  Impl& m = *m_impl;
  // The limit keeps a long run of gaps from holding the audio up; after 64 tries the piece ends.
  for (int tries = 0; tries < 64; ++tries) {
    float** pcm = nullptr;
    int section = 0;
    const long got = ov_read_float(&m.file, &pcm, kBufferFrames, &section);
    if (got > 0) {
      const vorbis_info* info = ov_info(&m.file, section);
      // Chained streams may change their channel count between sections, so it is asked for each
      // time.
      const int ch = info ? info->channels : m.channels;
      for (long i = 0; i < got; ++i) {
        m.buffer[i * 2] = pcm[0][i];
        // Mono goes to both sides; of more than two channels just the first two are heard.
        m.buffer[i * 2 + 1] = pcm[ch > 1 ? 1 : 0][i];
      }
      m.bufferCount = static_cast<int>(got);
      m.bufferPos = 0;
      m.framesSinceSeek += got;
      return true;
    }
    if (got == OV_HOLE) continue;  // a gap in the data: go on with what follows
    // The end (or damage past repair): loop or finish. A loop that yielded
    // nothing since the last seek would spin for ever; it ends instead.
    if (got == 0 && m.loopsLeft > 0 && m.framesSinceSeek > 0 && ov_pcm_seek(&m.file, 0) == 0) {
      // The largest count is never lowered, so it loops for ever. A count of 2 seeks back twice,
      // giving three plays.
      if (m.loopsLeft != 0x7FFFFFFF) --m.loopsLeft;
      m.framesSinceSeek = 0;
      continue;
    }
    return false;
  }
  return false;
}

bool OggStream::NextFrame(float& left, float& right) {
  Impl& m = *m_impl;
  if (m.bufferPos >= m.bufferCount && !Refill()) return false;
  left = m.buffer[m.bufferPos * 2];
  right = m.buffer[m.bufferPos * 2 + 1];
  ++m.bufferPos;
  return true;
}

void OggStream::Mix(float* mix, int frames) {
  Impl& m = *m_impl;
  if (!m.playing) return;
  // Decoded samples lie around -1..1; the mix is in 16-bit units.
  const float g = m.gain * 32768.0f;
  for (int i = 0; i < frames; ++i) {
    // The low 32 bits are the fraction between a and b: 0x80000000 gives 0.5.
    const float f = static_cast<float>(static_cast<uint32_t>(m.frac)) * (1.0f / 4294967296.0f);
    // With no next frame, the last one is held instead of interpolated.
    const float* b = m.haveB ? m.b : m.a;
    mix[i * 2] += (m.a[0] + (b[0] - m.a[0]) * f) * g;
    mix[i * 2 + 1] += (m.a[1] + (b[1] - m.a[1]) * f) * g;
    m.frac += m.step;
    // A fast source can pass several frames per output frame: from 0.5, a step of 2.0 gives 2.5,
    // so two frames are taken and 0.5 remains.
    while (m.frac >= (1ull << 32)) {
      m.frac -= 1ull << 32;
      if (!m.haveB) {
        // The position has passed the last frame; the rest of the mix is left as it was.
        m.playing = false;
        return;
      }
      m.a[0] = m.b[0];
      m.a[1] = m.b[1];
      m.haveB = NextFrame(m.b[0], m.b[1]);
    }
  }
}

}  // namespace host
