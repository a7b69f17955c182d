#pragma once
// What the drawing layer needs of the shell: error and message boxes, the
// frame wait of the present, and the restore of the fonts after a device loss.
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
// Makes the shell's frame loop present and restore through this layer
// (DDInit installs it, DDRelease removes it).
void DDInstallShellHooks(bool bInstall);
// Gives the start-up what it asks of the drawing layer: the 8-bit palette of
// an option variant and, under DirectDraw at 16 bits, the project's
// transparent colour that 24- and 32-bit images are keyed on.
void DDInstallStartHooks();
