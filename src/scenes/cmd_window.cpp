/*
 * Measures and draws menus, text blocks and the save-slot list on a grid of 16 pixels. The widest
 * text sets a menu's width, and the centring functions use the same measure as the drawing ones,
 * so a box ends up centred when its x came from them.
 */
#include "scenes/cmd_window.h"

#include <algorithm>

#include "core/text.h"
#include "draw/dd_context.h"
#include "draw/dd_fill.h"
#include "records/system_data.h"
#include "scenes/scene_draw.h"

const std::string& GameText(int n) { return SystemData.m_vTexts.At(n); }

int MaxCmdChars(const cVector<cCmd>& items) {
  int w = 0;
  for (const cCmd& c : items)
    if (c.m_bEnable) w = std::max(w, SjisCharCount(c.m_strText.c_str()));
  return w;
}

int GetCmdWindowX(int x, const cVector<cCmd>& items) {
  int w = MaxCmdChars(items);
  if (w == 0) return x;
  // The extra column is the empty one left of the texts. With a widest text of 5 characters the
  // window is 96 pixels wide, so its left edge is x - 48.
  return x - (w + 1) * 16 / 2;
}

void DrawCmdWindow(DDSURFACEDATA* target, int x, int y, const cVector<cCmd>& items) {
  int n = cCmd::GetEnableNum(items);
  int w = MaxCmdChars(items);
  if (w == 0) return;
  SceneWindow(kFont16, target, x, y, (w + 1) * 16, n * 16);
  // j counts enabled items only and GetCmdNum turns it into the item's number, so disabled items
  // leave no gap.
  for (int j = 0; j < n; ++j)
    SceneText(kFont16, target, x + 16, y + 16 * j, items.At(cCmd::GetCmdNum(j, items)).m_strText);
}

namespace {
int MaxTextChars(int first, int count) {
  int w = 0;
  for (int i = first; i < first + count; ++i) w = std::max(w, SjisCharCount(GameText(i).c_str()));
  return w;
}
}  // namespace

int CenterTextX(int x, int first, int count, int indent) {
  int w = MaxTextChars(first, count);
  return x - ((indent ? 1 : 0) + w) * 16 / 2;
}

void DrawTextLines(DDSURFACEDATA*, int x, int y, int first, int count, int indent) {
  if (count <= 0) return;
  int w = MaxTextChars(first, count) + (indent ? 1 : 0);
  std::string text;
  for (int i = first; i < first + count; ++i) AppendFormat(text, indent ? " %s\n" : "%s\n", GameText(i).c_str());
  SceneTextBox(kFont16, &BackBuffer, x, y, 16 * w, 16 * count, text);
}

void DrawSaveSlotList(DDSURFACEDATA* target, int x, int y, const cVector<cSaveSlot>& slots, int first, int rows) {
  SceneWindow(kFont16, target, x, y, 320, 16 * rows);
  for (int i = 0; i < rows; ++i) {
    int yi = y + 16 * i;
    if (i != rows - 1) DDFillRectPal(target, x, yi + 15, 320, 1, 240);
    int slot = first + i;
    // A negative first also gives blank rows instead of an index out of range.
    if (slot < 0 || slot >= static_cast<int>(slots.size())) continue;
    SceneText(kFont16, target, x + 16, yi, StrF("%d", slot + 1));
    DrawSlotDate(slots.At(slot), target, x + 64, yi);
  }
}

void DrawSlotDate(const cSaveSlot& slot, DDSURFACEDATA* target, int x, int y) {
  if (!slot.m_bUsed) return;
  SceneText(kFont16, target, x, y, SlotDateText(slot));
}
