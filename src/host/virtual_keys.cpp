/*
 * Keeps two atomic flags per key code, the present state and a latch of presses. SetVirtualKey
 * feeds both, and TakeKeyPresses moves the latch into a plain array that VirtualKeyPolled combines
 * with the present state.
 */
#include "host/virtual_keys.h"

#include <atomic>

namespace host {
namespace {

std::atomic<bool> gKeys[256];
std::atomic<bool> gPressed[256];  // pressed since the last TakeKeyPresses
bool gTapped[256];                // the current poll's presses (frame thread only)

// The range test comes before the index, so code 0 or 300 simply reads as up.
bool Raw(uint32_t vk) { return vk > 0 && vk < 256 && gKeys[vk].load(std::memory_order_relaxed); }
bool RawPolled(uint32_t vk) { return Raw(vk) || (vk > 0 && vk < 256 && gTapped[vk]); }

}  // namespace

void SetVirtualKey(uint32_t vk, bool down) {
  if (vk == 0 || vk >= 256) return;
  gKeys[vk].store(down, std::memory_order_relaxed);
  // A release leaves the latch set: down then up between polls ends with gKeys false and gPressed
  // true.
  if (down) gPressed[vk].store(true, std::memory_order_relaxed);
}

bool VirtualKeyDown(uint32_t vk) {
  switch (vk) {
    case kVkShift: return Raw(kVkShift) || Raw(kVkLShift) || Raw(kVkRShift);
    case kVkControl: return Raw(kVkControl) || Raw(kVkLControl) || Raw(kVkRControl);
    case kVkMenu: return Raw(kVkMenu) || Raw(kVkLMenu) || Raw(kVkRMenu);
    default: return Raw(vk);
  }
}

void ReleaseAllVirtualKeys() {
  for (auto& k : gKeys) k.store(false, std::memory_order_relaxed);
  for (auto& k : gPressed) k.store(false, std::memory_order_relaxed);
}

void TakeKeyPresses() {
  // The exchange reads and clears in one step, so a press arriving meanwhile is taken now or left
  // for the next poll, not lost.
  for (int vk = 0; vk < 256; ++vk) gTapped[vk] = gPressed[vk].exchange(false, std::memory_order_relaxed);
}

bool VirtualKeyPolled(uint32_t vk) {
  switch (vk) {
    // A tap of left Shift (160) alone makes 16 read as down for this poll.
    case kVkShift: return RawPolled(kVkShift) || RawPolled(kVkLShift) || RawPolled(kVkRShift);
    case kVkControl: return RawPolled(kVkControl) || RawPolled(kVkLControl) || RawPolled(kVkRControl);
    case kVkMenu: return RawPolled(kVkMenu) || RawPolled(kVkLMenu) || RawPolled(kVkRMenu);
    default: return RawPolled(vk);
  }
}

}  // namespace host
