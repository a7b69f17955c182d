// The per-frame reset of the screen-follow flags waits for the flags
// themselves, which come with the character drawing that reads them.
#include "play/scene_stage.h"

void cSceneStage::ResetFollowFlags() {}
