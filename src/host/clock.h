#pragma once
// The millisecond clock of the frame pacing and of the random seeds: monotonic,
// wrapping at 32 bits like the system's timer. Tests and headless runs inject
// their own source.
#include <cstdint>
#include <functional>

namespace host {

uint32_t NowMs();

// Replaces the clock (nullptr restores the real one). Not for use while other
// threads read the clock.
void SetClockSource(std::function<uint32_t()> source);

// Processor time used so far, in nanoseconds: by the calling thread, and by
// the whole process (every thread). They measure work, never waiting.
uint64_t ThreadCpuNs();
uint64_t ProcessCpuNs();
// Minor page faults the calling thread has taken so far: each is the first
// touch of a page of fresh memory, a cost that does not depend on the
// machine's speed.
uint64_t ThreadMinorFaults();

}  // namespace host
