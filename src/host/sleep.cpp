#include "host/sleep.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "host/clock.h"

namespace host {
namespace {
std::atomic<bool> gFrameClock{false};
std::atomic<uint32_t> gFrameNow{0};
thread_local uint64_t tSleepCpuNs = 0;
thread_local uint64_t tSleepWallNs = 0;
}  // namespace

void SleepMs(uint32_t ms) {
  const uint64_t start = ThreadCpuNs();
  const auto wallStart = std::chrono::steady_clock::now();
  if (gFrameClock.load(std::memory_order_acquire)) {
    gFrameNow.fetch_add(ms == 0 ? 0 : ms, std::memory_order_acq_rel);
    std::this_thread::yield();
  } else if (ms == 0) {
    std::this_thread::yield();
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
  // The wall span lies inside the processor time's span, so that what is
  // taken off a frame's wall time as waiting is never more than the wait.
  const auto wallEnd = std::chrono::steady_clock::now();
  tSleepCpuNs += ThreadCpuNs() - start;
  tSleepWallNs +=
      static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(wallEnd - wallStart).count());
}

void UseFrameClock(uint32_t startMs) {
  gFrameNow.store(startMs, std::memory_order_release);
  SetClockSource([] { return gFrameNow.load(std::memory_order_acquire); });
  gFrameClock.store(true, std::memory_order_release);
}

bool FrameClockActive() { return gFrameClock.load(std::memory_order_acquire); }

uint64_t ThreadSleepCpuNs() { return tSleepCpuNs; }
uint64_t ThreadSleepWallNs() { return tSleepWallNs; }

}  // namespace host
