#pragma once
// The one table of roles the run-time code reads from a command's move part
// (cEdMove) and shot part (cEdShot). The records keep the stored layout with
// their own names; flows, shots and the sample game read and write every role
// through these accessors, never by a raw member, so that a role whose byte is
// still a proposal changes in exactly one line.
//
// Each accessor works on a const or a mutable part and returns a reference
// to the stored field.
#include "records/ed_move.h"
#include "records/ed_shot.h"

// ---- Move part -------------------------------------------------------------

// Straight move 0 by direction / 1 toward a point; warp kind 0-5.
template <class M> auto& MoveMode(M& m) { return m.m_nDestMode; }
// Direction code (0 front .. 12 input); the circle's turning sense 0-3.
template <class M> auto& MoveDirCode(M& m) { return m.m_nDirMode; }
// One byte read two ways: CalcMove's timing mode 0/1/2 and the circle's
// "move mode" (0 time given, 1 speed given).
template <class M> auto& MoveTimingMode(M& m) { return m.m_nTimingMode; }
// The second speed: the inertia byte is its flag, the maximum speed its value
// (the carried speed is clamped to it).
template <class M> auto& MoveInertia(M& m) { return m.m_bInertia; }
template <class M> auto& MoveSecondSpeed(M& m) { return m.m_nMaxSpeed; }
template <class M> auto& MoveInertiaFactor(M& m) { return m.m_dInertiaFactor; }

// Angle of the direction moves and charges, per level, and its mirror byte.
template <class M> auto& MoveAngle(M& m) { return m.m_nAngle; }
template <class M> auto& MoveAngleStep(M& m) { return m.m_nAngleStep; }
template <class M> auto& MoveAngleMirror(M& m) { return m.m_bAngleMirror; }

// Circle start angle, base and per level. A proposal: a circle leaves the
// angle pair unread otherwise.
template <class M> auto& CircleStartAngle(M& m) { return m.m_nAngle; }
template <class M> auto& CircleStartAngleStep(M& m) { return m.m_nAngleStep; }
// Circle end angle, base and per level. A proposal: a circle leaves the
// distance pair unread otherwise.
template <class M> auto& CircleEndAngle(M& m) { return m.m_nDistance; }
template <class M> auto& CircleEndAngleStep(M& m) { return m.m_nDistanceStep; }
// Circle radius in half blocks = the homing interval in frames (one pair).
template <class M> auto& CircleRadius(M& m) { return m.m_nHomingLag; }
template <class M> auto& CircleRadiusStep(M& m) { return m.m_nHomingLagStep; }
template <class M> auto& MoveHomingLag(M& m) { return m.m_nHomingLag; }
template <class M> auto& MoveHomingLagStep(M& m) { return m.m_nHomingLagStep; }
// The two circle mirror bytes: the two unnamed bytes after the angle mirror.
template <class M> auto& CircleMirror1(M& m) { return m.m_nByte1; }
template <class M> auto& CircleMirror2(M& m) { return m.m_nByte2; }

// The point move's X-aim byte. A proposal: the circle mirror bytes again (a
// point move never reads them; new value 1 aims on both axes).
template <class M> auto& MoveAimX(M& m) { return m.m_nByte1; }
// The point move's Y-aim byte. A proposal, as the X-aim.
template <class M> auto& MoveAimY(M& m) { return m.m_nByte2; }

// No-X ("vertical only") and no-Y ("horizontal only").
template <class M> auto& MoveNoX(M& m) { return m.m_bLockX; }
template <class M> auto& MoveNoY(M& m) { return m.m_bLockY; }
// Mirror-on-turn of the straight move by direction.
template <class M> auto& MoveMirrorOnTurn(M& m) { return m.m_nByte4; }
// Stop-on-arrival ("stop-at-target"). A proposal: the unnamed byte between
// the coordinate mode and the locks (new value 1).
template <class M> auto& MoveStopOnArrival(M& m) { return m.m_nByte3; }
// The point move's arrival byte. A proposal: the unnamed byte after the
// mirror-on-turn byte (new value 0).
template <class M> auto& MoveArrival(M& m) { return m.m_nByte5; }
// Keep-rectangles of the charge and homing moves. A proposal: the same byte
// as the arrival byte (different commands read them).
template <class M> auto& MoveKeepRects(M& m) { return m.m_nByte5; }

// Target offsets, the goal's coordinate mode (0-3; warp 0-2) and mirrors.
template <class M> auto& MoveTargetXBl(M& m) { return m.m_nTargetXBl; }
template <class M> auto& MoveTargetYBl(M& m) { return m.m_nTargetYBl; }
template <class M> auto& MoveTargetXDot(M& m) { return m.m_nTargetXDot; }
template <class M> auto& MoveTargetYDot(M& m) { return m.m_nTargetYDot; }
template <class M> auto& MovePosMode(M& m) { return m.m_nCoordMode; }
template <class M> auto& MoveMirrorX(M& m) { return m.m_bMirrorX; }
template <class M> auto& MoveMirrorY(M& m) { return m.m_bMirrorY; }
template <class M> auto& MoveKeepFacing(M& m) { return m.m_bKeepFacing; }
// Speed base and per level (tenths of a pixel per frame).
template <class M> auto& MoveSpeed(M& m) { return m.m_nSpeed; }
template <class M> auto& MoveSpeedStep(M& m) { return m.m_nSpeedStep; }
// Distance, per level, and its unit (0 half blocks, 1 pixels).
template <class M> auto& MoveDistance(M& m) { return m.m_nDistance; }
template <class M> auto& MoveDistanceStep(M& m) { return m.m_nDistanceStep; }
template <class M> auto& MoveDistUnit(M& m) { return m.m_nDistUnit; }
// Target slot 0-3 of charges and homing moves.
template <class M> auto& MoveTargetSlot(M& m) { return m.m_nTargetSlot; }
// No-animation ("animation-allowed"): set, the command's own animation plays
// and the walk or fly animation is not started.
template <class M> auto& MoveOwnAnime(M& m) { return m.m_bOwnAnime; }

// ---- Shot part -------------------------------------------------------------

// Shots per row n, and bursts - 1 (the burst index is the clone value).
template <class S> auto& ShotPerRow(S& s) { return s.m_nLaunches; }
template <class S> auto& ShotBurstsLess1(S& s) { return s.m_nClones; }
template <class S> auto& ShotFormation(S& s) { return s.m_nFormation; }
// Formation p1, line count, line spacing.
template <class S> auto& ShotFormParam(S& s, int i) { return s.m_nFormParam[i]; }
// Target choice of formations 3 and 5 (target, hero, self).
template <class S> auto& ShotFormTarget(S& s) { return s.m_nByte671; }
template <class S> auto& ShotDirCode(S& s) { return s.m_nDirMode; }
// Aim flag (between the direction setting and the aim slot).
template <class S> auto& ShotAim(S& s) { return s.m_nByteDir; }
template <class S> auto& ShotAimSlot(S& s) { return s.m_nAimSlot; }
template <class S> auto& ShotAngle(S& s) { return s.m_nAngle; }
template <class S> auto& ShotAngleStep(S& s) { return s.m_nAngleStep; }
template <class S> auto& ShotAngleMirror(S& s) { return s.m_bAngleMirror; }
template <class S> auto& ShotSpread(S& s) { return s.m_nSpread; }
// Rotate-formation flag (between the spread and the bursts).
template <class S> auto& ShotRotateFormation(S& s) { return s.m_nByteSpread; }
template <class S> auto& ShotGraphic(S& s) { return s.m_nGraphic; }
template <class S> auto& ShotZ(S& s) { return s.m_nZ; }
template <class S> auto& ShotHidden(S& s) { return s.m_bHidden; }
// Shots: same team as the user (any non-zero value). Character summons: the
// team choice 0 entry / 1 user / 2 number.
template <class S> auto& ShotSameTeam(S& s) { return s.m_nByteHidden; }
template <class S> auto& SummonTeamChoice(S& s) { return s.m_nByteHidden; }
template <class S> auto& ShotTeam(S& s) { return s.m_nForce; }
// Follow the auto-scroll. A proposal: the byte after the team number.
template <class S> auto& ShotFollowScroll(S& s) { return s.m_nByteForce; }
template <class S> auto& ShotScale(S& s) { return s.m_nScale; }
// Delete the shot outside the stage's shot deletion area. A proposal: the
// byte after the scale.
template <class S> auto& ShotDeleteOutside(S& s) { return s.m_nByteScale; }
// Movement kind of shots; a sword's sword type.
template <class S> auto& ShotMoveType(S& s) { return s.m_nMoveType; }
template <class S> auto& SwordType(S& s) { return s.m_nMoveType; }
template <class S> auto& ShotMoveParam(S& s, int i) { return s.m_nMoveParam[i]; }
template <class S> auto& ShotTargetSlot(S& s) { return s.m_nTargetSlot; }
template <class S> auto& ShotSpeed(S& s) { return s.m_nSpeed; }
template <class S> auto& ShotSpeedStep(S& s) { return s.m_nSpeedStep; }
template <class S> auto& ShotAccelOn(S& s) { return s.m_bAccel; }
template <class S> auto& ShotAccel(S& s) { return s.m_nAccel; }
template <class S> auto& ShotAccelStep(S& s) { return s.m_nAccelStep; }
// Range flag, range (half blocks), per level, and the range-end rule (0
// remove, 1 fly on).
template <class S> auto& ShotRangeOn(S& s) { return s.m_bRange; }
template <class S> auto& ShotRange(S& s) { return s.m_nRange; }
template <class S> auto& ShotRangeStep(S& s) { return s.m_nRangeStep; }
template <class S> auto& ShotRangeEndRule(S& s) { return s.m_nByteRange; }
// Summons: the lifetime switch and its time in tenths of a second.
template <class S> auto& SummonLifeOn(S& s) { return s.m_bRange; }
template <class S> auto& SummonLife(S& s) { return s.m_nRange; }
template <class S> auto& ShotLifeOn(S& s) { return s.m_bLifetime; }
template <class S> auto& ShotLife(S& s) { return s.m_nLifetime; }
template <class S> auto& ShotLifeStep(S& s) { return s.m_nLifetimeStep; }
// Pass-blocks flag (first byte after the lifetime fields).
template <class S> auto& ShotPassBlocks(S& s) { return s.m_nByteLife[0]; }
// Pass-through for characters, and for block-like characters (the flag that
// was split in two).
template <class S> auto& ShotPassCharas(S& s) { return s.m_nByteLife[1]; }
template <class S> auto& ShotPassBlockCharas(S& s) { return s.m_nByte636; }
// Shot-clash flag and clash strength (1..9).
template <class S> auto& ShotClash(S& s) { return s.m_nByteVanish; }
template <class S> auto& ShotClashStrength(S& s) { return s.m_nVanish; }
template <class S> auto& ShotPower(S& s) { return s.m_nPower; }
template <class S> auto& ShotImpact(S& s) { return s.m_nImpact; }
// Hit effect (read unsigned).
template <class S> auto& ShotEffect(S& s) { return s.m_nEffect; }
template <class S> auto& ShotItemKind(S& s) { return s.m_nItemKind; }
template <class S> auto& ShotItemIndex(S& s) { return s.m_nItemIndex; }
template <class S> auto& SummonPalette(S& s) { return s.m_nSummonPal; }
template <class S> auto& SummonIndex(S& s) { return s.m_nSummonIndex; }
// Block summon mode: 0 put, 1 remove, 2 toggle. A proposal: the first free
// trailing byte.
template <class S> auto& SummonBlockMode(S& s) { return s.m_nTail[0]; }
// Forbid placing on the hero / on characters (one flag split in two).
template <class S> auto& SummonNotOnHero(S& s) { return s.m_nTail[1]; }
template <class S> auto& SummonNotOnCharas(S& s) { return s.m_nTail[2]; }
// Character-summon facing flip. A proposal: the fourth trailing byte.
template <class S> auto& SummonFlipFacing(S& s) { return s.m_nTail[3]; }
// Owner-trigger flag and its argument; for a summoned character the
// attack-for-parent flag and the parent flow ID.
template <class S> auto& ShotOwnerTrigger(S& s) { return s.m_nTail[5]; }
template <class S> auto& ShotOwnerTriggerArg(S& s) { return s.m_nTail[6]; }
template <class S> auto& SummonAttackForParent(S& s) { return s.m_nTail[5]; }
template <class S> auto& SummonParentFlowId(S& s) { return s.m_nTail[6]; }
