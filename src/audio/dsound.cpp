#include "audio/dsound.h"

#include <algorithm>
#include <map>
#include <memory>

#include "core/log.h"
#include "core/path.h"
#include "host/audio_device.h"
#include "host/audio_mixer.h"
#include "host/close_request.h"
#include "host/game_path.h"
#include "host/side_job.h"
#include "ja_text.h"

cVector<DSSOUNDDATA> SoundBuf;
cVector<DSSOUNDINFO> SoundNames;

namespace {

bool gRunning = false;  // the "DirectSound object"; guarded by the audio lock
cVector<DSSOUNDDATA>* gSounds = nullptr;
cVector<DSSOUNDINFO>* gNames = nullptr;

// A sound file read and brought to the mixer's format, or where that failed.
struct DecodedSound {
  host::WavError error = host::WavError::kNone;
  std::shared_ptr<const host::SoundData> pcm;  // null when the buffer takes no such format
  bool givenUp = false;                        // the run ended first: no error, nothing to tell
};

DecodedSound DecodeSound(const std::string& file) {
  DecodedSound d;
  host::WavPcm wav;
  d.error = host::ReadWavFile(host::ResolvePath(file), wav);
  if (d.error == host::WavError::kGivenUp) {
    d.givenUp = true;
    return d;
  }
  if (d.error != host::WavError::kNone) return d;
  // The buffer takes only what the card could: 8 or 16 bits, 1 or 2 channels,
  // a consistent block size and a frequency in 100..200000.
  const bool ok = (wav.bits == 8 || wav.bits == 16) && (wav.channels == 1 || wav.channels == 2) &&
                  wav.blockAlign == wav.channels * wav.bits / 8 && wav.rate >= 100 && wav.rate <= 200000;
  if (ok) d.pcm = host::ConvertPcm(wav.data.data(), wav.data.size(), wav.channels, wav.bits, wav.rate);
  d.givenUp = ok && !d.pcm && host::RunEnding();
  return d;
}

// The sound table's files decoded ahead on a worker. The worker alone writes
// `decoded` until it is joined; after that only the thread loading the table
// reads it.
struct Preparation {
  host::SideJob job;
  std::map<std::string, DecodedSound> decoded;
};

Preparation& ThePreparation() {
  static Preparation p;
  return p;
}

// Taken from the preparation while the table loads; null otherwise.
std::map<std::string, DecodedSound>* gPrepared = nullptr;

int* CopyOf(DSSOUNDDATA& sound, int nCopy) {
  if (nCopy < 0 || nCopy >= sound.nCount || static_cast<size_t>(nCopy) >= sound.vBuffers.size()) return nullptr;
  int& id = sound.vBuffers[static_cast<size_t>(nCopy)];
  return id != 0 ? &id : nullptr;
}

}  // namespace

bool DS_Init(const void*, int, int, int) {
  // The device starts outside the audio lock: starting it takes the device's
  // own lock, which the callback holds while it waits for the audio lock.
  if (!host::AudioStart()) {
    TraceLog("DIRECTSOUNDCREATE_ERR!");
    return false;
  }
  if (!host::AudioHeadless() && !host::AudioDeviceOpen())
    ReportLog("Sound : no sound device (%s); the game runs without sound", host::AudioDeviceError().c_str());
  host::AudioLock lock(host::AudioMutex());
  gRunning = true;
  gSounds = nullptr;
  gNames = nullptr;
  return true;
}

void DS_Release() {
  DS_DropPreparedSounds();
  {
    host::AudioLock lock(host::AudioMutex());
    if (gSounds) {
      for (DSSOUNDDATA& s : *gSounds) DS_ReleaseSound(s);
    }
    gSounds = nullptr;
    gNames = nullptr;
    gRunning = false;
  }
  host::AudioStop();  // outside the lock: closing waits for the callback
}

bool DS_Running() {
  host::AudioLock lock(host::AudioMutex());
  return gRunning;
}

void DS_PrepareSoundTable(const cVector<DSSOUNDINFO>& vNames) {
  DS_DropPreparedSounds();
  std::vector<std::string> files;
  for (const DSSOUNDINFO& info : vNames)
    if (!info.strFile.empty()) files.push_back(info.strFile);
  Preparation& p = ThePreparation();
  p.job.Start([&p, files = std::move(files)] {
    try {
      for (const std::string& file : files) {
        if (host::RunEnding()) break;  // the table's load stops as well
        if (!p.decoded.count(file)) p.decoded.emplace(file, DecodeSound(file));
      }
    } catch (...) {
      // Out of memory: the table's load reads what is missing itself.
    }
  });
}

void DS_DropPreparedSounds() {
  Preparation& p = ThePreparation();
  p.job.Join();
  p.decoded.clear();
}

int DS_LoadSoundTable(cVector<DSSOUNDDATA>& vSounds, cVector<DSSOUNDINFO>& vNames, int nVolume) {
  // Waited for outside the audio lock: the mixer goes on meanwhile.
  Preparation& p = ThePreparation();
  p.job.Join();
  host::AudioLock lock(host::AudioMutex());
  gSounds = &vSounds;
  gNames = &vNames;
  gPrepared = &p.decoded;
  const int n = static_cast<int>(std::min(vSounds.size(), vNames.size()));
  for (int i = 0; i < n; ++i) {
    // A run that is ending plays no more sounds: the rest are not read.
    if (host::RunEnding()) break;
    DSSOUNDDATA& s = vSounds.At(i);
    if (!s.vBuffers.empty()) continue;
    const DSSOUNDINFO& info = vNames.At(i);
    DS_CreateSound(s, info.strFile.c_str(), info.nCopies, nVolume != 0 ? nVolume : info.nVolume);
  }
  gPrepared = nullptr;
  p.decoded.clear();
  return 1;
}

namespace {

// The read's own message, when it has one.
void ReportWavError(host::WavError err, const char* szFile) {
  const std::string shown = PathForDisplay(szFile);
  switch (err) {
    case host::WavError::kNotRiff:
      ReportLog(ja::WavNotRiff, shown.c_str());
      break;
    case host::WavError::kBadFormat:
      ReportLog(ja::WavBadFormat, shown.c_str());
      break;
    case host::WavError::kNotPcm:
      ReportLog(ja::WavNotPcm, shown.c_str());
      break;
    default:  // read, or unreadable file, no format or no data chunk: no message of its own
      break;
  }
}

}  // namespace

bool DS_LoadWaveFile(const char* szFile, host::WavPcm& data) {
  const host::WavError err = host::ReadWavFile(host::ResolvePath(szFile), data);
  if (err == host::WavError::kNone) return true;
  ReportWavError(err, szFile);
  data = host::WavPcm();
  return false;
}

bool DS_CreateBufferFromFile(int* pBuffer, const char* szFile) {
  *pBuffer = 0;
  const DecodedSound* ready = nullptr;
  if (gPrepared)
    if (auto it = gPrepared->find(szFile); it != gPrepared->end()) ready = &it->second;
  DecodedSound d = ready ? *ready : DecodeSound(szFile);
  if (d.givenUp) return false;
  if (d.error != host::WavError::kNone) {
    ReportWavError(d.error, szFile);
    ReportLog(ja::ReadFailed, PathForDisplay(szFile).c_str());
    return false;
  }
  if (!d.pcm || d.pcm->Frames() == 0) {
    TraceLogf(ja::DsCreateBufferFailed, PathForDisplay(szFile).c_str());
    return false;
  }
  *pBuffer = host::GetMixer().CreateVoice(std::move(d.pcm));
  return *pBuffer != 0;
}

bool DS_DuplicateBuffer(int* pOut, int nSource) {
  *pOut = host::GetMixer().DuplicateVoice(nSource);
  return *pOut != 0;
}

bool DS_CreateSound(DSSOUNDDATA& sound, const char* szFileIn, int nCopies, int nVolume) {
  host::AudioLock lock(host::AudioMutex());
  const std::string file = szFileIn ? szFileIn : "";  // may be the entry's own name
  const char* szFile = file.c_str();
  DS_ReleaseSound(sound);
  if (!gRunning) return true;
  if (nCopies < 1) {
    TraceLogf(ja::DsAllocFailed, PathForDisplay(file).c_str());
    return false;
  }
  std::vector<int> buffers(static_cast<size_t>(nCopies), 0);
  auto fail = [&]() {
    for (int id : buffers) host::GetMixer().ReleaseVoice(id);
    sound = DSSOUNDDATA();
    return false;
  };
  if (!DS_CreateBufferFromFile(&buffers[0], szFile)) return fail();
  for (int i = 1; i < nCopies; ++i) {
    if (!DS_DuplicateBuffer(&buffers[static_cast<size_t>(i)], buffers[0])) {
      TraceLogf(ja::DsDuplicateFailed, PathForDisplay(file).c_str());
      return fail();
    }
  }
  sound.vBuffers = std::move(buffers);
  sound.nCount = nCopies;
  sound.nNext = 0;
  sound.strName = szFile;
  if (nVolume != 0) {
    for (int i = 0; i < nCopies; ++i) DS_SetVolume(sound, i, nVolume, 0);
  }
  return true;
}

void DS_Play(DSSOUNDDATA& sound, int nFlags) {
  host::AudioLock lock(host::AudioMutex());
  if (!gRunning || sound.nCount <= 0) return;
  if (sound.nNext < 0 || sound.nNext >= sound.nCount) sound.nNext = 0;
  int* id = CopyOf(sound, sound.nNext);
  if (!id) return;
  host::Mixer& mixer = host::GetMixer();
  mixer.Stop(*id);
  mixer.SetPosition(*id, 0);
  mixer.Play(*id, (nFlags & DSBPLAY_LOOPING) != 0);
  if (++sound.nNext >= sound.nCount) sound.nNext = 0;
}

int DS_SetVolume(DSSOUNDDATA& sound, int nCopy, int nVolume, int bRelative) {
  host::AudioLock lock(host::AudioMutex());
  int* id = gRunning ? CopyOf(sound, nCopy) : nullptr;
  if (!id) return 0;
  host::Mixer& mixer = host::GetMixer();
  int v = nVolume;
  if (bRelative == 1) v += mixer.GetVolume(*id);
  v = std::clamp(v, -10000, 0);
  mixer.SetVolume(*id, v);
  return v;
}

int DS_GetVolume(DSSOUNDDATA& sound, int nCopy) {
  host::AudioLock lock(host::AudioMutex());
  int* id = gRunning ? CopyOf(sound, nCopy) : nullptr;
  return id ? host::GetMixer().GetVolume(*id) : 0;
}

void DS_ReleaseSound(DSSOUNDDATA& sound) {
  host::AudioLock lock(host::AudioMutex());
  host::Mixer& mixer = host::GetMixer();
  // Copies 1.. first, then copy 0 that they share their data with.
  for (size_t i = sound.vBuffers.size(); i-- > 1;) mixer.ReleaseVoice(sound.vBuffers[i]);
  if (!sound.vBuffers.empty()) mixer.ReleaseVoice(sound.vBuffers[0]);
  sound = DSSOUNDDATA();
}

bool PlaySoundNumber(int n) {
  host::AudioLock lock(host::AudioMutex());
  if (SoundBuf.empty()) return true;
  const bool inTable = n >= 0 && static_cast<size_t>(n) < SoundBuf.size();
  DS_Play(SoundBuf.At(n), 0);
  return inTable;
}
