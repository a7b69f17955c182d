#include "host/display_watch.h"

#include "host/fluid_synth.h"
#include "host/termination_signals.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace host {
namespace {

std::atomic<void (*)()> gLostHandler{nullptr};
std::atomic<void (*)()> gGoneHandler{nullptr};
std::atomic<unsigned long> gWindow{0};
std::atomic<bool> gWindowGone{false};
std::atomic<bool> gLost{false};
unsigned gReportedCodes = 0;  // one bit per error code below 32 already printed

void WindowGone() {
  if (gWindowGone.exchange(true)) return;
  if (void (*handler)() = gGoneHandler.load()) handler();
}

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

extern "C" int OnXError(Display* display, XErrorEvent* e) {
  unsigned long window = gWindow.load();
  if (window != 0 && e->resourceid == window && (e->error_code == BadWindow || e->error_code == BadDrawable)) {
    WindowGone();
    return 0;
  }
  if (gWindowGone.load()) return 0;  // what the dead window's calls raise
  if (e->error_code < 32) {
    if (gReportedCodes & (1u << e->error_code)) return 0;
    gReportedCodes |= 1u << e->error_code;
  }
  char text[128] = "";
  XGetErrorText(display, e->error_code, text, sizeof text);
  std::fprintf(stderr, "tumblewright: X error %d (%s), request %d\n", e->error_code, text, e->request_code);
  return 0;
}

}  // namespace

void SetDisplayLostHandler(void (*handler)()) { gLostHandler.store(handler); }
void SetWindowGoneHandler(void (*handler)()) { gGoneHandler.store(handler); }

void WatchDisplay() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "x11") != 0) return;
  // SDL loads the same libX11 the player links, so these are its handlers too.
  XSetIOErrorHandler(OnXIoError);
  XSetErrorHandler(OnXError);
}

void WatchWindow(unsigned long xWindow) {
  gWindow.store(xWindow);
  if (xWindow != 0) gWindowGone.store(false);
}

void NoteWindowDestroyed(unsigned long xWindow) {
  if (xWindow != 0 && xWindow == gWindow.load()) WindowGone();
}

bool WatchedWindowGone() { return gWindowGone.load(); }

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
