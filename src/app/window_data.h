#pragma once
// "user_data\Window.dat": where the window was when a windowed run ended
// (position, client size, maximised), so that the next windowed run puts it
// back. Full-screen runs neither read nor write it.
#include <cstdint>
#include <limits>

#include "records/record.h"
#include "records/project_paths.h"

class cWindowData : public cRecord {
 public:
  cWindowData() { Clear(); }
  void RegisterFields(cFields& f, uint32_t nVersion) override;
  // The five values, then x clamped into 0 .. the screen width and y into
  // 0 .. the screen height (SetScreenSize), so that a window dragged partly
  // off the screen comes back on it, and is saved so.
  bool Load(cReader& r) override;
  void Set(int x, int y, int width, int height, int maximised);
  // The full-screen size a loaded position is clamped into. Until it is set
  // (a tool with no display), only a negative position is raised to 0.
  void SetScreenSize(int width, int height);

  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t maximised = 0;

 private:
  int32_t m_nScreenWidth = std::numeric_limits<int32_t>::max();
  int32_t m_nScreenHeight = std::numeric_limits<int32_t>::max();
};

extern cWindowData WindowData;

inline const char* const kWindowDataPath = DataPathTable[kPathWindow];

// Reads the file into a temporary clamped to the usable display size (x into
// 0..usableWidth, y into 0..usableHeight, width and height into 100..usable
// size, so that a damaged size never reaches the window) and, on success,
// stores it in `out`. 0 (and `out` untouched) when it cannot be read; one
// that is there but cannot be read is reported (records/user_file.h).
int LoadWindowData(const char* path, cWindowData& out, int usableWidth, int usableHeight);
