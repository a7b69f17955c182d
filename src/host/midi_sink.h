#pragma once
// What a MIDI sequencer talks to (the synthesiser, or a recorder in tests),
// and how the synthesiser steps a sequencer inside the audio callback.
#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace host {

class MidiSink {
 public:
  virtual ~MidiSink() = default;
  // A channel message; data2 is ignored for the one-data-byte statuses.
  virtual void ShortMessage(uint8_t status, uint8_t data1, uint8_t data2) = 0;
  // A system-exclusive message without its F0 and F7 framing.
  virtual void Sysex(const uint8_t* data, int length) = 0;
  virtual void AllNotesOff() = 0;
  // Back to the power-on state: programs, controllers, pitch bends.
  virtual void ResetSynth() = 0;
};

// The most events a sequencer sends in one rendered chunk (at most
// kMixChunkFrames frames): at the mixer's full chunks, some 88,000 events a
// second, far more than any music a person plays. A message that resets the
// synthesiser counts for kMidiResetCost events. So a chunk's work has a bound
// whatever a file holds: about what 1024 notes cost, milliseconds of
// processor time. A piece that dense plays late and thin, and a run that
// records it renders slower than its audio plays, but nothing waits on it
// without end.
inline constexpr int kMidiEventsPerChunk = 1024;

// A reset silences every voice, brings all sixteen channels back and clears
// the effects' delay lines: in FluidSynth, the work of some ten to fifteen
// notes. It counts for more, so that a flood of resets renders faster than
// a flood of notes, while a piece's few resets at its start still go in one
// chunk.
inline constexpr int kMidiResetCost = 64;

// True for a system exclusive (`data` without its F0) that resets the
// synthesiser: General MIDI system on or off, GS reset or mode set, XG
// system on or parameter reset, whatever device number they carry.
inline bool SysexResetsSynth(const uint8_t* data, size_t length) {
  auto is = [&](std::initializer_list<int> pattern) {  // -1 matches any byte
    if (length < pattern.size()) return false;
    size_t i = 0;
    for (int b : pattern) {
      if (b >= 0 && data[i] != b) return false;
      ++i;
    }
    return true;
  };
  return is({0x7E, -1, 0x09, 0x01}) || is({0x7E, -1, 0x09, 0x02}) || is({0x7E, -1, 0x09, 0x03}) ||
         is({0x41, -1, 0x42, 0x12, 0x40, 0x00, 0x7F}) || is({0x41, -1, 0x42, 0x12, 0x00, 0x00, 0x7F}) ||
         is({0x43, -1, 0x4C, 0x00, 0x00, 0x7E}) || is({0x43, -1, 0x4C, 0x00, 0x00, 0x7F});
}

// A sequencer that the synthesiser advances sample by sample.
class MidiClock {
 public:
  virtual ~MidiClock() = default;
  // A rendered chunk begins: until the next one, Step sends at most
  // kMidiEventsPerChunk events' worth (a reset counting kMidiResetCost) and
  // restarts a looping piece at most once.
  virtual void BeginChunk() {}
  // Sends every event due at the current sample to `sink`, then advances the
  // clock by the number of sample frames returned: the frames until the next
  // event, at least 1 and at most maxFrames. The caller renders that many
  // frames before calling again, so every event lands on its exact sample.
  // Once the chunk's events are spent, the events still due wait for the
  // next chunk: the rest of this one (maxFrames) is rendered while the
  // clock stands, so that a piece too dense for the audio plays late.
  virtual int Step(int maxFrames, MidiSink& sink) = 0;
  // The synthesiser that will step it from now on, reset for it (a clock
  // connected after its synthesiser was made, see ConnectSequencerClock).
  virtual void Attached(MidiSink& sink) { (void)sink; }
};

}  // namespace host
