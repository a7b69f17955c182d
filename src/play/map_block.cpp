#include "play/map_block.h"

#include <cstdint>
#include <stdexcept>

#include "core/containers.h"
#include "play/scene_stage.h"
#include "play/scroll_axis.h"
#include "play/stage_obj.h"

cMapCells MapBlocks;

namespace {

cMapBlock MakeEmptyCell() {
  cMapBlock b;
  b.MakeEmpty();
  // A map cell is never inherited from, so an empty cell keeps no
  // inheritance flags.
  cVector<uint8_t>().swap(b.m_vInherit);
  return b;
}

// The cell a reader gets for an empty or outside cell, made empty again for
// every caller.
cMapBlock& EmptyForReader() {
  thread_local cMapBlock tEmpty = MakeEmptyCell();
  tEmpty.m_vCond.clear();
  tEmpty.m_nPassTeam = -1;
  tEmpty.m_nSpecial = 0;
  tEmpty.m_nItemKind = 0;
  tEmpty.m_bCondLatched = 0;
  tEmpty.m_nBadgeShow = 0;
  tEmpty.MakeEmpty();
  return tEmpty;
}

}  // namespace

const cMapBlock& cMapCells::Empty() {
  static const cMapBlock kEmpty = MakeEmptyCell();
  return kEmpty;
}

void cMapCells::clear() {
  m_vSlot.clear();
  m_vChunks.clear();
  m_nBlocks = 0;
}

void cMapCells::Reset(size_t n) {
  clear();
  if (m_vSlot.capacity() != n) std::vector<uint32_t>().swap(m_vSlot);
  m_vSlot.assign(n, 0);
}

cMapBlock& cMapCells::At(int nIndex) {
  if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_vSlot.size()) {
    ReportBadIndex('V', nIndex, static_cast<int>(m_vSlot.size()), static_cast<int>(sizeof(cMapBlock)));
    if (m_vSlot.empty()) throw std::out_of_range("invalid vector<T> subscript");
    nIndex = 0;
  }
  uint32_t& slot = m_vSlot[static_cast<size_t>(nIndex)];
  if (slot == 0) {
    if (m_nBlocks % kChunk == 0) {
      m_vChunks.push_back(std::make_unique<std::vector<cMapBlock>>());
      m_vChunks.back()->reserve(kChunk);
    }
    m_vChunks.back()->push_back(Empty());
    slot = static_cast<uint32_t>(++m_nBlocks);
  }
  const size_t b = slot - 1;
  return (*m_vChunks[b / kChunk])[b % kChunk];
}

const cMapBlock& cMapCells::operator[](size_t i) const {
  if (i >= m_vSlot.size() || m_vSlot[i] == 0) return Empty();
  const size_t b = m_vSlot[i] - 1;
  return (*m_vChunks[b / kChunk])[b % kChunk];
}

size_t cMapCells::HeldBytes() const {
  return m_vSlot.capacity() * sizeof(uint32_t) + m_vChunks.size() * kChunk * sizeof(cMapBlock);
}

int cMapBlock::GetHitKind(int nTeam) {
  // The latch a draw sets counts only with keep-once-true: without it the
  // conditions are asked again, or a block hidden now would still block.
  if (!m_vCond.empty() && !(m_bCondLatch && m_bCondLatched)) {
    if (lpPlayScene && !lpPlayScene->CheckBlockCond(*this, 0)) return 0;
    if (m_bCondLatch) m_bCondLatched = 1;
  }
  if (nTeam == m_nPassTeam) return 0;
  return m_nHitKind;
}

void cMapBlock::MakeEmpty() {
  m_nGraphicNo = 0;
  m_nHitKind = 0;
  m_bSummonProof = 0;
}

int MapPitchFor(int nWidth, int& nShift) {
  int64_t pitch = 1;
  nShift = 0;
  while (pitch <= static_cast<int64_t>(nWidth) + 19 && nShift < 30) {
    pitch <<= 1;
    ++nShift;
  }
  return static_cast<int>(pitch);
}

bool ResetMapBlocks(int nWidth, int nHeight) {
  if (nWidth < 0 || nHeight < 0) return false;
  int shift = 0;
  const int pitch = MapPitchFor(nWidth, shift);
  if (pitch <= nWidth + 19) return false;
  const int64_t cells = (static_cast<int64_t>(nHeight) + 20) * pitch;
  if (cells > INT32_MAX) return false;
  cScrollAxis& ax = PlayScrollX();
  cScrollAxis& ay = PlayScrollY();
  ax.m_nCells = nWidth + 20;
  ax.m_nPitch = pitch;
  ax.m_nShift = shift;
  ay.m_nCells = nHeight + 20;
  ay.m_nPitch = nHeight + 20;
  ay.m_nShift = 0;
  // The old map goes before the new one is made, so two are never held at
  // once. Only the slots are made here (4 bytes a cell): a block is held for
  // a cell once something is written into it.
  MapBlocks.Reset(static_cast<size_t>(cells));
  return true;
}

int MapCellIndex(int nCol, int nRow) {
  const cScrollAxis& ax = PlayScrollX();
  if (nCol < 0 || nCol >= ax.m_nCells || nRow < 0 || nRow >= PlayScrollY().m_nCells) return -1;
  const int64_t i = nCol + (static_cast<int64_t>(nRow) << ax.m_nShift);
  if (i >= static_cast<int64_t>(MapBlocks.size())) return -1;
  return static_cast<int>(i);
}

cMapBlock& MapCellAt(int nCol, int nRow) {
  const int i = MapCellIndex(nCol, nRow);
  if (i >= 0 && MapBlocks.Held(static_cast<size_t>(i))) return MapBlocks.At(i);
  // Outside the map, and a cell nothing was written into, is open space.
  return EmptyForReader();
}

cMapBlock& MapCellToWrite(int nCol, int nRow) {
  const int i = MapCellIndex(nCol, nRow);
  return i >= 0 ? MapBlocks.At(i) : EmptyForReader();
}

cMapBlock& MapCellAtPixel(int x, int y) { return MapCellAt(x >> 5, y >> 5); }

int cStageObj::HitsMapCells() const {
  const int cells[4][2] = {{m_nCellLeft, m_nCellTop},
                           {m_nCellLeft, m_nCellBottom},
                           {m_nCellRight, m_nCellTop},
                           {m_nCellRight, m_nCellBottom}};
  for (const auto& c : cells)
    if (MapCellAt(c[0], c[1]).GetHitKind(m_nTeam) != 0) return 1;
  return 0;
}
