#pragma once
// The condition evaluator: one condition, a list joined by all or any, and
// the owners' lists with their keep-once-true latch. Conditions read the live
// game: common variables of the save record, the stage variables, a
// character's variables, statuses and target slots, and the system values.
// Kinds 5-7 (flag, state and range) are the character's own tests.
#include <cstdint>

#include "records/containers.h"
#include "records/save_data.h"  // kUnlimitedLives

class cChara;
class cCond;
class cFlowRun;

// Status numbers 0-14 and system values 0-4, shared by conditions, status
// operations and expressions.
enum : int {
  kStatVar = 0, kStatHP, kStatSP, kStatMaxHP, kStatMaxSP, kStatCharaId, kStatZ, kStatMark,
  kStatSight, kStatBodyPower, kStatBodyImpact, kStatDefence, kStatImpactResist, kStatStopEase,
  kStatScore, kStatCount
};
enum : int { kSysTime = 0, kSysScrollX, kSysScrollY, kSysScore, kSysLives, kSysCount };

// One condition with `lpSubject` as the character tested (may be null for an
// owner without one: kinds 3-7 are then false).
bool CheckCond(const cCond& c, cChara* lpSubject);
// Join 0: every condition holds (empty holds); join 1: one holds (empty
// fails); any other join fails. Stops at the first deciding condition.
bool CheckCondList(const cVector<cCond>& v, int nJoin, cChara* lpSubject);
// An owner's list: empty holds; a set latch holds while keep-once-true is
// set; otherwise the list is tested and a success sets the latch.
bool CheckOwnerCond(const cVector<cCond>& v, int nJoin, int bKeepTrue, int& nLatch, cChara* lpSubject);

// The four owners. Blocks and items are tested with player 1 as subject.
bool CheckFlowCond(cFlowRun& run, cChara* lpChara);
bool CheckCharaCond(cChara& c, int& nLatch);
bool CheckBlockCond(const cVector<cCond>& v, int nJoin, int bKeepTrue, int& nLatch);
bool CheckItemCond(const cVector<cCond>& v, int nJoin, int bKeepTrue, int& nLatch);

// Condition kind 4.
bool CheckStatusCompare(const cCond& c, cChara* lpSubject);

// A status of a character (0-14; status 0 reads character variable nVar).
// false for a number outside the table.
bool ReadCharaStatus(cChara& c, int nStatus, int nVar, int& nValue);
// A system value (0-4); false for a number outside the table. bOperand
// applies the operand rules (no time limit reads 0, unlimited lives read 0).
bool ReadSystemValue(int nValue, int bOperand, int& nOut);
