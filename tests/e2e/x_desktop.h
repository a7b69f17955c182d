#pragma once
// A real X server of the test's own (Xvfb on a free display number), with a
// window manager that draws decorations when a test asks for one, and the
// few Xlib look-ups the desktop tests need. Everything it starts is ended at
// destruction.
#include <sys/types.h>

#include <string>
#include <vector>

namespace e2e {

class XDesktop {
 public:
  XDesktop() = default;
  ~XDesktop();
  XDesktop(const XDesktop&) = delete;
  XDesktop& operator=(const XDesktop&) = delete;

  // Starts the server; false (with a reason in Error()) when Xvfb cannot run.
  bool Start();
  // Starts a reparenting window manager (twm, title bars drawn) and waits
  // until it manages the screen.
  bool StartWindowManager();
  // Ends the server at once (the display goes away under its clients).
  void KillServer();

  const std::string& Display() const { return m_display; }  // ":N"
  const std::string& Error() const { return m_error; }
  // "DISPLAY=:N" and SDL's X11 driver, for a player's environment.
  std::string DisplayEnv() const { return "DISPLAY=" + m_display; }

  // The top-level window a process shows (by _NET_WM_PID), waiting up to
  // `timeoutMs` for it to be mapped; 0 when none appears.
  unsigned long FindWindow(pid_t pid, int timeoutMs);
  // The window's client-area origin on the screen.
  bool ClientOrigin(unsigned long window, int* x, int* y);
  // The window's client-area size.
  bool Size(unsigned long window, int* width, int* height);
  // Closes the connection of the window's client, as xkill does.
  void KillClient(unsigned long window);
  // Destroys the window from outside; its client stays connected.
  void DestroyWindow(unsigned long window);
  // Tells of the top-level windows created from now on: called before the
  // player starts.
  void WatchNewWindows();
  // The newest top-level window that process `pid` has created since
  // WatchNewWindows and not destroyed, shown or not, waiting up to
  // `timeoutMs` for one; 0 when none comes.
  unsigned long NewWindow(pid_t pid, int timeoutMs);
  // WatchNewWindows as a window manager that never maps a window: the maps
  // asked for come here and are ignored. Only on a server without twm.
  void WatchNewWindowsNeverMapping();
  // The newest window of process `pid` whose map was asked for since
  // WatchNewWindowsNeverMapping, waiting up to `timeoutMs`; 0 when none comes.
  unsigned long MapRequestedWindow(pid_t pid, int timeoutMs);
  // The newest window of process `pid` mapped since WatchNewWindows, waiting
  // up to `timeoutMs` for one; 0 when none comes.
  unsigned long MappedWindow(pid_t pid, int timeoutMs);
  // Destroys the window with the server held, so that nothing of another
  // client happens between the look and the destroy: 1 when it was still
  // unmapped, 0 when shown, -1 when there was no such window any more.
  int DestroyUnshownWindow(unsigned long window);
  // The window's title (_NET_WM_NAME, UTF-8).
  std::string Title(unsigned long window);
  // Whether the window tells the manager that its size is fixed.
  bool FixedSize(unsigned long window);
  // How many pixels of the window's client area have the colour 0xRRGGBB.
  int CountColour(unsigned long window, unsigned rgb);
  // Sends a key press and release to the window (XTEST is not needed: the
  // events go straight to the window).
  void TapKey(unsigned long window, const char* keysym);

 private:
  bool Open();
  pid_t m_server = -1;
  pid_t m_wm = -1;
  void* m_conn = nullptr;  // Display*
  std::string m_display;
  std::string m_error;
  std::string m_twmrc;
  // Windows created since WatchNewWindows, oldest first, and those seen mapped.
  std::vector<unsigned long> m_created, m_mapped, m_mapRequested;
  void TakeEvents();
  unsigned long WindowOf(pid_t pid, int timeoutMs, const std::vector<unsigned long>& windows);
};

}  // namespace e2e
