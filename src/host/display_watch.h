#pragma once
// Losing the display. Xlib's own handlers end the process with exit() from
// inside whichever call noticed the loss, while the game and audio threads
// still run and static destructors free what they use. Instead:
// - the connection breaks (the server goes away, a logout, xkill): the
//   window thread calls the lost-display handler, which stops the threads
//   that run frames and writes its report line; the process then ends with
//   status 1 without running destructors. Nothing returns into Xlib.
// - the window is destroyed from outside (the connection lives on): its
//   DestroyNotify is seen as it comes off the wire, whoever reads it; the
//   window-gone handler runs once on the window thread (TellWindowGone), and
//   the errors that later calls on the dead window raise are ignored.
// Other X protocol errors are printed once each on standard error and the
// run goes on. The handlers stay the player's until the process ends.
struct _XDisplay;

namespace host {

// Both handlers run on the window thread. The lost-display handler must not
// touch the display; the process ends with status 1 when it returns.
void SetDisplayLostHandler(void (*handler)());
void SetWindowGoneHandler(void (*handler)());

// Installs the X error handlers once SDL's X11 video runs (nothing for other
// drivers). Called by InitVideo, and again after SDL's video has ended
// (SDL puts back the handlers it found when it started).
void WatchDisplay();
// Before the game window is made: SDL makes windows of its own on the way,
// and may replace the first by another (a renderer that needs another kind
// of window). A window of these destroyed by another client until the
// window is watched counts as the watched window gone.
void BeginWindowWatch();
// The X window the run shows on SDL's connection `display` (0: none), so
// that its destruction and the errors on it are known. A window that is
// already gone when it is watched counts as gone at once.
void WatchWindow(_XDisplay* display, unsigned long xWindow);
// True once the watched window is known to be destroyed from outside (until
// another window is watched): nothing may be drawn into it any more, nor
// handed to SDL.
bool WatchedWindowGone();
// On the window thread: calls the window-gone handler, once per process,
// when the watched window is known to be gone.
void TellWindowGone();
// Handles every error the requests sent so far on the watched window's
// connection raise, with the player's handlers.
void SettleDisplay();

// SDL's X11 driver waits without a bound for the window's MapNotify when
// it shows it and for its UnmapNotify when it hides (or destroys) it; a
// window destroyed from outside sends neither, nor does a window manager
// that never maps the window. While a guard lives, the watched window's
// DestroyNotify is taken as the event waited for, and a watchdog thread
// sends the window that event itself (from a connection of its own) when
// the wait outlasts kMapWaitBoundMs or the run is asked to end. The guard's
// end stops the watchdog and takes the sent event off SDL's queue, so that
// nothing reads it later.
constexpr int kMapWaitBoundMs = 2000;
class WindowMapWait {
 public:
  explicit WindowMapWait(bool mapping);
  ~WindowMapWait();
  WindowMapWait(const WindowMapWait&) = delete;
  WindowMapWait& operator=(const WindowMapWait&) = delete;
};

// True when a display can be reached at all: DISPLAY or WAYLAND_DISPLAY is
// set, or SDL_VIDEODRIVER names a driver that needs none.
bool DisplayConfigured();

}  // namespace host
