#pragma once
// What a MIDI sequencer talks to (the synthesiser, or a recorder in tests),
// and how the synthesiser steps a sequencer inside the audio callback.
#include <cstdint>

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
// second, far more than any music a person plays, while the synthesiser's
// work for one chunk stays a small part of a frame whatever a file holds.
inline constexpr int kMidiEventsPerChunk = 1024;

// A sequencer that the synthesiser advances sample by sample.
class MidiClock {
 public:
  virtual ~MidiClock() = default;
  // A rendered chunk begins: until the next one, Step sends at most
  // kMidiEventsPerChunk events and restarts a looping piece at most once.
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
