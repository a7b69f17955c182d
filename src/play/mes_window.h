#pragma once
// Message windows over the play field: text windows rendered once into a
// surface of the message pool and blitted every frame, the invisible timed
// window of the game wait, and the small icon pop-ups. Texts are CP932 bytes
// and may hold variable codes (#C12, #S3_4Z.) expanded from the common and
// stage variables.
#include <string>

#include "draw/dd_surface.h"
#include "records/containers.h"

// The message pool: one surface and its description row per text window, in
// the same order.
extern cList<DDSURFACEDATA> Off_Msg;
extern cList<DDSURFACEINFO> MsgWinList;
// Releases every pool pair (stage end).
void ReleaseMesPool();

// Replaces the variable codes of a text in place.
void ExpandMesVars(std::string& text);
// The size of a text in the message font, + 2 each way.
void MeasureMesText(int& nWidth, int& nHeight, const std::string& text);

// What opens a window.
struct cMesWindowArgs {
  int nKind = 1;            // 0 invisible, 1 text, 2 object icon, 3 fixed icon
  std::string strText;
  int nIconType = 0, nIconNumber = 0, nIconExtra = 0;
  int nPosMode = 0;         // 0-8
  int nCellX = 0, nCellY = 0;
  int nOffsetX = 0, nOffsetY = 0;
  int bClamp = 0;
  int bScreenFixed = 0;
  int nDurationMode = 0;    // 0 until the advance key, 1 until the stage ends, 2 for a time
  int nCountdown = 0;
  int bCountNoAdvance = 0;
  int nCharaSerial = 0;     // the character of position modes 1-6
  int bNoOpening = 0;
  int bExpandCodes = 0;
  int bRefresh = 0;
  int nRefreshPeriod = 0;
  int bBox = 0;
  int nValueA = 0, nValueB = 0;
};

// The icon pop-ups over the hero: the extra-life notice (kind 3, rising while
// the stage end waits, so it counts in frames drawn without advancing) and the
// hero's object-icon pop-up (kind 2). Both last 30 frames above the hero,
// kept inside the screen.
cMesWindowArgs ExtraLifeNoticeArgs(int nHeroSerial);
cMesWindowArgs HeroPopupArgs(int nHeroSerial, int nIconType, int nIconNumber, int nIconExtra);

class cMesWindow {
 public:
  explicit cMesWindow(const cMesWindowArgs& args);
  cMesWindow(const cMesWindow&) = delete;
  cMesWindow& operator=(const cMesWindow&) = delete;

  // Stores the values; a text window takes a new pool surface unless
  // bKeepSurface, and renders its text.
  void Set(const cMesWindowArgs& args, int bKeepSurface);
  // Creates a pool pair at index nIndex (at the end when past it) of the
  // window's size. 0 when it cannot be made (the program is asked to close).
  int AllocSurface(int nIndex);
  void Render(DDSURFACEDATA* surface);
  // One drawn frame: 1 when the window has ended (the caller deletes it).
  int Draw(DDSURFACEDATA* target, int bNoAdvance);
  // Takes the window's pool pair out of the pool.
  void ReleaseSurface();
  // The on-screen position this frame: 0 when the anchor is gone.
  int Position(int& x, int& y) const;

  DDSURFACEDATA* m_lpSurface = nullptr;
  DDSURFACEINFO* m_lpSurfaceRow = nullptr;
  int m_nKind = 0;
  std::string m_strText;
  std::string m_strTemplate;
  int m_nIconType = 0, m_nIconNumber = 0, m_nIconExtra = 0;
  int m_bExpandCodes = 0;
  int m_bRefresh = 0;
  int m_nRefreshPeriod = 0;
  int m_bBox = 0;
  int m_nPosMode = 0;
  int m_nCellX = 0, m_nCellY = 0;
  int m_nOffsetX = 0, m_nOffsetY = 0;
  int m_nWidth = 0, m_nHeight = 0;
  int m_bClamp = 0;
  int m_nDurationMode = 0;
  int m_bScreenFixed = 0;
  int m_bLatched = 0;
  int m_nLatchedX = 0, m_nLatchedY = 0;
  int m_nValueA = 0, m_nValueB = 0;
  int m_nCharaSerial = 0;
  int m_nCountdown = 0;
  int m_bCountNoAdvance = 0;
  int m_bOpening = 0;
  double m_dOpening = 0;
};
