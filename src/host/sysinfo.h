#pragma once
// Facts about the machine for the system report, read from Linux: uname,
// /etc/os-release, /proc/cpuinfo, /proc/meminfo, statvfs. Nothing here waits.
#include <cstdint>
#include <string>

namespace host {

struct OsFacts {
  std::string name;     // PRETTY_NAME of os-release, else the kernel's name (UTF-8)
  std::string release;  // the kernel release
  int build = 0;        // the kernel build number ("#N" of its version), 0 if none
};
OsFacts ReadOsFacts();

struct CpuFacts {
  std::string vendor;  // "GenuineIntel"; empty where the processor names none (ARM)
  std::string brand;   // the model name; may be empty
  bool mmx = false, sse = false, sse2 = false, amd3dnow = false, amd3dnowExt = false;
  double clockHz = 0;  // the first processor's clock; 0 when unknown
};
CpuFacts ReadCpuFacts();
// Parses the text of /proc/cpuinfo (tests feed their own).
CpuFacts ParseCpuInfo(const std::string& text);

struct MemoryFacts {
  uint64_t totalPhys = 0, availPhys = 0;
  uint64_t totalVirtual = 0, availVirtual = 0;  // physical memory plus swap
};
MemoryFacts ReadMemoryFacts();
MemoryFacts ParseMemInfo(const std::string& text);

// The process's address-space limit (RLIMIT_AS, ulimit -v) in bytes; 0 when
// there is none.
uint64_t AddressSpaceLimit();
// The limit on the processes and threads of the process's user (RLIMIT_NPROC,
// ulimit -u); 0 when there is none.
uint64_t ProcessLimit();
// After a thread was refused with EAGAIN, which stands both for a stack that
// could not be mapped and for a limit on processes or threads reached: true
// when a stack of the default size can be mapped now, so it was the limit.
// Allocates nothing (the memory may be gone).
bool ThreadStackCanBeMapped();

// Bytes free to the user on the file system holding `hostPath`; false on failure.
bool DiskFreeBytes(const std::string& hostPath, uint64_t& bytes);

}  // namespace host
