#pragma once
// Where the shell calls into the layers above and beside it: the dialogs, the
// sounds and the music served on the window thread, the device work of the
// frame thread, and the releases of AppEnd. The start-up of those layers fills
// these in; a hook left empty makes the shell do the least the call asks
// (a dialog request answers "cancelled", a sound plays nothing, a frame is
// shown black).
#include <cstdint>

struct ShellHooks {
  // Window thread, requests of the frame thread.
  void (*nameDialog)() = nullptr;                        // WM_USER+1
  int (*fileDialog)(int mode, uintptr_t wParam) = nullptr;  // WM_USER+2..4: 1 handled, 0 cancelled
  void (*playSound)(uintptr_t n) = nullptr;              // WM_USER+5 (replaces PlaySoundNumber)
  void (*music)(uintptr_t kind, intptr_t lParam) = nullptr;  // WM_USER+6 (replaces ServeMusicRequest)
  void (*saveWindowPosition)() = nullptr;                // WM_CLOSE in a window, not minimised
  void (*escapeKey)() = nullptr;                         // reserved for the key table

  // Frame thread.
  int (*restoreSurfaces)() = nullptr;    // DirectDraw: 0 when a restore failed
  void (*restoreDevice)() = nullptr;     // the device restore marked pending
  void (*loseDevice)() = nullptr;        // a window event lost the display (MarkDeviceLost)
  void (*pollInput)() = nullptr;         // cSceneMgr::PollInput
  int (*present)(int frameRate) = nullptr;  // the drawing layer's present
  bool (*paceWithGate)() = nullptr;      // true in DirectDraw mode (WaitFrame)
  int (*showFps)() = nullptr;            // System.ini ShowFps
  void (*drawFpsText)(int showFps, const char* text) = nullptr;

  // AppEnd, in its order around the sound, music, scene and renderer releases.
  void (*reportFonts)() = nullptr;    // "Font10 : %d" / "Font16 : %d" while a renderer is up
  void (*releaseFonts)() = nullptr;   // the three fonts, then their digit surfaces
  void (*releaseInput)() = nullptr;   // the keyboard hook
};

extern ShellHooks gShellHooks;
