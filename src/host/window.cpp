#include "host/window.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "host/display_watch.h"
#include "host/frame_mailbox.h"

namespace host {
namespace {
bool gHeadless = false;
bool gVideoUp = false;
std::vector<std::function<void(const SDL_Event&)>> gListeners;
// The window thread's front frame: unchanged until it takes the next one.
const uint32_t* gFrame = nullptr;

// The X connection and window behind an SDL window; false on other drivers.
bool X11Of(SDL_Window* window, Display*& display, ::Window& xwindow) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  display = info.info.x11.display;
  xwindow = info.info.x11.window;
  return true;
}
// Watches the X window behind an SDL window (none on other drivers).
void Watch(SDL_Window* window) {
  Display* display = nullptr;
  ::Window xwindow = 0;
  if (X11Of(window, display, xwindow))
    WatchWindow(display, xwindow);
  else
    WatchWindow(nullptr, 0);
}
// The client area's origin on the screen as the X server has it.
bool XClientOrigin(SDL_Window* window, int* x, int* y) {
  Display* display = nullptr;
  ::Window xwindow = 0;
  if (!X11Of(window, display, xwindow)) return false;
  ::Window child = 0;
  return XTranslateCoordinates(display, xwindow, DefaultRootWindow(display), 0, 0, x, y, &child) != 0;
}
// Full screen covers the display. A window manager that knows the
// full-screen state puts the window there; where none does (a bare X
// server, an old manager) the window would stay at its size in a corner,
// so it is moved over the display's bounds here.
void CoverDisplay(SDL_Window* window) {
  Display* display = nullptr;
  ::Window xwindow = 0;
  if (!X11Of(window, display, xwindow)) return;
  SDL_Rect bounds{};
  const int index = SDL_GetWindowDisplayIndex(window);
  if (SDL_GetDisplayBounds(index < 0 ? 0 : index, &bounds) != 0 || bounds.w <= 0 || bounds.h <= 0) return;
  // A manager answers within a few frames; at most a quarter of a second.
  const uint32_t until = SDL_GetTicks() + 250;
  for (;;) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, xwindow, &a)) return;
    if (a.width == bounds.w && a.height == bounds.h) return;
    if (SDL_TICKS_PASSED(SDL_GetTicks(), until)) break;
    SDL_Delay(10);
    SDL_PumpEvents();
  }
  XMoveResizeWindow(display, xwindow, bounds.x, bounds.y, static_cast<unsigned>(bounds.w),
                    static_cast<unsigned>(bounds.h));
  XFlush(display);
}
}  // namespace

bool InitVideo(bool headless) {
  gHeadless = headless;
  if (headless) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Plain memory only: no GPU driver is loaded for a window nobody sees.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");   // nearest
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");    // our own SIGTERM/SIGINT handling
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
  gVideoUp = true;
  WatchDisplay();
  return true;
}

void QuitVideo() {
  if (!gVideoUp) return;
  gVideoUp = false;
  // SDL's end destroys the windows it still has, and would wait for a
  // window destroyed from outside to be hidden. The process is ending: the
  // dead window is left as it is.
  if (WatchedWindowGone()) return;
  SettleDisplay();
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  SDL_Quit();
  WatchDisplay();  // SDL put back the handlers it found
}

bool Headless() { return gHeadless; }

DisplayFacts ReadDisplayFacts() {
  DisplayFacts f;
  SDL_DisplayMode mode{};
  if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
    int bits = static_cast<int>(SDL_BITSPERPIXEL(mode.format));
    // X11 reports 24 for what is a 32-bit desktop to the game.
    f.depth = gHeadless || bits == 24 || bits == 32 ? 32 : bits;
    f.refreshRate = mode.refresh_rate;
    f.usableWidth = mode.w;
    f.usableHeight = mode.h;
  }
  SDL_Rect r{};
  if (SDL_GetDisplayUsableBounds(0, &r) == 0 && r.w > 0 && r.h > 0) {
    f.usableWidth = r.w;
    f.usableHeight = r.h;
  }
  return f;
}

void AddEventListener(std::function<void(const SDL_Event&)> listener) { gListeners.push_back(std::move(listener)); }

Window::~Window() { Destroy(); }

bool Window::Create(int x, int y, int width, int height) {
  BeginWindowWatch();
  m_window = SDL_CreateWindow("", x, y, width, height, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
  if (!m_window) {
    WatchWindow(nullptr, 0);
    return false;
  }
  // Nobody sees a headless window: it gets no renderer, whose picture and
  // streaming texture would be memory written every frame for nothing.
  if (!gHeadless) {
    // SDL's GL set-up reads the window's attributes without looking whether
    // the query failed, and follows a stray pointer when another client has
    // destroyed the window: the server is held meanwhile, so that nobody
    // else acts, and a window already gone gets no renderer.
    Display* display = nullptr;
    ::Window xwindow = 0;
    X11Of(m_window, display, xwindow);
    XWindowAttributes attributes;
    if (display) XGrabServer(display);
    if (!display || XGetWindowAttributes(display, xwindow, &attributes)) {
      m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_ACCELERATED);
      if (!m_renderer) m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (display) XUngrabServer(display);
  }
  if (m_renderer) {
    SDL_RenderSetLogicalSize(m_renderer, kFrameWidth, kFrameHeight);  // letterboxed 4:3
    m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                  kFrameWidth, kFrameHeight);
  }
  // Without a renderer the game still runs; frames are kept for --screenshot.
  // (The renderer may have made the window anew: its X window is taken now.)
  Watch(m_window);
  return true;
}

bool Window::Live() const { return m_window && !WatchedWindowGone(); }

void Window::Destroy() {
  // A window destroyed from outside is handed to SDL no more: tearing down
  // a renderer binds its context to the dead drawable once more, and SDL
  // waits for the window to be hidden. The run ends right after such a
  // loss; the process's end frees them.
  if (Live()) {
    if (m_texture) SDL_DestroyTexture(m_texture);
    if (m_renderer) SDL_DestroyRenderer(m_renderer);
  }
  if (Live()) {
    WindowMapWait wait(false);
    SDL_HideWindow(m_window);
  }
  if (m_window) TellWindowGone();  // lost as the run ends: told all the same
  if (Live()) {
    WatchWindow(nullptr, 0);  // its own DestroyNotify is no loss
    SDL_DestroyWindow(m_window);
  }
  if (m_window) WatchWindow(nullptr, 0);
  m_texture = nullptr;
  m_renderer = nullptr;
  m_window = nullptr;
  m_haveFrame = false;
}

void Window::Show(bool maximized) {
  if (Live()) {
    WindowMapWait wait(true);
    SDL_ShowWindow(m_window);
  }
  TellWindowGone();
  if (!Live()) return;
  if (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN) CoverDisplay(m_window);
  if (maximized) {
    SDL_MaximizeWindow(m_window);
    m_placeTries = 0;
  }
  PlaceAgain();
}

void Window::PlaceAgain() {
  // No window manager places a headless window: it is where it was asked to
  // be at once, and waiting for it to hold still only delays the first frame.
  if (gHeadless) m_placeTries = 0;
  if (m_placeTries <= 0 || !IsShown() || !Live()) return;
  if (SDL_GetWindowFlags(m_window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED)) {
    m_placeTries = 0;
    return;
  }
  // The manager places the window a little after it is mapped, and moves
  // it a little after each request: wait until it holds still, then ask for
  // the miss's opposite (what the manager adds stays the same from one
  // request to the next). At most half a second, at start-up only.
  int lastX = 0, lastY = 0, still = -1;
  const uint32_t until = SDL_GetTicks() + 500;
  while (m_placeTries > 0 && Live() && !SDL_TICKS_PASSED(SDL_GetTicks(), until)) {
    SDL_Delay(10);
    SDL_PumpEvents();
    int x = 0, y = 0;
    GetPosition(&x, &y);
    still = still >= 0 && x == lastX && y == lastY ? still + 1 : 0;
    lastX = x;
    lastY = y;
    if (x == m_wantX && y == m_wantY && still >= 2) break;
    if (still < 3) continue;
    --m_placeTries;
    m_askX += m_wantX - x;
    m_askY += m_wantY - y;
    SDL_SetWindowPosition(m_window, m_askX, m_askY);
    still = -1;
  }
  m_placeTries = 0;
}

void Window::SetTitle(const std::string& utf8) {
  if (Live()) SDL_SetWindowTitle(m_window, utf8.c_str());
}

void Window::SetFullscreen(bool on) {
  if (Live()) SDL_SetWindowFullscreen(m_window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void Window::Move(int x, int y) {
  if (!Live()) return;
  SDL_SetWindowPosition(m_window, x, y);
  m_wantX = m_askX = x;
  m_wantY = m_askY = y;
  m_placeTries = 5;
  PlaceAgain();
}

void Window::CenterOnDesktop() {
  m_placeTries = 0;
  if (Live()) SDL_SetWindowPosition(m_window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

void Window::SetClientSize(int width, int height) {
  if (Live()) SDL_SetWindowSize(m_window, width, height);
}

void Window::SetResizable(bool on) {
  if (Live()) SDL_SetWindowResizable(m_window, on ? SDL_TRUE : SDL_FALSE);
}

void Window::SetMaximumClientSize(int width, int height) {
  if (Live()) SDL_SetWindowMaximumSize(m_window, width, height);
}

bool Window::IsShown() const { return m_window && (SDL_GetWindowFlags(m_window) & SDL_WINDOW_SHOWN); }
bool Window::IsMinimized() const { return m_window && (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MINIMIZED); }
bool Window::IsMaximized() const { return m_window && (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MAXIMIZED); }

void Window::GetPosition(int* x, int* y) const {
  int ax = 0, ay = 0;
  // SDL's own figure may still be what it last asked for; X knows where the
  // client area is.
  if (m_window && !XClientOrigin(m_window, &ax, &ay)) SDL_GetWindowPosition(m_window, &ax, &ay);
  if (x) *x = ax;
  if (y) *y = ay;
}

void Window::GetClientSize(int* width, int* height) const {
  int w = 0, h = 0;
  if (m_window) SDL_GetWindowSize(m_window, &w, &h);
  if (width) *width = w;
  if (height) *height = h;
}

void Window::PumpEvents(const WindowEvents& events) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    for (auto& listener : gListeners) listener(e);
    switch (e.type) {
      case SDL_QUIT:
        if (events.onCloseButton) events.onCloseButton();
        break;
      case SDL_KEYDOWN:
        if (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE && events.onKeyDown) events.onKeyDown(0x1B);
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            if (events.onCloseButton) events.onCloseButton();
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            if (events.onActivate) events.onActivate(true);
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            if (events.onActivate) events.onActivate(false);
            break;
          case SDL_WINDOWEVENT_EXPOSED:
            if (events.onExpose) events.onExpose();
            break;
          case SDL_WINDOWEVENT_MOVED:
            if (events.onMove) events.onMove();
            break;
          case SDL_WINDOWEVENT_MINIMIZED:
            if (m_window && (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN) && events.onDisplayLost)
              events.onDisplayLost();
            break;
          default:
            break;
        }
        break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET:
        if (WatchedWindowGone()) break;  // nothing is drawn any more
        // The streaming texture is the window thread's own; the next frame refills it.
        if (m_texture) SDL_DestroyTexture(m_texture);
        m_texture = m_renderer ? SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                                   kFrameWidth, kFrameHeight)
                               : nullptr;
        m_haveFrame = false;
        if (events.onDisplayLost) events.onDisplayLost();
        break;
      default:
        break;
    }
  }
  TellWindowGone();
}

bool Window::PresentNewFrame() {
  const uint32_t* frame = TakeNewFrame();
  if (!frame) return false;
  gFrame = frame;
  if (!CanDraw()) return true;
  SDL_UpdateTexture(m_texture, nullptr, gFrame, kFrameWidth * 4);
  m_haveFrame = true;
  Draw();
  return true;
}

void Window::Represent() {
  if (m_haveFrame && CanDraw()) Draw();
}

void Window::PresentOverlay(const uint32_t* overlay) {
  static std::vector<uint32_t> composed;
  composed.assign(static_cast<size_t>(kFrameWidth) * kFrameHeight, 0xFF000000u);
  if (m_haveFrame && gFrame) std::copy(gFrame, gFrame + composed.size(), composed.begin());
  for (size_t i = 0; i < composed.size(); ++i) {
    if (overlay[i] >> 24) composed[i] = overlay[i];
  }
  if (!CanDraw()) return;
  SDL_UpdateTexture(m_texture, nullptr, composed.data(), kFrameWidth * 4);
  Draw();
  // The next expose shows the frame with the dialog; a new frame replaces both.
  if (m_haveFrame && gFrame) SDL_UpdateTexture(m_texture, nullptr, gFrame, kFrameWidth * 4);
}

void Window::WarpMouse(int frameX, int frameY) {
  if (!Live() || gHeadless) return;
  int wx = frameX, wy = frameY;
  if (m_renderer) SDL_RenderLogicalToWindow(m_renderer, static_cast<float>(frameX), static_cast<float>(frameY), &wx, &wy);
  SDL_WarpMouseInWindow(m_window, wx, wy);
}

void Window::SetTextInputSpot(int frameX, int frameY, int width, int height) {
  if (!m_window) return;
  int x0 = frameX, y0 = frameY, x1 = frameX + width, y1 = frameY + height;
  if (m_renderer) {
    SDL_RenderLogicalToWindow(m_renderer, static_cast<float>(x0), static_cast<float>(y0), &x0, &y0);
    SDL_RenderLogicalToWindow(m_renderer, static_cast<float>(x1), static_cast<float>(y1), &x1, &y1);
  }
  SDL_Rect r{x0, y0, x1 - x0, y1 - y0};
  SDL_SetTextInputRect(&r);
}

BoxWindow::~BoxWindow() { Close(); }

bool BoxWindow::Open(const std::string& titleUtf8, int width, int height) {
  Close();
  m_width = std::clamp(width, 1, kFrameWidth);
  m_height = std::clamp(height, 1, kFrameHeight);
  m_window = SDL_CreateWindow(titleUtf8.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, m_width, m_height,
                              SDL_WINDOW_HIDDEN);
  if (!m_window) return false;
  m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE);
  if (m_renderer) {
    SDL_RenderSetLogicalSize(m_renderer, m_width, m_height);  // mouse positions in picture pixels
    m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, m_width, m_height);
  }
  if (!m_texture) {
    Close();
    return false;
  }
  SDL_ShowWindow(m_window);
  SDL_RaiseWindow(m_window);
  return true;
}

void BoxWindow::Close() {
  if (m_texture) SDL_DestroyTexture(m_texture);
  if (m_renderer) SDL_DestroyRenderer(m_renderer);
  if (m_window) SDL_DestroyWindow(m_window);
  m_texture = nullptr;
  m_renderer = nullptr;
  m_window = nullptr;
  m_closed = false;
}

bool BoxWindow::Pump() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    for (auto& listener : gListeners) listener(e);
    if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE))
      m_closed = true;
  }
  return !m_closed;
}

void BoxWindow::Show(const uint32_t* picture) {
  if (!m_texture || !picture) return;
  SDL_Rect area{0, 0, m_width, m_height};
  SDL_UpdateTexture(m_texture, &area, picture, kFrameWidth * 4);
  SDL_RenderClear(m_renderer);
  SDL_RenderCopy(m_renderer, m_texture, nullptr, nullptr);
  SDL_RenderPresent(m_renderer);
}

bool Window::CanDraw() const {
  // A window destroyed from outside is drawn no more: a GL driver presenting
  // into the dead drawable can crash the process.
  return m_texture && !WatchedWindowGone();
}

void Window::Draw() {
  SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
  SDL_RenderClear(m_renderer);
  SDL_RenderCopy(m_renderer, m_texture, nullptr, nullptr);
  SDL_RenderPresent(m_renderer);
}

}  // namespace host
