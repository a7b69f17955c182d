#include "scenes/scene_stage_entry.h"

#include "app/main_window.h"
#include "app/message_box.h"
#include "app/path.h"
#include "records/stage_data.h"
#include "ja_text.h"

namespace {
StageFileLoader gLoader = nullptr;
constexpr const char* kStageFolder = "data\\stg4\\";
}  // namespace

void SetEntryStageLoader(StageFileLoader loader) { gLoader = loader; }

int LoadEntryStage(const std::string& path, int failSound) {
  if (gLoader && gLoader(StageFolderPath(path), 1)) return 1;
  if (failSound) RequestSound(failSound);
  ErrBoxf(ja::StageFileUnreadable, path.c_str());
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
  if (name != file) return file;
  return kStageFolder + file;
}
