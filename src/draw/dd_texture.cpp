#include "draw/dd_texture.h"

#include <algorithm>
#include <cstdint>
#include <new>

// A picture bigger than 64 M pixels is refused like a device would refuse it.
bool cTexture::ValidSize(int nWidth, int nHeight) {
  return nWidth > 0 && nHeight > 0 && static_cast<int64_t>(nWidth) * nHeight <= (int64_t{1} << 26);
}

void cTexture::SetSize(int nWidth, int nHeight) {
  m_nWidth = nWidth;
  m_nHeight = nHeight;
  m_nPitch = nWidth;
  ++m_nGeneration;
}

bool cTexture::Create(int nWidth, int nHeight, uint32_t fill) {
  // The words come as the memory holds them (old pixels of a reused block
  // among them): every one is set here, except in a black picture on a
  // block that reads zero already.
  bool zeroed = false;
  if (!Allocate(nWidth, nHeight, fill == 0, &zeroed)) return false;
  if (fill != 0 || !zeroed) std::fill(m_Words.begin(), m_Words.end(), fill);
  else m_nUnwrittenGeneration = m_nGeneration;
  return true;
}

bool cTexture::CreateForWrite(int nWidth, int nHeight) {
  bool zeroed = false;
  return Allocate(nWidth, nHeight, false, &zeroed);
}

bool cTexture::Allocate(int nWidth, int nHeight, bool sparse, bool* zeroed) {
  if (!ValidSize(nWidth, nHeight)) return false;
  const size_t words = static_cast<size_t>(nWidth) * nHeight;
  // A picture of another size takes a block of its own size: a smaller one
  // does not hold on to the larger one's memory.
  *zeroed = false;
  if (m_Words.size() != words) {
    // A picture that gets no memory is the out-of-memory failure of the
    // thread that asked for it, never a black picture that counts as made.
    try {
      *zeroed = m_Words.Allocate(words, sparse);
    } catch (const std::bad_alloc&) {
      m_Words.Reset();
      SetSize(0, 0);
      throw;
    }
  }
  SetSize(nWidth, nHeight);
  return true;
}

void cTexture::Clear(uint32_t value) {
  // A black picture never written, on memory mapped for a picture drawn in
  // part, is written whole now: a block that faults in cheaply serves it
  // instead (the unwritten one costs nothing to give back).
  // A black one cleared black stays as it is.
  if (m_nUnwrittenGeneration == m_nGeneration) {
    if (value == 0) {
      m_nUnwrittenGeneration = ++m_nGeneration;
      return;
    }
    try {
      host::PixelBuffer<uint32_t> dense;
      dense.Allocate(m_Words.size());
      m_Words = std::move(dense);
    } catch (const std::bad_alloc&) {
      // Written where it is.
    }
  }
  ++m_nGeneration;
  std::fill(m_Words.begin(), m_Words.end(), value);
}

const cTexelRuns* cTexture::OpaqueRuns() const {
  if (m_nRunsGeneration == m_nGeneration) return m_pRuns.get();
  if (m_nReadGeneration != m_nGeneration) {
    m_nReadGeneration = m_nGeneration;
    return nullptr;
  }
  m_nRunsGeneration = m_nGeneration;
  m_pRuns.reset();
  auto runs = std::make_shared<cTexelRuns>();
  runs->vRowFirst.reserve(static_cast<size_t>(m_nHeight) + 1);
  // More runs than one per eight texels gain nothing over the block scan.
  const size_t limit = static_cast<size_t>(m_nWidth) * static_cast<size_t>(m_nHeight) / 8 + 1;
  for (int y = 0; y < m_nHeight; ++y) {
    runs->vRowFirst.push_back(static_cast<uint32_t>(runs->vRuns.size()));
    const uint32_t* row = Row32(y);
    int x = 0;
    while (x < m_nWidth) {
      const uint32_t a = row[x] >> 24;
      if (a == 0) {
        ++x;
        continue;
      }
      if (a != 0xFF) return nullptr;
      const int first = x;
      while (x < m_nWidth && (row[x] >> 24) == 0xFF) ++x;
      runs->vRuns.emplace_back(first, x);
      if (runs->vRuns.size() > limit) return nullptr;
    }
  }
  runs->vRowFirst.push_back(static_cast<uint32_t>(runs->vRuns.size()));
  m_pRuns = std::move(runs);
  return m_pRuns.get();
}

namespace {

// Per-channel tables: the nearest value of the format, kept at 8 bits.
struct ReduceTables {
  uint8_t five[256];
  uint8_t six[256];
  ReduceTables() {
    for (uint32_t v = 0; v < 256; ++v) {
      five[v] = static_cast<uint8_t>((v * 31 + 127) / 255 * 255 / 31);
      six[v] = static_cast<uint8_t>((v * 63 + 127) / 255 * 255 / 63);
    }
  }
};

const ReduceTables& Tables() {
  static const ReduceTables t;
  return t;
}

}  // namespace

uint32_t cTexture::ReduceValue(uint32_t c) const {
  if (m_nDepth16 == kFull) return c;
  const ReduceTables& t = Tables();
  const uint8_t* g = m_nDepth16 == kR5G6B5 ? t.six : t.five;
  uint32_t a = m_bNoAlpha || m_nDepth16 == kR5G6B5 ? 255u : (c >> 24) >= 128 ? 255u : 0u;
  return a << 24 | uint32_t{t.five[(c >> 16) & 0xFF]} << 16 | uint32_t{g[(c >> 8) & 0xFF]} << 8 | t.five[c & 0xFF];
}

void cTexture::ReduceRow(int y, int x0, int x1) {
  if (y < 0 || y >= m_nHeight) return;
  x0 = std::max(x0, 0);
  x1 = std::min(x1, m_nWidth);
  uint32_t* row = Row32(y);
  for (int x = x0; x < x1; ++x) row[x] = ReduceValue(row[x]);
}

void cTexture::ReduceAll() {
  if (m_nDepth16 == kFull) return;
  for (int y = 0; y < m_nHeight; ++y) Reduce(y, 0, m_nWidth);
}
