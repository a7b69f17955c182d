#include "scenes/scene_factory.h"

#include <cstring>

#include "app/app_init.h"
#include "app/file_dlg.h"
#include "app/scene_mgr.h"
#include "draw/dd_font.h"
#include "play/scene_stage.h"
#include "records/replay_data.h"
#include "records/save_data.h"
#include "records/stage_data.h"
#include "records/stage_file.h"
#include "scenes/scene_option.h"
#include "scenes/scene_stage_entry.h"
#include "scenes/scene_stage_select.h"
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

// The three fonts in the project's face, the icon letters and centred
// characters of Font16, and the digit strips.
int CreateFonts(const char* face, int cacheMode2, int iconLetters, int centerChars) {
  InitFontInfos();
  for (FONTINFO& row : FontInfos) {
    std::strncpy(row.szFace, face ? face : "", sizeof row.szFace - 1);
    row.szFace[sizeof row.szFace - 1] = '\0';
    if (row.nCacheMode == 2) row.nCacheMode = cacheMode2;
  }
  DDInstallFontHooks();
  if (!DDCreateFonts(Fonts, FontInfos, 3)) return 0;
  Font16.m_bIcon = iconLetters;
  Font16.m_bCenter = centerChars;
  return DDCreateDigitSurfaces(DigitSurfaces, DigitSurfaceDefs, 3, Fonts, FontInfos);
}

}  // namespace

void InstallSceneFactory() {
  gSceneFactory.create = Create;
  gSceneFactory.available = nullptr;
  gSceneFactory.asPlayScene = [](cScene* scene) { return static_cast<cSceneStage*>(scene); };
  SetStageFileLoader(LoadOriginalStage);
  gAppInitHooks.startFromStageFile = StartFromStageFile;
  if (!gAppInitHooks.createFonts) gAppInitHooks.createFonts = CreateFonts;
  // The replay save's first proposal: the stage in play with its course.
  gFileDlgActions.proposeReplayName = [] {
    return MakeReplayFileName(SaveData.m_strStageFile, SaveData.m_bCourse, SaveData.m_nCourseA, SaveData.m_nCourseB);
  };
}
