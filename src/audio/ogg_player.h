#pragma once
// The OGG player slots of the music manager: one decoder object per slot,
// streaming into the mixer.
#include <memory>
#include <vector>

#include "audio/music_rows.h"
#include "host/ogg_stream.h"

class cOggPlayer {
 public:
  cOggPlayer() = default;
  ~cOggPlayer() { Release(); }

  // The decoder is part of the program, so this always succeeds.
  int Init();
  int Create(int n);
  // 1 when the row's file plays on the slot. A null row or an empty name
  // changes nothing and gives 0; a file that does not load stops the music.
  int Play(int nSlot, const OGGINFO* pRow, int bLoop, int nVolume);
  void Stop();
  void SetVolume(int nSlot, float fVolume);
  void Release();

  int GetCurrent() const { return m_nCurrent; }
  host::OggStream* GetSlot(int nSlot) const;

 private:
  std::vector<std::unique_ptr<host::OggStream>> m_vpPlayer;
  int m_nNum = 0;
  int m_nCurrent = -1;
};

inline constexpr int kOggLoopForever = 2147483647;
