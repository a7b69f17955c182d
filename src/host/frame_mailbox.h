#pragma once
// The hand-off of finished frames from the thread that draws to the window
// thread, which streams the newest one into its texture. Never blocks the
// drawing thread; a frame not yet shown is replaced by a newer one.
#include <cstdint>
#include <functional>
#include <vector>

namespace host {

constexpr int kFrameWidth = 640;
constexpr int kFrameHeight = 480;

// A finished 640 x 480 frame, 32-bit 0x00RRGGBB pixels, `pitch` pixels per row.
void PublishFrame(const uint32_t* pixels, int pitch);

// Window thread: the newest frame since the last call; false when none is new.
bool TakeNewFrame(std::vector<uint32_t>& out);

// The last frame published in this run (for --screenshot); false when none.
bool LastFrame(std::vector<uint32_t>& out);

// Called (on the publishing thread) after each frame is handed over: the
// window thread's queue wakes up with it. nullptr removes it.
void SetFrameListener(std::function<void()> listener);

// Forgets every frame (tests, and a new run in the same process).
void ClearFrames();

}  // namespace host
