#pragma once
// The picture of a surface: the software stand-in for a texture or a device
// surface. Every pixel is one 32-bit word with a pitch in pixels, whatever the
// format: straight ARGB for textures, and for DirectDraw surfaces the
// display's own value (a palette index at 8 bits, a 16-bit pixel at 16 bits,
// 0x00RRGGBB at 24 and 32 bits). Bpp() says which.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "host/pixel_alloc.h"

// The runs of opaque texels of each row of a picture whose texels are all
// either opaque (alpha 255) or fully transparent (alpha 0).
struct cTexelRuns {
  std::vector<uint32_t> vRowFirst;                // row y's runs are vRuns[vRowFirst[y] .. vRowFirst[y + 1])
  std::vector<std::pair<int32_t, int32_t>> vRuns;  // [first, end) columns
};

class cTexture {
 public:
  // Allocates a width x height picture filled with `fill`; false when the size
  // is not positive or too large. Throws std::bad_alloc when the memory cannot
  // be had (the texture is then empty).
  bool Create(int nWidth, int nHeight, uint32_t fill = 0);
  // The same without the fill, for a caller that writes every word itself
  // before the picture is read.
  bool CreateForWrite(int nWidth, int nHeight);

  int Width() const { return m_nWidth; }
  int Height() const { return m_nHeight; }
  int Pitch() const { return m_nPitch; }  // pixels per row
  int Bpp() const { return m_nBpp; }
  int m_nBpp = 32;  // the depth of the values the words hold

  // The back buffer's format has no alpha: every write stores alpha 255.
  bool m_bNoAlpha = false;

  // A Direct3D picture of the 16-bit profile holds only the values its format
  // can: five bits a channel and one alpha bit (A1R5G5B5), or a six-bit green
  // (R5G6B5). A c-bit value v is kept as v * 255 / (2^c - 1). Every writer
  // brings what it wrote to the format with Reduce.
  enum : int { kFull = 0, kA1R5G5B5 = 1, kR5G6B5 = 2 };
  int m_nDepth16 = kFull;
  // Brings pixels x0 .. x1-1 of row y, or of every row, to the format. Inline:
  // every row a quad writes asks, and most pictures hold every value.
  void Reduce(int y, int x0, int x1) {
    if (m_nDepth16 != kFull) ReduceRow(y, x0, x1);
  }
  void ReduceAll();
  // One value at the format's precision.
  uint32_t ReduceValue(uint32_t argb) const;
  uint32_t WriteMask() const { return m_bNoAlpha ? 0xFF000000u : 0u; }

  // Every writable access counts as a change of the picture.
  uint32_t* Row32(int y) {
    ++m_nGeneration;
    return m_Words.data() + static_cast<size_t>(y) * m_nPitch;
  }
  const uint32_t* Row32(int y) const { return m_Words.data() + static_cast<size_t>(y) * m_nPitch; }
  uint32_t* Bits32() {
    ++m_nGeneration;
    return m_Words.data();
  }
  // Marks the picture changed (after writes through a pointer kept from
  // Bits32 or Row32).
  void Touch() { ++m_nGeneration; }

  // The opaque runs of a picture that is read again unchanged (backgrounds,
  // sheets), so that a keyed copy touches only its opaque texels; null for a
  // picture with partly transparent texels, one too fragmented to gain, and
  // one changed since its previous read (pictures drawn into every frame
  // never pay for the table).
  const cTexelRuns* OpaqueRuns() const;
  uint32_t Get(int x, int y) const { return Row32(y)[x]; }
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < m_nWidth && y < m_nHeight; }

  // Fills the whole picture with one value (written as is).
  void Clear(uint32_t value);
  // Brings every page of the picture's memory in now, its content unchanged,
  // for a picture about to be drawn into whole: fresh memory is otherwise
  // mapped page by page, one fault each, as it is first drawn into. A black
  // picture left unwritten on memory for a picture drawn in part (small
  // pages, none mapped yet) takes a block that comes mapped instead (from
  // what earlier scenes freed, or in huge pages).
  void MapPages() {
    if (m_nUnwrittenGeneration == m_nGeneration) {
      try {
        host::PixelBuffer<uint32_t> mapped;
        if (!mapped.Allocate(m_Words.size()))
          for (uint32_t& w : mapped) w = 0;
        m_Words = std::move(mapped);
        m_nUnwrittenGeneration = ~uint64_t{0};
        return;
      } catch (const std::bad_alloc&) {
        // Mapped where it is.
      }
    }
    host::MapPixelPages(m_Words.data(), m_Words.size() * sizeof(uint32_t));
  }

 private:
  static bool ValidSize(int nWidth, int nHeight);
  void ReduceRow(int y, int x0, int x1);
  void SetSize(int nWidth, int nHeight);
  // Sizes the words for a new picture, leaving them as the memory comes.
  // `sparse` for a picture that may stay black in part (see
  // host::AcquirePixelBlock). `zeroed` tells whether every word is zero;
  // otherwise they hold whatever the memory held.
  bool Allocate(int nWidth, int nHeight, bool sparse, bool* zeroed);

  int m_nWidth = 0;
  int m_nHeight = 0;
  int m_nPitch = 0;
  host::PixelBuffer<uint32_t> m_Words;
  uint64_t m_nGeneration = 0;
  // The generation at which a black picture was left unwritten on a block
  // fresh from the system (~0 when not).
  uint64_t m_nUnwrittenGeneration = ~uint64_t{0};
  mutable uint64_t m_nReadGeneration = ~uint64_t{0};
  mutable uint64_t m_nRunsGeneration = ~uint64_t{0};
  mutable std::shared_ptr<const cTexelRuns> m_pRuns;
};
