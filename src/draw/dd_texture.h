#pragma once
// The picture of a surface: the software stand-in for a texture or a device
// surface. 32-bit ARGB pixels are built now; the pixel store is held in 32-bit
// words with a pitch in pixels, so that 8-bit indexed and 16-bit pictures can
// live in the same object later (rows padded to whole words).
#include <cstddef>
#include <cstdint>
#include <vector>

class cTexture {
 public:
  // Allocates a width x height picture filled with `fill`; false when the size
  // is not positive or the memory cannot be had.
  bool Create(int nWidth, int nHeight, uint32_t fill = 0);

  int Width() const { return m_nWidth; }
  int Height() const { return m_nHeight; }
  int Pitch() const { return m_nPitch; }  // pixels per row
  int Bpp() const { return 32; }

  // The back buffer's format has no alpha: every write stores alpha 255.
  bool m_bNoAlpha = false;
  uint32_t WriteMask() const { return m_bNoAlpha ? 0xFF000000u : 0u; }

  uint32_t* Row32(int y) { return m_vWords.data() + static_cast<size_t>(y) * m_nPitch; }
  const uint32_t* Row32(int y) const { return m_vWords.data() + static_cast<size_t>(y) * m_nPitch; }
  uint32_t* Bits32() { return m_vWords.data(); }
  uint32_t Get(int x, int y) const { return Row32(y)[x]; }
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < m_nWidth && y < m_nHeight; }

  // Fills the whole picture with one value (written as is).
  void Clear(uint32_t value);

 private:
  int m_nWidth = 0;
  int m_nHeight = 0;
  int m_nPitch = 0;
  std::vector<uint32_t> m_vWords;
};
