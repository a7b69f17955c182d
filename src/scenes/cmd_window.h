#pragma once
// Menu command windows, short choice windows of game texts, and the save-slot
// list. Sizes are 16 pixels per character and per line (Font16).
#include <algorithm>
#include <string>

#include "draw/dd_surface.h"
#include "records/cmd.h"
#include "core/containers.h"
#include "records/save_slots.h"

// Game text n of the system data.
const std::string& GameText(int n);
// The largest character count of the enabled items' texts.
int MaxCmdChars(const cVector<cCmd>& items);

// The item numbers of the first `max` enabled items into `index`, and their
// count; with none enabled, item 0 alone (count 1).
template <int N>
int ShownCmds(const cVector<cCmd>& items, int (&index)[N]) {
  int n = std::min(cCmd::GetEnableNum(items), N);
  for (int i = 0; i < n; ++i) index[i] = cCmd::GetCmdNum(i, items);
  if (n == 0) {
    n = 1;
    index[0] = 0;
  }
  return n;
}

// The left edge that centres the command window of `items` on x.
int GetCmdWindowX(int x, const cVector<cCmd>& items);
// The framed window of the enabled items, one per 16-pixel row.
void DrawCmdWindow(DDSURFACEDATA* target, int x, int y, const cVector<cCmd>& items);

// The left edge that centres game texts first .. first + count - 1 on x (one
// more column with the indent).
int CenterTextX(int x, int first, int count, int indent);
// Those texts as one boxed text on the back buffer (`target` is not used).
void DrawTextLines(DDSURFACEDATA* target, int x, int y, int first, int count, int indent);

// `rows` rows of slots from `first`: box and separators on every row, number
// and date only for slots that exist.
void DrawSaveSlotList(DDSURFACEDATA* target, int x, int y, const cVector<cSaveSlot>& slots, int first, int rows);
void DrawSlotDate(const cSaveSlot& slot, DDSURFACEDATA* target, int x, int y);
