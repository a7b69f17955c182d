#pragma once
// "user_data\Window.dat": where the window was when a windowed run ended
// (position, client size, maximised), so that the next windowed run puts it
// back. Full-screen runs neither read nor write it.
#include <cstdint>

#include "records/record.h"
#include "records/project_paths.h"

class cWindowData : public cRecord {
 public:
  cWindowData() { Clear(); }
  void RegisterFields(cFields& f, uint32_t nVersion) override;
  void Set(int x, int y, int width, int height, int maximised);

  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t maximised = 0;
};

extern cWindowData WindowData;

inline const char* const kWindowDataPath = DataPathTable[kPathWindow];

// Reads the file into a temporary and, on success, clamps it against the
// usable display size and stores it in `out`: x into 0..usableWidth, y into
// 0..usableHeight, width and height into 100..usable size (a damaged size
// never reaches the window). 0 (and `out` untouched) when it cannot be read.
int LoadWindowData(const char* path, cWindowData& out, int usableWidth, int usableHeight);
