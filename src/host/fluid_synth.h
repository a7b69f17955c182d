#pragma once
// The MIDI synthesiser: FluidSynth's synth as a source of the mixer, fed
// either by our own sequencer (stepped inside the mixer callback, so every
// event lands on its sample) or by FluidSynth's own file player, advanced by
// the same rendering calls.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/audio_mixer.h"
#include "host/midi_sink.h"

namespace host {

// The SoundFont named by the player's setting, searched first: the one given
// here, else the file named by the environment variable TW_SOUNDFONT. ""
// clears the one given here.
void SetSoundFontSetting(const std::string& hostPath);

// Whether FluidSynth's default and the system's SoundFont folders are
// searched (on by default; tests turn it off to see a machine without any).
void SetSoundFontSystemSearch(bool enabled);

// The SoundFonts to try, in order: the setting, the *.sf2 files of the game
// folder (the current folder), FluidSynth's default, the Debian paths. Only
// existing files are listed.
std::vector<std::string> SoundFontCandidates();

// Why no synth was made: the library cannot be loaded or lacks a function
// (the loader's reason, naming the library), it made no synth, or it loaded
// none of the SoundFonts; or simply that there is no SoundFont to load.
struct SynthProblem {
  bool noSoundFont = false;
  std::string text;
};

// The synthesiser library is the system's, or the file named by the
// environment variable TW_FLUIDSYNTH_LIBRARY (read once, at the first need).
class FluidSynthOut : public MixSource, public MidiSink {
 public:
  // A synth with the first SoundFont of the candidates that loads, joined to
  // the mixer; null when none loads, with the reason in `problem`. A load
  // under way stops at a termination request (see
  // StopSequencerSynthPreparation), and no synth is made.
  static std::unique_ptr<FluidSynthOut> Create(SynthProblem* problem = nullptr);
  ~FluidSynthOut() override;
  FluidSynthOut(const FluidSynthOut&) = delete;
  FluidSynthOut& operator=(const FluidSynthOut&) = delete;

  const std::string& SoundFont() const { return m_soundFont; }

  // The sequencer stepped by Mix; null for none. Under the audio lock.
  void SetClock(MidiClock* clock);
  MidiClock* Clock() const { return m_clock; }

  // Output level, 1.0 = the synth's normal level.
  void SetLevel(float level);

  // FluidSynth's file player: a standard MIDI file in memory played from the
  // start, looping for ever or once. The file player loads the file again
  // inside the rendering call each time it comes round, and tries again at
  // once when its loader refuses: it must be given only files its loader
  // takes (see cMidiData::PlayableCopy), in a timing it can load (ticks per
  // quarter note), that last longer than a chunk. False when the library
  // makes no player or refuses the file at once (`why` says which, naming
  // the library).
  bool PlayFile(std::vector<uint8_t> file, bool loop, std::string* why = nullptr);
  // Stops the file player (all notes off); a pause keeps the player.
  void StopFile(bool pause);
  bool FilePlaying() const;

  // MidiSink
  void ShortMessage(uint8_t status, uint8_t data1, uint8_t data2) override;
  void Sysex(const uint8_t* data, int length) override;
  void AllNotesOff() override;
  void ResetSynth() override;

  // MixSource
  void Mix(float* mix, int frames) override;

 private:
  FluidSynthOut() = default;
  void DeletePlayer();

  struct Impl;
  std::unique_ptr<Impl> m_impl;
  std::string m_soundFont;
  MidiClock* m_clock = nullptr;
};

// Starts making the synth of the program's own MIDI player on a worker
// thread, so that its first use finds it ready; nothing when it exists or is
// being made.
void PrepareSequencerSynth();
// Stops the SoundFont load of a preparation under way and collects its
// thread: a process that ends at once (the display lost) leaves no thread
// behind and does not wait for the load. Every later load fails at once.
// A termination request (SIGTERM, SIGINT) stops every load by itself, and
// the end of the process stops a preparation's.
void StopSequencerSynthPreparation();
// The synth of the program's own MIDI player, made on first use (or taken
// from the preparation) and kept; null while no SoundFont loads (each call
// tries again; `problem` then says why).
FluidSynthOut* SequencerSynth(SynthProblem* problem = nullptr);
// Why the last attempt to make that synth (a request's or a preparation's)
// made none.
SynthProblem LastSequencerSynthProblem();
// How a sequencer reaches that synth without waiting for a SoundFont.
enum class SequencerConnection {
  kConnected,  // the synth was made: reset and stepping `clock` now
  kPending,    // it is being made: the thread that makes it connects `clock` once it is
  kNoSynth,    // none is made and none is being made (SequencerSynth tries again)
};
// Connects `clock` to the synth (resetting the synth, then telling the clock
// with Attached): at once when the synth is made; while a preparation still
// loads its SoundFont, as soon as that ends, so that a music request never
// waits for one. A pending clock whose preparation finds no SoundFont stays
// unconnected (see SequencerClockOrphaned).
SequencerConnection ConnectSequencerClock(MidiClock* clock);
// Forgets `clock` wherever it is connected or waits to be (before it goes).
void DisconnectSequencerClock(MidiClock* clock);
// True when `clock` waited for a preparation that ended without a synth.
bool SequencerClockOrphaned(const MidiClock* clock);
// A run that records its audio waits here, before each pumped frame, for a
// preparation under way: the synth then joins the mixer, and the music that
// waits for it starts, before the first frame pumped after the preparation
// began. Where the music starts, and what the synth has rendered by then
// (the grid its events land on, its effects' state), must not depend on how
// long its SoundFont took to load. A termination request or the calling
// thread's quit ends the wait at once: the run is ending.
void WaitForSequencerSynthPreparation();
// Tests: holds every preparation back before it loads anything, until
// released (a stand-in for a slow SoundFont load).
void HoldSequencerSynthPreparation(bool hold);
// The same without making it.
FluidSynthOut* SequencerSynthIfMade();
// Drops it (tests), after any preparation ends; only after the music manager
// has let go of its streams.
void ReleaseSequencerSynth();

}  // namespace host
