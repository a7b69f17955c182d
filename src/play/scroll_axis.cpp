/*
 * Keeps the two shared camera axes and moves each within its limits, in pixels.
 */
#include "play/scroll_axis.h"

#include <algorithm>

#include "records/stage_data.h"

namespace {
cScrollAxis gScrollX;
cScrollAxis gScrollY;
}  // namespace

cScrollAxis& PlayScrollX() { return gScrollX; }
cScrollAxis& PlayScrollY() { return gScrollY; }

void cScrollAxis::Clamp() {
  if (m_dPos < m_nMin) {
    m_dPos = m_nMin;
    m_bAtLimit = 1;
  } else if (m_dPos + m_nView >= m_nMax) {
    // A range smaller than the view pins the camera to the minimum.
    m_dPos = std::max(m_nMax - m_nView, m_nMin);
    m_bAtLimit = 1;
  } else {
    m_bAtLimit = 0;
  }
}

void cScrollAxis::Step() {
  m_dPos += m_dSpeed;
  Clamp();
}

void cScrollAxis::SetAutoScroll(int bOn, int nSpeed) {
  if (bOn) {
    m_bAuto = 1;
    // Speed is in tenths of a pixel per frame, split over the sub-steps: 20 with 4 gives 0.5 a
    // step.
    m_dSpeed = nSpeed * 0.1 / StageData.m_dSubSteps;
  } else {
    m_dSpeed = 0;
    m_bAuto = 0;
  }
}

void cScrollAxis::SetLimits(int nMinCell, int nMaxCell, int bMin, int bMax) {
  m_nMin = bMin ? m_nOrigin + nMinCell * 32 : m_nOrigin;
  // The last cell is included: from origin 0, cell 9 ends at 320.
  m_nMax = bMax ? std::max(m_nOrigin + (nMaxCell + 1) * 32, m_nMin) : m_nEnd;
}
