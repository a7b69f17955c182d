#include "records/project_load.h"

#include "core/log.h"
#include "ja_text.h"
#include "records/database.h"
#include "records/project_paths.h"
#include "records/system_data.h"

int LoadProjectData(cLoadEnv& env) {
  if (!CreateDefaultData()) {
    ReportLogBox("%s", ja::DataFolderCreateFailed);
    return 0;
  }
  CreateProjectFolders();
  if (!LoadAndPrepareDatabase()) return 0;
  Database.FillLoadEnv(env);
  const char* path = DataPathTable[kPathSystem];
  if (!SystemData.LoadFromFile(path, &env)) {
    std::string text;
    FormatStr(text, ja::SystemLoadFailed, path);
    ReportLogBox("%s", text.c_str());
    return 0;
  }
  env.bKeepTestFlows = SystemData.m_bKeepTestFlows != 0;
  return 1;
}
