#pragma once
// The failure report of one project data file: "%s の読み込みに失敗しました！"
// with the path, plus the too-new line when this thread's last open refused
// the file for its version; logged and shown in an error box.
#include <string>

void ReportReadError(const std::string& path);
