/*
 * Plays one OGG file at a time over a set of decoder slots, with m_nCurrent naming the playing
 * slot or -1. Create must come before Play, because without slots GetSlot gives null and Play
 * returns 0. Play calls Stop and SetVolume while holding the music lock, which works because that
 * mutex is recursive.
 */
#include "audio/ogg_player.h"

#include "audio/music_lock.h"
#include "host/game_path.h"

int cOggPlayer::Init() { return 1; }

int cOggPlayer::Create(int n) {
  MusicLock lock(MusicMutex());
  m_vpPlayer.clear();
  m_nNum = n > 0 ? n : 0;
  for (int i = 0; i < m_nNum; ++i) m_vpPlayer.push_back(std::make_unique<host::OggStream>());
  m_nCurrent = -1;
  return 1;
}

host::OggStream* cOggPlayer::GetSlot(int nSlot) const {
  if (nSlot < 0 || nSlot >= m_nNum || static_cast<size_t>(nSlot) >= m_vpPlayer.size()) return nullptr;
  return m_vpPlayer[static_cast<size_t>(nSlot)].get();
}

int cOggPlayer::Play(int nSlot, const OGGINFO* pRow, int bLoop, int nVolume) {
  MusicLock lock(MusicMutex());
  if (!pRow || pRow->strFile.empty()) return 0;
  // The old music ends before the slot is checked, so a bad slot number silences it too.
  Stop();
  host::OggStream* player = GetSlot(nSlot);
  if (!player) return 0;
  player->Reset();
  if (!player->Load(host::ResolvePath(pRow->strFile))) {
    m_nCurrent = -1;
    return 0;
  }
  // 75 gives a gain of 0.75; 100 or more sets none here.
  if (nVolume < 100) SetVolume(nSlot, static_cast<float>(nVolume * 0.01));
  if (!player->Play(bLoop ? kOggLoopForever : 0)) {
    m_nCurrent = -1;
    return 0;
  }
  m_nCurrent = nSlot;
  return 1;
}

void cOggPlayer::Stop() {
  MusicLock lock(MusicMutex());
  if (host::OggStream* p = GetSlot(m_nCurrent)) p->Stop();
  m_nCurrent = -1;
}

void cOggPlayer::SetVolume(int nSlot, float fVolume) {
  MusicLock lock(MusicMutex());
  if (host::OggStream* p = GetSlot(nSlot)) p->SetGain(fVolume);
}

void cOggPlayer::Release() {
  MusicLock lock(MusicMutex());
  m_vpPlayer.clear();
  m_nNum = 0;
  m_nCurrent = -1;
}
