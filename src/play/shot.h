#pragma once
// A shot in play: a stage object fired by a character, owned by the play
// scene's shot list. Its movement, hits and drawing come with the shots.
#include "play/stage_obj.h"

class cShot : public cStageObj {
 public:
  cShot() = default;
  ~cShot() override = default;
};
