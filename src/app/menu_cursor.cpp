/*
 * Turns direction bits into a column or row index in the stack's top state, then works out the
 * pixel position from that index. The stack keeps at least one state: the constructor and Reset
 * create it, and Pop refuses to remove the last. Whatever changes the stack's size calls Refresh,
 * so that Current and Below find the right entries.
 */
#include "app/menu_cursor.h"

#include <algorithm>

#include "app/key_state.h"
#include "audio/dsound.h"

cMenuCursor MenuCursor;

cMenuCursor::cMenuCursor() : m_vStack(1) { Refresh(); }

void cMenuCursor::Refresh() {
  m_nCurrent = static_cast<int>(m_vStack.size()) - 1;
  m_nBelow = m_nCurrent - 1;
}

void cMenuCursor::Reset() {
  m_vStack.assign(1, cCursorState{});
  Refresh();
}

void cMenuCursor::Push(int copyPrevious) {
  m_vStack.emplace_back();
  Refresh();
  if (copyPrevious == 1) m_vStack.At(m_nCurrent) = m_vStack.At(m_nBelow);
}

void cMenuCursor::Pop(int mode) {
  if (m_vStack.size() < 2) return;
  // Copied before pop_back destroys it, since mode 2 hands it to the state below.
  const cCursorState removed = m_vStack.back();
  m_vStack.pop_back();
  Refresh();
  cCursorState& cur = m_vStack.At(m_nCurrent);
  if (mode == 0) cur = cCursorState{};
  else if (mode == 2) cur = removed;
}

void cMenuCursor::MoveGrid(const uint16_t* dirBits, int x0, int y0, int dx, int dy, int columns, int rows) {
  if (columns < 0 || rows < 0) return;
  cCursorState& s = *Current();
  // A grid without a column or a row (a menu with nothing enabled): the
  // cursor rests on the grid's origin.
  if (columns == 0 || rows == 0) {
    s.nColumn = 0;
    s.nRow = 0;
    s.x = x0;
    s.y = y0;
    return;
  }
  const uint16_t bits = *dirBits;
  if (bits & kDirLeft) --s.nColumn;
  else if (bits & kDirRight) ++s.nColumn;
  if (bits & kDirUp) --s.nRow;
  else if (bits & kDirDown) ++s.nRow;
  // Stepping off an edge wraps: with 3 rows, up from row 0 gives -1 and so row 2, down from row 2
  // gives 3 and so row 0.
  if (s.nRow < 0) s.nRow = rows - 1;
  else if (s.nRow >= rows) s.nRow = 0;
  if (s.nColumn < 0) s.nColumn = columns - 1;
  else if (s.nColumn >= columns) s.nColumn = 0;
  s.x = x0 + dx * s.nColumn;
  s.y = y0 + dy * s.nRow;
}

void cMenuCursor::MoveList(const uint16_t* dirBits, int vertical, int* top, int position0, int step, int other,
                           int visible, int total, int pageJump) {
  cCursorState& s = *Current();
  int& index = vertical ? s.nRow : s.nColumn;
  const uint16_t bits = *dirBits;
  if (bits & kDirUp) {
    // The list scrolls only when the cursor leaves the shown part; a top of -1 is clamped below.
    if (index - *top < 1) --*top;
    --index;
  } else if (bits & kDirDown) {
    if (index - *top >= visible - 1) ++*top;
    ++index;
  }
  if (pageJump) {
    if (bits & kDirRight) {
      // With 5 visible of 12, right from top 0, index 2 gives 4 and 6, then 8 and 10 with top
      // clamped to 7; the next press goes to index 11.
      if (*top == total - visible) {
        index = total - 1;
      } else {
        *top += visible - 1;
        index += visible - 1;
      }
    } else if (bits & kDirLeft) {
      if (*top != 0) {
        *top -= visible - 1;
        index -= visible - 1;
      } else {
        index = 0;
      }
    }
  }
  // The order matters for an empty list: this gives -1 and the next line makes it 0.
  if (index > total - 1) index = total - 1;
  if (index < 0) index = 0;
  *top = std::clamp(*top, 0, std::max(total - visible, 0));
  const int pos = position0 + step * (index - *top);
  if (vertical) {
    s.y = pos;
    s.x = other;
  } else {
    s.x = pos;
    s.y = other;
  }
}

void PlayCursorSound(const uint16_t* dirBits, int axes, int sound) {
  const uint16_t bits = *dirBits;
  if ((axes & 1) && (bits & (kDirLeft | kDirRight))) DS_Play(SoundBuf.At(sound), 0);
  if ((axes & 2) && (bits & (kDirUp | kDirDown))) DS_Play(SoundBuf.At(sound), 0);
}
