#include "host/frame_mailbox.h"

#include <algorithm>
#include <array>
#include <mutex>

#include "host/pixel_alloc.h"

namespace host {
namespace {
constexpr size_t kPixels = static_cast<size_t>(kFrameWidth) * kFrameHeight;

// The three buffers are allocated once; only their roles move. The back
// buffer belongs to the drawing thread and the front buffer to the window
// thread; the lock guards the roles, never a pixel.
struct Mailbox {
  // Each buffer is written whole before it is ever read.
  std::array<std::vector<uint32_t, UnclearedPixelAlloc<uint32_t>>, 3> buffers;
  int back = 0, ready = 1, front = 2;
  bool fresh = false;      // ready holds a frame the window thread has not taken
  bool published = false;  // some frame was published since the last clear
  std::function<void()> listener;
  Mailbox() {
    // Pool blocks come mapped: the first presents take no faults.
    for (auto& b : buffers) b.resize(kPixels);
  }
};

std::mutex gMutex;
Mailbox& Box() {
  static Mailbox box;
  return box;
}
}  // namespace

uint32_t* BackFrame() {
  Mailbox& box = Box();
  std::lock_guard<std::mutex> lock(gMutex);
  return box.buffers[static_cast<size_t>(box.back)].data();
}

void PublishBackFrame() {
  Mailbox& box = Box();
  std::lock_guard<std::mutex> lock(gMutex);
  std::swap(box.back, box.ready);
  box.fresh = true;
  box.published = true;
  if (box.listener) box.listener();
}

void PublishFrame(const uint32_t* pixels, int pitch) {
  uint32_t* dst = BackFrame();
  for (int y = 0; y < kFrameHeight; ++y) {
    const uint32_t* src = pixels + static_cast<size_t>(y) * pitch;
    std::copy(src, src + kFrameWidth, dst + static_cast<size_t>(y) * kFrameWidth);
  }
  PublishBackFrame();
}

const uint32_t* TakeNewFrame() {
  Mailbox& box = Box();
  std::lock_guard<std::mutex> lock(gMutex);
  if (!box.fresh) return nullptr;
  std::swap(box.ready, box.front);
  box.fresh = false;
  return box.buffers[static_cast<size_t>(box.front)].data();
}

bool LastFrame(std::vector<uint32_t>& out) {
  Mailbox& box = Box();
  std::lock_guard<std::mutex> lock(gMutex);
  if (!box.published) return false;
  // Neither buffer is written while it is ready or front.
  const auto& shown = box.buffers[static_cast<size_t>(box.fresh ? box.ready : box.front)];
  out.assign(shown.begin(), shown.end());
  return true;
}

void SetFrameListener(std::function<void()> listener) {
  Mailbox& box = Box();
  std::lock_guard<std::mutex> lock(gMutex);
  box.listener = std::move(listener);
}

void ClearFrames() {
  Mailbox& box = Box();
  std::lock_guard<std::mutex> lock(gMutex);
  box.fresh = false;
  box.published = false;
}

}  // namespace host
