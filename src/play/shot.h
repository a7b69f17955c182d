#pragma once
// A shot in play: a bullet fired by a character's shot command, or the swing
// of a sword. Shots live in the play scene's shot list (node-stable, held by
// value), are entered in the per-team shot index that the hit check walks,
// move once per movement sub-step and are drawn from the shot sheet or the
// sword images.
//
// A shot is set up on a temporary and copied into the list by AddShot; only
// the list copy is linked to its owner and target (the links hold the node's
// address).
#include <cstdint>
#include <list>
#include <unordered_set>
#include <vector>

#include "play/stage_obj.h"
#include "records/ed_shot.h"

class cChara;
struct DDSURFACEDATA;

// One launch position of a volley: built for a burst, then adjusted by the
// formation for every shot (or summoned object) it places.
struct cShotLaunch {
  int16_t nIndex = 0;     // burst number inside the volley; the shot's level
  double dSpeed = 0;      // pixels per frame
  int nAngle = 0;         // degrees added to the formation's direction
  int nRange = 0;         // half blocks
  int nLife = 0;          // tenths of a second
  double dVelX = 0;       // pixels per frame, set by the formation
  double dVelY = 0;
  int nX = 0, nY = 0;          // world position (left, top) of this launch
  int nBaseX = 0, nBaseY = 0;  // world position of the formation's first shot
  int nStepX = 0, nStepY = 0;  // from one shot of a row to the next
  int nRowStepX = 0, nRowStepY = 0;  // from one line to the next (lightning)
  int nWidth = 0, nHeight = 0;       // size of what is launched
  int nOffsetX = 0, nOffsetY = 0;    // the shot data's offset of this burst
  int nDirCode = 0;       // 2 left, 3 right, 6 up, 7 down, 8-11 diagonals
};

class cShot : public cStageObj {
 public:
  cShot();
  cShot(const cShot& other);
  cShot& operator=(const cShot&) = delete;
  // Unlinks the shot from its owner and target first.
  ~cShot() override;

  // Sets the shot up from a command's shot data and one launch. Command type
  // 12 makes a sword swing (the movement byte names the sword type).
  void Init(int nSerial, cChara* lpOwner, int nCmdType, const cEdShot& shot, const cShotLaunch& launch);

  // One sub-step of motion planning: 1 when the shot is finished.
  int Step();
  int StepSword();
  // Apply the speeds (always 0).
  int MoveY();
  int MoveX();
  // 1 when the shot touches a block that stops it.
  int HitBlocks();
  void Draw(DDSURFACEDATA* target, int bNoAdvance);
  // Takes the shot out of its owner's and its target's link lists.
  void Unlink();
  // Holds x inside the world for a shot narrower than the border; 3 when it
  // moved the shot, else 0. Refreshes the right edge, hit rect and cells.
  int CheckStageEdge();

  // The hit box at scale 1 (base and scaled alike).
  void SetHitBox(int x, int y, int w, int h);
  void ScaleHitRects(int nScale) override;
  void OnScaleChanged(int nNew, int nOld) override;
  void UpdateRectsX() override;
  void UpdateRectsY() override;

  // The movement routine of the shot's movement type (none for type 0).
  void RunMoveRoutine();
  // The acceleration per sub-step along (vx, vy) for the accel magnitude.
  void AimAccel(double& ax, double& ay, double vx, double vy) const;
  // Homing: the velocity toward the target's centre at the route speed.
  void SteerToward(const cStageObj& target);

  // The hit list holds character serials (a freed character's address may
  // be taken by a new one; a serial never repeats in a stage).
  bool HasHit(int nSerial) const;
  void AddHit(int nSerial);

  int m_nOwnerSerial = 0;
  int m_bIsShot = 0;         // 1 a shot, 0 a sword swing
  int m_nRangeCount = 0;     // sub-steps left of the range
  int m_nLifeCount = 0;      // sub-steps left of the lifetime
  int m_nStepCount = 0;      // movement routine's sub-steps; a swing's sub-steps of its frame
  int m_nSwordFrame = 0;
  double m_dAccel = 0;       // accel magnitude (per sub-step, per second)
  double m_dRouteSpeed = 0;  // speed per sub-step of the aim and homing routines
  double m_dVelX = 0;        // own velocity per sub-step
  double m_dVelY = 0;
  int m_bAccelOn = 0;
  int m_nSwitchStep = 0;     // sub-step of the aim, homing start or fall switch
  int m_nEndStep = 0;        // sub-step at which homing ends
  int m_bRouteDone = 0;
  double m_dWavePhase = 0;
  double m_dWaveSpare = 0;
  double m_dWaveSin = 0;
  double m_dWaveCos = 0;
  double m_HitRect[4] = {0, 0, 0, 0};  // hit rectangle: left, top, right, bottom (world)
  int m_HitBox[4] = {0, 0, 0, 0};      // offset x, offset y, width, height (scaled)
  int m_BaseHitBox[4] = {0, 0, 0, 0};  // the same at scale 1
  // Serials of the characters already hit, asked at every overlap: a shot
  // that passes through characters may live the whole attempt.
  std::unordered_set<int> m_HitSerials;
  cEdShot m_Data;                      // the command's shot data, copied whole
  cChara* m_lpTarget = nullptr;
  cChara* m_lpOwner = nullptr;  // null once the owner is gone
  // Set instead of removal while the hit check walks the shots; a disabled
  // shot takes part in no hit and is erased at the end of the hit check.
  int m_bDisabled = 0;
  int m_bOwnerTrigger = 0;      // the owner's flows receive this shot's hit triggers
  int8_t m_nTriggerArg = 0;
};

// Appends a copy of the shot to the scene's shot list and a pointer to the
// copy to its team's list; the copy.
cShot& AddShot(std::list<cShot>& list, const cShot& shot);
// Removes the shot from its team list, destroys it (unlinking it) and
// returns the next node.
std::list<cShot>::iterator EraseShot(std::list<cShot>& list, std::list<cShot>::iterator it);
// The player with that serial, else the stage character with it, else null.
cChara* FindCharaBySerial(int nSerial);
// Links a shot in the list to its owner ({shot, 4}) and, for the aiming and
// homing kinds on the target, to its target ({shot, 0}); other kinds drop
// the target.
void LinkShot(cShot& shot);

// The sheet of a shot picture: in DirectDraw mode the twin 18 rows further
// stands in for a missing sheet (flag 0) or is preferred when present (flag
// 1); in Direct3D mode the index unchanged.
int SelectTwinSheet(int nIndex, int bFlag);

// Degrees of a direction code: 2 0, 3 180, 6 90, 7 270, 8 45, 9 315, 10 135,
// 11 225, others 0. Angles run 0 left, 90 up, 180 right, 270 down.
int DirCodeDegrees(int nCode);
