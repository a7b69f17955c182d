#include "audio/ggs4_player.h"

#include <algorithm>
#include <string>

#include "core/log.h"
#include "core/path.h"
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
  m_pSynth.reset();
}

void cGgs4Player::Stop(int bPause) {
  MusicLock lock(MusicMutex());
  if (m_pSynth) m_pSynth->StopFile(bPause != 0);
}

int cGgs4Player::Play(int nSlot, const char* szFile, int bLoop, int nVolume) {
  MusicLock lock(MusicMutex());
  Stop(1);
  if (!m_pSynth || !szFile || GetFileExt(szFile) != "mid") return 0;
  m_nMasterVolume = MasterVolume(nVolume);
  m_pSynth->SetLevel(static_cast<float>(std::clamp(m_nMasterVolume, -127, 0) + 127) / 127.0f);
  std::string why;
  if (!m_pSynth->PlayFile(host::ResolvePath(szFile), bLoop != 0, &why)) {
    // Said once: the next pieces are likely refused alike.
    if (!m_bReportedRefusal) {
      m_bReportedRefusal = true;
      ReportLog("Midi : %s is not played: %s", PathForDisplay(szFile).c_str(), why.c_str());
    }
    return 0;
  }
  m_nPlaying = nSlot;
  return 1;
}
