#include "host/audio_device.h"

#include <SDL.h>
#include <alsa/asoundlib.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <vector>

#include "host/audio_mixer.h"
#include "host/close_request.h"
#include "host/fluid_synth.h"
#include "host/termination_signals.h"
#include "host/wav_file.h"

namespace host {
namespace {

std::atomic<bool> gHeadless{false};
std::atomic<bool> gMusicAudible{true};
std::atomic<bool> gRunning{false};
std::atomic<SDL_AudioDeviceID> gDevice{0};
// The recording. Its own lock, never the mixer's: a write that waits on a
// pipe must not hold up a thread that plays a sound or ends the run.
std::mutex gCaptureMutex;
WavWriter* gCapture = nullptr;  // guarded by gCaptureMutex
std::atomic<bool> gCapturing{false};
std::string gDeviceError;       // why no device opened (the starting thread only)

// ALSA prints every step of a failed probe (eight lines without a card).
extern "C" void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

void SDLCALL AudioCallback(void*, Uint8* stream, int len) {
  GetMixer().Render(reinterpret_cast<int16_t*>(stream), len / 4);
}

}  // namespace

void SetAudioHeadless(bool headless) { gHeadless = headless; }
bool AudioHeadless() { return gHeadless; }

void SetMusicAudible(bool audible) { gMusicAudible = audible; }
bool MusicAudible() { return gMusicAudible; }

std::mutex& SdlAudioSetupMutex() {
  static auto* mutex = new std::mutex;  // outlives every static destructor
  return *mutex;
}

bool AudioStart() {
  if (gRunning) return true;
  if (gHeadless) {
    gRunning = true;
    return true;
  }
  // A machine without sound runs the game all the same: the mixer is then
  // advanced by the frame pump, and nothing is heard.
  snd_lib_error_set_handler(QuietAlsa);
  std::lock_guard<std::mutex> setup(SdlAudioSetupMutex());
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    gDeviceError = SDL_GetError();
    gRunning = true;
    return true;
  }
  SDL_AudioSpec want{};
  want.freq = kMixRate;
  want.format = AUDIO_S16SYS;
  want.channels = kMixChannels;
  want.samples = 1024;
  want.callback = AudioCallback;
  SDL_AudioSpec have{};
  gDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (gDevice == 0) {
    gDeviceError = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    gRunning = true;
    return true;
  }
  gRunning = true;
  SDL_PauseAudioDevice(gDevice, 0);
  return true;
}

void AudioStop() {
  if (!gRunning) return;
  gRunning = false;
  if (gDevice != 0) {
    // Not under the audio lock: closing waits for the callback, which takes it.
    std::lock_guard<std::mutex> setup(SdlAudioSetupMutex());
    SDL_CloseAudioDevice(gDevice);
    gDevice = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

bool AudioRunning() { return gRunning; }
bool AudioDeviceOpen() { return gDevice != 0; }
std::string AudioDeviceError() { return gDeviceError; }

void AudioPumpSamples(int frames) {
  if (!gRunning || gDevice != 0 || frames <= 0) return;
  // Outside the audio lock: the synth being waited for connects under it.
  if (gCapturing.load(std::memory_order_acquire)) WaitForSequencerSynthPreparation();
  std::lock_guard<std::mutex> capture(gCaptureMutex);  // also guards the buffer
  static std::vector<int16_t> buffer;
  buffer.resize(static_cast<size_t>(frames) * kMixChannels);
  {
    AudioLock lock(AudioMutex());
    GetMixer().Render(buffer.data(), frames);
  }
  // A failed or given-up write keeps its status; the end reports it.
  if (gCapture) gCapture->Write(buffer.data(), frames);
}

void AudioPumpFrame() { AudioPumpSamples(kMixRate / 60); }

bool AudioCaptureBegin(const std::string& hostPath, OutputOutcome* why, const std::function<void()>& waiting) {
  AudioCaptureEnd();
  // Written by the thread that pumps the mixer: its own quit ends a wait too.
  auto w = std::make_unique<WavWriter>(RunEnding);
  const OutputStatus s = w->Open(hostPath, kMixRate, kMixChannels, waiting);
  if (why) *why = {s, s == OutputStatus::kDone ? std::string() : w->Error()};
  if (s != OutputStatus::kDone) return false;
  std::lock_guard<std::mutex> capture(gCaptureMutex);
  gCapture = w.release();
  gCapturing.store(true, std::memory_order_release);
  return true;
}

OutputOutcome AudioCaptureEnd(bool runFailed, bool whole) {
  std::lock_guard<std::mutex> capture(gCaptureMutex);
  if (!gCapture) return {};
  gCapturing.store(false, std::memory_order_release);
  const OutputStatus s = runFailed ? gCapture->Drop("the run ended in an error") : gCapture->Close();
  OutputOutcome outcome{s, s == OutputStatus::kDone ? std::string() : gCapture->Error()};
  // Whole as a file, but not the whole run: the signal cut it where it came.
  if (s == OutputStatus::kDone && TerminationSeen() && !whole)
    outcome = {OutputStatus::kAbandoned, gCapture->Name() + ": cut short: the run was asked to end"};
  delete gCapture;
  gCapture = nullptr;
  return outcome;
}

}  // namespace host
