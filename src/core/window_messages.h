#pragma once
// The window-message numbers the game code speaks.
#include <cstdint>

constexpr uint32_t WM_DESTROY = 0x0002;
constexpr uint32_t WM_MOVE = 0x0003;
constexpr uint32_t WM_SIZE = 0x0005;
constexpr uint32_t WM_PAINT = 0x000F;
constexpr uint32_t WM_CLOSE = 0x0010;
constexpr uint32_t WM_QUIT = 0x0012;
constexpr uint32_t WM_ACTIVATEAPP = 0x001C;
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uint32_t WM_USER = 0x0400;

constexpr uint32_t VK_ESCAPE = 0x1B;

// The shell's own: a message box asked for by another thread (wParam: the
// host::BoxRequest, lParam: where the host::BoxAnswer goes).
constexpr uint32_t kMsgShowBox = 0x8001;
