/*
 * Reports a failed read; call it before this thread's next open changes LastOpenResult.
 */
#include "records/read_error.h"

#include "app/log.h"
#include "app/text.h"
#include "ja_text.h"
#include "records/record.h"

void ReportReadError(const std::string& path) {
  std::string text;
  FormatStr(text, ja::ReadFailed, path.c_str());
  if (LastOpenResult().bTooNew) text += ja::TooNewVersion;
  ReportLogBox("%s", text.c_str());
}
