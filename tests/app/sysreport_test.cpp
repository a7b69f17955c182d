/*
 * Checks the system report from both ends: the text that the log functions write to a file in a
 * scratch folder, and the queries and parsers that supply its facts. Values that depend on the
 * machine are tested by label, format or range, while the parsers get fixed text and exact
 * results.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>
#include <string>

#include "core/log.h"
#include "app/scratch_folder.h"
#include "app/sysreport.h"
#include "host/sysinfo.h"

namespace app_sysreport_test {

TEST(SysReport, LinesInTheSystemFormats) {
  ScratchFolder folder;
  ASSERT_EQ(InitReportLog("Report_Game.txt"), 1);
  ASSERT_EQ(ReportLog("App : ver %s", "816"), 1);
  ASSERT_EQ(ReportSystem(), 1);
  std::string log = ScratchFolder::Read("Report_Game.txt");
  std::vector<std::string> lines;
  // Only lines closed by CR LF are collected, so a line with any other ending would make the count
  // below fail.
  for (size_t pos = 0, next; (next = log.find("\r\n", pos)) != std::string::npos; pos = next + 2) {
    lines.push_back(log.substr(pos, next - pos));
  }
  ASSERT_EQ(lines.size(), 8u) << log;
  EXPECT_EQ(lines[0], "App : ver 816");
  EXPECT_EQ(lines[1].rfind("OS : ", 0), 0u);
  EXPECT_NE(lines[1].find(" PID 0 Build "), std::string::npos);
  EXPECT_EQ(lines[2].rfind("CPU : ", 0), 0u);
  // "%.3f" lines carry three decimals, "%3.f" lines none.
  for (int i : {3, 5}) {
    // The point and three digits take four characters, so in 7.891MB what follows them is just the
    // unit.
    size_t dot = lines[i].find('.');
    ASSERT_NE(dot, std::string::npos) << lines[i];
    EXPECT_EQ(lines[i].substr(dot + 4), "MB") << lines[i];
  }
  const char* labels[] = {"Mem Total : ", "Mem Free : ", "Vir Total : ", "Vir Free : ", "HD Free : "};
  for (int i = 3; i < 8; ++i) {
    EXPECT_EQ(lines[i].rfind(labels[i - 3], 0), 0u) << lines[i];
    EXPECT_EQ(lines[i].substr(lines[i].size() - 2), "MB");
    if (i == 4 || i >= 6) {
      EXPECT_EQ(lines[i].find('.'), std::string::npos) << lines[i];
    }
  }

  SetDisplayReport([](int full) { return std::string(full ? "Mode : Window\nBpp : 32\n" : "x\n"); });
  EXPECT_EQ(ReportDisplay(1), 1);
  // The hook is global and would otherwise stay set for later tests.
  SetDisplayReport(nullptr);
  EXPECT_NE(ScratchFolder::Read("Report_Game.txt").find("Mode : Window\r\nBpp : 32\r\n"), std::string::npos);
}

TEST(SysReport, Queries) {
  std::string os;
  int major = 0, minor = 0;
  EXPECT_EQ(GetOSVersion(&os, &major, &minor), 1);
  EXPECT_EQ(major, 5);
  EXPECT_EQ(minor, 1);
  EXPECT_EQ(IsOSVersionAtLeast(6, 0), 0);
  EXPECT_EQ(IsOSVersionAtLeast(5, 1), 1);
  EXPECT_EQ(IsOSVersionAtLeast(5, 2), 0);
  // The major number decides first: 4.9 is below 5.1 although its minor number is larger.
  EXPECT_EQ(IsOSVersionAtLeast(4, 9), 1);

  // Starting at -1 shows that both results are really written.
  int total = -1, free = -1;
  GetVramMB(&total, &free);
  EXPECT_EQ(total, 0);
  EXPECT_EQ(free, 0);

  struct Case { const char* text; int v; } cases[] = {
      {"9", 9}, {"", 99999}, {"abc", 99999}, {"0", 99999}, {"12.1", 12}, {"99999999999", 99999}};
  // 99999 is the answer for text with no leading number, for zero and for a number too large for
  // an int; 12.1 keeps just the 12.
  for (const auto& c : cases) EXPECT_EQ(ParseDdiVersion(c.text), c.v) << c.text;
  EXPECT_EQ(GetDdiVersion(), 99999);

  int disk = GetDiskFreeBytes(nullptr);
  // A large free space must not wrap into a negative int.
  EXPECT_GE(disk, 0);
  EXPECT_LE(disk, INT_MAX);
  EXPECT_EQ(GetDiskFreeBytes("C:\\"), 0);
}

TEST(SysReport, ParsesCpuAndMemoryFacts) {
  host::CpuFacts x86 = host::ParseCpuInfo(
      "processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Example CPU @ 3.00GHz\n"
      "cpu MHz\t\t: 2993.998\nflags\t\t: fpu mmx sse sse2 ssse3\n\n"
      "processor\t: 1\nvendor_id\t: Other\ncpu MHz\t\t: 800.000\n");
  // The first processor block wins: the second one's vendor and 800 MHz are ignored.
  EXPECT_EQ(x86.vendor, "GenuineIntel");
  EXPECT_EQ(x86.brand, "Example CPU @ 3.00GHz");
  EXPECT_EQ(static_cast<int>(x86.clockHz * 1e-6), 2993);
  EXPECT_TRUE(x86.mmx && x86.sse && x86.sse2);
  EXPECT_FALSE(x86.amd3dnow || x86.amd3dnowExt);

  host::CpuFacts arm = host::ParseCpuInfo("processor\t: 0\nBogoMIPS\t: 50.00\nFeatures\t: fp asimd\nCPU implementer\t: 0x41\n");
  // Neither the implementer code nor BogoMIPS may stand in for the missing vendor and clock.
  EXPECT_EQ(arm.vendor, "");
  EXPECT_EQ(arm.brand, "");
  EXPECT_EQ(arm.clockHz, 0);

  // 64 GB of memory and 8 GB of swap: no 4 GB cap.
  host::MemoryFacts m = host::ParseMemInfo(
      "MemTotal:       67108864 kB\nMemFree:         1000 kB\nMemAvailable:   33554432 kB\n"
      "SwapTotal:       8388608 kB\nSwapFree:        4194304 kB\n");
  // Kilobytes become bytes, and the virtual figures are memory plus swap: (67108864 + 8388608) *
  // 1024 = 77309411328. Free memory comes from MemAvailable, not from the 1000 kB of MemFree.
  EXPECT_EQ(m.totalPhys, 68719476736ull);
  EXPECT_EQ(m.availPhys, 34359738368ull);
  EXPECT_EQ(m.totalVirtual, 77309411328ull);
  EXPECT_EQ(m.availVirtual, 38654705664ull);
}

}  // namespace app_sysreport_test
