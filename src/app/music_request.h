#pragma once
// The window thread's answer to a music request (WM_USER+6): kinds 0-3 play
// the system data's music of the title, the world map and menu, the stage
// select and the options; kind 4 plays the stage's music row `lParam`.
#include <cstdint>

void ServeMusicRequest(uintptr_t kind, intptr_t lParam);
