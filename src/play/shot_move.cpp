// The movement routines of shots: once per sub-step, before the shot's own
// velocity is applied, a routine may turn the shot once toward a target,
// steer it toward one for a stretch of its flight, swing it sideways in a
// wave, or hand it over to gravity.
#include <cmath>

#include "core/dtoi.h"
#include "core/trig.h"
#include "flow/move_fields.h"
#include "play/chara.h"
#include "play/chara_search.h"
#include "play/scene_stage.h"
#include "play/shot.h"
#include "play/stage_geom.h"
#include "play/stage_lists.h"
#include "core/containers.h"
#include "records/stage_data.h"

namespace {

// The centre of an object's screen rectangle.
double CentreX(const cStageObj& o) { return o.m_rcScreen[0] + o.m_nSpriteW / 2.0; }
double CentreY(const cStageObj& o) { return o.m_rcScreen[1] + o.m_nSpriteH / 2.0; }

cChara* FirstPlayer() { return Players.empty() ? nullptr : &Players.front(); }

// The nearest character of a team to the shot (the team list through the
// checked access: a team outside 0-7 is reported and team 0 used).
cChara* NearestOfTeam(const cStageObj& shot, int nTeam) {
  if (!lpPlayScene) return nullptr;
  auto& teams = lpPlayScene->m_vTeamChara;
  if (teams.empty()) return nullptr;
  if (nTeam < 0 || nTeam >= static_cast<int>(teams.size())) {
    ReportBadIndex('V', nTeam, static_cast<int>(teams.size()), static_cast<int>(sizeof(teams[0])));
    nTeam = 0;
  }
  return NearestChara(shot, teams[static_cast<size_t>(nTeam)]);
}

cChara* LiveTarget(cChara* t) { return t && !t->m_bDead ? t : nullptr; }

// Switch and end steps: the sub-steps the shot needs for d half blocks at
// the route speed (0 when it does not move).
int StepsFor(int d, double s) { return s != 0 ? DtoI(d * 16 / s) : 0; }

}  // namespace

void cShot::SteerToward(const cStageObj& target) {
  double vx = 0, vy = 0;
  int dir = 0;
  ComputeChaseSpeed(vx, vy, dir, CentreX(*this), CentreY(*this), CentreX(target), CentreY(target), m_dRouteSpeed,
                    m_bScrollSync, 0, 0, &target);
  // With acceleration the shot bends its course instead of turning at once.
  if (!m_bAccelOn || m_nStepCount == m_nSwitchStep) {
    m_dVelX = vx;
    m_dVelY = vy;
  }
  if (m_bAccelOn) AimAccel(m_dAccelX, m_dAccelY, vx, vy);
}

void cShot::RunMoveRoutine() {
  const int type = ShotMoveType(m_Data);
  if (type <= 0 || type > 9) return;
  const int d1 = ShotMoveParam(m_Data, 0);
  const int d2 = ShotMoveParam(m_Data, 1);
  const int d3 = ShotMoveParam(m_Data, 2);

  if (type == 8) {
    // A wave speed of 0 has no phase: the shot flies straight.
    if (d2 == 0) return;
    const double n = StageData.m_dSubSteps;
    double u = 0;
    if (m_nStepCount == 0) {
      ShotMoveParam(m_Data, 0) = static_cast<int16_t>(d1 * 16);
      m_nStepCount = 1;
      const double a0 = m_nDir == 1 ? d3 : d3 + 180;
      m_dWavePhase = n * (a0 / d2);
      m_dWaveSpare = 0;
      double theta = Atan2(m_dVelY, m_dVelX);
      if (theta < 0) theta += 2 * kTrigPi;
      const double phi = DegToRad(RadToDeg(theta) - 90);
      m_dWaveCos = Cos(phi);
      m_dWaveSin = Sin(phi);
      u = WaveStep(ShotMoveParam(m_Data, 0), d2, m_dWavePhase, 1, 0);
      m_dVelX += u * m_dWaveCos;
      m_dVelY += u * m_dWaveSin;
    } else {
      u = WaveStepSin(ShotMoveParam(m_Data, 0), d2, m_dWavePhase, 1, 0);
      const double ox = m_dVelX, oy = m_dVelY;
      m_dVelX += u * m_dWaveCos;
      m_dVelY += u * m_dWaveSin;
      // A component that crossed zero in this step stops there.
      if ((ox < 0 && m_dVelX > 0) || (ox > 0 && m_dVelX < 0)) m_dVelX = 0;
      if ((oy < 0 && m_dVelY > 0) || (oy > 0 && m_dVelY < 0)) m_dVelY = 0;
    }
    if (m_bAccelOn) AimAccel(m_dAccelX, m_dAccelY, m_dVelX, m_dVelY);
    return;
  }

  const bool homing = type >= 4 && type <= 7;
  if (m_nStepCount == 0) {
    const double n = StageData.m_dSubSteps;
    m_dRouteSpeed = (ShotSpeed(m_Data) + ShotSpeedStep(m_Data) * m_nLevel) * 0.1 / n;
    if (d1 != 0) m_nSwitchStep = StepsFor(d1, m_dRouteSpeed);
    if (homing && d2 != 0) m_nEndStep = StepsFor(d2, m_dRouteSpeed);
  }
  if (m_bRouteDone) return;

  if (type == 9) {
    if (m_nStepCount >= m_nSwitchStep) {
      m_dSpeedY = m_dVelY;
      m_bFlying = 0;
      m_bRouteDone = 1;
    }
    ++m_nStepCount;
    return;
  }

  if (!homing) {
    if (m_nStepCount == m_nSwitchStep) {
      UpdateScreenRect();
      cChara* t = nullptr;
      if (type == 1) t = FirstPlayer();
      else if (type == 2) t = NearestOfTeam(*this, d2);
      else t = LiveTarget(m_lpTarget);
      if (t) {
        int dir = 0;
        ComputeChaseSpeed(m_dVelX, m_dVelY, dir, CentreX(*this), CentreY(*this), CentreX(*t), CentreY(*t),
                          m_dRouteSpeed, m_bScrollSync, 0, 0, t);
        if (m_bAccelOn) AimAccel(m_dAccelX, m_dAccelY, m_dVelX, m_dVelY);
      }
      m_bRouteDone = 1;
    }
    ++m_nStepCount;
    return;
  }

  if (m_nStepCount >= m_nEndStep) {
    m_bRouteDone = 1;
  } else if (m_nStepCount >= m_nSwitchStep) {
    UpdateScreenRect();
    cChara* t = nullptr;
    if (type == 4) t = FirstPlayer();
    else if (type == 6) t = LiveTarget(m_lpTarget);
    else t = NearestOfTeam(*this, d3);
    if (t) SteerToward(*t);
  }
  ++m_nStepCount;
}
