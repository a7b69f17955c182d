#pragma once
// The game window and its presenter, on the window thread (the main thread:
// SDL's video calls run only there). The finished 640 x 480 frames come from
// the frame mailbox and are streamed into one texture, scaled to the window
// with nearest sampling and letterboxed at 4:3. Full screen uses the
// desktop's mode; the display mode is never changed.
#include <cstdint>
#include <functional>
#include <string>

union SDL_Event;
struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace host {

// What the window thread hears from the window.
struct WindowEvents {
  std::function<void()> onCloseButton;
  std::function<void(uint32_t vk)> onKeyDown;  // the system's virtual-key code (Escape only so far)
  std::function<void(bool active)> onActivate;
  std::function<void()> onExpose;
  std::function<void()> onMove;
  // The display was taken from the game: a full-screen window minimised, or
  // the renderer's device or targets reset (a mode change). A real device
  // loses its video memory at these points.
  std::function<void()> onDisplayLost;
};

// Starts SDL's video (and, headless, selects the offscreen video and dummy
// audio drivers). False when SDL cannot start.
bool InitVideo(bool headless);
void QuitVideo();
bool Headless();

// What start-up needs to know of the desktop (display 0).
struct DisplayFacts {
  int depth = 32;         // bits per pixel; 24 counts as 32, and headless runs report 32
  int usableWidth = 0;    // the desktop without panels and docks
  int usableHeight = 0;
  int refreshRate = 0;    // Hz; 0 when unknown
};
DisplayFacts ReadDisplayFacts();

// Other host services (input) listen to every SDL event the window thread takes.
void AddEventListener(std::function<void(const SDL_Event&)> listener);

class Window {
 public:
  Window() = default;
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Creates the window hidden, with a client area of width x height at (x, y).
  bool Create(int x, int y, int width, int height);
  void Destroy();
  bool Exists() const { return m_window != nullptr; }
  SDL_Window* Sdl() const { return m_window; }

  void Show(bool maximized = false);
  void SetTitle(const std::string& utf8);
  void SetFullscreen(bool on);
  // Puts the client area's origin at (x, y): the point GetPosition reports,
  // so that a saved position comes back as it was. A window manager that
  // draws decorations may take a position asked for before the window is
  // mapped as its frame's origin; the window is then moved by what it
  // missed once the manager has placed it.
  void Move(int x, int y);
  void CenterOnDesktop();
  void SetClientSize(int width, int height);
  // A frame the user can drag to another size (the resizable window mode).
  void SetResizable(bool on);
  // The largest client area a maximised or resized window may take (the
  // DirectDraw profile caps it at 640 x 480); 0, 0 removes the cap.
  void SetMaximumClientSize(int width, int height);

  bool IsShown() const;
  bool IsMinimized() const;
  bool IsMaximized() const;
  void GetPosition(int* x, int* y) const;
  void GetClientSize(int* width, int* height) const;

  // Takes SDL's events and turns them into the calls of `events`.
  void PumpEvents(const WindowEvents& events);
  // Streams the newest handed-over frame, if any, and shows it.
  bool PresentNewFrame();
  // Shows the last frame again (after an expose).
  void Represent();
  // Shows the last frame (black when there is none yet) with `overlay`, a
  // 640 x 480 ARGB picture, drawn over it wherever its alpha is not 0: how
  // a dialog is shown over the game.
  void PresentOverlay(const uint32_t* overlay);
  // Moves the mouse cursor to a frame position (inside the window).
  void WarpMouse(int frameX, int frameY);
  // Where the IME shows its candidates: a box of the frame.
  void SetTextInputSpot(int frameX, int frameY, int width, int height);

 private:
  // The window is there and not known to be destroyed from outside: what
  // may be handed to SDL.
  bool Live() const;
  bool CanDraw() const;
  void Draw();
  void PlaceAgain();
  SDL_Window* m_window = nullptr;
  int m_wantX = 0, m_wantY = 0;  // where the client area belongs
  int m_askX = 0, m_askY = 0;    // what was last asked of SDL
  int m_placeTries = 0;          // corrections left (0: none pending)
  SDL_Renderer* m_renderer = nullptr;
  SDL_Texture* m_texture = nullptr;
  bool m_haveFrame = false;
};

// A small window of its own, of a fixed size, for a box shown before the
// game window exists: it shows the top-left width x height pixels of a
// 640 x 480 picture at their own size, and hands its events to the
// listeners as the game window does.
class BoxWindow {
 public:
  BoxWindow() = default;
  ~BoxWindow();
  BoxWindow(const BoxWindow&) = delete;
  BoxWindow& operator=(const BoxWindow&) = delete;

  // Creates and shows it centred on the desktop; false when SDL cannot.
  bool Open(const std::string& titleUtf8, int width, int height);
  void Close();
  // Takes the events; false once its close button was pressed.
  bool Pump();
  void Show(const uint32_t* picture);

 private:
  SDL_Window* m_window = nullptr;
  SDL_Renderer* m_renderer = nullptr;
  SDL_Texture* m_texture = nullptr;
  int m_width = 0, m_height = 0;
  bool m_closed = false;
};

}  // namespace host
