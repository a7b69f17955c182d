#pragma once
// The system's virtual-key codes and the one table of their states. The window
// thread writes it from SDL's key and mouse events (or the input script does,
// on the frame thread); any thread reads it with "down now" semantics, as the
// game code asks GetAsyncKeyState.
#include <cstdint>

namespace host {

enum : uint32_t {
  kVkLButton = 1,
  kVkRButton = 2,
  kVkBack = 8,
  kVkTab = 9,
  kVkReturn = 13,
  kVkShift = 16,
  kVkControl = 17,
  kVkMenu = 18,
  kVkEscape = 27,
  kVkSpace = 32,
  kVkLeft = 37,
  kVkUp = 38,
  kVkRight = 39,
  kVkDown = 40,
  kVkDelete = 46,
  kVkF1 = 112,
  kVkLShift = 160,
  kVkRShift = 161,
  kVkLControl = 162,
  kVkRControl = 163,
  kVkLMenu = 164,
  kVkRMenu = 165,
};

// Marks a key down or up; codes outside 1..255 are ignored.
void SetVirtualKey(uint32_t vk, bool down);
// True while the key is down. Shift, Control and Menu (16-18) read as down
// when either side's key is.
bool VirtualKeyDown(uint32_t vk);
// Every key up (focus lost, the script taking over); pending taps are dropped.
void ReleaseAllVirtualKeys();

// The frame poll's view: a key pressed and released again between two polls
// (a tap shorter than a frame) still reads as down in the next poll, once.
// TakeKeyPresses starts a poll (the frame thread, once per frame); then
// VirtualKeyPolled reads "down now, or pressed since the previous poll".
// Held keys read as VirtualKeyDown does.
void TakeKeyPresses();
bool VirtualKeyPolled(uint32_t vk);

}  // namespace host
