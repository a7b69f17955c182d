// The processor-time clocks behind the frame figures: they count work and
// never waiting, and the pacing waits are counted apart.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "host/clock.h"
#include "host/sleep.h"

namespace host_cpu_clock_test {

TEST(CpuClock, CountsWorkButNotWaiting) {
  const uint64_t thread0 = host::ThreadCpuNs(), process0 = host::ProcessCpuNs();
  // Work until the thread has used 20 ms, however loaded the machine is.
  volatile uint64_t sink = 0;
  while (host::ThreadCpuNs() - thread0 < 20'000'000u) sink = sink + 1;
  // The process's clock sums its threads', but the kernel adds a running
  // thread's latest slice to it only at a scheduler tick (up to 10 ms on a
  // 100 Hz kernel): a 2 ms margin failed on a loaded machine (17.2 ms).
  EXPECT_GE(host::ProcessCpuNs() - process0, 10'000'000u);

  const uint64_t thread1 = host::ThreadCpuNs();
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_LT(host::ThreadCpuNs() - thread1, 30'000'000u);
}

TEST(CpuClock, PacingWaitsAreCountedApart) {
  const uint64_t waits0 = host::ThreadSleepCpuNs(), thread0 = host::ThreadCpuNs();
  for (int i = 0; i < 200; ++i) host::SleepMs(0);  // yields, as the headless pacing loop makes
  const uint64_t waits = host::ThreadSleepCpuNs() - waits0, thread = host::ThreadCpuNs() - thread0;
  EXPECT_GT(waits, 0u);
  EXPECT_LE(waits, thread);
}

}  // namespace host_cpu_clock_test
