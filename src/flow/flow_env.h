#pragma once
// What the flow code shares with the stage in play: the three current
// pointers (the character whose flows run, the flow run being updated, the
// command run being stepped) and the play scene's values the conditions and
// commands read. The play scene fills FlowEnv() at every stage start and
// keeps it current; the runner sets FlowCurrent().
#include <cstdint>

#include "records/containers.h"

class cChara;
class cFlowRun;
class cFlowCmdRun;

struct cFlowCurrent {
  cChara* m_lpChara = nullptr;
  cFlowRun* m_lpRun = nullptr;
  cFlowCmdRun* m_lpCmdRun = nullptr;
};

// The play scene's current pointers (game thread only).
cFlowCurrent& FlowCurrent();

// Saves the triple on entry and restores it on exit: a trigger raised inside
// a command (a landing during a move, an item touched by an item command, a
// trigger-21 start) must not leave the outer command without its pointers.
class cFlowCurrentSave {
 public:
  cFlowCurrentSave() : m_saved(FlowCurrent()) {}
  ~cFlowCurrentSave() { FlowCurrent() = m_saved; }
  cFlowCurrentSave(const cFlowCurrentSave&) = delete;
  cFlowCurrentSave& operator=(const cFlowCurrentSave&) = delete;

 private:
  cFlowCurrent m_saved;
};

// Clears the triple on every exit of a character's act.
class cFlowCurrentClear {
 public:
  cFlowCurrentClear() = default;
  ~cFlowCurrentClear() { FlowCurrent() = cFlowCurrent{}; }
  cFlowCurrentClear(const cFlowCurrentClear&) = delete;
  cFlowCurrentClear& operator=(const cFlowCurrentClear&) = delete;
};

struct cFlowEnv {
  cVector<int32_t>* lpStageVar = nullptr;  // the play scene's stage variables
  int* lpTimeLeft = nullptr;     // remaining time limit in seconds
  int* lpNoTimeLimit = nullptr;  // non-zero: the stage runs without a time limit
  int nReplayVersion = 0;   // file version of the replay being played back; 0 none
  int bEditorBoot = 0;      // started by the editor (range display mode 2)
};

cFlowEnv& FlowEnv();
