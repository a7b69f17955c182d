#pragma once
// Turning a command's data into run-time values when a flow is given to a
// character: time in sub-steps, speeds per sub-step, and the preparation of
// the moves that need more (straight, ground turn, charge and screen-avoid
// timing, the homing interval, the circle's radius and angles, the jump).
class cChara;
class cFlowCmd;
class cFlowCmdRun;
class cFlowRun;

// Time, speed, second speed and direction byte, then the preparation routine
// of the command's type (none without the move part it needs).
void PrepareCmdRun(cChara& c, cFlowCmdRun& run, cFlowCmd& cmd);

void PrepareMove(cChara& c, cFlowCmdRun& run, cFlowCmd& cmd);
void PrepareHomingMove(cChara& c, cFlowCmdRun& run, cFlowCmd& cmd);
void PrepareCircleMove(cChara& c, cFlowCmdRun& run, cFlowCmd& cmd);
// Writes the jump's rise time into the command's time base.
void PrepareJump(cChara& c, cFlowCmdRun& run, cFlowCmd& cmd);

// Plans when the animations of a run state's commands start.
void PlanFlowAnimes(cFlowRun& run);
