/*
 * Serves time from an injected source or else the steady clock, and asks the kernel for processor
 * time and page faults, giving 0 when that fails.
 */
#include "host/clock.h"

#include <sys/resource.h>
#include <time.h>

#include <chrono>

namespace host {
namespace {
std::function<uint32_t()>& Source() {
  // Built on first use, so a call during static initialisation finds it ready.
  static std::function<uint32_t()> source;
  return source;
}
}  // namespace

uint32_t NowMs() {
  if (auto& s = Source()) return s();
  using namespace std::chrono;
  // Fixed by the first call that gets here, which returns about 1000; one 250 ms later returns
  // about 1250.
  static const auto start = steady_clock::now();
  // Start near a wrap-free but non-zero value, as a running system's timer is.
  return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now() - start).count() + 1000);
}

void SetClockSource(std::function<uint32_t()> source) { Source() = std::move(source); }

namespace {
uint64_t CpuNs(clockid_t clock) {
  timespec ts{};
  if (clock_gettime(clock, &ts) != 0) return 0;
  return static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
}
}  // namespace

uint64_t ThreadCpuNs() { return CpuNs(CLOCK_THREAD_CPUTIME_ID); }
uint64_t ProcessCpuNs() { return CpuNs(CLOCK_PROCESS_CPUTIME_ID); }

uint64_t ThreadMinorFaults() {
  rusage ru{};
  if (::getrusage(RUSAGE_THREAD, &ru) != 0) return 0;
  return static_cast<uint64_t>(ru.ru_minflt);
}

}  // namespace host
