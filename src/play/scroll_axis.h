#pragma once
// One camera axis of the stage in play. The stage objects measure themselves
// against it: the camera position, the camera limits, the stage proper inside
// the border and the far limit of the world.

struct cScrollAxis {
  double m_dPos = 0;   // camera position: left or top edge of the view, world pixels
  int m_bAtLimit = 0;  // the last clamp hit a limit
  int m_nAxis = 0;     // 0 horizontal, 1 vertical
  int m_nView = 0;     // view length: 640 or 480
  int m_nMin = 0;      // camera limits in pixels: the view stays inside [min, max]
  int m_nMax = 0;
  int m_nOrigin = 0;   // first pixel of the stage proper (border x 32)
  int m_nEnd = 0;      // last pixel of the stage proper
  int m_nBorder = 0;   // border in cells around the stage
  int m_nFar = 0;      // far limit of the world (stage size + 640)
  int m_nCells = 0;    // cells along the axis, borders included
  int m_nPitch = 0;    // map row pitch and its shift (horizontal axis only)
  int m_nShift = 0;
  double m_dSpeed = 0; // auto-scroll speed in pixels per sub-step
  int m_bAuto = 0;     // auto-scroll on

  // Holds the camera inside [min, max - view]; the limit flag tells whether
  // a limit held it.
  void Clamp();
  // One sub-step of auto-scroll, then Clamp.
  void Step();
  // Speed in 1/10 pixel per frame, spread over the stage's sub-steps.
  void SetAutoScroll(int bOn, int nSpeed);
  // The camera limits from the stage's limit cells (or the stage itself).
  void SetLimits(int nMinCell, int nMaxCell, int bMin, int bMax);

  // The camera moves by itself this sub-step.
  bool IsAutoScrolling() const { return m_dSpeed != 0 && !m_bAtLimit; }
  // The auto-scroll speed while the axis auto-scrolls, else 0.
  double AutoSpeed() const { return IsAutoScrolling() ? m_dSpeed : 0.0; }
};

// The two camera axes of the stage in play, the ones every stage object
// measures against. The play scene sets them up at every stage start.
cScrollAxis& PlayScrollX();
cScrollAxis& PlayScrollY();
