#include "host/frame_mailbox.h"

#include <mutex>

namespace host {
namespace {
std::mutex gMutex;
std::vector<uint32_t> gFrame;
bool gNew = false;
std::function<void()> gListener;  // guarded by gMutex
}  // namespace

void PublishFrame(const uint32_t* pixels, int pitch) {
  std::lock_guard<std::mutex> lock(gMutex);
  gFrame.resize(static_cast<size_t>(kFrameWidth) * kFrameHeight);
  for (int y = 0; y < kFrameHeight; ++y) {
    const uint32_t* src = pixels + static_cast<size_t>(y) * pitch;
    std::copy(src, src + kFrameWidth, gFrame.begin() + static_cast<size_t>(y) * kFrameWidth);
  }
  gNew = true;
  if (gListener) gListener();
}

bool TakeNewFrame(std::vector<uint32_t>& out) {
  std::lock_guard<std::mutex> lock(gMutex);
  if (!gNew) return false;
  out = gFrame;
  gNew = false;
  return true;
}

bool LastFrame(std::vector<uint32_t>& out) {
  std::lock_guard<std::mutex> lock(gMutex);
  if (gFrame.empty()) return false;
  out = gFrame;
  return true;
}

void SetFrameListener(std::function<void()> listener) {
  std::lock_guard<std::mutex> lock(gMutex);
  gListener = std::move(listener);
}

void ClearFrames() {
  std::lock_guard<std::mutex> lock(gMutex);
  gFrame.clear();
  gNew = false;
}

}  // namespace host
