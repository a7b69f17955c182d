/*
 * Runs the project's start-up loads as a chain that ends at the first failure. `env` carries
 * results forward: database facts go in first, then the test-flow switch and, through a separate
 * call, the common palette's lists.
 */
#include "records/project_load.h"

#include "core/log.h"
#include "core/path.h"
#include "ja_text.h"
#include "records/database.h"
#include "records/palette_data.h"
#include "records/project_paths.h"
#include "records/save_data.h"
#include "records/stage_data.h"
#include "records/system_data.h"

int LoadProjectRecords(cLoadEnv& env, std::string& message) {
  if (!LoadAndPrepareDatabase()) {
    message = ja::DatabaseLoadFailed;
    return 0;
  }
  // Has to precede the System.dat read, which is handed `env`.
  Database.FillLoadEnv(env);
  const char* path = DataPathTable[kPathSystem];
  if (!SystemData.LoadFromFile(path, &env)) {
    FormatStr(message, ja::SystemLoadFailed, PathForDisplay(path).c_str());
    ReportLogBox("%s", message.c_str());
    return 0;
  }
  env.bKeepTestFlows = SystemData.m_bKeepTestFlows != 0;
  FillSaveRules(SaveRules, SystemData);
  return 1;
}

int LoadProjectData(cLoadEnv& env) {
  if (!CreateDefaultData()) {
    ReportLogBox("%s", ja::DataFolderCreateFailed);
    return 0;
  }
  CreateProjectFolders();
  std::string message;
  return LoadProjectRecords(env, message);
}

int LoadCommonPalette(cPaletteData& palette, cLoadEnv& env) {
  // At start-up the stage in play is the default stage, one entry in each
  // palette list: kind-2 references of the common palette resolve against it.
  cLoadEnv e = env;
  // Done on the copy and only when all three lists are null, so a stage already set is kept and
  // the caller's `env` gains nothing but the palette below.
  if (!e.stage.pBlocks && !e.stage.pCharas && !e.stage.pItems)
    e.stage = {&StageData.m_vPalBlocks, &StageData.m_vPalCharas, &StageData.m_vPalItems};
  const char* path = DataPathTable[kPathCommonPalette];
  if (!palette.LoadFromFile(path, &e)) {
    ReportLogBox(ja::DataLoadFailed, PathForDisplay(path).c_str());
    return 0;
  }
  env.common = palette.Lists();
  return 1;
}
