#pragma once
// Draws a dialog into a 640 x 480 ARGB picture with the program's own
// rasteriser and the template face (no text when no face is installed).
#include <cstdint>
#include <string_view>
#include <vector>

class DLG_CLASS;
struct DlgItem;

constexpr int kDlgListRow = 14;  // pixels per list row

void RenderDialog(const DLG_CLASS& dialog, const std::vector<DlgItem>& items, int focus,
                  std::vector<uint32_t>& overlay);

// The pixel width of a CP932 text in the dialog face (0 without a face).
int DialogTextWidth(std::string_view cp932);
