/*
 * Gathers facts about the machine and the process's limits from the kernel. For the text files, a
 * reader takes in the whole text, KeyValues cuts it into trimmed pairs, and a loop picks out the
 * keys it knows. A file that cannot be opened reads as empty text, so its facts keep their
 * defaults and no error is raised. No state is kept between calls.
 */
#include "host/sysinfo.h"

#include <pthread.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace host {
namespace {

std::string ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  // Streamed to its end, not sized first, since files under /proc report a size of 0.
  ss << in.rdbuf();
  return ss.str();
}

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return std::string();
  size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

// "key : value" lines; `firstOnly` keeps the first block (processor 0).
std::vector<std::pair<std::string, std::string>> KeyValues(const std::string& text, char sep, bool firstOnly) {
  std::vector<std::pair<std::string, std::string>> out;
  std::istringstream in(text);
  std::string line;
  bool any = false;
  while (std::getline(in, line)) {
    if (Trim(line).empty()) {
      // Only a blank line after the first pair ends the block; leading ones are skipped.
      if (firstOnly && any) break;
      continue;
    }
    // Cut at the first separator, so the value may contain more: "a : b:c" gives "a" and "b:c".
    size_t p = line.find(sep);
    if (p == std::string::npos) continue;
    out.emplace_back(Trim(line.substr(0, p)), Trim(line.substr(p + 1)));
    any = true;
  }
  return out;
}

// Compares whole words, so "sse" is not found in a list that has only "sse2" and "ssse3".
bool HasWord(const std::string& list, const std::string& word) {
  std::istringstream in(list);
  std::string w;
  while (in >> w) {
    if (w == word) return true;
  }
  return false;
}

}  // namespace

OsFacts ReadOsFacts() {
  OsFacts f;
  struct utsname u;
  if (::uname(&u) == 0) {
    f.name = u.sysname;
    f.release = u.release;
    // atoi stops at the first character that is no digit: "#45-Generic SMP" gives 45.
    const char* hash = std::strchr(u.version, '#');
    if (hash) f.build = std::atoi(hash + 1);
  }
  for (const auto& kv : KeyValues(ReadFile("/etc/os-release"), '=', false)) {
    if (kv.first != "PRETTY_NAME") continue;
    std::string v = kv.second;
    // Strips quotes only as a matching pair; the size test keeps a lone quote from counting as
    // both ends.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
      v = v.substr(1, v.size() - 2);
    }
    if (!v.empty()) f.name = v;
  }
  return f;
}

CpuFacts ParseCpuInfo(const std::string& text) {
  CpuFacts f;
  for (const auto& kv : KeyValues(text, ':', true)) {
    const std::string& k = kv.first;
    if (k == "vendor_id") {
      f.vendor = kv.second;
    } else if (k == "model name") {
      f.brand = kv.second;
    } else if (k == "cpu MHz") {
      // Listed in MHz: "2400.000" becomes 2.4e9 Hz.
      f.clockHz = std::atof(kv.second.c_str()) * 1e6;
    } else if (k == "flags") {
      f.mmx = HasWord(kv.second, "mmx");
      f.sse = HasWord(kv.second, "sse");
      f.sse2 = HasWord(kv.second, "sse2");
      f.amd3dnow = HasWord(kv.second, "3dnow");
      f.amd3dnowExt = HasWord(kv.second, "3dnowext");
    }
  }
  return f;
}

CpuFacts ReadCpuFacts() {
  CpuFacts f = ParseCpuInfo(ReadFile("/proc/cpuinfo"));
  if (f.clockHz <= 0) {
    // Processors that do not list their clock (ARM) may still tell cpufreq.
    std::string khz = Trim(ReadFile("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq"));
    // cpufreq tells kHz, and the highest clock, not the current one: 1800000 becomes 1.8e9 Hz.
    if (!khz.empty()) f.clockHz = std::atof(khz.c_str()) * 1e3;
  }
  return f;
}

MemoryFacts ParseMemInfo(const std::string& text) {
  uint64_t total = 0, avail = 0, free = 0, swapTotal = 0, swapFree = 0;
  bool haveAvail = false;
  for (const auto& kv : KeyValues(text, ':', false)) {
    // Parsing stops at the unit: "16384 kB" gives 16384, which is 16777216 bytes once multiplied
    // below.
    uint64_t kb = std::strtoull(kv.second.c_str(), nullptr, 10);
    if (kv.first == "MemTotal") total = kb;
    else if (kv.first == "MemAvailable") avail = kb, haveAvail = true;
    else if (kv.first == "MemFree") free = kb;
    else if (kv.first == "SwapTotal") swapTotal = kb;
    else if (kv.first == "SwapFree") swapFree = kb;
  }
  if (!haveAvail) avail = free;
  MemoryFacts m;
  m.totalPhys = total * 1024;
  m.availPhys = avail * 1024;
  m.totalVirtual = (total + swapTotal) * 1024;
  m.availVirtual = (avail + swapFree) * 1024;
  return m;
}

MemoryFacts ReadMemoryFacts() { return ParseMemInfo(ReadFile("/proc/meminfo")); }

uint64_t AddressSpaceLimit() {
  struct rlimit rl;
  // The soft limit is the one in force. A failed query also gives 0, the same as no limit.
  if (::getrlimit(RLIMIT_AS, &rl) != 0 || rl.rlim_cur == RLIM_INFINITY) return 0;
  return static_cast<uint64_t>(rl.rlim_cur);
}

uint64_t ProcessLimit() {
  struct rlimit rl;
  if (::getrlimit(RLIMIT_NPROC, &rl) != 0 || rl.rlim_cur == RLIM_INFINITY) return 0;
  return static_cast<uint64_t>(rl.rlim_cur);
}

bool ThreadStackCanBeMapped() {
  // 8 MiB stands in when the default attributes cannot be read.
  size_t size = size_t{8} << 20;
  pthread_attr_t attr;
  if (::pthread_getattr_default_np(&attr) == 0) {
    size_t s = 0;
    if (::pthread_attr_getstacksize(&attr, &s) == 0 && s > 0) size = s;
    ::pthread_attr_destroy(&attr);
  }
  // Mapped as the C library maps a stack, without touching a page of it.
  void* p = ::mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED) return false;
  ::munmap(p, size);
  return true;
}

bool DiskFreeBytes(const std::string& hostPath, uint64_t& bytes) {
  struct statvfs st;
  if (::statvfs(hostPath.empty() ? "." : hostPath.c_str(), &st) != 0) return false;
  // f_bavail leaves out blocks reserved for root and counts in units of f_frsize: 1000 blocks of
  // 4096 are 4096000 bytes. Widened before multiplying, so a 32-bit count cannot overflow. On
  // failure `bytes` stays untouched.
  bytes = static_cast<uint64_t>(st.f_bavail) * st.f_frsize;
  return true;
}

}  // namespace host
