#include "draw/dd_texture.h"

#include <algorithm>
#include <new>

bool cTexture::Create(int nWidth, int nHeight, uint32_t fill) {
  if (nWidth <= 0 || nHeight <= 0) return false;
  // A picture bigger than 64 M pixels is refused like a device would refuse it.
  if (static_cast<int64_t>(nWidth) * nHeight > (int64_t{1} << 26)) return false;
  try {
    m_vWords.assign(static_cast<size_t>(nWidth) * nHeight, fill);
  } catch (const std::bad_alloc&) {
    m_vWords.clear();
    return false;
  }
  m_nWidth = nWidth;
  m_nHeight = nHeight;
  m_nPitch = nWidth;
  return true;
}

void cTexture::Clear(uint32_t value) { std::fill(m_vWords.begin(), m_vWords.end(), value); }
