#pragma once
// The program's own MIDI player: a format-0 image played by a sequencer that
// the synthesiser steps inside the mixer callback, so every event lands on
// its sample and nothing runs on a thread of its own. cMidiMgr keeps one
// stream per player slot.
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/midi_data.h"
#include "audio/music_rows.h"
#include "host/midi_sink.h"

class cMidiStream : public cMidiData, public host::MidiClock {
 public:
  enum { kStopped = 0, kPlaying = 1, kPaused = 2 };

  // A quiet stream reports no refusal of the file to the report log.
  explicit cMidiStream(const char* szFile, bool bQuiet = false);
  ~cMidiStream() override;

  // Connects the stream to its synthesiser, which starts from its reset state,
  // and rewinds. Nothing without an image.
  void Open(host::MidiSink* pSink);
  void Play(int bLoop);
  // Pause 0 rewinds; pause 1 holds the place while playing. Both silence the
  // notes that sound.
  void Stop(int bPause);
  int GetState() const { return m_nState; }

  void BeginChunk() override;
  int Step(int maxFrames, host::MidiSink& sink) override;
  void Attached(host::MidiSink& sink) override;

  // True when more than `nEvents` events (meta events and the end event
  // included, a reset counting kMidiResetCost) fall within some `nFrames`
  // consecutive sample frames as the piece plays: for a looping piece
  // across its loop point too, and always for a looping piece shorter than
  // `nFrames`, which comes round again within them. For a stream not yet connected to a synthesiser; it is left
  // rewound. False without an image.
  bool ComesFasterThan(int nEvents, int64_t nFrames, bool bLoop);

 private:
  void Rewind();
  void ReadDelta();  // the next event's delta, its tick and its sample
  int64_t SampleOfTick(int64_t nTick) const;
  bool Dispatch(host::MidiSink& sink);  // true at the end event
  int NextEventCost() const;            // in events, for the bound per chunk

  host::MidiSink* m_pSink = nullptr;
  size_t m_nPos = kMidiImageHeader;  // the next event's status byte
  size_t m_nEnd = kMidiImageHeader;
  int m_nState = kStopped;
  int m_bLoop = 0;
  int m_nDivision = 96;
  int64_t m_nTick = 0;        // the next event's tick
  int64_t m_nSegTick = 0;     // tick and sample of the last tempo change
  int64_t m_nSegSample = 0;
  int64_t m_nTempo = 500000;  // microseconds per quarter note
  int64_t m_nSample = 0;      // samples played since the start (or the loop point)
  int64_t m_nNextSample = 0;
  int m_nChunkEvents = host::kMidiEventsPerChunk;  // events the current chunk may still send
  bool m_bChunkLooped = false;                     // the piece restarted in the current chunk
};

class cMidiMgr {
 public:
  ~cMidiMgr();
  void SetSlots(int n);
  void Clear();  // deletes every stream and empties the slots
  // Stops and deletes every stream, then plays the row's file on the slot.
  // 1 when playing (silently, without a synthesiser, where no music is
  // audible; or from its start as soon as a synthesiser still being made is
  // ready); 0 for a file that is not "mid", a missing SoundFont, or a file
  // without an image (which stays in its slot).
  int Play(int nSlot, const MIDIINFO* pRow, int bLoop);
  void StopAll(int bPause);
  cMidiStream* Get(int nSlot) const;
  // True (once, with the report line) when the slot's stream waited for a
  // synth whose SoundFont did not load: it never sounds, and is dropped.
  bool LostItsSynth(int nSlot);

 private:
  void DeleteStreams();
  void ReportNoSoundFont();
  std::vector<std::unique_ptr<cMidiStream>> m_vpStream;
  bool m_bReportedNoSoundFont = false;  // one report line; each request tries again
};
