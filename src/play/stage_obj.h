#pragma once
// The base of every object that moves on a stage (characters, shots, items):
// the body box in world pixels, the sprite rectangle on the screen, speeds,
// the scaled and unscaled sizes, the flying mode, and the geometry against the
// camera axes and the stage bounds.
//
// World pixels count from the top-left of the whole map, which is the stage
// grown by a border of cells on every side. Speeds are pixels per movement
// sub-step.
#include <cstdint>

#include "draw/anim_seq.h"

class cFlowCmdRun;
class cStageIntSet;

class cStageObj {
 public:
  cStageObj() = default;
  cStageObj(const cStageObj& other) = default;
  virtual ~cStageObj() = default;

  // Every base field, animation sequences included.
  virtual void CopyFrom(const cStageObj& other);
  // Sizes become new x base, the body keeps its centre, then the class keeps
  // it standing (OnScaleChanged) and rescales its hit rectangles.
  virtual void SetScale(int nNew, int nOld);
  // The derived classes fill these; the base does nothing.
  virtual void ScaleHitRects(int nScale) { (void)nScale; }
  virtual void OnScaleChanged(int nNew, int nOld) { (void)nNew, (void)nOld; }
  virtual void UpdateRectsX() {}
  virtual void UpdateRectsY() {}
  virtual void SetCenter(double x, double y) { (void)x, (void)y; }
  virtual void SetCenterByContact(double x, double y, cFlowCmdRun* lpRun) { (void)x, (void)y, (void)lpRun; }
  virtual void SetCenterX(double x) { (void)x; }
  virtual void SetCenterXByContact(double x, cFlowCmdRun* lpRun) { (void)x, (void)lpRun; }
  virtual void SetCenterY(double y) { (void)y; }
  virtual void SetCenterYByContact(double y, cFlowCmdRun* lpRun) { (void)y, (void)lpRun; }

  // The set-up shared by every kind of object: each value in its base and its
  // scaled field, unlimited lifetime, no speed, inactive, the animation built
  // from lpAnim (when given) with nSeq started, and the flying mode.
  void InitCommon(int nSerial, int bStageChara, int nPlayer, int nTeam, int nGraphic,
                  const AnimSeqSource* const* lpAnim, int nSeq, int nOffsetX, int nOffsetY,
                  int nWidth, int nHeight, int nSpriteW, int nSpriteH, int nDir, int nFlyMode,
                  int nLevel);
  // Flying mode 0-3 (walking; flying through blocks; flying, stopped by
  // blocks; flying, killed by blocks). Other values change nothing.
  void SetBlockCollision(int nMode);

  // Moves the body so that its centre stays put for a scale change, held
  // inside the world, then lets the class keep it standing.
  void ApplyScale(int nNew, int nOld);
  void KeepCenterX(int nNew, int nOld);

  // Clamp the position on one axis and classify where it lies; then refresh
  // the far edge, the class's hit rectangles and the two cell numbers.
  // x codes: 0 inside, 1 outside the camera window, 2 outside the stage,
  // 3 held at the world's edge. y codes: 1 above and 4 below the window,
  // 2 above and 5 below the stage, 3 and 6 held at the top and bottom.
  int KeepInStageX(int nMode);
  int KeepInStageY(int nMode);

  void UpdateScreenRect();
  int IsOnScreen() const;
  int IsOnScreenAxes(int bIgnoreX, int bIgnoreY) const;
  // Inside the world (outer set) or inside the stage proper.
  int IsInside(int bOuter) const;

  // Speed held to the stage's speed limit, added to the position, then held
  // inside (KeepInStageX / KeepInStageY with the mode); the side code.
  int StepX(int nMode);
  int StepY(int nMode);
  void AddGravity();
  // Friction takes a speed toward 0 and never past it.
  void ApplyFriction(double& dSpeed, int bFlag) const;
  // 1 when any corner cell of the body is solid or deadly for the object.
  int HitsMapCells() const;
  // The removal test of the stage's deletion areas.
  int IsOutsideArea(const cStageIntSet& area) const;

  int m_nSerial = 0;
  int m_nLifeTime = 0;  // 2147483647 means unlimited
  int m_nDir = 0;       // 0 left, 1 right
  int16_t m_nLevel = 0;
  int m_nGraphic = 0;
  cAnimSeq m_Anim;
  int m_rcScreen[4] = {0, 0, 0, 0};  // left, top, right, bottom of the sprite on the screen
  int m_nOffsetX = 0;  // body offset inside the sprite (scaled)
  int m_nOffsetY = 0;
  int m_nSpriteW = 0;  // sprite size (scaled)
  int m_nSpriteH = 0;
  int m_nBaseOffsetX = 0;
  int m_nBaseOffsetY = 0;
  int m_nBaseSpriteW = 0;
  int m_nBaseSpriteH = 0;
  int m_bStageChara = 0;
  int m_nPlayer = 0;
  int m_nTeam = 0;
  double m_dX = 0;  // left and top edges of the body
  double m_dY = 0;
  double m_dRight = 0;  // m_dX + m_nWidth - 1
  double m_dBottom = 0;
  int m_nCellLeft = 0;  // map cells of the four edges
  int m_nCellTop = 0;
  int m_nCellRight = 0;
  int m_nCellBottom = 0;
  double m_dSpeedX = 0;
  double m_dSpeedY = 0;
  double m_dAccelX = 0;
  double m_dAccelY = 0;
  double m_dFriction = 0;
  int m_bFrictionX = 0;
  int m_bFrictionY = 0;
  int m_bScrollSync = 0;
  int m_nWidth = 0;  // body size (scaled)
  int m_nHeight = 0;
  int m_nBaseWidth = 0;
  int m_nBaseHeight = 0;
  int m_bFlying = 0;
  uint8_t m_nBlockReact = 0;  // solid blocks: 0 pass, 1 stop, 2 kill
  int m_bActive = 0;
  int m_bOnScreen = 0;
  int m_bCondLatched = 0;  // the appearance conditions held once (keep-once-true)

  static constexpr int kUnlimitedLife = 2147483647;

 protected:
  // Outside the family copies go through CopyFrom.
  cStageObj& operator=(const cStageObj&) = default;
};
