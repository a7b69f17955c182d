#pragma once
// The player's character: a character driven by its own flows reading the
// player's input record, with a camera that follows it, three hit boxes sized
// by the stage (against characters, against shots, item pickup), a flying
// switch that changes them, the variable-height jump, the special and item
// blocks, and the items it is touching.
#include <list>
#include <unordered_set>
#include <vector>

#include "play/chara.h"
#include "records/flow_cmd.h"

class cKeyState;
struct DDSURFACEDATA;

// One entry of the hero's hit-box display: box kind 0 body, 1 against
// characters, 2 pickup, 3 against shots.
struct HitBoxShow {
  int nKind = 0;
  int nMode = 0;   // 0 hidden, 1 filled, 2 frame
  int nColor = 0;
  int nX = 0, nY = 0, nWidth = 0, nHeight = 0;
  int nBlink = 0;
};

class cHero : public cChara {
 public:
  cHero() = default;
  ~cHero() override = default;

  void InitFromData(int nSerial, cCharaDef& def, double x, double y);
  // Flying mode and the boxes that go with it; with bScale every size is
  // multiplied by the definition's scale.
  void SetGraphic(int nMode, int bScale);
  void GetBoxOffsets(int& x, int& y, int& w, int& h) const;

  void ScaleHitRects(int nScale) override;
  void UpdateRectsX() override;
  void UpdateRectsY() override;
  // The camera follows (unless the axis auto-scrolls), then the body is held
  // inside the stage (walking) or the camera window (flying).
  int OnMovedX() override;
  int OnMovedY() override;
  void ScreenRect();
  int MoveX() override;
  // 7 when a walking hero fell out of the stage.
  int MoveY() override;
  int Act(int bDeath) override;
  void Jump(cJumpArgs& r) override;

  // Runs an item's commands on the hero at once: 0, a command's non-zero
  // result, or 2 as soon as a command leaves HP at 0 or less.
  int RunCmdList(cVector<cFlowCmd>& list);
  int IsItemNew(int nItemSerial) const;
  void ForgetItem(int nItemSerial);
  void KeepLandedCell() { m_lpLandedBlockPrev = m_lpLandedBlock; }
  void KeepFacing() { m_nPrevDir = m_nDir; }
  void BuildHitBoxDisplay();
  // Drawn over the hero's picture: its hit boxes by their display settings
  // (the shades advance unless bFreeze), and the view mask around it.
  void DrawHitBoxes(DDSURFACEDATA* target, int bFreeze);
  void DrawViewMask(DDSURFACEDATA* target);

  cKeyState* m_lpKey = nullptr;
  int m_nJumpHold = 0;
  int m_bJumpReady = 1;
  int m_bFlagBlock = 0;
  double m_dWalkUnit = 0;
  int m_bJumpUsed = 0;
  int m_nDirLock = 0;
  int m_nButtonLock = 0;
  int m_nPrevDir = 0;
  // Serials of the items being touched. One that went while touched stays
  // for the attempt, and every frame asks for each item.
  std::unordered_set<int> m_TouchedItems;
  int m_nSpecialKind = 0;
  double m_dSpecialFactor = 0;
  int m_nSpecialTimer = 0;
  int m_nItemBlockWait = 0;
  int m_nActCount = 0;
  cHitBox m_HitPick;
  cVector<HitBoxShow> m_vHitBoxShow;
  cVector<cFlowCmd> m_vQueuedFlowChanges;
  std::list<std::vector<int>> m_lArrange;  // pending arrangements of item commands
};
