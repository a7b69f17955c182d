/*
 * Gathers facts about the machine from the host layer and sends them to the report log as lines of
 * text. ReportSystem builds its whole block first and hands it over in one call, while
 * ReportDisplay takes its text from a function that SetDisplayReport installed earlier. Names and
 * versions arrive from the host as UTF-8 and go through ToCp932 before they enter a line.
 */
#include "app/sysreport.h"

#include <climits>
#include <mutex>

#include "core/log.h"
#include "core/text.h"
#include "draw/dd_context.h"
#include "host/cp932.h"
#include "host/game_path.h"
#include "host/sysinfo.h"
#include "host/window.h"

namespace {

// Held for each read and write of gDisplayReport, so a report cannot copy the function while it is
// being replaced.
std::mutex gDisplayMutex;
std::function<std::string(int)> gDisplayReport;

// UTF-8 facts for a CP932 line; characters CP932 cannot hold become '?'.
std::string ToCp932(const std::string& utf8) {
  std::string out;
  if (host::Utf8ToCp932(utf8, out)) return out;
  out.clear();
  for (unsigned char c : utf8) {
    // The whole text is redone here, so non-ASCII characters that CP932 could hold also become
    // '?'. Continuation bytes (0x80..0xBF) are dropped, so a three-byte character gives one '?'
    // and not three.
    if (c < 0x80) out += static_cast<char>(c);
    else if (c >= 0xC0) out += '?';
  }
  return out;
}

constexpr double kMB = 1048576.0;

}  // namespace

int ReportSystem() {
  std::string os;
  GetOSVersion(&os, nullptr, nullptr);
  CpuInfo cpu;
  GetCpuInfo(cpu);
  host::MemoryFacts mem = host::ReadMemoryFacts();
  std::string text;
  AppendFormat(text, "OS : %s\n", os.c_str());
  // The clock is in Hz and printed in whole MHz, cut and not rounded: 2,999,500,000 gives 2999.
  AppendFormat(text, "CPU : %s %s %d\n", cpu.vendor.c_str(), cpu.brand.c_str(), static_cast<int>(cpu.clock * 1e-6));
  AppendFormat(text, "Mem Total : %.3fMB\n", static_cast<double>(mem.totalPhys) / kMB);
  AppendFormat(text, "Mem Free : %3.fMB\n", static_cast<double>(mem.availPhys) / kMB);
  AppendFormat(text, "Vir Total : %.3fMB\n", static_cast<double>(mem.totalVirtual) / kMB);
  AppendFormat(text, "Vir Free : %3.fMB\n", static_cast<double>(mem.availVirtual) / kMB);
  AppendFormat(text, "HD Free : %3.fMB\n", GetDiskFreeBytes(nullptr) / kMB);
  return ReportLogText(text);
}

void SetDisplayReport(std::function<std::string(int full)> report) {
  std::lock_guard<std::mutex> lock(gDisplayMutex);
  gDisplayReport = std::move(report);
}

int ReportDisplay(int full) {
  // The function is copied under the lock and called after it is released, so it may itself call
  // SetDisplayReport without a deadlock. With none installed, an empty text still goes to the log,
  // whose result is returned.
  std::function<std::string(int)> report;
  {
    std::lock_guard<std::mutex> lock(gDisplayMutex);
    report = gDisplayReport;
  }
  return ReportLogText(report ? report(full) : std::string());
}

std::string DisplayReportText(int /*full*/) {
  std::string text = bScreenWindow ? "Mode : Window\n" : "Mode : Fullscreen\n";
  AppendFormat(text, "Bpp : %d\n", nScreenBpp);
  if (lpDDCon) {
    int total = 0, free = 0;
    GetVramMB(&total, &free);
    AppendFormat(text, "VRAM Total : %.3fMB\n", static_cast<double>(total));
    AppendFormat(text, "VRAM Free : %.3fMB\n", static_cast<double>(free));
    AppendFormat(text, "RR : %u\n", static_cast<unsigned>(host::ReadDisplayFacts().refreshRate));
  }
  return text;
}

// Any of the three pointers may be null. The host is asked only when the text is wanted, so
// IsOSVersionAtLeast costs no system query.
int GetOSVersion(std::string* text, int* major, int* minor) {
  if (text) {
    host::OsFacts os = host::ReadOsFacts();
    *text = StrF("%s %s PID %d Build %d", ToCp932(os.name).c_str(), ToCp932(os.release).c_str(), 0, os.build);
  }
  // Not one of the system's known platforms: the row of "any other platform".
  if (major) *major = 5;
  if (minor) *minor = 1;
  return 1;
}

int IsOSVersionAtLeast(int major, int minor) {
  int ma = 0, mi = 0;
  GetOSVersion(nullptr, &ma, &mi);
  // The minor number counts only when the major numbers are equal: against 5.1, (4, 9) and (5, 1)
  // give 1, while (5, 2) and (6, 0) give 0.
  return ma > major || (ma == major && mi >= minor) ? 1 : 0;
}

void GetCpuInfo(CpuInfo& info) {
  host::CpuFacts f = host::ReadCpuFacts();
  info.brand = ToCp932(f.brand);
  info.vendor = ToCp932(f.vendor);
  info.mmx = f.mmx;
  info.sse = f.sse;
  info.sse2 = f.sse2;
  info.amd3dnow = f.amd3dnow;
  info.amd3dnowExt = f.amd3dnowExt;
  info.clock = f.clockHz;
}

double GetCpuClock() { return host::ReadCpuFacts().clockHz; }

int GetDiskFreeBytes(const char* root) {
  std::string hostPath = root ? host::ResolvePath(root) : std::string(".");
  if (hostPath.empty()) return 0;
  uint64_t bytes = 0;
  if (!host::DiskFreeBytes(hostPath, bytes)) return 0;
  // Capped because the result is an int: 3 GB free gives 2147483647, which ReportSystem prints as
  // 2048MB.
  return bytes >= static_cast<uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(bytes);
}

void GetVramMB(int* total, int* free) {
  if (total) *total = 0;
  if (free) *free = 0;
}

int GetDdiVersion() { return ParseDdiVersion(""); }

int ParseDdiVersion(const char* text) {
  long long v = 0;
  const char* p = text ? text : "";
  while (*p >= '0' && *p <= '9') {
    v = v * 10 + (*p - '0');
    // Tested after each digit, so v stays far below the long long limit however long the text is.
    // "7.1" stops at the dot and gives 7; "4294967296" gives 99999.
    if (v > INT_MAX) return 99999;
    ++p;
  }
  return v == 0 ? 99999 : static_cast<int>(v);
}
