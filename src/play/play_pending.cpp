// The play scene's entry points into the parts of stage play that come with
// the shots, items, effects, pictures, message windows, combat, the stage end
// and the replays. Each does the least its caller needs until its part lands:
// nothing is drawn, nothing is hit, a defeated character simply leaves.
#include <algorithm>

#include "app/main_window.h"
#include "app/scene_mgr.h"
#include "draw/dd_blit.h"
#include "draw/dd_surface.h"
#include "play/play_draw.h"
#include "play/scene_stage.h"
#include "play/shot.h"
#include "play/stage_lists.h"
#include "records/save_data.h"
#include "records/system_data.h"

void cSceneStage::EnterRanking() { m_bRankEntered = 1; }

int cSceneStage::ClearStage() {
  switch (SceneMgr.m_nGenre) {
    case 0: return kSceneWorldMap;
    case 1: return kSceneStageSelect;
    default: return kSceneTitle;
  }
}

int cSceneStage::DefeatChara(cChara&) { return 0; }
int cSceneStage::SweepDefeated() {
  m_bHpChanged = 0;
  return 0;
}
void cSceneStage::EndStage() {}

void cSceneStage::ResetFollowFlags() {}
