#pragma once
// The map of the stage in play: one cell per 32 x 32 block of the whole
// world (the stage grown by a border of 10 cells on every side), rows a power
// of two apart so that a cell index is column + (row << shift).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "records/block_def.h"
#include "records/containers.h"

class cMapBlock : public cBlockDef {
 public:
  // Hit kind for an object of `team`: 0 while the appearance conditions do
  // not hold, 0 for the passing team, else the block's own kind.
  int GetHitKind(int nTeam);
  // A cell with nothing in it (no picture, no hit).
  void MakeEmpty();

  int m_bCondLatched = 0;  // the appearance conditions held once (keep-once-true)
  // A block summon toggled this cell in this attempt: it toggles no more
  // until the stage is built again, which makes every cell anew. Held only by
  // a cell that has a block of its own (a toggle writes into the cell), in
  // the bytes the int above leaves free.
  uint8_t m_bToggled = 0;
};

// The cells of the map. Most cells of a map stay empty, and the rows are
// padded to the pitch, so a cell costs a slot of 4 bytes until something is
// written into it; only then is a block of its own held for it (at a fixed
// address for the rest of the stage: characters keep pointers to the cells
// they stand on).
class cMapCells {
 public:
  size_t size() const { return m_vSlot.size(); }
  bool empty() const { return m_vSlot.empty(); }
  // Every cell empty and nothing held; the slots' memory is kept for a map
  // of the same size.
  void clear();
  // `n` empty cells (the old ones gone first).
  void Reset(size_t n);
  // Cell i to write into: an empty cell gets a block of its own now. A bad
  // index is reported as the checked containers do.
  cMapBlock& At(int nIndex);
  // Cell i to read: an empty cell reads as the shared empty block.
  const cMapBlock& operator[](size_t i) const;
  // Whether cell i holds a block of its own.
  bool Held(size_t i) const { return i < m_vSlot.size() && m_vSlot[i] != 0; }
  // The bytes the map holds for its cells: the slots and the blocks made.
  size_t HeldBytes() const;
  // The empty cell every unwritten cell reads as.
  static const cMapBlock& Empty();

 private:
  static constexpr size_t kChunk = 1024;  // blocks per allocation
  std::vector<uint32_t> m_vSlot;          // 0 empty, else the block's number + 1
  std::vector<std::unique_ptr<std::vector<cMapBlock>>> m_vChunks;  // never moved once made
  size_t m_nBlocks = 0;
};

extern cMapCells MapBlocks;

// The border around the stage, in cells, on every side.
constexpr int kMapBorder = 10;

// Row pitch of a stage W cells wide: the smallest power of two above W + 19,
// and its shift.
int MapPitchFor(int nWidth, int& nShift);
// Sizes the map for a W x H stage ((H + 20) x pitch empty cells) and sets the
// axes' cell counts, pitch and shift. False (nothing changed) when the cell
// count does not fit an int.
bool ResetMapBlocks(int nWidth, int nHeight);
// The index of map cell (column, row) counted with the border, or -1 outside
// the map (0 <= column < W + 20, 0 <= row < H + 20 are tested before
// combining, so nothing left or right of the map wraps into another row).
int MapCellIndex(int nCol, int nRow);
// The cell to read, or an empty cell for a cell nothing was written into
// and for anything outside the map: every reader (collision, drawing, shots)
// sees them as open space. The empty cell is made empty again for every
// caller, so nothing one caller wrote into it reaches the next; write
// through MapCellToWrite.
cMapBlock& MapCellAt(int nCol, int nRow);
// The cell to write into, held from now on; outside the map, the empty cell
// of MapCellAt.
cMapBlock& MapCellToWrite(int nCol, int nRow);
// The cell under a world pixel.
cMapBlock& MapCellAtPixel(int x, int y);
