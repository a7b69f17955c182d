/*
 * Measures the work time and rate of frames and decides when the next may run. StartFrameTime sets
 * the mark that GetFrameTime(1) measures from; with 0, GetFrameTime and GetFps return their last
 * result, which is how FrameLimit reads them for its averages. FrameGate keeps a minimum interval
 * between frames, while FrameLimit follows a schedule counted from the start of a window.
 */
#include "core/frame_timing.h"

#include "host/clock.h"

namespace {

uint32_t gFrameStart = 0;
uint32_t gFrameTime = 0;

unsigned gCountFrames = 0;

bool gFpsStarted = false;
uint32_t gFpsWindowStart = 0;
int gFpsRunning = 0;
int gFpsLast = 0;

bool gGateStarted = false;
uint32_t gGateOpened = 0;

// Elapsed times are unsigned differences, so every comparison survives the
// wrap of the 32-bit clock.
struct Ring16 {
  uint32_t samples[16] = {};
  int index = 0;
  uint32_t average = 0;
  void Put(uint32_t v) {
    samples[index++] = v;
    if (index >= 16) {
      index = 0;
      uint32_t sum = 0;
      for (uint32_t s : samples) sum += s;
      // The average changes only at each 16th sample and stays 0 until the first 16 are in.
      average = sum >> 4;
    }
  }
};

bool gLimitStarted = false;
uint32_t gLimitWindowStart = 0;
unsigned gLimitFrames = 0;
Ring16 gLimitWork;
Ring16 gLimitFps;
bool gOverlayReady = true;

}  // namespace

uint32_t StartFrameTime() {
  gFrameStart = host::NowMs();
  return gFrameStart;
}

uint32_t GetFrameTime(int update) {
  if (update) gFrameTime = host::NowMs() - gFrameStart;
  return gFrameTime;
}

int GetFps(int update) {
  if (!update) return gFpsLast;
  uint32_t now = host::NowMs();
  if (!gFpsStarted) {
    gFpsStarted = true;
    gFpsWindowStart = now;
  }
  // With a call every 20 ms the first window counts 50 (0 to 980 ms) and the next 49 (1020 to 1980
  // ms).
  if (now - gFpsWindowStart >= 1000) {
    // The frame that closes a window counts in neither window.
    gFpsLast = gFpsRunning;
    gFpsWindowStart = now;
    gFpsRunning = 0;
  } else {
    ++gFpsRunning;
  }
  return gFpsLast;
}

bool FrameGate(unsigned fps) {
  if (fps == 0) return true;
  uint32_t now = host::NowMs();
  // Whole milliseconds: 60 fps gives 16, and above 1000 fps the interval is 0, so every call
  // passes.
  if (gGateStarted && now - gGateOpened < 1000 / fps) return false;
  gGateStarted = true;
  gGateOpened = now;
  return true;
}

bool FrameLimit(unsigned fps, int overlay, const void* font) {
  if (fps == 0) return true;
  uint32_t now = host::NowMs();
  if (!gLimitStarted) {
    gLimitStarted = true;
    gLimitWindowStart = now;
  }
  bool withOverlay = overlay && font;
  // A refused call leaves the flag down, so repeated tries for one frame add a single sample to
  // each ring.
  if (withOverlay && gOverlayReady) {
    gOverlayReady = false;
    gLimitWork.Put(GetFrameTime(0));
    gLimitFps.Put(static_cast<uint32_t>(GetFps(0)));
  }
  // At 60 fps the frame after three shown ones is due 50 ms into the window. Due times count from
  // the window's start, so one late frame does not delay the rest.
  double target = (1000.0 / fps) * gLimitFrames;
  if (target > static_cast<double>(now - gLimitWindowStart)) return false;
  if (++gLimitFrames >= fps) {
    gLimitFrames = 0;
    gLimitWindowStart = now;
  }
  // The drawing of the overlay text belongs to the drawing layer's caller;
  // only the readiness protocol is kept here.
  if (withOverlay) gOverlayReady = true;
  return true;
}

void FrameLimitAverages(unsigned* fps, unsigned* work) {
  if (fps) *fps = gLimitFps.average;
  if (work) *work = gLimitWork.average;
}

int CountFrames(int mode, unsigned n) {
  if (mode == 0) {
    gCountFrames = 0;
    return 0;
  }
  if (mode == 2) return gCountFrames == 0 ? 1 : 0;
  // With n = 3 the calls return 0, 0, 1; mode 2 asks, without counting, whether a cycle is at its
  // start.
  if (++gCountFrames >= n) {
    gCountFrames = 0;
    return 1;
  }
  return 0;
}

void ResetFrameTiming() {
  gFrameStart = gFrameTime = 0;
  gCountFrames = 0;
  gFpsStarted = false;
  gFpsWindowStart = 0;
  gFpsRunning = gFpsLast = 0;
  gGateStarted = false;
  gGateOpened = 0;
  gLimitStarted = false;
  gLimitWindowStart = 0;
  gLimitFrames = 0;
  gLimitWork = Ring16();
  gLimitFps = Ring16();
  gOverlayReady = true;
}
