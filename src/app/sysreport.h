#pragma once
// The system report written at start (operating system, processor, memory,
// disk), the display report written after the renderer started, and the small
// queries behind them.
//
// The operating-system version: Linux is none of the system's known platforms,
// so GetOSVersion gives version 5.1, and IsOSVersionAtLeast(6, 0) is 0. Both the
// vertical-sync choice at start-up and the keyboard hook read this one answer.
#include <functional>
#include <string>

struct CpuInfo {
  std::string brand;   // empty when the processor names none
  std::string vendor;  // likewise
  int mmx = 0;
  int sse = 0;
  int sse2 = 0;
  int amd3dnow = 0;
  int amd3dnowExt = 0;
  double clock = 0;  // Hz
};

// Appends the OS, CPU, memory and disk lines; 0 when the report log cannot be opened.
int ReportSystem();
// Appends the display lines that the drawing layer supplies (see
// SetDisplayReport); 0 when the report log cannot be opened.
int ReportDisplay(int full);
// The drawing layer installs the text of the display report (CP932 lines, each
// ending in "\n"); `full` asks for the capability dump too.
void SetDisplayReport(std::function<std::string(int full)> report);
// The player's display report from the running drawing layer: the mode and
// depth, and for DirectDraw the video memory and the refresh rate. The shell
// installs it at start.
std::string DisplayReportText(int full);

// "<name> <release> PID 0 Build <n>" of the running system (CP932), version 5.1.
int GetOSVersion(std::string* text, int* major, int* minor);
int IsOSVersionAtLeast(int major, int minor);
void GetCpuInfo(CpuInfo& info);
// The processor clock in Hz, as the system reports it (no measuring wait).
double GetCpuClock();
// Free bytes for the user on the file system of the game path `root` (null:
// the current folder), 2147483647 for 2 GB and more, 0 on failure.
int GetDiskFreeBytes(const char* root);
// Video memory in MB: there is no video memory of our own, so 0 and 0; callers
// treat that as "not low".
void GetVramMB(int* total, int* free);
// The display driver's DDI version: no driver to ask, so 99999, which lets the
// Direct3D profile start.
int GetDdiVersion();
// The number of a DDI version text: its leading digits; 99999 for none or 0.
int ParseDdiVersion(const char* text);
