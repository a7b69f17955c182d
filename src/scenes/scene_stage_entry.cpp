/*
 * Turns a stage name into a path, reads it through an installed loader and sets the starting
 * lives. LoadEntryStage builds the path with StageFolderPath and hands it to ReadStageFile, which
 * fails until SetStageFileLoader has run. LoadedStageName then takes the file name from the load
 * path kept in StageData.
 */
#include "scenes/scene_stage_entry.h"

#include "core/log.h"
#include "app/main_window.h"
#include "core/message_box.h"
#include "core/path.h"
#include "records/save_data.h"
#include "records/stage_data.h"
#include "records/system_data.h"
#include "ja_text.h"

namespace {
StageFileLoader gLoader = nullptr;
constexpr const char* kStageFolder = "data\\stg4\\";
}  // namespace

void SetStageFileLoader(StageFileLoader loader) { gLoader = loader; }

int ReadStageFile(const std::string& path, int bFindVersion) {
  if (!gLoader) {
    ReportLog("ReadStageFile : no stage loader for %s", PathForDisplay(path).c_str());
    return 0;
  }
  return gLoader(path, bFindVersion);
}

int LoadEntryStage(const std::string& path, int failSound) {
  if (ReadStageFile(StageFolderPath(path), 1)) return 1;
  if (failSound) RequestSound(failSound);
  ErrBoxf(ja::StageFileUnreadable, PathForDisplay(path).c_str());
  return 0;
}

std::string LoadedStageName() {
  std::string name = StageData.m_strLoadPath;
  PathStripDir(name);
  return name;
}

std::string StageFolderPath(const std::string& file) {
  std::string name = file;
  PathStripDir(name);  // Shift-JIS aware: a 0x5C trail byte is no separator
  // A name that the strip changed had a folder and is returned as given.
  if (name != file) return file;
  return kStageFolder + file;
}

void StartLives(int mode) {
  if (SystemData.m_vUnlimitedLives.At(mode)) {
    SaveData.m_nLifeStart = kUnlimitedLives;
    SaveData.m_nLife = kUnlimitedLives;
  } else {
    SaveData.m_nLifeStart = SystemData.m_vInitLives.At(mode);
    // Initial lives of 3 give m_nLifeStart 3 and m_nLife 2; the unlimited value above is stored
    // without the subtraction.
    SaveData.m_nLife = SaveData.m_nLifeStart - 1;
  }
}
