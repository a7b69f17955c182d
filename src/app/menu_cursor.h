#pragma once
// The one cursor shared by every menu: a stack of cursor states (a sub-menu
// pushes one and pops it on closing, so the outer menu finds its cursor where
// it left it), a wrapping grid and a scrolled list with page jumps, and the
// cursor sound.
#include <cstdint>

#include "core/containers.h"

struct cCursorState {
  int nColumn = 0;
  int nRow = 0;
  int x = 0;
  int y = 0;
};

class cMenuCursor {
 public:
  cMenuCursor();

  void Reset();
  void Push(int copyPrevious);
  // Mode 0 zeroes the state that becomes current, 2 gives it the removed
  // state's values, anything else leaves it. Nothing with a single state.
  void Pop(int mode);

  void MoveGrid(const uint16_t* dirBits, int x0, int y0, int dx, int dy, int columns, int rows);
  void MoveList(const uint16_t* dirBits, int vertical, int* top, int position0, int step, int other, int visible,
                int total, int pageJump);

  // The top state (the one the menus read and move) and the one under it
  // (null with a single state). Valid until the next Push, Pop or Reset.
  cCursorState* Current() { return &m_vStack.At(m_nCurrent); }
  cCursorState* Below() { return m_nBelow >= 0 ? &m_vStack.At(m_nBelow) : nullptr; }
  int Depth() const { return static_cast<int>(m_vStack.size()); }

 private:
  void Refresh();
  // Indices, not pointers: Push may move the storage.
  int m_nCurrent = 0;
  int m_nBelow = -1;
  cVector<cCursorState> m_vStack;
};

extern cMenuCursor MenuCursor;

// Plays sound table entry `sound` when the input moved: axes 1 left/right,
// 2 up/down, 3 both (a diagonal then starts it twice).
void PlayCursorSound(const uint16_t* dirBits, int axes, int sound);
