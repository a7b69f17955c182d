/*
 * Keeps a window placement and limits it in two rounds when it is read: Load clamps the position,
 * then LoadWindowData clamps the size. SetScreenSize has to come before the load, because Load
 * uses the limits held in the object.
 */
#include "app/window_data.h"

#include <algorithm>

#include "records/user_file.h"

cWindowData WindowData;

void cWindowData::RegisterFields(cFields& f, uint32_t /*nVersion*/) {
  f.Field(x);
  f.Field(y);
  f.Field(width);
  f.Field(height);
  f.Field(maximised);
}

bool cWindowData::Load(cReader& r) {
  if (!LoadBase(r)) return false;
  x = std::clamp(x, 0, std::max(m_nScreenWidth, 0));
  y = std::clamp(y, 0, std::max(m_nScreenHeight, 0));
  return true;
}

void cWindowData::SetScreenSize(int nWidth, int nHeight) {
  m_nScreenWidth = nWidth;
  m_nScreenHeight = nHeight;
}

void cWindowData::Set(int nX, int nY, int nWidth, int nHeight, int bMaximised) {
  x = nX;
  y = nY;
  width = nWidth;
  height = nHeight;
  maximised = bMaximised;
}

int LoadWindowData(const char* path, cWindowData& out, int usableWidth, int usableHeight) {
  usableWidth = std::max(usableWidth, 0);
  usableHeight = std::max(usableHeight, 0);
  cWindowData tmp;
  tmp.SetScreenSize(usableWidth, usableHeight);
  if (!LoadUserFile(tmp, path)) return 0;
  // The upper limit is raised to at least 100 because std::clamp needs low <= high; a usable width
  // of 0 gives 100.
  tmp.width = std::clamp(tmp.width, 100, std::max(usableWidth, 100));
  tmp.height = std::clamp(tmp.height, 100, std::max(usableHeight, 100));
  out = tmp;
  return 1;
}
