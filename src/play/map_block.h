#pragma once
// The map of the stage in play: one cell per 32 x 32 block of the whole
// world (the stage grown by a border of 10 cells on every side), rows a power
// of two apart so that a cell index is column + (row << shift).
#include <cstdint>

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
};

extern cVector<cMapBlock> MapBlocks;

// The border around the stage, in cells, on every side.
constexpr int kMapBorder = 10;

// Row pitch of a stage W cells wide: the smallest power of two above W + 19,
// and its shift.
int MapPitchFor(int nWidth, int& nShift);
// Sizes the map for a W x H stage ((H + 20) x pitch empty cells) and sets the
// axes' cell counts, pitch and shift. False (nothing changed) when the cell
// count does not fit an int. A close request made while it fills the map
// leaves the map empty (all open space): the run ends before any frame.
bool ResetMapBlocks(int nWidth, int nHeight);
// The index of map cell (column, row) counted with the border, or -1 outside
// the map (0 <= column < W + 20, 0 <= row < H + 20 are tested before
// combining, so nothing left or right of the map wraps into another row).
int MapCellIndex(int nCol, int nRow);
// The cell, or an empty cell for anything outside the map: every reader
// (collision, drawing, shots) sees the outside as open space.
cMapBlock& MapCellAt(int nCol, int nRow);
// The cell under a world pixel.
cMapBlock& MapCellAtPixel(int x, int y);
