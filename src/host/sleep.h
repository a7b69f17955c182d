#pragma once
// Sleep for the waiting loops of the frame threads. With the frame clock of
// headless runs, a sleep advances host::NowMs by exactly its length instead of
// waiting, so a run paces the same frames in no wall time and every frame of
// the game takes exactly one frame period on the clock.
#include <cstdint>

namespace host {

void SleepMs(uint32_t ms);

// Installs the frame clock (starting at `startMs`) as the source of
// host::NowMs. Call before any other thread reads the clock.
void UseFrameClock(uint32_t startMs = 1000);
bool FrameClockActive();

// Processor time the calling thread has spent in SleepMs (the yields and the
// sleep calls themselves), in nanoseconds; the frame-time statistics leave
// the pacing waits out with it.
uint64_t ThreadSleepCpuNs();
// The wall time the calling thread has spent in SleepMs, in nanoseconds: the
// pacing waits, left out of the frames' wall times.
uint64_t ThreadSleepWallNs();

}  // namespace host
