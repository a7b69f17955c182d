#pragma once
// The one table from SDL scancodes (physical keys) to the system's
// virtual-key codes, the key language of the key configuration.
#include <cstdint>

namespace host {

// The virtual-key code of an SDL scancode; 0 for a key the system has no code for.
uint32_t ScancodeToVk(int scancode);

}  // namespace host
