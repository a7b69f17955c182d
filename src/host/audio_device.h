#pragma once
#include <mutex>
// The audio output behind the mixer. With a sound card, an SDL audio device
// whose callback renders the mixer. Headless, no device is opened: the shell
// pumps the mixer once per game frame (`AudioPumpFrame`), which keeps runs
// deterministic and lets `--audio-out FILE` record exactly what was played.
//
// Shell helper, in order:
//   host::SetAudioHeadless(true);             // --headless, before DS_Init
//   host::AudioCaptureBegin(path);            // --audio-out FILE (headless only)
//   ... each game frame: host::AudioPumpFrame();
//   host::AudioCaptureEnd();                  // at the end of the run
#include <functional>
#include <string>

#include "host/output_file.h"

namespace host {

// Headless: no device is opened, and the mixer advances only through
// AudioPumpFrame. Set before AudioStart.
void SetAudioHeadless(bool headless);
bool AudioHeadless();
// Whether what the mixer plays can reach anyone (on by default). The shell
// turns it off for a headless run that writes no audio: its music then plays
// silently, with nothing to synthesise.
void SetMusicAudible(bool audible);
bool MusicAudible();

// Starts the output: a device when one opens, otherwise (headless, or a
// machine without sound) the frame pump, so that the game runs silent. True
// once started. Idempotent.
bool AudioStart();
// SDL's audio set-up and release are not safe against another thread asking
// SDL about its audio drivers at the same moment, which the synth's settings
// do while they load on a worker: both hold this lock.
std::mutex& SdlAudioSetupMutex();
// Whether a sound device was opened; when none was (a machine without a
// sound card), what SDL said of it. The sound library's own complaints on
// standard error are silenced: the caller reports the silence once.
bool AudioDeviceOpen();
std::string AudioDeviceError();
// Closes the device; the mixer keeps its voices for the caller to release.
void AudioStop();
bool AudioRunning();

// Without a device: renders one game frame's worth of samples (kMixRate / 60
// frames) and appends them to the capture file when one is open. Does nothing
// while a device is open (its callback renders) or when the output is stopped.
void AudioPumpFrame();
// The same for any number of sample frames.
void AudioPumpSamples(int frames);

// Writes every pumped sample to a 16-bit stereo WAV file, which may be a pipe
// (host/output_file.h). False when the file cannot be had, `why` saying why;
// `waiting` is called once when a FIFO has no reader yet. No file is written
// under the mixer's lock. End finishes the header and tells whether the whole
// recording was written (a failed or given-up write is told once); it is safe
// to call twice. With `runFailed` (the run ended in an error) the recording
// is not published: a new file or a replacement is dropped and the name keeps
// what it held; one written in place, a pipe or a device is left unfinished.
// A recording that a termination signal cut keeps what was recorded under
// its name, and End says so (kAbandoned: the run did not fail). With
// `whole` every frame the run was to make was recorded before it ended: a
// signal that came after them cut nothing.
bool AudioCaptureBegin(const std::string& hostPath, OutputOutcome* why = nullptr,
                       const std::function<void()>& waiting = {});
OutputOutcome AudioCaptureEnd(bool runFailed = false, bool whole = false);

}  // namespace host
