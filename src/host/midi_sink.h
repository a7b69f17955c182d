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

// A sequencer that the synthesiser advances sample by sample.
class MidiClock {
 public:
  virtual ~MidiClock() = default;
  // Sends every event due at the current sample to `sink`, then advances the
  // clock by the number of sample frames returned: the frames until the next
  // event, at least 1 and at most maxFrames. The caller renders that many
  // frames before calling again, so every event lands on its exact sample.
  virtual int Step(int maxFrames, MidiSink& sink) = 0;
  // The synthesiser that will step it from now on, reset for it (a clock
  // connected after its synthesiser was made, see ConnectSequencerClock).
  virtual void Attached(MidiSink& sink) { (void)sink; }
};

}  // namespace host
