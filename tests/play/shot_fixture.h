#pragma once
// Shots in play for the tests: a play scene with its shot list and team
// lists, a firing stage character on the 40 x 15 cell map of the flow
// fixture, shot commands with their shot part, and helpers that fire a
// volley or set a single shot up directly.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/dtoi.h"
#include "core/trig.h"
#include "flow/attack.h"
#include "flow/flow_fixture.h"
#include "flow/move_fields.h"
#include "play/scene_stage.h"
#include "play/shot.h"
#include "play/volley.h"

class ShotStage : public FlowStage {
 protected:
  cSceneStage scene_;  // before SetUp: its constructor resets the camera axes
  cFlowCmd cmd_ = ShotCmd(kCmdShot);
  cFlowCmdRun run_;

  void SetUp() override {
    FlowStage::SetUp();
    lpPlayScene = &scene_;
    run_.m_lpCmd = &cmd_;
  }
  void TearDown() override {
    // Shots first: each unlinks from characters that are still there.
    scene_.m_lShot.clear();
    for (auto& l : scene_.m_vTeamShot) l.clear();
    for (auto& l : scene_.m_vTeamChara) l.clear();
    lpPlayScene = nullptr;
    FlowStage::TearDown();
  }

 public:
  static cFlowCmd ShotCmd(int type) {
    cFlowCmd c = Cmd(type, 1);
    NewEdShot(c.m_pShot);
    return c;
  }
  cEdShot& Shot() { return *cmd_.m_pShot; }

  // A straight shot part: n shots per row of formation `kind`, direction
  // setting 0 (forward), speed in tenths of a pixel per frame.
  void Straight(int kind, int n, int speed) {
    ShotFormation(Shot()) = static_cast<int8_t>(kind);
    ShotPerRow(Shot()) = static_cast<int8_t>(n);
    ShotSpeed(Shot()) = static_cast<int16_t>(speed);
    ShotAngleMirror(Shot()) = 0;
    ShotSameTeam(Shot()) = 1;
  }
  // A character facing right on stage cell (5, 5).
  static cStageChara& Owner(int x = 5, int y = 5) {
    cStageChara& c = MakeChara({}, x, y, 1, 1);
    c.m_nSerial = 100 + static_cast<int>(Charas.size());
    return c;
  }
  void Fire(cChara& owner) { FireShots(owner, run_, Shot()); }
  std::vector<cShot*> Shots() {
    std::vector<cShot*> v;
    for (cShot& s : scene_.m_lShot) v.push_back(&s);
    return v;
  }
  // One shot of the command's shot part set up from a launch and added.
  cShot& Launch(cChara& owner, const cShotLaunch& l, int type = kCmdShot) {
    cShot tmp;
    tmp.Init(scene_.m_nShotSerial++, &owner, type, Shot(), l);
    cShot& s = AddShot(scene_.m_lShot, tmp);
    LinkShot(s);
    return s;
  }
  // The flight direction of a shot in whole degrees 0-359 (0 left, 90 up).
  static int Degrees(const cShot& s) {
    const double a = RadToDeg(std::atan2(-s.m_dVelY, -s.m_dVelX));
    return (static_cast<int>(std::lround(a)) + 360) % 360;
  }
};
