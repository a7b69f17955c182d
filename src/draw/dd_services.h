#pragma once
// The drawing layer's services: error and message boxes, the frame wait of the
// present, the restore of the fonts after a device loss, and what the shell's
// frame loop and start-up call.
// By default boxes are the shell's (ErrBox, MesBox, OutOfMemory) and the
// present waits with the frame limiter; tests and tools may replace each.
#include <functional>
#include <string>

// Replaces the error box (caption "エラー") for an already formatted CP932 text.
void DDSetErrorBoxHandler(std::function<void(const std::string& text)> handler);
// Replaces the wait of the present: it returns once the frame time of the
// given rate has come. Headless runs keep the default, whose 1-ms sleeps
// advance their frame clock.
void DDSetFrameWaitHandler(std::function<void(int nFrameRate)> handler);
// Restores every font (glyph caches, digit surfaces) after a device loss.
void DDSetFontRestoreHandler(std::function<void()> handler);

// Used inside the layer.
void DDErrBox(const std::string& text);
void DDWaitFrame(int nFrameRate);
void DDRestoreFonts();
// "メモリが不足しています！" and the close request.
void DDOutOfMemory();
// The shell's frame loop while a renderer is up (from DDInit to DDRelease):
// the present (0 when the device is lost for good), the device restore asked
// for by the window thread, the restore of lost surfaces at the top of a frame
// (0 when one failed), and whether the shell's frame gate paces the frames
// (DirectDraw) rather than the present (Direct3D).
int DDFramePresent(int nFrameRate);
void DDFrameRestoreDevice();
int DDFrameRestoreSurfaces();
bool DDFramePacedByGate();
// DirectDraw at 16 bits: the project's transparent colour, which 24- and
// 32-bit images are keyed on.
void DDSetProjectKey16(int r, int g, int b);
// An open file chooser shows palette entry 0 black at 8 bits (open true);
// closing it gives the entry back its working colour.
void DDFileDialogPalette(bool open);
// Owners of surfaces outside the surface table (the scenes' lists, the play
// scene's sheets) add a walk over their records, calling RestoreSurface on
// each; after a loss of the DirectDraw display the frame's restore runs every
// walk after the table's rows. A walk returns 0 when a reload failed. Adding
// the same walk again does nothing.
void DDAddSurfaceOwner(int (*restore)());
