#pragma once
// The machine's settings from "System.ini": renderer, window or full screen,
// colour depth, vertical sync, font caching, a DirectDraw drawing option, the
// frame-rate display, a stage to test-play at once and English captions.
// The project's system data carries the key table (names and defaults); the
// row index decides which setting a key sets. Nothing writes the file.
#include <string>

#include "core/containers.h"

struct cIniSetting {
  int Direct3D = 0;         // 0 DirectDraw, 1 Direct3D, 2 or more: ask
  int WindowMode = 0;       // 0 full screen, 1 window, 2 resizable window
  int Bpp = 0;              // 8, 16, 32; 0 chooses
  int VSync = 0;            // 0 off, 1 on, 2 automatic
  int D3D_FontCache = 0;
  int DD_FontCache = 0;
  int DD_VideoStretch = 0;
  int ShowFps = 0;
  int English = 0;
  std::string FreeStage;    // game path, at most kMaxFreeStage bytes
};

// The longest path the stage setting holds (a 260-byte buffer with its NUL).
inline constexpr size_t kMaxFreeStage = 259;

// One row of the key table, as the system data holds it.
struct cIniKeyRow {
  std::string m_strKey;
  int m_nDefault = 0;
  std::string m_strDefault;
};

extern cIniSetting IniSetting;

// Rows 0-7 give the integer settings their defaults, row 8 the stage text;
// English is always 0. Rows are reached through the checked access.
void SetSystemIniDefault(cIniSetting& s, const cVector<cIniKeyRow>& keys);

// Reads `path` (a game path) over the settings. 1 when the file was read up to
// its end line ("Exit" or a NUL byte), 0 when it cannot be opened or ends
// before that; settings read before a failure stay.
int LoadSystemIni(const char* path, cIniSetting& s, const cVector<cIniKeyRow>& keys);
