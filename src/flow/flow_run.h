#pragma once
// The run state of an event flow on a character (cFlowRun) and of each of its
// commands (cFlowCmdRun). A character keeps one cFlowRun per flow of its
// definition, in the same order; the runner starts, steps, pauses, halts and
// stops them one sub-step at a time, and the command executors keep their work
// values in the command runs.
//
// Times are counted in movement sub-steps (data tenths of a second x 6 x N);
// speeds are pixels per sub-step.
#include <cstdint>
#include <list>
#include <vector>

#include "records/containers.h"

class cChara;
class cFlow;
class cFlowCmd;
class cKeyStep;

// When the animation a command carries starts, planned when the flow is given
// to the character so that the animation reaches its hold frame exactly when
// its command starts.
struct FlowAnimeReq {
  int nStart = 0;       // flow sub-step count at which the animation starts
  int nStartCopy = 0;
  int16_t nAnime = 0;   // animation database entry
  int16_t nSkip = 0;    // frames already over when it starts
  int16_t nLength = 0;  // frames up to its hold frame
  int16_t nHold = 0;    // the command's time base x 6 (frames)
  int bHold = 0;        // 0 for jumps and swords
};

// A point the homing move recorded, chased some steps later.
struct FlowPoint {
  double x = 0;
  double y = 0;
};

class cFlowCmdRun {
 public:
  cFlowCmd* m_lpCmd = nullptr;
  int m_bDone = 0;       // finished in this run of the flow
  int m_nTime = 0;       // sub-steps the command lasts
  int m_nRemain = 0;     // sub-steps left; 0: not started
  double m_dSpeed = 0;   // pixels per sub-step
  double m_dMaxSpeed = 0;  // the second speed: the carried speed's limit under inertia
  int m_nDirMode = 0;    // the move part's direction byte (a circle may flip it)
  int m_nStep = 0;       // steps run since the command started
  int m_bStarted = 0;    // the executor's first step is done
  double m_dPhaseX = 0;  // circle phases (degrees x N)
  double m_dPhaseY = 0;
  // Set by the movement executors; kept across command starts.
  double m_dVelX = 0;
  double m_dVelY = 0;
  int m_nFaceMode = 0;   // 0 keep, 1 face left, 2 face right
  int m_nAngle = 0;      // degrees, from CalcMoveAngle
  int m_nOffsetX = 0;    // pixels, from CalcMoveOffset
  int m_nOffsetY = 0;
  int m_nLastDir = 0;    // facing at the last step (straight move)
  int m_nHomingLag = 0;  // homing interval in sub-steps
  std::vector<FlowPoint> m_vHoming;  // recorded target points, oldest first
  int m_nRadius = 0;     // circle radius in pixels x N
  int m_nStartAngle = 0; // circle angles in degrees x N
  int m_nEndAngle = 0;

  // Prepares the command for its first sub-step: remaining := time, the step
  // counter, the started flag and both phases cleared; the current flow run's
  // pending arrangements applied to it (except to an arrangement command).
  void Reset();
  // One sub-step: makes this the current command run, runs the executor with
  // the current character, counts remaining down. 1 when finished.
  int Step();
  // The timing of a command with a move part (timing modes 1 and 2).
  int CalcMove(const cFlowCmd& cmd, int nLevel);
  // A move that put the character on its goal clears what it was about to add.
  void ClearPendingSpeeds() { m_dVelX = 0, m_dVelY = 0; }
};

class cFlowRun {
 public:
  int m_nIndex = 0;          // index of the flow and of this run state
  int m_nSerial = 0;         // never repeats within a character until its reset
  cFlow* m_lpFlow = nullptr;
  cVector<cKeyStep*> m_vKeyStep;  // one per key step of the flow
  cVector<cFlowCmdRun> m_vCmdRun;  // one per command of the flow
  cVector<FlowAnimeReq> m_vAnimeReq;
  int m_bCondLatch = 0;      // keep-once-true latch of the start conditions
  int m_bRunning = 0;
  int m_bPaused = 0;
  int m_bHalted = 0;
  int m_nCurrent = 0;        // highest command index that has started
  int m_nFrames = 0;         // sub-steps Update ran without the flow ending
  int m_nInputDir = 0;       // input direction index stored at the start (0-9)
  int m_bStarted = 0;         // started in this frame (cleared with the trigger marks)
  int m_bWaiting = 0;        // a message that waited for its window has ended
  int m_bAbort = 0;          // the flow was ended, deleted or halted mid-step
  int m_bDelete = 0;         // deletion deferred to the end of the character's act
  int m_bTried = 0;          // a trigger tried this flow this frame
  int m_bKeyEdge = 0;        // the key steps matched at the previous check
  int m_bKeyMatched = 0;     // result of the last check in repeat mode
  std::list<std::vector<int>> m_lArrange;  // pending arrangement entries

  // Start with the current character (FlowCurrent().m_lpChara). A trigger-21
  // flow runs its simultaneous commands of type 16 or above here and stops.
  void Start();
  // One sub-step. 1 when the flow has ended.
  int Update();
  // 0 when it was not running.
  int Stop(cChara* lpChara);
  void Pause() { m_bPaused = 1; }
  void Resume() { m_bPaused = 0; }
  void Halt(cChara* lpChara);

  const cFlow& Flow() const { return *m_lpFlow; }
};

// Trigger kinds of a flow (the trigger byte).
enum : int {
  kTrigAlways = 0,
  kTrigDamaged = 1,
  kTrigImpacted = 2,
  kTrigDeath = 3,
  kTrigTouchChara = 4,
  kTrigTouchBlockChara = 5,
  kTrigOnBlockChara = 6,
  kTrigShotHit = 7,
  kTrigItem = 8,
  kTrigBlock = 9,
  kTrigBlockSide = 10,
  kTrigBlockLeft = 11,
  kTrigBlockRight = 12,
  kTrigBlockVert = 13,
  kTrigBlockUp = 14,
  kTrigBlockDown = 15,
  kTrigRiddenByHero = 16,
  kTrigRiddenByChara = 17,
  kTrigAttackDamage = 18,
  kTrigAttackImpact = 19,
  kTrigAttackHit = 20,
  kTrigBeforeStart = 21,
  kTrigNone = 22,
};

// The number of exclusive groups (entry 0 unused).
inline constexpr int kFlowGroups = 27;
