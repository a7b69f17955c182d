#pragma once
// The machine's settings from "System.ini": renderer, window or full screen,
// colour depth, vertical sync, font caching, a DirectDraw drawing option, the
// frame-rate display, a stage to test-play at once and English captions.
// The project's system data carries the key table (names and defaults); the
// row index decides which setting a key sets. Nothing writes the file.
#include <cstdint>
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

// One row of the key table: the key's name and its default. The project's
// system data stores its rows as records built on this one.
struct cIniKeyRow {
  void SetInt(std::string key, int nValue);
  void SetString(std::string key, std::string text);

  std::string m_strKey;
  int32_t m_nDefault = 0;
  std::string m_strDefault;
  int32_t m_nKind = 0;  // 0 integer, 1 text
};

// The key table as the reader takes it: any checked list whose rows are key
// rows, read where it lies. Rows are reached through the list's checked access.
class cIniKeys {
 public:
  template <class Row>
  cIniKeys(const cVector<Row>& rows)  // lists pass as they are
      : m_rows(&rows), m_size(static_cast<int>(rows.size())), m_at(&RowAt<Row>) {}

  int size() const { return m_size; }
  const cIniKeyRow& At(int row) const { return m_at(m_rows, row); }

 private:
  template <class Row>
  static const cIniKeyRow& RowAt(const void* rows, int row) {
    return static_cast<const cVector<Row>*>(rows)->At(row);
  }

  const void* m_rows;
  int m_size;
  const cIniKeyRow& (*m_at)(const void*, int);
};

extern cIniSetting IniSetting;

// Rows 0-7 give the integer settings their defaults, row 8 the stage text;
// English is always 0. Rows are reached through the checked access.
void SetSystemIniDefault(cIniSetting& s, const cIniKeys& keys);

// Reads `path` (a game path) over the settings. 1 when the file was read up to
// its end line ("Exit" or a NUL byte), 0 when it cannot be opened or ends
// before that; settings read before a failure stay.
int LoadSystemIni(const char* path, cIniSetting& s, const cIniKeys& keys);
