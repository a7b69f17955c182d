#include "records/user_file.h"

#include <mutex>
#include <set>

#include "core/ini_setting.h"
#include "core/log.h"
#include "core/path.h"
#include "core/text.h"
#include "host/files.h"
#include "host/game_path.h"
#include "ja_text.h"
#include "records/stage_file.h"

namespace {

// The user files reported unread in this run, by absolute host path (a game
// path means another file after a change of folder). Files are read on the
// game thread and the window thread.
std::mutex gMutex;
std::set<std::string> gUnread;

std::string UnreadKey(const char* path) {
  std::string host = host::ResolvePath(path ? path : "");
  if (!host.empty() && host[0] != '/') host = host::CurrentFolder() + "/" + host;
  return host;
}

// Enough names for every run the player will ever have; beyond them the file
// stays where it is and nothing is written over it.
constexpr int kMaxSetAsideNames = 999;

}  // namespace

std::string SetAsideName(const std::string& hostPath, int n) {
  std::string name = hostPath + ".set-aside";
  if (n > 1) {
    name += '-';
    name += std::to_string(n);
  }
  return name;
}

std::string UnreadUserFileText(const char* path, bool bTooNew) {
  std::string text = StrF(ja::ReadFailed, PathForDisplay(path ? path : "").c_str());
  if (bTooNew) text += ja::TooNewVersion;
  return text;
}

std::string UnsavedUserFileText(const char* path) {
  return StrF(IniSetting.English ? "%s could not be saved.\nWhatever was saved there before is kept as it was."
                                 : ja::SaveFailed,
              PathForDisplay(path ? path : "").c_str());
}

void ReportUnsavedUserFile(const char* path) {
  const std::string text = UnsavedUserFileText(path);
  ReportLog("%s", text.c_str());
  StageErrorBox(text);
}

void ReportUnreadUserFile(const char* path, bool bTooNew) {
  {
    std::lock_guard<std::mutex> lock(gMutex);
    if (!gUnread.insert(UnreadKey(path)).second) return;
  }
  ReportLog("%s", UnreadUserFileText(path, bTooNew).c_str());
}

int LoadUserFile(cRecord& rec, const char* path, const cLoadEnv* env) {
  if (rec.LoadFromFile(path, env)) return 1;
  const cOpenResult& result = LastOpenResult();
  if (!result.bMissing) ReportUnreadUserFile(path, result.bTooNew);
  return 0;
}

bool SetAsideUnreadUserFile(const char* path, cRecord& probe) {
  const std::string gamePath = path ? path : "";
  const std::string key = UnreadKey(path);
  bool bUnread = false;
  {
    std::lock_guard<std::mutex> lock(gMutex);
    bUnread = gUnread.count(key) != 0;
  }
  // A file reported unread goes aside without a second look (keeping a file
  // loses nothing); any other is read now, as it may be one this run never read.
  if (!bUnread && !LoadUserFile(probe, path)) bUnread = !LastOpenResult().bMissing;
  if (!bUnread) return true;

  const std::string from = host::ResolvePath(gamePath);
  if (from.empty()) return false;
  for (int n = 1; n <= kMaxSetAsideNames; ++n) {
    const host::RenameResult result = host::RenameNoReplace(from, SetAsideName(from, n));
    if (result == host::RenameResult::kExists) continue;
    if (result == host::RenameResult::kFailed) break;
    {
      std::lock_guard<std::mutex> lock(gMutex);
      gUnread.erase(key);
    }
    if (result == host::RenameResult::kNoSource) return true;  // gone meanwhile: nothing to keep
    host::InvalidatePathCache(from);
    ReportLog("%s was kept as %s; a new one is written in its place", PathForDisplay(gamePath).c_str(),
              PathForDisplay(SetAsideName(gamePath, n)).c_str());
    return true;
  }
  ReportLog("%s could not be kept aside, so it is not written over", PathForDisplay(gamePath).c_str());
  return false;
}
