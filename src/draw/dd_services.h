#pragma once
// What the drawing layer needs of the shell: error and message boxes, the
// frame wait of the present, and the restore of the fonts after a device loss.
// The shell installs them at start-up; until then boxes go to standard error,
// presents do not wait and there are no fonts to restore.
#include <functional>
#include <string>

// Shows an error box (caption "エラー") with an already formatted CP932 text.
void DDSetErrorBoxHandler(std::function<void(const std::string& text)> handler);
// Shows a message box; returns the box's answer.
void DDSetMessageBoxHandler(std::function<int(const std::string& text, const std::string& caption, unsigned type)> handler);
// Waits until the frame time of the given rate has come (the frame limiter).
// Headless runs install a wait that advances their clock instead.
void DDSetFrameWaitHandler(std::function<void(int nFrameRate)> handler);
// Restores every font (glyph caches, digit surfaces) after a device loss.
void DDSetFontRestoreHandler(std::function<void()> handler);

// Used inside the layer.
void DDErrBox(const std::string& text);
int DDShowMessageBox(const std::string& text, const std::string& caption, unsigned type);
void DDWaitFrame(int nFrameRate);
void DDRestoreFonts();
// "メモリが不足しています！" and the close request.
void DDOutOfMemory();
