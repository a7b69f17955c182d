/*
 * Turns SDL device events into per-slot readings that other threads can fetch without a lock. An
 * added device claims the first free slot; later events find that slot by instance id and re-read
 * the whole device into its atomics. Readers touch only those atomics, never the SDL handles,
 * which belong to the window thread. A second set of atomics holds scripted values, which outrank
 * the device while their flag is set.
 */
#include "host/game_controller.h"

#include <SDL2/SDL.h>

#include <atomic>

namespace host {
namespace {

// With a game controller open, both pointers are set and the controller owns the joystick; a plain
// joystick leaves `controller` null.
struct Slot {
  // Window thread only.
  SDL_Joystick* joystick = nullptr;
  SDL_GameController* controller = nullptr;
  SDL_JoystickID id = -1;
  // Read from any thread.
  std::atomic<bool> present{false};
  std::atomic<uint32_t> x{32768};
  std::atomic<uint32_t> y{32768};
  std::atomic<uint32_t> buttons{0};
  // The input script's stand-in.
  std::atomic<bool> scripted{false};
  std::atomic<uint32_t> sx{32768};
  std::atomic<uint32_t> sy{32768};
  std::atomic<uint32_t> sbuttons{0};
};

Slot gSlots[kMaxJoysticks];

// Widens before adding, so -32768 becomes 0, 0 becomes 32768 and 32767 becomes 65535.
uint32_t Shift(Sint16 v) { return static_cast<uint32_t>(static_cast<int>(v) + 32768); }

// A direction pad or hat pushes the axis to its end.
void ApplyPad(bool left, bool right, bool up, bool down, uint32_t& x, uint32_t& y) {
  // Left wins over right and up over down; an axis with no direction pressed keeps its stick
  // value.
  if (left) x = 0;
  else if (right) x = 65535;
  if (up) y = 0;
  else if (down) y = 65535;
}

// Polls the complete state instead of applying one event's change, so repeated events for the same
// device do no harm.
void Refresh(Slot& s) {
  uint32_t x = 32768, y = 32768, buttons = 0;
  if (s.controller) {
    SDL_GameController* c = s.controller;
    x = Shift(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX));
    y = Shift(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY));
    // The mask has 32 bits, so later buttons are dropped; shifting by 32 or more would be
    // undefined.
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX && b < 32; ++b) {
      // The pad is reported through the axes below, so its button bits stay 0.
      if (b >= SDL_CONTROLLER_BUTTON_DPAD_UP && b <= SDL_CONTROLLER_BUTTON_DPAD_RIGHT) continue;
      if (SDL_GameControllerGetButton(c, static_cast<SDL_GameControllerButton>(b))) buttons |= 1u << b;
    }
    ApplyPad(SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_LEFT),
             SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_RIGHT),
             SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_UP),
             SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_DOWN), x, y);
  } else if (s.joystick) {
    SDL_Joystick* j = s.joystick;
    if (SDL_JoystickNumAxes(j) > 0) x = Shift(SDL_JoystickGetAxis(j, 0));
    if (SDL_JoystickNumAxes(j) > 1) y = Shift(SDL_JoystickGetAxis(j, 1));
    int n = SDL_JoystickNumButtons(j);
    for (int b = 0; b < n && b < 32; ++b) {
      if (SDL_JoystickGetButton(j, b)) buttons |= 1u << b;
    }
    if (SDL_JoystickNumHats(j) > 0) {
      Uint8 h = SDL_JoystickGetHat(j, 0);
      ApplyPad(h & SDL_HAT_LEFT, h & SDL_HAT_RIGHT, h & SDL_HAT_UP, h & SDL_HAT_DOWN, x, y);
    }
  }
  s.x.store(x, std::memory_order_relaxed);
  s.y.store(y, std::memory_order_relaxed);
  s.buttons.store(buttons, std::memory_order_relaxed);
}

Slot* FindSlot(SDL_JoystickID id) {
  for (Slot& s : gSlots) {
    // Empty slots hold id -1, so the handle test keeps an id of -1 from matching one.
    if (s.id == id && (s.joystick || s.controller)) return &s;
  }
  return nullptr;
}

void Close(Slot& s) {
  s.present.store(false);
  // Closing the controller also releases its joystick, hence one close or the other, never both.
  if (s.controller) SDL_GameControllerClose(s.controller);
  else if (s.joystick) SDL_JoystickClose(s.joystick);
  s.controller = nullptr;
  s.joystick = nullptr;
  s.id = -1;
  s.x.store(32768);
  s.y.store(32768);
  s.buttons.store(0);
}

void Open(int deviceIndex) {
  // `deviceIndex` is a position in SDL's current device list; the instance id is what stays with
  // the device, so duplicates are checked by it.
  SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  if (id < 0 || FindSlot(id)) return;
  Slot* free = nullptr;
  for (Slot& s : gSlots) {
    if (!s.joystick && !s.controller) {
      free = &s;
      break;
    }
  }
  // With all slots taken, the new device is ignored.
  if (!free) return;
  if (SDL_IsGameController(deviceIndex)) {
    free->controller = SDL_GameControllerOpen(deviceIndex);
    if (free->controller) free->joystick = SDL_GameControllerGetJoystick(free->controller);
  }
  // Reached for devices without a controller mapping, and when opening as a controller failed.
  if (!free->controller) free->joystick = SDL_JoystickOpen(deviceIndex);
  if (!free->joystick) {
    free->controller = nullptr;
    return;
  }
  free->id = SDL_JoystickInstanceID(free->joystick);
  Refresh(*free);
  // Set after Refresh, so a reader that sees the slot present gets the device's state, not the
  // centred defaults.
  free->present.store(true);
}

}  // namespace

bool ReadJoystick(int index, JoyReading* out) {
  if (index < 0 || index >= kMaxJoysticks) return false;
  Slot& s = gSlots[index];
  // Checked before `present`, so a script can drive a slot with no device.
  if (s.scripted.load()) {
    out->x = s.sx.load();
    out->y = s.sy.load();
    out->buttons = s.sbuttons.load();
    return true;
  }
  if (!s.present.load()) return false;
  out->x = s.x.load(std::memory_order_relaxed);
  out->y = s.y.load(std::memory_order_relaxed);
  out->buttons = s.buttons.load(std::memory_order_relaxed);
  return true;
}

void SetScriptedJoystick(int index, const JoyReading* reading) {
  if (index < 0 || index >= kMaxJoysticks) return;
  Slot& s = gSlots[index];
  if (!reading) {
    // Device values were kept current meanwhile, so readers return to them at once.
    s.scripted.store(false);
    return;
  }
  s.sx.store(reading->x);
  s.sy.store(reading->y);
  s.sbuttons.store(reading->buttons);
  // Raised last, so the first scripted read finds the values already stored.
  s.scripted.store(true);
}

void ClearScriptedJoysticks() {
  for (int i = 0; i < kMaxJoysticks; ++i) SetScriptedJoystick(i, nullptr);
}

void HandleJoystickEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_JOYDEVICEADDED:
      // Here `which` is a device index; in the other events handled it is an instance id.
      Open(e.jdevice.which);
      break;
    case SDL_JOYDEVICEREMOVED:
      if (Slot* s = FindSlot(e.jdevice.which)) Close(*s);
      break;
    case SDL_JOYAXISMOTION:
    case SDL_JOYHATMOTION:
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
      // The joystick events carry the instance id in the same place.
      if (Slot* s = FindSlot(e.jaxis.which)) Refresh(*s);
      break;
    case SDL_CONTROLLERAXISMOTION:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (Slot* s = FindSlot(e.caxis.which)) Refresh(*s);
      break;
    default:
      break;
  }
}

void CloseJoysticks() {
  // Empty slots pass through harmlessly, and scripted readings stay in force.
  for (Slot& s : gSlots) Close(s);
}

}  // namespace host
