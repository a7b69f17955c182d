#include "records/stage_file.h"

#include <mutex>

#include "app/log.h"
#include "app/text.h"
#include "ja_text.h"
#include "records/record.h"

namespace {
std::mutex gSinkMutex;
std::function<void(const std::string&)> gBoxSink;
}  // namespace

void StageErrorBox(const std::string& text) {
  std::function<void(const std::string&)> sink;
  {
    std::lock_guard<std::mutex> lock(gSinkMutex);
    sink = gBoxSink;
  }
  if (sink) sink(text);
  else ReportLog("%s", text.c_str());
}

void SetStageErrorBoxSink(std::function<void(const std::string&)> sink) {
  std::lock_guard<std::mutex> lock(gSinkMutex);
  gBoxSink = std::move(sink);
}

void ReportReadError(const char* path) {
  std::string text = StrF(ja::ReadFailed, path);
  if (LastOpenResult().bTooNew) text += ja::TooNewVersion;
  ReportLog("%s", text.c_str());
  StageErrorBox(text);
}
