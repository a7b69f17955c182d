#pragma once
// Frame pacing and measuring over the millisecond clock (host::NowMs). One
// set of state for the process, used by whichever thread runs frames (only
// one does at a time, so no lock).
#include <cstdint>

uint32_t StartFrameTime();
uint32_t GetFrameTime(int update);
int GetFps(int update);
bool FrameGate(unsigned fps);
// The frame limiter: true when the frame may be shown. `overlay` and `font`
// ask for the averages overlay (the frame loop never does).
bool FrameLimit(unsigned fps, int overlay = 0, const void* font = nullptr);
int CountFrames(int mode, unsigned n);

// Back to the state of a fresh process (tests).
void ResetFrameTiming();

// The averages of the limiter's overlay rings (frames per second, work ms).
void FrameLimitAverages(unsigned* fps, unsigned* work);
