#include "audio/ggs4_player.h"

#include <algorithm>
#include <string>

#include "core/log.h"
#include "core/path.h"
#include "audio/midi_stream.h"
#include "audio/music_lock.h"
#include "audio/music_rows.h"
#include "host/fluid_synth.h"
#include "host/game_path.h"
#include "ja_text.h"

cGgs4Player::cGgs4Player() = default;
cGgs4Player::~cGgs4Player() { Close(); }

int cGgs4Player::MasterVolume(int nVolume) { return static_cast<int>(1.27 * nVolume) - 127; }

int cGgs4Player::Open() {
  MusicLock lock(MusicMutex());
  if (!host::GamePathExists(kGgsLibraryFile)) {
    TraceLog(ja::GgsNoDll);
    return 0;
  }
  if (!m_pSynth) m_pSynth = host::FluidSynthOut::Create();
  if (!m_pSynth) return 0;
  m_nPlaying = 0;
  m_nMasterVolume = 0;
  return 1;
}

void cGgs4Player::Close() {
  MusicLock lock(MusicMutex());
  m_pSynth.reset();  // leaves the mixer before the stream it steps goes
  m_pStream.reset();
}

void cGgs4Player::DropStream() {
  if (!m_pStream) return;
  if (m_pSynth) m_pSynth->SetClock(nullptr);
  m_pStream.reset();
}

void cGgs4Player::Stop(int bPause) {
  MusicLock lock(MusicMutex());
  if (m_pStream) m_pStream->Stop(bPause);
  if (m_pSynth) m_pSynth->StopFile(bPause != 0);
}

int cGgs4Player::Play(int nSlot, const char* szFile, int bLoop, int nVolume) {
  MusicLock lock(MusicMutex());
  Stop(1);
  if (!m_pSynth || !szFile || GetFileExt(szFile) != "mid") return 0;
  m_nMasterVolume = MasterVolume(nVolume);
  m_pSynth->SetLevel(static_cast<float>(std::clamp(m_nMasterVolume, -127, 0) + 127) / 127.0f);
  DropStream();
  auto refused = [&](const std::string& why) {
    // Said once: the next pieces are likely refused alike.
    if (!m_bReportedRefusal) {
      m_bReportedRefusal = true;
      ReportLog("Midi : %s is not played: %s", PathForDisplay(szFile).c_str(), why.c_str());
    }
    return 0;
  };
  // Our reader reads the file once, by its chunks, and what it read is all
  // either player gets: the file player is handed a clean copy that its
  // loader takes, never the file itself (a file its loader refuses it tries
  // again without end inside the rendering call). It sends every event that
  // falls due at once, and restarts a looping piece as often as it ends,
  // inside the rendering call: a piece it cannot take within a chunk's bound
  // (with room for its coarser clock: twice a chunk's span) goes to our
  // sequencer, and so does one timed in frames, which it cannot load. A file
  // our reader refuses reaches neither.
  auto piece = std::make_unique<cMidiStream>(szFile, true);
  if (!piece->HasImage()) return refused("the file cannot be read, or is no standard MIDI file we can read");
  if ((piece->GetDivision() & 0x8000) ||
      piece->ComesFasterThan(host::kMidiEventsPerChunk, 2 * host::kMixChunkFrames, bLoop != 0)) {
    m_pSynth->StopFile(false);
    piece->Open(m_pSynth.get());
    m_pSynth->SetClock(piece.get());
    piece->Play(bLoop);
    m_pStream = std::move(piece);
    m_nPlaying = nSlot;
    return 1;
  }
  std::string why;
  if (!m_pSynth->PlayFile(piece->PlayableCopy(), bLoop != 0, &why)) return refused(why);
  m_nPlaying = nSlot;
  return 1;
}
