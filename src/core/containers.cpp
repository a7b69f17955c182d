#include "core/containers.h"

#include <mutex>
#include <string>
#include <utility>

#include "core/exit_status.h"
#include "core/log.h"
#include "core/text.h"

namespace {
std::mutex gFirstBadMutex;
std::string gFirstBad;  // the first report not yet shown
}  // namespace

// Only reached on a bad index, so the checked access itself stays cheap.
void ReportBadIndex(char kind, int nIndex, int nCount, int nElemSize) {
  std::string text;
  FormatStr(text, "err %c[%d] ( %d , %d )", kind, nIndex, nCount, nElemSize);
  TraceLog(text.c_str());
  ReportLog("%s", text.c_str());
  {
    std::lock_guard<std::mutex> lock(gFirstBadMutex);
    if (gFirstBad.empty()) gFirstBad = text;
  }
  CloseOnError();
}

std::string TakeBadIndexReport() {
  std::lock_guard<std::mutex> lock(gFirstBadMutex);
  return std::exchange(gFirstBad, std::string());
}
