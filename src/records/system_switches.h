#pragma once
// The settings of the system data as stage play and the flows name them. Each
// is one stored field of cSystemData (no copy, no second value): a setting
// said to come "from the file only when its version is above N" is the field
// gated at N + 1, and a switch "on when the file is older than N" is the
// compatibility switch of gate N. Files older than the gate have the field set
// by the upgrade, new projects have it 0.
#include "records/system_data.h"

// Read by the character code.
inline bool NoScrollShare(const cSystemData& s) { return s.m_bNoScrollSync != 0; }        // 213
inline bool ScaleKeepsBody(const cSystemData& s) { return s.m_bOldScaleShift != 0; }      // 260
inline bool RangeColourFixed(const cSystemData& s) { return s.m_bPalCycle != 0; }         // 288
inline bool TriggerEveryHit(const cSystemData& s) { return s.m_bOldTrigger525 != 0; }     // 524
inline bool KeyStepOverlap(const cSystemData& s) { return s.m_bOld669 != 0; }             // 668
inline bool TriggerMarkEarly(const cSystemData& s) { return s.m_bOldTrigger744 != 0; }    // 743
inline bool JumpAtOnce(const cSystemData& s) { return s.m_bOldJump != 0; }                // 748
inline bool HeadBumpKeepsKnock(const cSystemData& s) { return s.m_bOldHeadBump != 0; }
inline bool RangeKeepsRect(const cSystemData& s) { return s.m_bOldRange782 != 0; }
// Read by the hit check.
inline bool BodyHitFlowsAtOnce(const cSystemData& s) { return s.m_bOldBodyHitFlows != 0; }  // 763
inline bool HarmlessShotsMiss(const cSystemData& s) { return s.m_bOldHitSound != 0; }      // 763

// The flow code's compatibility switches, on for files older than the version.
inline bool OldMoveTime(const cSystemData& s) { return s.m_bOldMoveTime != 0; }        // 695
inline bool OldDiagonalInput(const cSystemData& s) { return s.m_bOldWarp != 0; }       // 721
inline bool OldChargeAngle(const cSystemData& s) { return s.m_bOldCharge != 0; }       // 728
inline bool OldExpression(const cSystemData& s) { return s.m_bOldExpr != 0; }          // 752
inline bool OldAxis(const cSystemData& s) { return s.m_bOldStraight773 != 0; }         // 773
inline bool OldMirror(const cSystemData& s) { return s.m_bOldStraight783 != 0; }       // 783
inline bool OldGroundTurn(const cSystemData& s) { return s.m_bOldTurnMove != 0; }      // 805
