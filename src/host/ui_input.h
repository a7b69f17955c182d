#pragma once
// What a drawn dialog hears from the window: keys as virtual-key codes,
// typed text (UTF-8, IME commits included), the IME composition, mouse
// buttons and moves in frame coordinates (640 x 480), and the close button.
// Collected on the window thread only while a dialog captures them.
#include <cstdint>
#include <string>
#include <vector>

namespace host {

struct UiEvent {
  enum Kind : uint8_t { KeyDown, KeyUp, Text, Composition, MouseDown, MouseUp, MouseMove, Close };
  Kind kind = KeyDown;
  uint32_t vk = 0;  // KeyDown, KeyUp
  bool shift = false, ctrl = false, alt = false;
  std::string utf8;  // Text: committed text; Composition: the preview ("" ends it)
  int x = 0, y = 0;  // mouse events, frame coordinates
  int button = 0;    // 0 left, 1 right
  int clicks = 1;    // 2 for a double click
};

// Starts collecting (and SDL's text input); nests.
void BeginUiCapture();
void EndUiCapture();
bool UiCaptureActive();
// The events collected since the last call.
std::vector<UiEvent> TakeUiEvents();

}  // namespace host
