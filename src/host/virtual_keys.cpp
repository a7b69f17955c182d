#include "host/virtual_keys.h"

#include <atomic>

namespace host {
namespace {

std::atomic<bool> gKeys[256];

bool Raw(uint32_t vk) { return vk > 0 && vk < 256 && gKeys[vk].load(std::memory_order_relaxed); }

}  // namespace

void SetVirtualKey(uint32_t vk, bool down) {
  if (vk == 0 || vk >= 256) return;
  gKeys[vk].store(down, std::memory_order_relaxed);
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
}

}  // namespace host
