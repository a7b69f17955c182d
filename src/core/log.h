#pragma once
// The report log ("Report_Game.txt") and the trace log ("EC_Game.txt").
// Lines are formatted in CP932 and written as UTF-8 with CRLF line ends. Each
// write opens the file, appends and closes it, under one lock, so the file is
// complete after every line and lines of different threads never mix.
#include <cstdarg>
#include <string>

#include "core/text.h"

// Creates (truncates) the report log at the game path `path`; 0 when it cannot.
int InitReportLog(const char* path);
// Appends the formatted text (no length limit) and a line break. 0, writing
// nothing, when the log file does not exist (it is never created again here).
int ReportLog(const char* fmt, ...) TW_PRINTF(1, 2);
// Formats (cut at 1,023 bytes), appends it to the report log as ReportLog does
// and hands the same text to the trace log. 0, doing nothing else, when the
// report log cannot be opened.
int ReportLogTrace(const char* fmt, ...) TW_PRINTF(1, 2);
// As ReportLogTrace, then shows the text in an error box.
int ReportLogBox(const char* fmt, ...) TW_PRINTF(1, 2);
// Appends `text` exactly as given (its own line breaks only); 0 as ReportLog.
int ReportLogText(const std::string& text);
// Appends "WHERE : out of memory" without allocating anything (`where` is
// ASCII); 0 as ReportLog.
int ReportLogOutOfMemory(const char* where);

// The trace log writes only while enabled; the player disables it for the
// whole run, so every trace call returns 0 at once.
void InitTraceLog(int enable, const char* path);
int TraceLogEnabled();
// The first write of the run creates the file, later writes append.
int TraceLog(const char* text);
int TraceLogMsg(const char* text);
int TraceLogf(const char* fmt, ...) TW_PRINTF(1, 2);
int TraceLogv(const char* fmt, va_list ap) TW_PRINTF(1, 0);
// Every formatted trace text also goes to `sink` (null: none), whether or
// not the trace log is enabled: the traces' order is behaviour tests read.
void SetTraceSink(void (*sink)(const char* text));
