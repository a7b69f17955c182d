/*
 * Plays a piece through the OGG player or a MIDI player and quiets the other kind once one has
 * started. Init settles the MIDI side until Release: m_Ggs if it opens, otherwise m_Midi. SetFile
 * then records each piece's kind, which Play reads to choose the player. The rows are the caller's
 * arrays and must outlive their use here. The mutex has to be recursive, since Init calls SetSlots
 * with it held.
 */
#include "audio/bgm.h"

#include "audio/music_lock.h"
#include "host/audio_device.h"
#include "host/fluid_synth.h"

cBgm Bgm;

std::recursive_mutex& MusicMutex() {
  static auto* mutex = new std::recursive_mutex;  // outlives the static Bgm
  return *mutex;
}

cBgm::cBgm() = default;

cBgm::~cBgm() { Release(); }

bool cBgm::HasPiece(int nIndex) const {
  return nIndex >= 0 && static_cast<size_t>(nIndex) < m_vKind.size() && m_pOggRows && m_pMidiRows;
}

int cBgm::Init(int nSlots, OGGINFO* pOggRows, MIDIINFO* pMidiRows, int nCount) {
  MusicLock lock(MusicMutex());
  // Set before anything can fail, so that Release still closes the MIDI side after Init has
  // returned 0.
  m_bOpen = 1;
  if (m_Ggs.Open()) {
    m_bUseGgs = 1;
  } else {
    m_bUseGgs = 0;
    m_Midi.Clear();
    // The own MIDI player's synth loads its SoundFont off the frame path, and
    // only for music that someone can hear or that is being recorded.
    if (host::MusicAudible()) host::PrepareSequencerSynth();
  }
  if (!m_Ogg.Init()) return 0;  // the tables stay empty; Play and SetFile check them
  SetSlots(nSlots);
  m_pOggRows = pOggRows;
  m_pMidiRows = pMidiRows;
  m_vKind.assign(static_cast<size_t>(nCount > 0 ? nCount : 0), 0);
  return 1;
}

int cBgm::SetSlots(int nSlots) {
  MusicLock lock(MusicMutex());
  if (nSlots < 0) nSlots = 0;
  if (!m_bUseGgs) m_Midi.SetSlots(nSlots);
  m_Ogg.Create(nSlots);
  // Each slot is marked as holding nothing, whatever it held before.
  m_vSlotState.assign(static_cast<size_t>(nSlots), 0);
  return 1;
}

int cBgm::SetFile(int nIndex, const char* szFile, int nVolume) {
  MusicLock lock(MusicMutex());
  if (!m_bOpen || !HasPiece(nIndex)) return 0;
  const std::string file = szFile ? szFile : "";
  OGGINFO& ogg = m_pOggRows[nIndex];
  MIDIINFO& midi = m_pMidiRows[nIndex];
  int& kind = m_vKind[static_cast<size_t>(nIndex)];
  const std::string ext = GetFileExt(file);
  if (ext.empty()) {
    ogg.strFile.clear();
    ogg.nVolume = 0;
    midi.strFile.clear();
    midi.nVolume = 0;
    kind = 0;
    return 0;
  }
  if (ext == "mid" || ext == "MID") {
    midi.strFile = ChangeFileExt(file, "mid");
    midi.nVolume = nVolume;
    kind = 2;
    return 1;
  }
  if (ext == "ogg" || ext == "OGG") {
    ogg.strFile = file;
    ogg.nVolume = nVolume;
    kind = 1;
    return 1;
  }
  // Any other extension, "Mid" included, leaves the player open: both rows get the name, and Play
  // tries OGG first, then MIDI. The 0 returned here does not mean that the piece was refused.
  ogg.strFile = file;
  ogg.nVolume = nVolume;
  midi.strFile = file;
  midi.nVolume = nVolume;
  kind = 0;
  return 0;
}

void cBgm::StopMidi(int bPause) {
  if (m_bUseGgs) {
    m_Ggs.Stop(bPause);
  } else {
    m_Midi.StopAll(bPause);
  }
}

// A MIDI piece that was answered as playing while its synth was still being
// made, whose SoundFont then did not load: it never started, so the manager
// holds nothing, as when the piece failed at once.
void cBgm::ForgetMidiWithoutSynth() {
  if (m_bUseGgs) return;
  for (size_t i = 0; i < m_vSlotState.size(); ++i) {
    if (m_vSlotState[i] == 2 && m_Midi.LostItsSynth(static_cast<int>(i))) {
      m_vSlotState[i] = 0;
      // Without this, Play would take the lost piece for the current one and answer 1 without
      // starting it.
      m_nCurrent = -1;
    }
  }
}

int cBgm::Play(int nSlot, int nIndex, int bLoop, int bPauseOther, int bForce) {
  MusicLock lock(MusicMutex());
  if (!m_bOpen) return 1;
  // Has to come before the comparison with m_nCurrent, which it may reset.
  ForgetMidiWithoutSynth();
  if (nIndex == m_nCurrent && !bForce) return 1;
  if (!HasPiece(nIndex) || nSlot < 0 || static_cast<size_t>(nSlot) >= m_vSlotState.size()) return 0;
  m_nCurrent = nIndex;
  const int kind = m_vKind[static_cast<size_t>(nIndex)];
  int& state = m_vSlotState[static_cast<size_t>(nSlot)];
  const OGGINFO& ogg = m_pOggRows[nIndex];
  const MIDIINFO& midi = m_pMidiRows[nIndex];
  if (kind == 1 || kind == 0) {
    if (m_Ogg.Play(nSlot, &ogg, bLoop, ogg.nVolume)) {
      state = 1;
      // Only a piece of kind 0 passes on the caller's wish to pause the MIDI side; a piece known
      // to be OGG passes 0.
      StopMidi(kind == 0 ? bPauseOther : 0);
      return 1;
    }
  }
  // A piece of kind 0 gets here only after the OGG player has turned it down; one of kind 1 goes
  // straight to the failure path.
  if (kind == 2 || kind == 0) {
    const int ok = m_bUseGgs ? m_Ggs.Play(nSlot, midi.strFile.c_str(), bLoop, midi.nVolume)
                             : m_Midi.Play(nSlot, &midi, bLoop);
    if (ok) {
      state = 2;
      m_Ogg.Stop();
      return 1;
    }
  }
  // Both players are stopped, so an earlier piece does not play on in place of the one that
  // failed.
  state = 0;
  m_nCurrent = -1;
  m_Ogg.Stop();
  StopMidi(0);
  return 0;
}

void cBgm::Stop() {
  MusicLock lock(MusicMutex());
  if (!m_bOpen) return;
  StopMidi(0);
  m_Ogg.Stop();
}

// A second call finds m_bOpen clear and returns 0, so the destructor does nothing more after an
// explicit Release. m_vKind and the row pointers keep their values; it is m_bOpen that holds off
// SetFile and Play until the next Init.
int cBgm::Release() {
  MusicLock lock(MusicMutex());
  if (!m_bOpen) return 0;
  m_Ogg.Release();
  if (m_bUseGgs) {
    m_Ggs.Close();
  } else {
    m_Midi.Clear();
  }
  m_bUseGgs = 0;
  m_nCurrent = -1;
  m_vSlotState.clear();
  m_bOpen = 0;
  return 1;
}
