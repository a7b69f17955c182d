#include "core/log.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>

#include "core/message_box.h"
#include "core/text.h"
#include "host/cp932.h"
#include "host/files.h"
#include "host/game_path.h"

namespace {

constexpr int kLineBuffer = 1024;  // ReportLogTrace/ReportLogBox: at most 1,023 bytes

std::mutex gLogMutex;  // logs are written from every thread
std::string gReportPath;  // host path
std::string gTracePath;   // game path, resolved at the first write
std::atomic<bool> gTraceEnabled{false};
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

std::string VFormatLine(const char* fmt, va_list ap) {
  char buf[kLineBuffer];
  int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
  if (n < 0) return std::string();
  return std::string(buf);
}

// Appends bytes to a file opened with `mode`; 0 when it cannot be opened or
// the bytes could not be written.
// Holds gLogMutex.
int WriteLocked(const std::string& hostPath, const std::string& cp932, const char* mode) {
  if (hostPath.empty()) return 0;
  FILE* fp = host::OpenRegularFileStream(hostPath, mode);
  if (!fp) return 0;
  std::fseek(fp, 0, SEEK_END);
  std::string bytes = ToDiskText(cp932);
  // A full disk shows only when the data reach it: the write and the close
  // both count, so a line that was not kept is not reported as written.
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), fp) == bytes.size();
  ok = std::fclose(fp) == 0 && ok;
  return ok ? 1 : 0;
}

// The report log must exist already: "rb+" never creates it.
int AppendReport(const std::string& cp932) {
  std::lock_guard<std::mutex> lock(gLogMutex);
  return WriteLocked(gReportPath, cp932, "rb+");
}

}  // namespace

int InitReportLog(const char* path) {
  std::lock_guard<std::mutex> lock(gLogMutex);
  gReportPath = host::ResolvePath(path ? path : "");
  if (gReportPath.empty()) return 0;
  FILE* fp = host::OpenRegularFileStream(gReportPath, "wb");
  host::InvalidatePathCache(gReportPath);
  if (!fp) return 0;
  std::fclose(fp);
  return 1;
}

int ReportLog(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string text = VStrFWhole(fmt, ap);
  va_end(ap);
  return AppendReport(text + "\n");
}

int ReportLogText(const std::string& text) { return AppendReport(text); }

int ReportLogOutOfMemory(const char* where) {
  // A fixed buffer and no conversion: ASCII reads the same in CP932 and UTF-8.
  char line[128];
  const int n = std::snprintf(line, sizeof line, "%s : out of memory\r\n", where ? where : "");
  if (n <= 0) return 0;
  const size_t size = std::min(static_cast<size_t>(n), sizeof line - 1);
  std::lock_guard<std::mutex> lock(gLogMutex);
  if (gReportPath.empty()) return 0;
  return host::AppendToRegularFile(gReportPath, line, size) ? 1 : 0;
}

int ReportLogTrace(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string text = VFormatLine(fmt, ap);
  va_end(ap);
  if (!AppendReport(text + "\n")) return 0;
  TraceLog(text.c_str());  // already formatted: a '%' stays as it is
  return 1;
}

int ReportLogBox(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string text = VFormatLine(fmt, ap);
  va_end(ap);
  if (!AppendReport(text + "\n")) return 0;
  TraceLog(text.c_str());
  ErrBox(text.c_str());
  return 1;
}

void InitTraceLog(int enable, const char* path) {
  std::lock_guard<std::mutex> lock(gLogMutex);
  gTraceEnabled.store(enable != 0);
  gTracePath = path ? path : "";
  gTraceStarted = false;
}

int TraceLogEnabled() { return gTraceEnabled.load() ? 1 : 0; }

int TraceLog(const char* text) {
  if (!gTraceEnabled.load()) return 0;
  std::lock_guard<std::mutex> lock(gLogMutex);
  std::string hostPath = host::ResolvePath(gTracePath);
  const char* mode = gTraceStarted ? "ab" : "wb";
  int ok = WriteLocked(hostPath, std::string(text ? text : "") + "\n", mode);
  if (ok && !gTraceStarted) host::InvalidatePathCache(hostPath);
  if (ok) gTraceStarted = true;
  return ok;
}

int TraceLogMsg(const char* text) { return TraceLog(text); }

namespace {
std::atomic<void (*)(const char*)> gTraceSink{nullptr};
}  // namespace

void SetTraceSink(void (*sink)(const char* text)) { gTraceSink.store(sink); }

int TraceLogv(const char* fmt, va_list ap) {
  if (void (*sink)(const char*) = gTraceSink.load()) {
    va_list copy;
    va_copy(copy, ap);
    sink(VStrFWhole(fmt, copy).c_str());
    va_end(copy);
  }
  if (!gTraceEnabled.load()) return 0;
  std::string text = VStrFWhole(fmt, ap);
  return TraceLog(text.c_str());
}

int TraceLogf(const char* fmt, ...) {
  if (!gTraceEnabled.load() && !gTraceSink.load()) return 0;
  va_list ap;
  va_start(ap, fmt);
  int r = TraceLogv(fmt, ap);
  va_end(ap);
  return r;
}
