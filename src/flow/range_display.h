#pragma once
// The range conditions drawn over the play field so that designers can see
// them: the two edges of a strip, or a circle, in one of eight colours.
struct DDSURFACEDATA;
class cChara;
class cCond;

// Once per frame after the objects: every character of the team lists that
// is alive and on screen draws the range conditions of its activation list
// and of its flows' start conditions.
void DrawRangeConds(DDSURFACEDATA* target);
// One range condition of a character; 1 when something was drawn.
int DrawRangeCond(cChara& c, DDSURFACEDATA* target, const cCond& cond, int nCounter);

// The largest circle radius that can still reach the 640 x 480 view from
// the centre of an object on screen; larger circles lie wholly outside.
inline constexpr int kMaxRangeRadius = 1200;
