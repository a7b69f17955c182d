#pragma once
// The window thread's input: SDL's key, mouse-button and device events turned
// into the virtual-key table and the joystick slots.
union SDL_Event;

namespace host {

// Starts SDL's joystick and game-controller subsystems (main thread, after
// the video). Devices present now arrive as "added" events. False when SDL
// cannot start them; the keyboard works regardless.
bool InitInput();
void QuitInput();

// Every SDL event the window thread takes passes through here.
void HandleInputEvent(const SDL_Event& e);

// Off while an input script plays controller 0: the real keyboard is not read.
void SetKeyboardFeed(bool on);

}  // namespace host
