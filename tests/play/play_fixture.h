#pragma once
// The stage in play as the stage objects see it: a 40 x 15 cell stage with
// its border, both camera axes set up, the sub-step constants of a hit level,
// and the system data's switches cleared. Everything is restored afterwards.
#include <gtest/gtest.h>

#include "play/scroll_axis.h"
#include "records/stage_data.h"
#include "records/system_data.h"

class PlayStage : public ::testing::Test {
 protected:
  cScrollAxis savedX_, savedY_;
  int savedLevel_ = 0;
  double savedGravity_ = 0;
  int savedNoShare_ = 0, savedOldRange_ = 0;

  void SetUp() override {
    savedX_ = PlayScrollX();
    savedY_ = PlayScrollY();
    savedLevel_ = StageData.m_nHitLevel;
    savedGravity_ = StageData.m_dGravity;
    savedNoShare_ = SystemData.m_bNoScrollSync;
    savedOldRange_ = SystemData.m_bOldRange;
    SystemData.m_bNoScrollSync = 0;
    SystemData.m_bOldRange = 0;
    SetLevel(1, 0.4);
    // 40 x 15 cells: the stage proper spans 320..1600 and 320..800, the world
    // 0..1920 and 0..1120.
    PlayScrollX() = Axis(0, 640, 40);
    PlayScrollY() = Axis(1, 480, 15);
  }
  void TearDown() override {
    PlayScrollX() = savedX_;
    PlayScrollY() = savedY_;
    StageData.m_dGravity = savedGravity_;
    StageData.SetHitLevel(savedLevel_);
    SystemData.m_bNoScrollSync = savedNoShare_;
    SystemData.m_bOldRange = savedOldRange_;
  }
  static void SetLevel(int level, double gravity) {
    StageData.m_dGravity = gravity;
    StageData.SetHitLevel(level);
  }
  static cScrollAxis Axis(int n, int view, int cells) {
    cScrollAxis a;
    a.m_nAxis = n;
    a.m_nView = view;
    a.m_nBorder = 10;
    a.m_nOrigin = 320;
    a.m_nCells = cells + 20;
    a.m_nEnd = (cells + 10) * 32;
    a.m_nFar = cells * 32 + 640;
    a.m_nMin = a.m_nOrigin;
    a.m_nMax = a.m_nEnd;
    a.m_dPos = 320;
    return a;
  }
};
