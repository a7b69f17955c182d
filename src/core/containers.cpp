#include "core/containers.h"

#include <string>

#include "core/exit_status.h"
#include "core/log.h"
#include "core/text.h"

// Only reached on a bad index, so the checked access itself stays cheap.
void ReportBadIndex(char kind, int nIndex, int nCount, int nElemSize) {
  std::string text;
  FormatStr(text, "err %c[%d] ( %d , %d )", kind, nIndex, nCount, nElemSize);
  TraceLog(text.c_str());
  ReportLog("%s", text.c_str());
  CloseOnError();
}
