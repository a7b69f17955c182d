#pragma once
// The background-music manager: a table of pieces by index, each with an OGG
// row and a MIDI row, played by the player that the file's extension picks.
// The window thread calls SetFile and Play for music requests (WM_USER+6);
// the option scene calls Init and Release from the game thread. Every entry
// point takes the music lock.
#include <vector>

#include "audio/ggs4_player.h"
#include "audio/midi_stream.h"
#include "audio/music_rows.h"
#include "audio/ogg_player.h"

class cBgm {
 public:
  cBgm();
  ~cBgm();

  int Init(int nSlots, OGGINFO* pOggRows, MIDIINFO* pMidiRows, int nCount);
  int SetSlots(int nSlots);
  // 1 when the extension decided the player ("mid"/"MID" or "ogg"/"OGG").
  int SetFile(int nIndex, const char* szFile, int nVolume);
  // 1 when playing (or when nothing had to be done), 0 when nothing could
  // start; then nothing plays and the next request for the piece tries again.
  int Play(int nSlot, int nIndex, int bLoop, int bPauseOther, int bForce);
  void Stop();
  int Release();

  int m_bOpen = 0;
  cOggPlayer m_Ogg;
  OGGINFO* m_pOggRows = nullptr;
  int m_bUseGgs = 0;
  cGgs4Player m_Ggs;
  cMidiMgr m_Midi;
  MIDIINFO* m_pMidiRows = nullptr;
  int m_nCurrent = -1;
  std::vector<int> m_vKind;       // per piece: 0 try OGG then MIDI, 1 OGG, 2 MIDI
  std::vector<int> m_vSlotState;  // per player slot: 0 nothing, 1 OGG, 2 MIDI

 private:
  void StopMidi(int bPause);
  void ForgetMidiWithoutSynth();
  bool HasPiece(int nIndex) const;
};

extern cBgm Bgm;
