#include "scenes/scene_factory.h"

#include "app/app_init.h"
#include "app/file_dlg.h"
#include "app/scene_mgr.h"
#include "draw/dd_prepare.h"
#include "draw/dd_services.h"
#include "app/name_dlg.h"
#include "play/play_hooks.h"
#include "play/replay_play.h"
#include "play/scene_stage.h"
#include "scenes/ranking_view.h"
#include "records/ranking_data.h"
#include "records/replay_data.h"
#include "records/save_data.h"
#include "records/stage_data.h"
#include "records/stage_file.h"
#include "scenes/scene_option.h"
#include "scenes/scene_stage_entry.h"
#include "scenes/scene_stage_select.h"
#include "scenes/scene_surfaces.h"
#include "scenes/scene_title.h"
#include "scenes/scene_world_map.h"
#include "scenes/scene_world_menu.h"

namespace {

cScene* Create(int id) {
  switch (id) {
    case kSceneTitle: return new cSceneTitle;
    case kSceneWorldMap: return new cSceneWorldMap;
    case kSceneWorldMenu: return new cSceneWorldMenu;
    case kSceneStageSelect: return new cSceneStageSelect;
    case kSceneOption: return new cSceneOption;
    case kSceneStage: return new cSceneStage;
    default: return nullptr;
  }
}

int LoadOriginalStage(const std::string& path, int bFindVersion) {
  return LoadStageFile(path.c_str(), bFindVersion, &StageData_Org, &ProjectEnv);
}

}  // namespace

void PrepareSceneEntry(int id) {
  std::vector<DDPictureOrder> orders;
  switch (id) {
    case kSceneTitle: cSceneTitle::AddPictureOrders(orders); break;
    case kSceneWorldMap: cSceneWorldMap::AddPictureOrders(orders); break;
    case kSceneWorldMenu: cSceneWorldMenu::AddPictureOrders(orders); break;
    case kSceneStageSelect: cSceneStageSelect::AddPictureOrders(orders); break;
    case kSceneOption: cSceneOption::AddPictureOrders(orders); break;
    // Entered again from itself, the play scene loads only the backgrounds.
    case kSceneStage: AddPlayPictureOrders(orders, SceneMgr.m_nScene == kSceneStage); break;
    default: return;
  }
  DDPreparePictures(std::move(orders));
}

void InstallSceneFactory() {
  gSceneFactory.create = Create;
  gSceneFactory.available = nullptr;
  gSceneFactory.asPlayScene = [](cScene* scene) { return static_cast<cSceneStage*>(scene); };
  gPlayHooks.drawRankingScreen = DrawRankingScreen;
  gPlayHooks.drawRankingTable = [](DDSURFACEDATA* sd, int x, int y, int kind, int cursor) {
    DrawRanking(RankingData, sd, x, y, kind, cursor);
  };
  gPlayHooks.prepareScene = PrepareSceneEntry;
  DDAddSurfaceOwner(RestoreSurfMenu);
  SetStageFileLoader(LoadOriginalStage);
  gAppInitHooks.startFromStageFile = StartFromStageFile;
  gAppInitHooks.titlePictureFiles = cSceneTitle::PictureFiles;
  gFileDlgActions.loadReplay = LoadReplayForPlayback;
  gFileDlgActions.saveReplay = SaveAttemptReplay;
  gPlaySceneRankName = [](cSceneStage* scene) { return &scene->m_strRankName; };
  // The replay save's first proposal: the stage in play with its course,
  // named as the save record keeps it, cut before its part number ("c01."
  // for "c01-1.stg4_816"). Every part of a stage then proposes the same
  // name; the time in the name and the numbering keep the files apart.
  gFileDlgActions.proposeReplayName = [] {
    return MakeReplayFileName(SaveData.m_strStageFile, SaveData.m_bCourse, SaveData.m_nCourseA, SaveData.m_nCourseB);
  };
}
