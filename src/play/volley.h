#pragma once
// Volleys and formations: how one shot command (or summon command) becomes
// launch positions around the firing character or its target, and how each
// position becomes a shot, a block, a character or an item. The command
// entry points are in flow/attack.h.
#include "play/shot.h"

class cChara;
class cFlowCmdRun;
class cEdShot;

// 1/sqrt(2) as the formations use it.
inline constexpr double kDiag = 0.7071067811865476;

// The direction code of a direction setting for a facing (0 left, 1 right):
// 0 forward, 1 backward, 4 and 5 the vertical pair, 12 the input direction
// of the current flow run; other values are codes already.
int ShotDirCodeOf(int nSetting, int nFacing);

// The direction in degrees from a world point to the owner's target in the
// aim slot; straight ahead without a target. Against an auto-scroll that
// carries the target and not the shot, the aim leads the target and the
// launch speed becomes the speed of that course.
int ShotAimAngle(double x, double y, cChara& owner, const cEdShot& shot, cShotLaunch& launch);
// The formation's base on the rim around the owner at angle a.
void RimPoint(cShotLaunch& launch, const cChara& owner, double a);

// The six formations: each places its shots and spawns them in order.
void ShotKindStraightA(cChara& owner, cFlowCmdRun& run, const cEdShot& shot, cShotLaunch& launch);
void ShotKindStraightB(cChara& owner, cFlowCmdRun& run, const cEdShot& shot, cShotLaunch& launch);
void ShotKindSpread(cChara& owner, cFlowCmdRun& run, const cEdShot& shot, cShotLaunch& launch);
void ShotKindLightning(cChara& owner, cFlowCmdRun& run, const cEdShot& shot, cShotLaunch& launch);
void ShotKindExplosion(cChara& owner, cFlowCmdRun& run, const cEdShot& shot, cShotLaunch& launch);
void ShotKindSurround(cChara& owner, cFlowCmdRun& run, const cEdShot& shot, cShotLaunch& launch);

// One launch position as a shot (command type 11), a block (13), a
// character (14) or an item (15); other command types spawn nothing.
void SpawnAtLaunch(const cShotLaunch& launch, cChara& owner, cFlowCmdRun& run, const cEdShot& shot);
