/*
 * Turns SDL events into UiEvent records and queues them while a capture is open. The first
 * BeginUiCapture registers OnEvent, which stays registered and drops what arrives at depth 0. The
 * depth and the queue have no lock, so captures, takes and event delivery must share one thread.
 */
#include "host/ui_input.h"

#include <SDL.h>

#include "host/key_map.h"
#include "host/window.h"

namespace host {
namespace {

int gDepth = 0;
bool gListening = false;
std::vector<UiEvent> gEvents;

void Modifiers(UiEvent& u, uint16_t mod) {
  u.shift = (mod & KMOD_SHIFT) != 0;
  u.ctrl = (mod & KMOD_CTRL) != 0;
  u.alt = (mod & KMOD_ALT) != 0;
}

void OnEvent(const SDL_Event& e) {
  if (gDepth == 0) return;
  UiEvent u;
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      u.kind = e.type == SDL_KEYDOWN ? UiEvent::KeyDown : UiEvent::KeyUp;
      u.vk = ScancodeToVk(e.key.keysym.scancode);
      Modifiers(u, e.key.keysym.mod);
      // A key without a virtual-key code is dropped.
      if (u.vk == 0) return;
      break;
    case SDL_TEXTINPUT:
      u.kind = UiEvent::Text;
      u.utf8 = e.text.text;
      break;
    case SDL_TEXTEDITING:
      u.kind = UiEvent::Composition;
      u.utf8 = e.edit.text;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.button != SDL_BUTTON_LEFT && e.button.button != SDL_BUTTON_RIGHT) return;
      u.kind = e.type == SDL_MOUSEBUTTONDOWN ? UiEvent::MouseDown : UiEvent::MouseUp;
      u.button = e.button.button == SDL_BUTTON_LEFT ? 0 : 1;
      u.x = e.button.x;
      u.y = e.button.y;
      u.clicks = e.button.clicks;
      break;
    case SDL_MOUSEMOTION:
      u.kind = UiEvent::MouseMove;
      u.x = e.motion.x;
      u.y = e.motion.y;
      break;
    default:
      return;
  }
  gEvents.push_back(std::move(u));
}

}  // namespace

void BeginUiCapture() {
  if (!gListening) {
    AddEventListener(OnEvent);
    gListening = true;
  }
  // Only the step from 0 to 1 clears the queue and starts text input; a nested capture keeps
  // events still waiting.
  if (gDepth++ == 0) {
    gEvents.clear();
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StartTextInput();
  }
}

void EndUiCapture() {
  // An unmatched end is ignored, so the depth never goes negative.
  if (gDepth == 0) return;
  if (--gDepth == 0) {
    gEvents.clear();
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StopTextInput();
  }
}

bool UiCaptureActive() { return gDepth > 0; }

std::vector<UiEvent> TakeUiEvents() {
  std::vector<UiEvent> out;
  // The swap leaves the queue empty, so each event is handed out once.
  out.swap(gEvents);
  return out;
}

}  // namespace host
