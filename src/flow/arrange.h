#pragma once
// Arrangements: the "アレンジ" command changes one parameter of the next
// command before it starts, by a value operator over a variable, clamped to
// a range fixed per command type and row (ArrangeTable, built at start-up).
#include <list>
#include <string>
#include <vector>

#include "records/containers.h"

class cChara;
class cFlowCmd;
class cFlowRun;

struct cArrangeParam {
  std::string m_strLabel;
  int m_nMin = 0;
  int m_nMax = 0;
  void Set(const char* label, int nMin, int nMax) {
    m_strLabel = label;
    m_nMin = nMin;
    m_nMax = nMax;
  }
};

// 40 command types (set-0 numbering) x their rows.
extern cVector<cVector<cArrangeParam>> ArrangeTable;

using ArrangeGetFunc = int (*)(const cFlowCmd& cmd, int nRow);
using ArrangeSetFunc = void (*)(cFlowCmd& cmd, int nRow, int nValue);
// Read and write the field a row denotes; a type whose setter is empty cannot
// be arranged.
extern const ArrangeGetFunc ArrangeGetTable[40];
extern const ArrangeSetFunc ArrangeSetTable[40];

// Builds ArrangeTable (the start-up loader's first step).
void InitArrangeTable();
// Installs InitArrangeTable as the start-up hook.
void FlowInstallStartHooks();

// The range of a row of the command; kind-dependent rows take theirs from
// the shot-formation and shot-movement tables. False for a row outside the
// table.
bool ArrangeRange(const cFlowCmd& cmd, int nType, int nRow, int& nMin, int& nMax);

// One pending entry {target type, row, operator, operand kind, variable}.
void ApplyArrange(cFlowCmd& cmd, const std::vector<int>& entry, cChara* lpChara);
// Every pending entry of the flow run, in order (nothing without a run).
void ApplyArrangeList(cFlowCmd& cmd, cChara* lpChara, cFlowRun* lpRun);
// Every pending entry of player 1's list (item commands), in order; the
// caller empties the list.
void ApplyCharaArrangeList(cFlowCmd& cmd, cChara& c);
// Type 38: queues the command's parameters for the next command of the
// current flow run; an item command's (set 1) for the next command of the
// item's list, in player 1's list.
int CmdArrange(cChara& c, cFlowCmd& cmd);
