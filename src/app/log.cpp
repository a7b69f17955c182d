/*
 * Keeps a report log and a trace log on disk, with one mutex over their paths and flags. A
 * formatted line is built before the lock is taken, then converted and appended by AppendLine,
 * which opens and closes the file for that one line. InitReportLog has to create the report file
 * before ReportLog can add to it, while the trace file is created by the first line after
 * InitTraceLog.
 */
#include "app/log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

#include "host/cp932.h"

namespace {

std::mutex gLogMutex;  // logs are written from every thread
std::string gReportPath;
std::string gTracePath;
bool gTraceEnabled = false;
bool gTraceStarted = false;

// CP932 text to the bytes on disk: UTF-8, every LF as CR LF.
std::string ToDiskText(const std::string& cp932) {
  std::string utf8 = host::Cp932ToUtf8(cp932);
  std::string out;
  out.reserve(utf8.size() + 8);
  for (char c : utf8) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::string VFormatUnlimited(const char* fmt, va_list ap) {
  va_list copy;
  va_copy(copy, ap);
  // This pass only measures, on a copy, because vsnprintf uses up its va_list and the second pass
  // still needs ap.
  int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  if (n < 0) return std::string();
  std::string s(static_cast<size_t>(n) + 1, '\0');
  std::vsnprintf(s.data(), s.size(), fmt, ap);
  s.resize(static_cast<size_t>(n));
  return s;
}

// Appends one line to an existing file; 0 when it cannot be opened.
int AppendLine(const std::string& path, const std::string& text, const char* mode) {
  if (path.empty()) return 0;
  FILE* fp = std::fopen(path.c_str(), mode);
  if (!fp) return 0;
  std::fseek(fp, 0, SEEK_END);
  std::string bytes = ToDiskText(text + "\n");
  std::fwrite(bytes.data(), 1, bytes.size(), fp);
  std::fclose(fp);
  return 1;
}

}  // namespace

int InitReportLog(const char* path) {
  std::lock_guard<std::mutex> lock(gLogMutex);
  gReportPath = path ? path : "";
  FILE* fp = std::fopen(gReportPath.c_str(), "wb");
  if (!fp) return 0;
  std::fclose(fp);
  return 1;
}

int ReportLog(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string text = VFormatUnlimited(fmt, ap);
  va_end(ap);
  std::lock_guard<std::mutex> lock(gLogMutex);
  // "rb+" opens only an existing file and starts at its beginning, so the seek in AppendLine is
  // what keeps earlier lines.
  return AppendLine(gReportPath, text, "rb+");
}

void InitTraceLog(int enable, const char* path) {
  std::lock_guard<std::mutex> lock(gLogMutex);
  gTraceEnabled = enable != 0;
  gTracePath = path ? path : "";
  gTraceStarted = false;
}

int TraceLog(const char* text) {
  std::lock_guard<std::mutex> lock(gLogMutex);
  if (!gTraceEnabled) return 0;
  const char* mode = gTraceStarted ? "ab" : "wb";
  gTraceStarted = true;
  return AppendLine(gTracePath, text ? text : "", mode);
}

int TraceLogf(const char* fmt, ...) {
  {
    // The lock ends with this block: TraceLog takes the same non-recursive mutex and would
    // deadlock.
    std::lock_guard<std::mutex> lock(gLogMutex);
    if (!gTraceEnabled) return 0;
  }
  va_list ap;
  va_start(ap, fmt);
  std::string text = VFormatUnlimited(fmt, ap);
  va_end(ap);
  return TraceLog(text.c_str());
}
