#pragma once
// Moving a flow movement run toward a point: the run's velocity and facing
// mode toward a target point on both axes or on one, and the target point of
// an object with the run's offsets. Points are screen coordinates (the
// centre of an object's screen rectangle).
class cChara;
class cFlowCmdRun;

// 1 on arrival (only with bStop): the mover is then placed on the point and
// the run's speeds are cleared.
int MoveTowardXY(cChara& mover, cFlowCmdRun& run, cChara* lpRef, double x, double y, int bScrollSync, int bStop);
int MoveTowardX(cChara& mover, cFlowCmdRun& run, cChara* lpRef, double x, int bScrollSync, int bStop);
int MoveTowardY(cChara& mover, cFlowCmdRun& run, cChara* lpRef, double y, int bScrollSync, int bStop);
// The object's screen centre plus the run's offsets (the x offset only while
// the move part moves horizontally, the y offset only while it moves
// vertically).
void GetMoveTargetPoint(const cChara& obj, const cFlowCmdRun& run, double& x, double& y);
