#pragma once
// Game controllers and joysticks, hot-plugged. The window thread opens and
// closes devices and keeps each one's state from SDL's events; any thread
// reads a slot's state as the system read joyGetPosEx: axes in 0..65535
// (centre 32768), buttons as a bit mask (bit i = button i).
#include <cstdint>

union SDL_Event;

namespace host {

inline constexpr int kMaxJoysticks = 8;

struct JoyReading {
  uint32_t x = 32768;
  uint32_t y = 32768;
  uint32_t buttons = 0;
};

// The state of joystick slot `index` (slots are handed out in the order the
// devices appear; a removed device frees its slot). False when the slot is
// empty or out of range.
bool ReadJoystick(int index, JoyReading* out);

// A scripted reading for a slot (the input script); it stands in for the
// device until cleared with nullptr.
void SetScriptedJoystick(int index, const JoyReading* reading);
void ClearScriptedJoysticks();

// Window thread: device added or removed, axis, button and hat motion.
// Other events are ignored.
void HandleJoystickEvent(const SDL_Event& e);
// Window thread: closes every device.
void CloseJoysticks();

}  // namespace host
