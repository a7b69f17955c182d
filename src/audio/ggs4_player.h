#pragma once
// The optional MIDI library's player, standing on FluidSynth's own file
// player. It counts as present only when the library's file lies in the game
// folder (it is never loaded) and a SoundFont loads; otherwise the music
// manager uses the program's own MIDI player. The file player plays a clean
// copy of the piece as our own reader read it. A piece whose events come
// faster than the file player may take within one rendered chunk (or a
// looping piece shorter than that span), or one timed in frames, plays
// through the program's own sequencer on the same synthesiser instead,
// which carries the rest over.
#include <memory>

class cMidiStream;

namespace host {
class FluidSynthOut;
}

inline constexpr char kGgsLibraryFile[] = "GuruGuruSMF4.dll";

class cGgs4Player {
 public:
  cGgs4Player();
  ~cGgs4Player();

  int Open();
  void Close();
  void Stop(int bPause);
  // 1 when the file plays; the file must end in exactly "mid".
  int Play(int nSlot, const char* szFile, int bLoop, int nVolume);

  int m_nPlaying = 0;       // the list number playing
  int m_nMasterVolume = 0;  // -127..0 for 0..100 percent

  // trunc(1.27 × volume) − 127.
  static int MasterVolume(int nVolume);

 private:
  void DropStream();

  std::unique_ptr<host::FluidSynthOut> m_pSynth;
  std::unique_ptr<cMidiStream> m_pStream;  // the piece playing through our own sequencer
  bool m_bReportedRefusal = false;  // one report line for a song the library refuses
};
