#pragma once
// The report log ("Report_Game.txt") and the trace log ("EC_Game.txt").
// Lines are formatted in CP932 and written as UTF-8 with CRLF line ends.
#include "app/text.h"

int InitReportLog(const char* path);
int ReportLog(const char* fmt, ...) TW_PRINTF(1, 2);
void InitTraceLog(int enable, const char* path);
int TraceLog(const char* text);
int TraceLogf(const char* fmt, ...) TW_PRINTF(1, 2);
