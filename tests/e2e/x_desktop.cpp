/*
 * Runs a private Xvfb server, and twm on request, as child processes, and inspects or acts on
 * windows there through one Xlib connection. Start comes first: it spawns the server, learns the
 * display number through a pipe and opens the connection, without which the window calls return
 * their failure value at once. Windows are found either by walking the window tree for a process
 * id, or in lists that TakeEvents fills from server events after one of the Watch calls. Xlib's
 * default error handler ends the process, so look-ups that may meet a vanished window install a
 * quiet handler and call XSync before restoring the old one.
 */
#include "x_desktop.h"

#include "player_process.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

namespace e2e {
namespace {

::Display* Dpy(void* p) { return static_cast<::Display*>(p); }

// An Xlib error handler receives no caller's pointer, so the probe's answer comes back through
// this global. StartWindowManager clears it before each probe.
bool gOtherRedirect = false;
int OnProbeError(Display*, XErrorEvent* e) {
  if (e->error_code == BadAccess) gOtherRedirect = true;
  return 0;
}
int OnQuietError(Display*, XErrorEvent*) { return 0; }

// Asks with SIGTERM and polls for about two seconds (200 times 10 ms), then uses SIGKILL and
// waits, so no zombie remains. Setting the pid to -1 makes a second call a no-op, and the guard
// matters because kill() with 0 or a negative pid signals whole groups of processes.
void EndChild(pid_t& pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  for (int i = 0; i < 200; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) {
      pid = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  pid = -1;
}

// Starts argv with standard output and error sent to /dev/null, keeping
// `keepFd` open; the child's pid, or -1.
pid_t Spawn(std::vector<std::string> args, int keepFd, const std::string& display) {
  pid_t pid = fork();
  // The parent leaves here with the child's pid, or with -1 when fork failed; only the child goes
  // on.
  if (pid != 0) return pid;
  int null = open("/dev/null", O_RDWR);
  dup2(null, 0);
  dup2(null, 1);
  dup2(null, 2);
  // Inherited descriptors are closed so the child cannot hold the test's pipes or sockets open. In
  // Start, `keepFd` is the pipe end the server writes its number to.
  for (int fd = 3; fd < 256; ++fd)
    if (fd != keepFd) close(fd);
  if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  // Reached only when execvp failed. _exit skips the exit handlers and the stdio buffers copied
  // from the test process, which must not run or be flushed twice.
  _exit(127);
}

long PidOf(Display* d, Window w) {
  Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False);
  Atom type;
  int format;
  unsigned long n, after;
  unsigned char* data = nullptr;
  long pid = -1;
  // Xlib delivers format 32 items as an array of long, even where long is 64 bits wide, hence the
  // cast to unsigned long. A missing property or another type leaves the pid at -1.
  if (XGetWindowProperty(d, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &n, &after, &data) == Success &&
      data && n == 1 && format == 32)
    pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
  if (data) XFree(data);
  return pid;
}

// Depth first, because a reparenting window manager puts the client's window inside its own frame,
// below the root's direct children. A matching window that is not viewable is passed over, but its
// children are still searched.
Window FindByPid(Display* d, Window w, long pid) {
  if (PidOf(d, w) == pid) {
    XWindowAttributes a;
    if (XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable) return w;
  }
  Window root, parent, *children = nullptr;
  unsigned n = 0;
  Window found = 0;
  if (XQueryTree(d, w, &root, &parent, &children, &n)) {
    for (unsigned i = 0; i < n && !found; ++i) found = FindByPid(d, children[i], pid);
    if (children) XFree(children);
  }
  return found;
}

}  // namespace

XDesktop::~XDesktop() {
  if (m_conn) {
    // Closing the display still processes outstanding errors, so the quiet handler stays installed
    // through it. The connection goes first, then the window manager, then the server they both
    // depend on.
    XSetErrorHandler(OnQuietError);
    XCloseDisplay(Dpy(m_conn));
  }
  EndChild(m_wm);
  EndChild(m_server);
  if (!m_twmrc.empty()) std::remove(m_twmrc.c_str());
}

bool XDesktop::Start() {
  int fds[2];
  if (pipe(fds) != 0) {
    m_error = "no pipe";
    return false;
  }
  // -displayfd: the server picks a free display number and writes it.
  m_server = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-nolisten", "tcp", "-screen", "0",
                    "1024x768x24"},
                   fds[1], "");
  // With the parent's copy of the write end closed, a server that dies makes read return 0 and
  // ends the loop early, instead of using up the whole time limit.
  close(fds[1]);
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHangGuardMs);
  // The number may arrive in pieces, so only the newline marks it complete: "9" followed by "9\n"
  // becomes ":99".
  while (std::chrono::steady_clock::now() < end && number.find('\n') == std::string::npos) {
    if (poll(&p, 1, 100) <= 0) continue;
    char buf[16];
    ssize_t got = read(fds[0], buf, sizeof buf);
    if (got <= 0) break;
    number.append(buf, static_cast<size_t>(got));
  }
  close(fds[0]);
  if (number.find('\n') == std::string::npos) {
    m_error = "Xvfb cannot be started (is the xvfb package installed?)";
    EndChild(m_server);
    return false;
  }
  number.resize(number.find('\n'));
  m_display = ":" + number;
  return Open();
}

bool XDesktop::Open() {
  m_conn = XOpenDisplay(m_display.c_str());
  if (!m_conn) m_error = "cannot connect to " + m_display;
  return m_conn != nullptr;
}

bool XDesktop::StartWindowManager() {
  if (!m_conn) return false;
  // The server has only its built-in fonts: twm is told to use "fixed".
  char path[] = "/tmp/tw-twmrc-XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0) return false;
  // mkstemp has already created the file under a unique name; the stream below reopens it by that
  // name.
  close(fd);
  m_twmrc = path;
  std::ofstream(m_twmrc) << "TitleFont \"fixed\"\nResizeFont \"fixed\"\nMenuFont \"fixed\"\n"
                            "IconFont \"fixed\"\nIconManagerFont \"fixed\"\nRandomPlacement\n";
  // A window manager holds the root's substructure redirection: asking for
  // it fails with BadAccess once the manager runs. The probe itself holds
  // the redirection for a moment, and a twm that starts in that moment
  // believes another manager runs and gives up: it is started again.
  ::Display* d = Dpy(m_conn);
  for (int attempt = 0; attempt < 5; ++attempt) {
    m_wm = Spawn({"twm", "-f", m_twmrc}, -1, m_display);
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHangGuardMs);
    while (std::chrono::steady_clock::now() < end) {
      gOtherRedirect = false;
      XErrorHandler old = XSetErrorHandler(OnProbeError);
      XSelectInput(d, DefaultRootWindow(d), SubstructureRedirectMask);
      // Requests are buffered and errors arrive later, so this sync brings any BadAccess in while
      // OnProbeError is still installed. Selecting no events afterwards gives the redirection
      // back, leaving it free for twm.
      XSync(d, False);
      XSelectInput(d, DefaultRootWindow(d), NoEventMask);
      XSync(d, False);
      XSetErrorHandler(old);
      if (gOtherRedirect) return true;
      // twm has exited and is now reaped, so its pid is forgotten before the next attempt starts
      // another.
      if (waitpid(m_wm, nullptr, WNOHANG) == m_wm) {
        m_wm = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (m_wm > 0) break;  // running but never took the screen: no retry
  }
  m_error = "the window manager (twm) did not start";
  return false;
}

void XDesktop::KillServer() {
  if (m_conn) {
    // Our own connection is closed while the server still answers, so
    // nothing of it is left behind when the server goes.
    XCloseDisplay(Dpy(m_conn));
    m_conn = nullptr;
  }
  if (m_server > 0) {
    // SIGKILL gives the server no chance of an orderly shutdown. twm's pid is left for the
    // destructor to collect.
    kill(m_server, SIGKILL);
    waitpid(m_server, nullptr, 0);
    m_server = -1;
  }
}

unsigned long XDesktop::FindWindow(pid_t pid, int timeoutMs) {
  if (!m_conn) return 0;
  ::Display* d = Dpy(m_conn);
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    XErrorHandler old = XSetErrorHandler(OnQuietError);
    Window w = FindByPid(d, DefaultRootWindow(d), pid);
    XSync(d, False);
    XSetErrorHandler(old);
    if (w) return w;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return 0;
}

bool XDesktop::ClientOrigin(unsigned long window, int* x, int* y) {
  if (!m_conn) return false;
  ::Display* d = Dpy(m_conn);
  Window child;
  return XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, x, y, &child) != 0;
}

bool XDesktop::Size(unsigned long window, int* width, int* height) {
  if (!m_conn) return false;
  XWindowAttributes a;
  if (!XGetWindowAttributes(Dpy(m_conn), window, &a)) return false;
  *width = a.width;
  *height = a.height;
  return true;
}

void XDesktop::KillClient(unsigned long window) {
  if (!m_conn) return;
  XKillClient(Dpy(m_conn), window);
  XSync(Dpy(m_conn), False);
}

void XDesktop::DestroyWindow(unsigned long window) {
  if (!m_conn) return;
  XDestroyWindow(Dpy(m_conn), window);
  XSync(Dpy(m_conn), False);
}

void XDesktop::WatchNewWindows() {
  if (!m_conn) return;
  // The mask replaces the one this connection had on the root, and it reports only the root's
  // direct children.
  XSelectInput(Dpy(m_conn), DefaultRootWindow(Dpy(m_conn)), SubstructureNotifyMask);
  XSync(Dpy(m_conn), False);
}

void XDesktop::WatchNewWindowsNeverMapping() {
  if (!m_conn) return;
  // While this connection holds the redirection, mapping an ordinary top-level window becomes a
  // MapRequest event here and the window stays unmapped. Only one client at a time can hold it.
  XSelectInput(Dpy(m_conn), DefaultRootWindow(Dpy(m_conn)), SubstructureNotifyMask | SubstructureRedirectMask);
  XSync(Dpy(m_conn), False);
}

void XDesktop::TakeEvents() {
  ::Display* d = Dpy(m_conn);
  XErrorHandler old = XSetErrorHandler(OnQuietError);
  while (XPending(d)) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.type == CreateNotify && e.xcreatewindow.parent == DefaultRootWindow(d) &&
        !e.xcreatewindow.override_redirect) {
      m_created.push_back(e.xcreatewindow.window);
      // Once a window manager has moved the window into a frame, the root no longer reports its
      // mapping, so the window itself is watched too. A window left directly under the root can
      // therefore be listed twice in m_mapped.
      XSelectInput(d, e.xcreatewindow.window, StructureNotifyMask);
    } else if (e.type == MapNotify) {
      m_mapped.push_back(e.xmap.window);
    } else if (e.type == MapRequest) {
      m_mapRequested.push_back(e.xmaprequest.window);
    }
  }
  XSync(d, False);
  XSetErrorHandler(old);
}

// `windows` refers to one of the member lists, which TakeEvents extends on each round; the search
// runs from the back to prefer the newest.
unsigned long XDesktop::WindowOf(pid_t pid, int timeoutMs, const std::vector<unsigned long>& windows) {
  if (!m_conn) return 0;
  ::Display* d = Dpy(m_conn);
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    TakeEvents();
    XErrorHandler old = XSetErrorHandler(OnQuietError);
    Window found = 0;
    // Its process id is set just after the window is made; a window
    // destroyed since has none.
    for (auto w = windows.rbegin(); w != windows.rend() && !found; ++w)
      if (PidOf(d, *w) == pid) found = *w;
    XSync(d, False);
    XSetErrorHandler(old);
    if (found) return found;
    // The wait is only 1 ms because setting the process id sends no event that was selected here,
    // so it has to be polled for.
    pollfd p{ConnectionNumber(d), POLLIN, 0};
    poll(&p, 1, 1);
  }
  return 0;
}

unsigned long XDesktop::NewWindow(pid_t pid, int timeoutMs) { return WindowOf(pid, timeoutMs, m_created); }
unsigned long XDesktop::MapRequestedWindow(pid_t pid, int timeoutMs) {
  return WindowOf(pid, timeoutMs, m_mapRequested);
}
unsigned long XDesktop::MappedWindow(pid_t pid, int timeoutMs) { return WindowOf(pid, timeoutMs, m_mapped); }

int XDesktop::DestroyUnshownWindow(unsigned long window) {
  if (!m_conn) return -1;
  ::Display* d = Dpy(m_conn);
  XErrorHandler old = XSetErrorHandler(OnQuietError);
  XGrabServer(d);
  XWindowAttributes a;
  // 0 also covers a window that is mapped under an unmapped parent. A shown window is destroyed as
  // well; the result only tells which case it was.
  const int state = !XGetWindowAttributes(d, window, &a) ? -1 : a.map_state == IsUnmapped ? 1 : 0;
  if (state >= 0) XDestroyWindow(d, window);
  XUngrabServer(d);
  XSync(d, False);
  XSetErrorHandler(old);
  return state;
}

std::string XDesktop::Title(unsigned long window) {
  if (!m_conn) return "";
  ::Display* d = Dpy(m_conn);
  Atom name = XInternAtom(d, "_NET_WM_NAME", False);
  Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  Atom type;
  int format;
  unsigned long n, after;
  unsigned char* data = nullptr;
  std::string title;
  // The length counts 32-bit units, so up to 4096 bytes of title are read. A property of another
  // type yields an empty title.
  if (XGetWindowProperty(d, window, name, 0, 1024, False, utf8, &type, &format, &n, &after, &data) == Success && data)
    title.assign(reinterpret_cast<char*>(data), n);
  if (data) XFree(data);
  return title;
}

bool XDesktop::FixedSize(unsigned long window) {
  if (!m_conn) return false;
  XSizeHints hints{};
  long supplied = 0;
  if (!XGetWMNormalHints(Dpy(m_conn), window, &hints, &supplied)) return false;
  // Both hints must be present and equal in each direction, for example minimum and maximum both
  // 640x480.
  return (hints.flags & PMinSize) && (hints.flags & PMaxSize) && hints.min_width == hints.max_width &&
         hints.min_height == hints.max_height;
}

int XDesktop::CountColour(unsigned long window, unsigned rgb) {
  if (!m_conn) return 0;
  ::Display* d = Dpy(m_conn);
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, window, &a)) return 0;
  // XGetImage fails with BadMatch unless the window is viewable and its area lies within the
  // screen.
  XImage* img = XGetImage(d, window, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
  if (!img) return 0;
  int n = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      if ((XGetPixel(img, x, y) & 0xFFFFFF) == rgb) ++n;
  XDestroyImage(img);
  return n;
}

void XDesktop::TapKey(unsigned long window, const char* keysym) {
  if (!m_conn) return;
  ::Display* d = Dpy(m_conn);
  // Zeroed, so no modifier keys are reported as held; the same event is sent twice with only its
  // type changed.
  XKeyEvent e{};
  e.display = d;
  e.window = window;
  e.root = DefaultRootWindow(d);
  e.same_screen = True;
  e.keycode = XKeysymToKeycode(d, XStringToKeysym(keysym));
  e.type = KeyPress;
  XSendEvent(d, window, True, KeyPressMask, reinterpret_cast<XEvent*>(&e));
  e.type = KeyRelease;
  XSendEvent(d, window, True, KeyReleaseMask, reinterpret_cast<XEvent*>(&e));
  XFlush(d);
}

}  // namespace e2e
