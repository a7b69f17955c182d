#pragma once
// Message boxes of the game code (texts are CP932), the out-of-memory exit and
// the fatal-error exit. Boxes are shown on the window thread through
// host::ShowMessageBox; every "close the program" goes through
// host::RequestClose, which works from any thread and before the window exists.
#include "core/text.h"

// The few box types and answers the game code speaks.
constexpr unsigned MB_OK = 0x0000;
constexpr unsigned MB_OKCANCEL = 0x0001;
constexpr unsigned MB_YESNOCANCEL = 0x0003;
constexpr unsigned MB_YESNO = 0x0004;
constexpr unsigned MB_ICONERROR = 0x0010;
constexpr unsigned MB_ICONQUESTION = 0x0020;
constexpr unsigned MB_ICONWARNING = 0x0030;
constexpr unsigned MB_ICONINFORMATION = 0x0040;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Shows a box and returns the button chosen (IDOK, IDCANCEL, IDYES, IDNO).
int MesBox(const char* text, const char* caption, unsigned type);
// MesBox(text, "エラー", MB_OK).
int ErrBox(const char* text);
// printf-style ErrBox; the text is cut at 1,023 bytes.
int ErrBoxf(const char* fmt, ...) TW_PRINTF(1, 2);
// As ErrBoxf while the trace log is enabled (never in this program); else 0.
int DebugBoxf(const char* fmt, ...) TW_PRINTF(1, 2);
// Shows "メモリが不足しています！" and asks for the orderly close; the caller goes on.
// When the box cannot be had for want of memory, its words go to standard
// error as a headless box prints them (made by PrepareOutOfMemoryBox, which
// the start of a run calls while there is memory).
void OutOfMemory();
void PrepareOutOfMemoryBox();
// Writes the text to the trace log and the report log, shows it in an error
// box (printed on standard error without a window), and asks for the orderly
// close with the error exit. (The system posts the close to a window handle;
// here the request reaches the window thread whatever its state.)
void ErrorExit(const char* fmt, ...) TW_PRINTF(1, 2);

// While a full-screen device is up the drawing layer shows boxes itself (with
// its dialog mode around the box). It installs a route that returns 1 and sets
// `result` when it took the box, 0 to leave it to the ordinary box.
using MesBoxRoute = int (*)(const char* text, const char* caption, unsigned type, int* result);
void SetMesBoxRoute(MesBoxRoute route);
