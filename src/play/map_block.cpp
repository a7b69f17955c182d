#include "play/map_block.h"

#include <algorithm>
#include <cstdint>

#include "host/message_queue.h"
#include "play/scene_stage.h"
#include "play/scroll_axis.h"
#include "play/stage_obj.h"

cVector<cMapBlock> MapBlocks;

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
  // A map cell is never inherited from, so an empty cell keeps no
  // inheritance flags: a large map has millions of cells, and each would
  // otherwise hold an allocation of its own.
  cMapBlock empty;
  empty.MakeEmpty();
  cVector<uint8_t>().swap(empty.m_vInherit);
  // The old map goes before the new one is made, so two are never held at
  // once; a map as large as the last reuses its memory.
  const size_t n = static_cast<size_t>(cells);
  MapBlocks.clear();
  if (MapBlocks.capacity() < n) {
    MapBlocks.shrink_to_fit();
    MapBlocks.reserve(n);
  }
  // Filled a slice at a time: the largest maps take seconds to make, and a
  // close request ends the run before they are done. The map then stays
  // empty, which every reader takes as open space.
  constexpr size_t kSlice = size_t{1} << 16;
  while (MapBlocks.size() < n) {
    if (host::CurrentThreadQuitRequested()) {
      MapBlocks.clear();
      break;
    }
    MapBlocks.insert(MapBlocks.end(), std::min(kSlice, n - MapBlocks.size()), empty);
  }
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
  if (i >= 0) return MapBlocks[static_cast<size_t>(i)];
  // Outside the map is open space. The cell is made empty again for every
  // caller, so nothing one caller wrote into it reaches the next.
  thread_local cMapBlock tOutside;
  tOutside.m_vCond.clear();
  tOutside.m_nPassTeam = -1;
  tOutside.m_nSpecial = 0;
  tOutside.m_nItemKind = 0;
  tOutside.m_bCondLatched = 0;
  tOutside.m_nBadgeShow = 0;
  tOutside.MakeEmpty();
  return tOutside;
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
