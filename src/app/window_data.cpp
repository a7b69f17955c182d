#include "app/window_data.h"

#include <algorithm>

cWindowData WindowData;

void cWindowData::RegisterFields(cFields& f, uint32_t /*nVersion*/) {
  f.Field(x);
  f.Field(y);
  f.Field(width);
  f.Field(height);
  f.Field(maximised);
}

void cWindowData::Set(int nX, int nY, int nWidth, int nHeight, int bMaximised) {
  x = nX;
  y = nY;
  width = nWidth;
  height = nHeight;
  maximised = bMaximised;
}

int LoadWindowData(const char* path, cWindowData& out, int usableWidth, int usableHeight) {
  cWindowData tmp;
  if (!tmp.LoadFromFile(path)) return 0;
  usableWidth = std::max(usableWidth, 0);
  usableHeight = std::max(usableHeight, 0);
  tmp.x = std::clamp(tmp.x, 0, usableWidth);
  tmp.y = std::clamp(tmp.y, 0, usableHeight);
  tmp.width = std::clamp(tmp.width, 100, std::max(usableWidth, 100));
  tmp.height = std::clamp(tmp.height, 100, std::max(usableHeight, 100));
  out = tmp;
  return 1;
}
