#pragma once
// Losing the display. Xlib's own handlers end the process with exit() from
// inside whichever call noticed the loss, while the game and audio threads
// still run and static destructors free what they use. Instead:
// - the connection breaks (the server goes away, a logout, xkill): the
//   window thread calls the lost-display handler, which stops the threads
//   that run frames and writes its report line; the process then ends with
//   status 1 without running destructors. Nothing returns into Xlib.
// - the window is destroyed from outside (the connection lives on): the
//   window-gone handler runs once on the window thread, and the errors that
//   later calls on the dead window raise are ignored.
// Other X protocol errors are printed once each on standard error and the
// run goes on.
namespace host {

// Both handlers run on the window thread. The lost-display handler must not
// touch the display; the process ends with status 1 when it returns.
void SetDisplayLostHandler(void (*handler)());
void SetWindowGoneHandler(void (*handler)());

// Installs the X error handlers once SDL's X11 video runs (nothing for other
// drivers). Called by InitVideo.
void WatchDisplay();
// The X window the run shows (0: none), so that errors on it are known.
void WatchWindow(unsigned long xWindow);
// The window thread saw the watched window's DestroyNotify.
void NoteWindowDestroyed(unsigned long xWindow);
// True once the watched window is known to be destroyed from outside (until
// another window is watched): nothing may be drawn into it any more.
bool WatchedWindowGone();

// True when a display can be reached at all: DISPLAY or WAYLAND_DISPLAY is
// set, or SDL_VIDEODRIVER names a driver that needs none.
bool DisplayConfigured();

}  // namespace host
