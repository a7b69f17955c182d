#pragma once
// Reading stage files (data\stg4\*.stg4_NNN) and replay files, and the failure
// reports of the data loaders.
#include <functional>
#include <string>

// The error box of the data loaders (caption "エラー"). Until the shell installs
// its box, the text goes to the report log; tests install a capture.
void StageErrorBox(const std::string& text);
void SetStageErrorBoxSink(std::function<void(const std::string&)> sink);

// "%s の読み込みに失敗しました！" with the path, plus the too-new line when the
// last open refused the file for its version; logged and shown in a box.
void ReportReadError(const char* path);
