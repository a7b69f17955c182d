#pragma once
// The hand-off of finished frames from the thread that draws to the window
// thread, which streams the newest one into its texture. Three buffers change
// hands by pointer: the drawing thread writes the back buffer, publishing
// swaps it with the ready one, taking swaps the ready one with the window
// thread's front. No pixel is copied and no lock is held during a copy; the
// drawing thread never waits, and a frame not yet shown is replaced by a
// newer one.
#include <cstdint>
#include <functional>
#include <vector>

namespace host {

constexpr int kFrameWidth = 640;
constexpr int kFrameHeight = 480;

// Drawing thread: the buffer of the next frame, kFrameWidth x kFrameHeight
// 32-bit 0x00RRGGBB pixels, kFrameWidth per row. Its contents are undefined:
// the writer fills every pixel. Valid until PublishBackFrame.
uint32_t* BackFrame();

// Drawing thread: the back buffer becomes the newest frame.
void PublishBackFrame();

// Copies a frame (`pitch` pixels per row) into the back buffer and publishes it.
void PublishFrame(const uint32_t* pixels, int pitch);

// Window thread: the newest frame since the last call, or nullptr when none is
// new. The pixels stay unchanged until this thread calls it again.
const uint32_t* TakeNewFrame();

// The last frame published in this run (for --screenshot); false when none.
bool LastFrame(std::vector<uint32_t>& out);

// Called (on the publishing thread) after each frame is handed over: the
// window thread's queue wakes up with it. nullptr removes it.
void SetFrameListener(std::function<void()> listener);

// Forgets every frame (tests, and a new run in the same process).
void ClearFrames();

}  // namespace host
