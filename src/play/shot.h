#pragma once
// A shot in play: a stage object fired by a character, owned by the play
// scene's shot list. Its movement, hits and drawing come with the shots.
#include <cstdint>
#include <vector>

#include "play/stage_obj.h"
#include "records/ed_shot.h"

class cChara;

class cShot : public cStageObj {
 public:
  cShot() = default;
  ~cShot() override = default;

  // What the hit pass reads and writes.
  int m_nOwnerSerial = 0;
  int m_bIsShot = 1;                     // 0 for a sword swing
  double m_HitRect[4] = {0, 0, 0, 0};    // left, top, right, bottom (world)
  std::vector<int> m_vHitSerials;        // serials of the characters already hit
  cEdShot m_Data;                        // the command's shot parameters
  cChara* m_lpTarget = nullptr;
  cChara* m_lpOwner = nullptr;
  int m_bDisabled = 0;
  int m_bOwnerTrigger = 0;
  int8_t m_nTriggerArg = 0;
};
