#include "host/display_watch.h"

#include "host/fluid_synth.h"
#include "host/termination_signals.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <unistd.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

// Xlib's hook for turning an event read from the connection into an
// XEvent (declared in Xlibint.h, whose min and max macros break C++).
extern "C" {
using WireToEvent = Bool (*)(Display*, XEvent*, xEvent*);
WireToEvent XESetWireToEvent(Display* display, int eventNumber, WireToEvent proc);
}

namespace host {
namespace {

std::atomic<void (*)()> gLostHandler{nullptr};
std::atomic<void (*)()> gGoneHandler{nullptr};
std::atomic<unsigned long> gWindow{0};
// The window watched before: errors on it (SDL's own destroying of it) are
// not the run's concern.
std::atomic<unsigned long> gFormerWindow{0};
std::atomic<bool> gWindowGone{false};
// While the window is made (BeginWindowWatch until WatchWindow): SDL makes,
// and may replace, windows of its own; a window error on any of them means
// another client destroyed it.
std::atomic<bool> gMaking{false};
std::atomic<bool> gLostWhileMade{false};
std::atomic<bool> gGoneTold{false};
std::atomic<bool> gLost{false};
// MapNotify or UnmapNotify while SDL waits for it (WindowMapWait); 0 otherwise.
std::atomic<int> gWaitedEvent{0};
Display* gDisplay = nullptr;  // SDL's connection, on the window thread
bool gInstalled = false;
unsigned gReportedCodes = 0;  // one bit per error code below 32 already printed
WireToEvent gWireToDestroyNotify = nullptr;  // Xlib's own conversion

extern "C" int OnXIoError(Display*) {
  // A second loss while the first is handled (another connection, such as
  // a message box's) must not re-enter the handler.
  if (!gLost.exchange(true)) {
    if (void (*handler)() = gLostHandler.load()) handler();
  }
  StopSequencerSynthPreparation();
  std::fflush(nullptr);
  // A desktop that ends signals its programs and drops their display: a run
  // asked to end by the signal still ends by it.
  EndBySignalIfAsked();
  _exit(1);
}

bool IsWindowError(const XErrorEvent* e) { return e->error_code == BadWindow || e->error_code == BadDrawable; }

extern "C" int OnXError(Display* display, XErrorEvent* e) {
  if (gMaking.load() && IsWindowError(e)) {
    gLostWhileMade.store(true);
    return 0;
  }
  const unsigned long window = gWindow.load();
  if (window != 0 && e->resourceid == window && IsWindowError(e)) {
    gWindowGone.store(true);
    return 0;
  }
  if (gWindowGone.load()) return 0;  // what the dead window's calls raise
  if (e->resourceid != 0 && e->resourceid == gFormerWindow.load() && IsWindowError(e)) return 0;
  if (e->error_code < 32) {
    if (gReportedCodes & (1u << e->error_code)) return 0;
    gReportedCodes |= 1u << e->error_code;
  }
  char text[128] = "";
  XGetErrorText(display, e->error_code, text, sizeof text);
  std::fprintf(stderr, "tumblewright: X error %d (%s), request %d\n", e->error_code, text, e->request_code);
  return 0;
}

// Runs inside Xlib, for every DestroyNotify read from the connection,
// whichever call reads it: only flags are touched here.
extern "C" Bool OnDestroyNotifyWire(Display* display, XEvent* event, xEvent* wire) {
  const Bool keep = gWireToDestroyNotify(display, event, wire);
  const unsigned long window = gWindow.load();
  if (!keep || event->type != DestroyNotify || event->xany.send_event || window == 0 ||
      event->xdestroywindow.window != window)
    return keep;
  gWindowGone.store(true);
  // The layouts of the three events agree up to the window.
  if (const int waited = gWaitedEvent.load()) {
    event->type = waited;
    if (waited == MapNotify) event->xmap.override_redirect = False;
    else event->xunmap.from_configure = False;
  }
  return keep;
}

// The watchdog of the wait a WindowMapWait guards (one at a time, on the
// window thread).
std::mutex gWatchdogMutex;
std::condition_variable gWatchdogWake;
bool gWaitOver = false;  // under gWatchdogMutex
std::atomic<bool> gWaitedEventSent{false};
std::thread gWatchdog;

// Sends `window` the event SDL waits for, as the server would have: SDL's
// wait reads only its type and window.
void SendWaitedEvent(const std::string& displayName, unsigned long window, int type) {
  Display* display = XOpenDisplay(displayName.c_str());
  if (!display) return;
  XEvent event{};
  event.type = type;
  if (type == MapNotify) {
    event.xmap.event = window;
    event.xmap.window = window;
  } else {
    event.xunmap.event = window;
    event.xunmap.window = window;
  }
  XSendEvent(display, window, False, StructureNotifyMask, &event);
  gWaitedEventSent.store(true);
  XCloseDisplay(display);  // flushes, and waits until the server has it
}

// The signal handlers only raise a flag: it is looked at every few tens of
// milliseconds.
void Watchdog(std::string displayName, unsigned long window, int type) {
  const long long until = MonotonicMs() + kMapWaitBoundMs;
  std::unique_lock<std::mutex> lock(gWatchdogMutex);
  while (!gWaitOver) {
    if (TerminationSeen() || MonotonicMs() >= until) {
      lock.unlock();
      SendWaitedEvent(displayName, window, type);
      return;
    }
    gWatchdogWake.wait_for(lock, std::chrono::milliseconds(20));
  }
}

extern "C" Bool IsSentWaitedEvent(Display*, XEvent* event, XPointer window) {
  return event->xany.send_event && (event->type == MapNotify || event->type == UnmapNotify) &&
         event->xany.window == *reinterpret_cast<unsigned long*>(window);
}

}  // namespace

void SetDisplayLostHandler(void (*handler)()) { gLostHandler.store(handler); }
void SetWindowGoneHandler(void (*handler)()) { gGoneHandler.store(handler); }

void WatchDisplay() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!gInstalled && (!driver || std::strcmp(driver, "x11") != 0)) return;
  // SDL loads the same libX11 the player links, so these are its handlers too.
  XSetIOErrorHandler(OnXIoError);
  XSetErrorHandler(OnXError);
  gInstalled = true;
}

void BeginWindowWatch() {
  gLostWhileMade.store(false);
  gMaking.store(true);
}

void WatchWindow(_XDisplay* display, unsigned long xWindow) {
  // What the requests made so far raise is judged by the rules of then.
  if (display) XSync(display, False);
  gMaking.store(false);
  if (const unsigned long former = gWindow.exchange(xWindow)) gFormerWindow.store(former);
  if (xWindow == 0) return;
  gWindowGone.store(gLostWhileMade.exchange(false));
  if (!display) return;
  gDisplay = display;
  const WireToEvent previous = XESetWireToEvent(display, DestroyNotify, OnDestroyNotifyWire);
  if (previous != OnDestroyNotifyWire) gWireToDestroyNotify = previous;
  // Destroyed before now: the query fails (or reads its DestroyNotify).
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, xWindow, &attributes)) gWindowGone.store(true);
}

bool WatchedWindowGone() { return gWindowGone.load(); }

void TellWindowGone() {
  if (!gWindowGone.load() || gGoneTold.exchange(true)) return;
  if (void (*handler)() = gGoneHandler.load()) handler();
}

void SettleDisplay() {
  if (gDisplay) XSync(gDisplay, False);
  gDisplay = nullptr;
}

WindowMapWait::WindowMapWait(bool mapping) {
  const int type = mapping ? MapNotify : UnmapNotify;
  gWaitedEvent.store(type);
  const unsigned long window = gWindow.load();
  if (!gDisplay || window == 0) return;
  gWaitOver = false;
  gWaitedEventSent.store(false);
  gWatchdog = std::thread(Watchdog, std::string(DisplayString(gDisplay)), window, type);
}

WindowMapWait::~WindowMapWait() {
  gWaitedEvent.store(0);
  if (!gWatchdog.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(gWatchdogMutex);
    gWaitOver = true;
  }
  gWatchdogWake.notify_all();
  gWatchdog.join();
  if (!gWaitedEventSent.load() || !gDisplay) return;
  // The server has the sent event by now (the watchdog's connection closed
  // after it): once it is read here, it is taken off the queue unless SDL's
  // wait took it already, so that SDL's event handling never reads a map or
  // unmap that did not happen.
  unsigned long window = gWindow.load();
  XSync(gDisplay, False);
  XEvent event;
  while (XCheckIfEvent(gDisplay, &event, IsSentWaitedEvent, reinterpret_cast<XPointer>(&window))) {
  }
}

bool DisplayConfigured() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
                 std::strcmp(driver, "kmsdrm") == 0))
    return true;
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

}  // namespace host
