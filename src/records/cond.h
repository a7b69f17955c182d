#pragma once
// One stored test of game state (a flow's start condition, an object's
// appearance condition, a command's condition list entry), and the optional
// condition list of a flow command. Evaluating them is the flow runner's work.
#include <cstdint>
#include <vector>

#include "core/containers.h"
#include "records/part_ptr.h"
#include "records/record.h"

class cCond : public cRecord {
 public:
  // Members in memory order. The file order differs (see RegisterFields).
  int8_t m_nKind = 0;        // 1-7; anything else never holds
  int8_t m_nLeftKind = 0;    // kind 4: 0 status, 1 variable; kind 7: range display
  int8_t m_nLeftVarKind = 0; // kind 4: 0 common, 1 stage variable
  int8_t m_nSubject = 0;     // 0 self, 1-4 target slot, 5 system; kind 7: reference object
  int8_t m_nIndex = 0;       // status, flag, state or colour number
  int16_t m_nVar = 0;        // variable index; kind 5: the value compared with
  int8_t m_nRightKind = 0;   // kind 4: 0 constant, 1 random, 2 status, 3 variable
  int32_t m_nValue = 0;      // constant; kind 7: distance in half blocks
  int32_t m_nRandMin = 0;
  int32_t m_nRandMax = 0;
  int8_t m_nRightSubject = 0;
  int8_t m_nRightIndex = 0;
  int8_t m_nRightVarKind = 0;
  int16_t m_nRightVar = 0;   // kind 7: further distance in pixels
  int8_t m_nCompare = 0;     // compare kind 0-7; kinds 6 and 7: 1 negates
  int8_t m_bPercent = 0;
  int8_t m_nShape = 0;       // kind 7: range shape 0-6

  // The least bytes one stored condition takes (the oldest layout).
  static constexpr size_t kMinBytes = 19;

  void RegisterFields(cFields& f, uint32_t nVersion) override;
  bool Load(cReader& r) override;  // base part, then the upgrades of old files
};

// int32 count, then that many conditions. The vector is resized to the count
// and keeps the elements it had (an old layout leaves their other fields).
bool ReadCondVector(cReader& r, std::vector<cCond>& v);
void WriteCondVector(cWriter& w, std::vector<cCond>& v);

// The condition part of a flow command.
class cCondList : public cRecord {
 public:
  int8_t m_bEnable = 0;  // 0: ignored, the command runs unconditionally
  int8_t m_nJoin = 0;    // 0 all must hold (empty holds), 1 one is enough (empty fails)
  cVector<cCond> m_vCond;

  void RegisterFields(cFields& f, uint32_t nVersion) override;
  bool Load(cReader& r) override;  // the conditions are stored from version 766 on
  void Save(cWriter& w) override;
};

// A cleared list owned by `part` (whatever it owned is released).
int NewCondList(cPartPtr<cCondList>& part);
// A deep copy of `src` into `dst`; an empty source empties the destination.
void AssignCondList(cPartPtr<cCondList>& dst, const cPartPtr<cCondList>& src);
