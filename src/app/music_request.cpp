#include "app/music_request.h"

#include "audio/bgm.h"
#include "records/database.h"
#include "records/save_data.h"
#include "records/system_data.h"

void ServeMusicRequest(uintptr_t kind, intptr_t lParam) {
  // Every table access is the checked one: a bad index reports, closes the
  // program and uses entry 0.
  if (kind <= 3) {
    int k = static_cast<int>(kind);
    int id = SystemData.m_vMusic.At(k);
    if (id == 0) {
      Bgm.Stop();
      return;
    }
    const cBgmDef& def = Database.m_vBgm.At(id);
    Bgm.SetFile(k, def.m_strFile.c_str(), def.m_nVolume);
    Bgm.Play(0, k, SystemData.m_vMusicLoop.At(k), 0, 1);
    return;
  }
  if (kind == 4) {
    int row = static_cast<int>(lParam);
    SaveData.m_nBgm = row;
    const cBgmDef& def = Database.m_vBgm.At(row);
    Bgm.SetFile(4, def.m_strFile.c_str(), def.m_nVolume);
    if (row == 0)
      Bgm.Stop();
    else
      Bgm.Play(0, 4, SaveData.m_bBgmLoop, 0, 1);
  }
}
