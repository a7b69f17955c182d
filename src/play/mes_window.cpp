/*
 * Turns texts with variable codes into windows over the play field, and runs icon pop-ups and
 * invisible timed windows through the same class. Set expands the codes, measures the result,
 * takes a surface of that size from the shared pool and renders into it, in that order, since each
 * step needs the one before. Draw then handles one frame: countdown, text refresh, position,
 * picture. When it returns 1 the pool pair is already given back. Windows point straight into the
 * pool's two parallel lists, so both lists must change together.
 */
#include "play/mes_window.h"

#include <cstdint>
#include <iterator>

#include "app/main_window.h"
#include "core/dtoi.h"
#include "core/exit_status.h"
#include "core/message_box.h"
#include "core/window_messages.h"
#include "draw/dd_blit.h"
#include "draw/dd_create.h"
#include "draw/dd_fill.h"
#include "draw/dd_font.h"
#include "play/chara.h"
#include "play/hero.h"
#include "play/scene_stage.h"
#include "play/scroll_axis.h"
#include "play/sprite_source.h"
#include "play/stage_chara.h"
#include "play/stage_lists.h"
#include "records/save_data.h"

cList<DDSURFACEDATA> Off_Msg;
cList<DDSURFACEINFO> MsgWinList;

// The windows' own pointers into the pool are not reset here, so a text window must not be drawn
// or released after this call.
void ReleaseMesPool() {
  for (DDSURFACEDATA& sd : Off_Msg) DDReleaseSurfaceData(&sd);
  Off_Msg.clear();
  MsgWinList.clear();
}

// ---------------------------------------------------------------------------
// Variable codes

namespace {

constexpr int kMaxVar = 1000;

// Lead bytes of two-byte CP932 characters. The gap from 0xA0 to 0xDF holds the half-width
// katakana, which are single bytes and must not swallow the byte after them.
bool IsLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The number from the code is used as the index unchanged, so #C1 reads element 1. A variable
// table that is still empty reads as 0.
int32_t ReadVar(bool bCommon, int n) {
  if (bCommon) return SaveData.m_vVars.empty() ? 0 : SaveData.m_vVars.At(n);
  if (!lpPlayScene || lpPlayScene->m_vStageVar.empty()) return 0;
  return lpPlayScene->m_vStageVar.At(n);
}

// The value with at least nMin digits: leading zeros, or blanks without
// zero-fill (the last digit always shows), then the sign.
std::string FormatVar(int32_t value, int nMin, bool bZero, bool bPlus) {
  // The magnitude in 64 bits: -2147483648 has no 32-bit magnitude.
  const uint64_t mag = value < 0 ? static_cast<uint64_t>(-static_cast<int64_t>(value)) : static_cast<uint64_t>(value);
  // Counts the digits, at least one, so that 0 still prints. With value 42 and nMin 4, d goes from
  // 2 to 4 and the string becomes 0042, or two blanks and 42 without zero-fill.
  int d = 1;
  for (uint64_t m = mag; m >= 10; m /= 10) ++d;
  if (nMin >= d) d = nMin;
  std::string s(static_cast<size_t>(d), '0');
  uint64_t m = mag;
  for (int k = d - 1; k >= 0 && m > 0; --k, m /= 10) s[static_cast<size_t>(k)] = static_cast<char>('0' + m % 10);
  if (!bZero)
    for (size_t k = 0; k + 1 < s.size() && s[k] == '0'; ++k) s[k] = ' ';
  // The sign goes in front of the padding and is not counted in nMin: -42 with nMin 4 and
  // zero-fill gives -0042, five characters.
  if (value < 0) return "-" + s;
  if (bPlus) return "+" + s;
  return s;
}

}  // namespace

// Scans once from left to right. With stage variable 3 at 25, #S3_4Z. reads number 3, then after
// the underscore a width of 4 and zero-fill, and becomes 0025. A code that is incomplete or out of
// range stays in the text as written.
void ExpandMesVars(std::string& text) {
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (IsLeadByte(b)) {
      // The byte after a lead byte is never a code, whatever it is.
      i += i + 1 < text.size() ? 2 : 1;
      continue;
    }
    if (b != '#') {
      ++i;
      continue;
    }
    bool bCommon = false, bStage = false, bDigits = false, bTail = false, bZero = false, bPlus = false;
    int64_t number = 0;  // saturates: a long digit string reads as out of range
    int nMin = 0;
    size_t j = i + 1;
    while (j < text.size()) {
      const char c = text[j];
      // Before the underscore, letters and digits may come in any order, so #12C means the same as
      // #C12. If both C and S appear, the common variable is read.
      if (!bTail) {
        if (IsDigit(c)) {
          number = std::min<int64_t>(number * 10 + (c - '0'), int64_t{kMaxVar} + 1);
          bDigits = true;
        } else if (c == 'C' || c == 'c') {
          bCommon = true;
        } else if (c == 'S' || c == 's') {
          bStage = true;
        } else if (c == '_') {
          bTail = true;
        } else {
          // A full stop ends the code and is removed with it, which lets a digit follow a value:
          // #C1.5 shows variable 1 and then a 5. Any other character ends the code too but stays
          // in the text.
          if (c == '.') ++j;
          break;
        }
      } else if (IsDigit(c)) {
        // Each digit replaces the one before, so the minimum width is a single digit from 0 to 9.
        nMin = c - '0';
      } else if (c == 'P' || c == 'p') {
        bPlus = true;
      } else if (c == 'Z' || c == 'z') {
        bZero = true;
      } else {
        if (c == '.') ++j;
        break;
      }
      ++j;
    }
    if ((bCommon || bStage) && bDigits && number >= 1 && number <= kMaxVar) {
      const std::string r = FormatVar(ReadVar(bCommon, static_cast<int>(number)), nMin, bZero, bPlus);
      text.replace(i, j - i, r);
      // Continues behind the inserted value, so a replacement is never scanned again.
      i += r.size();
    } else {
      // Only the # is passed over, so a good code right behind a broken one is still found, as in
      // #C#C1.
      ++i;
    }
  }
}

// The window is measured as the font draws its text: a font of fixed cells
// draws every character in a cell whether or not its glyph caches exist, so
// measuring by glyph advances without caches made the box narrower than
// its text and cut the text off at the right.
void MeasureMesText(int& nWidth, int& nHeight, const std::string& text) {
  // The 2 extra pixels leave a margin of one on each side; Render relies on it when it draws the
  // text at (1, 1).
  const SIZE s = Font16.MeasureText(text.c_str());
  nWidth = static_cast<int>(s.cx) + 2;
  nHeight = static_cast<int>(s.cy) + 2;
}

// ---------------------------------------------------------------------------
// The window

namespace {

cMesWindowArgs IconArgs(int nKind, int nHeroSerial, int bCountNoAdvance) {
  cMesWindowArgs a;
  a.nKind = nKind;
  a.nDurationMode = 2;
  a.nCountdown = 30;
  a.nPosMode = 4;
  a.nCharaSerial = nHeroSerial;
  a.bClamp = 1;
  a.bNoOpening = 1;
  a.bCountNoAdvance = bCountNoAdvance;
  return a;
}

}  // namespace

cMesWindowArgs ExtraLifeNoticeArgs(int nHeroSerial) { return IconArgs(3, nHeroSerial, 1); }

cMesWindowArgs HeroPopupArgs(int nHeroSerial, int nIconType, int nIconNumber, int nIconExtra) {
  cMesWindowArgs a = IconArgs(2, nHeroSerial, 0);
  a.nIconType = nIconType;
  a.nIconNumber = nIconNumber;
  a.nIconExtra = nIconExtra;
  return a;
}

cMesWindow::cMesWindow(const cMesWindowArgs& args) { Set(args, 0); }

void cMesWindow::Set(const cMesWindowArgs& a, int bKeepSurface) {
  m_nKind = a.nKind;
  m_strText = a.strText;
  // Keeps the text with its codes unexpanded, because a refresh in Draw has to expand them again
  // with the current values.
  m_strTemplate = a.strText;
  m_nIconType = a.nIconType;
  m_nIconNumber = a.nIconNumber;
  m_nIconExtra = a.nIconExtra;
  m_nPosMode = a.nPosMode;
  m_nCellX = a.nCellX;
  m_nCellY = a.nCellY;
  m_nOffsetX = a.nOffsetX;
  m_nOffsetY = a.nOffsetY;
  m_bClamp = a.bClamp;
  m_bScreenFixed = a.bScreenFixed;
  m_nDurationMode = a.nDurationMode;
  m_bExpandCodes = a.bExpandCodes;
  m_bRefresh = a.bRefresh;
  m_nRefreshPeriod = a.nRefreshPeriod;
  m_bBox = a.bBox;
  m_nValueA = a.nValueA;
  m_nValueB = a.nValueB;
  m_bLatched = 0;
  if (m_bExpandCodes) ExpandMesVars(m_strText);
  if (m_nKind == 1) {
    MeasureMesText(m_nWidth, m_nHeight, m_strText);
  } else if (m_nKind == 2 || m_nKind == 3) {
    m_nWidth = m_nHeight = 16;
  }
  m_nCharaSerial = a.nCharaSerial;
  m_bCountNoAdvance = a.bCountNoAdvance;
  m_nCountdown = a.nCountdown;
  m_dOpening = 0;
  // Only a window that waits for the advance key grows open; the other duration modes show at full
  // size from the first frame.
  m_bOpening = (m_nDurationMode == 0 && !a.bNoOpening) ? 1 : 0;
  if (m_nKind == 1) {
    if (!bKeepSurface) AllocSurface(static_cast<int>(Off_Msg.size()));
    if (m_lpSurface) Render(m_lpSurface);
  } else {
    m_lpSurface = nullptr;
    m_lpSurfaceRow = nullptr;
  }
}

// Drops the window's old pointers without releasing their pair, so call ReleaseSurface first if
// the window has one, as Draw does. Otherwise the old pair stays in the pool until ReleaseMesPool.
int cMesWindow::AllocSurface(int nIndex) {
  m_lpSurface = nullptr;
  m_lpSurfaceRow = nullptr;
  const int n = static_cast<int>(Off_Msg.size());
  const int at = nIndex < n ? nIndex : n;
  const bool ok = at < n ? DDInsertSurfaceList(Off_Msg, MsgWinList, at, m_nWidth, m_nHeight, 1, 0, DTMEMORYTYPE_VIDEO_RT, 0)
                         : DDAddSurfaceList(Off_Msg, MsgWinList, m_nWidth, m_nHeight, 1, 0, DTMEMORYTYPE_VIDEO_RT, 0);
  auto it = std::next(Off_Msg.begin(), at);
  auto row = std::next(MsgWinList.begin(), std::min(at, static_cast<int>(MsgWinList.size()) - 1));
  if (!ok) {
    // The pair leaves the pool again; the window keeps no surface, renders
    // and draws nothing, and the program closes in order.
    DDRemoveSurfaceList(Off_Msg, MsgWinList, &*it);
    ErrorExit("a message window's surface (%d x %d) cannot be made", m_nWidth, m_nHeight);
    return 0;
  }
  // These pointers are kept across frames, so the pool's container must not move its elements when
  // other pairs come and go.
  m_lpSurface = &*it;
  m_lpSurfaceRow = &*row;
  return 1;
}

void cMesWindow::ReleaseSurface() {
  if (m_lpSurface) DDRemoveSurfaceList(Off_Msg, MsgWinList, m_lpSurface);
  m_lpSurface = nullptr;
  m_lpSurfaceRow = nullptr;
}

void cMesWindow::Render(DDSURFACEDATA* surface) {
  if (!surface) return;
  if (m_bBox) {
    Font16.DrawTextBox(surface, 1, 1, 0, 0, m_strText.c_str(), 0);
  } else {
    // A refreshed text of the same size is rendered into the same surface, so the old text has to
    // be wiped first.
    DDFillSurfacePal(surface, 0);
    Font16.DrawText(surface, 1, 1, m_strText.c_str());
  }
}

namespace {

// Looked up by serial every time instead of keeping a pointer, since the character may leave the
// stage before the window does. Heroes are searched first.
cChara* FindCharaBySerial(int nSerial) {
  for (cHero& h : Players)
    if (h.m_nSerial == nSerial) return &h;
  for (cStageChara& c : Charas)
    if (c.m_nSerial == nSerial) return &c;
  return nullptr;
}

// A surface not in the pool, null included, gives the pool's size, which AllocSurface takes as a
// request to append.
int IndexInPool(const DDSURFACEDATA* sd) {
  int i = 0;
  for (const DDSURFACEDATA& s : Off_Msg) {
    if (&s == sd) return i;
    ++i;
  }
  return static_cast<int>(Off_Msg.size());
}

}  // namespace

int cMesWindow::Position(int& x, int& y) const {
  const int sx = DtoI(PlayScrollX().m_dPos), sy = DtoI(PlayScrollY().m_dPos);
  switch (m_nPosMode) {
    case 0:
      x = 320 + m_nOffsetX - (m_nWidth >> 1);
      y = 240 + m_nOffsetY - (m_nHeight >> 1);
      return 1;
    case 7:
      x = m_nCellX * 32 + m_nOffsetX;
      y = m_nCellY * 32 + m_nOffsetY;
      return 1;
    case 8:
      // The cell is counted without the map border, so the border is added before the scroll is
      // taken off. With cell 5, border 10 and scroll 400, x is 15 * 32 - 400 = 80.
      x = (m_nCellX + PlayScrollX().m_nBorder) * 32 + m_nOffsetX - sx;
      y = (m_nCellY + PlayScrollY().m_nBorder) * 32 + m_nOffsetY - sy;
      return 1;
    case 1: case 2: case 3: case 4: case 5: case 6: {
      const cChara* c = FindCharaBySerial(m_nCharaSerial);
      if (!c) return 0;
      const int left = DtoI(c->m_dX - PlayScrollX().m_dPos);
      const int top = DtoI(c->m_dY - PlayScrollY().m_dPos);
      const int w = c->m_nSpriteW, h = c->m_nSpriteH;
      x = left + (w >> 1) - (m_nWidth >> 1) - c->m_nOffsetX + m_nOffsetX;
      // Modes 1 and 4 place the window above the character, 2 and 5 below, 3 and 6 over its
      // middle.
      switch ((m_nPosMode - 1) % 3) {
        case 0: y = top - c->m_nOffsetY - m_nHeight + m_nOffsetY; break;
        case 1: y = top + h - c->m_nOffsetY + 1 + m_nOffsetY; break;
        default: y = top + (h >> 1) - (m_nHeight >> 1) - c->m_nOffsetY + m_nOffsetY; break;
      }
      return 1;
    }
    default:
      return 0;
  }
}

int cMesWindow::Draw(DDSURFACEDATA* target, int bNoAdvance) {
  if (m_nDurationMode == 2) {
    // The count drops before the test, so a start value of 30 is drawn with 29 down to 0, which is
    // 30 frames, and the next call ends the window.
    if (!bNoAdvance || m_bCountNoAdvance) --m_nCountdown;
    if (m_nCountdown < 0) {
      if (m_nKind == 1) ReleaseSurface();
      return 1;
    }
  }
  // The period is tested for zero before it divides the frame number. A period of 10 refreshes on
  // frames 0, 10, 20 and so on.
  if (m_bRefresh && m_nRefreshPeriod != 0 && m_nKind == 1 && m_bExpandCodes && lpPlayScene &&
      lpPlayScene->m_nFrame % m_nRefreshPeriod == 0) {
    std::string copy = m_strTemplate;
    ExpandMesVars(copy);
    if (copy != m_strText) {
      m_strText = copy;
      int w, h;
      MeasureMesText(w, h, m_strText);
      if (w != m_nWidth || h != m_nHeight) {
        m_nWidth = w;
        m_nHeight = h;
        // A new pair of the new size in the same place of the pool; no
        // other window's surface moves.
        const int at = IndexInPool(m_lpSurface);
        // The pool index had to be read before this release; afterwards the surface is no longer
        // in the list and the new pair would go to the end.
        ReleaseSurface();
        AllocSurface(at);
      }
      Render(m_lpSurface);
    }
  }
  int x = 0, y = 0;
  // A lost anchor (or an unknown position mode) ends the window.
  if (!Position(x, y)) {
    if (m_nKind == 1) ReleaseSurface();
    return 1;
  }
  const int sx = DtoI(PlayScrollX().m_dPos), sy = DtoI(PlayScrollY().m_dPos);
  // World-anchored modes follow their anchor unless bScreenFixed, which freezes the first screen
  // position. The latch is stored before clamping.
  if (m_nPosMode != 0 && m_nPosMode != 7) {
    if (m_bScreenFixed) {
      if (!m_bLatched) {
        m_bLatched = 1;
        m_nLatchedX = x;
        m_nLatchedY = y;
      }
      x = m_nLatchedX;
      y = m_nLatchedY;
    }
  } else if (!m_bScreenFixed) {
    // Screen-placed modes are pinned to the world instead, and so scroll with the stage. First
    // drawn at x 270 with scroll 100, the latch is 370, and at scroll 150 the window appears at
    // 220.
    if (!m_bLatched) {
      m_bLatched = 1;
      m_nLatchedX = x + sx;
      m_nLatchedY = y + sy;
    }
    x = m_nLatchedX - sx;
    y = m_nLatchedY - sy;
  }
  if (m_bClamp) {
    if (x < 0) x = 0;
    else if (x + m_nWidth > 638) x = 640 - m_nWidth;
    if (y < 20) y = 20;
    else if (y + m_nHeight > 478) y = 480 - m_nHeight;
  }
  switch (m_nKind) {
    case 1: {
      if (m_lpSurface && m_lpSurface->bLost) {
        Render(m_lpSurface);
        m_lpSurface->bLost = 0;
      }
      // An empty text, or a window whose surface could not be made, shows
      // nothing at all.
      if (m_strText.empty() || !m_lpSurface) break;
      // For nine frames a box grows from the centre: on the third, s is 0.3 and a window 100 wide
      // shows an outline 30 wide, 35 pixels in. The tenth frame ends the opening and already shows
      // the text. Without a box nothing appears until then.
      if (m_bOpening) {
        m_dOpening += 1;
        const double s = m_dOpening * 0.1;
        if (m_dOpening < 10) {
          if (m_bBox)
            Font16.DrawWindow(target, DtoI(x + (m_nWidth >> 1) - s * (m_nWidth >> 1)),
                              DtoI(y + (m_nHeight >> 1) - s * (m_nHeight >> 1)), DtoI(s * m_nWidth),
                              DtoI(s * m_nHeight));
          break;
        }
        m_bOpening = 0;
      }
      if (m_lpSurface) DDBlt(&BackBuffer, x, y, m_nWidth, m_nHeight, m_lpSurface, 0, 0, DDBLT_TRANS);
      break;
    }
    case 2:
      // The icon rises one pixel every four counts, 7 in all, assuming a countdown that began at
      // 30 as IconArgs sets it. The rise comes after clamping, so an icon held at y 20 can reach
      // 13.
      DrawObjectIcon(target, x, y - ((30 - m_nCountdown) >> 2), m_nIconType, m_nIconNumber, m_nIconExtra);
      break;
    case 3:
      DDBlt(target, x, y - ((30 - m_nCountdown) >> 2), 16, 16, &Surfaces[49], 0, 48, DDBLT_TRANS);
      break;
    default:
      break;
  }
  return 0;
}
