/*
 * Sorts each SDL event by type: keys and the left and right mouse buttons go to the virtual-key
 * table, and types not handled here go to HandleJoystickEvent. The key, button and focus cases
 * pass one gate, gKeyboardFeed, which joystick events bypass. gStarted pairs InitInput with
 * QuitInput, so the subsystems are quit only after a successful start.
 */
#include "host/input_events.h"

#include <SDL2/SDL.h>

#include <atomic>

#include "host/game_controller.h"
#include "host/key_map.h"
#include "host/virtual_keys.h"

namespace host {
namespace {

std::atomic<bool> gKeyboardFeed{true};
bool gStarted = false;

}  // namespace

bool InitInput() {
  if (gStarted) return true;
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) return false;
  gStarted = true;
  return true;
}

void QuitInput() {
  CloseJoysticks();
  if (gStarted) SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
  gStarted = false;
}

void SetKeyboardFeed(bool on) {
  gKeyboardFeed.store(on);
  // Key-up events are dropped as well while the feed is off, so a key held at this moment would
  // otherwise stay down.
  if (!on) ReleaseAllVirtualKeys();
}

void HandleInputEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // Auto-repeat changes nothing of a held key (and is no new press).
      if (e.type == SDL_KEYDOWN && e.key.repeat) break;
      if (gKeyboardFeed.load()) SetVirtualKey(ScancodeToVk(e.key.keysym.scancode), e.type == SDL_KEYDOWN);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (!gKeyboardFeed.load()) break;
      if (e.button.button == SDL_BUTTON_LEFT) SetVirtualKey(kVkLButton, e.type == SDL_MOUSEBUTTONDOWN);
      else if (e.button.button == SDL_BUTTON_RIGHT) SetVirtualKey(kVkRButton, e.type == SDL_MOUSEBUTTONDOWN);
      break;
    case SDL_WINDOWEVENT:
      // Keys released while another window had the focus never report it.
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && gKeyboardFeed.load()) ReleaseAllVirtualKeys();
      break;
    default:
      HandleJoystickEvent(e);
      break;
  }
}

}  // namespace host
