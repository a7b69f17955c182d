// Volleys of the shot command, the summons through formations, and the six
// formation kinds. Angles follow the play convention: velocity x = -cos(a) v,
// velocity y = -sin(a) v, so 0 degrees is left, 90 up, 180 right, 270 down.
#include "play/volley.h"

#include <algorithm>
#include <cmath>

#include "app/app_init.h"
#include "core/containers.h"
#include "core/dtoi.h"
#include "core/text.h"
#include "core/trig.h"
#include "flow/attack.h"
#include "flow/flow_env.h"
#include "flow/flow_exec.h"
#include "flow/flow_run.h"
#include "flow/move_fields.h"
#include "host/message_queue.h"
#include "play/chara.h"
#include "play/scene_stage.h"
#include "play/scroll_axis.h"
#include "play/stage_geom.h"
#include "play/stage_lists.h"
#include "play/tile_collision.h"
#include "core/log.h"
#include "records/database.h"
#include "records/flow_cmd.h"
#include "records/palette_data.h"
#include "records/stage_data.h"
#include "records/system_data.h"

namespace {

// SpawnAtLaunch tells these command types apart. ShotAimAngle also builds its probe with the shot
// type, whatever command is running.
constexpr int kCmdShotType = 11;
constexpr int kCmdBlockSummon = 13;
constexpr int kCmdCharaSummon = 14;
constexpr int kCmdItemSummon = 15;
// Shots and summons a volley makes between two looks at whether the program
// closes.
constexpr int kSpawnsPerQuitCheck = 256;

// The owner's rectangle and the scroll as the formations read them.
struct OwnerBox {
  // The rectangle is in screen coordinates. The formations add sx and sy to get world positions,
  // so an x such as o.sx + o.cx is the owner's centre in the stage.
  int L, T, R, B, W, H, cx, cy;
  double sx, sy;
};

// Reads m_rcScreen as it stands and refreshes nothing, so the rectangle has to be up to date
// first: FireShots does this for stage characters, SummonLaunch for every owner.
OwnerBox BoxOf(const cChara& c) {
  OwnerBox b{};
  b.L = c.m_rcScreen[0];
  b.T = c.m_rcScreen[1];
  b.R = c.m_rcScreen[2];
  b.B = c.m_rcScreen[3];
  b.W = c.m_nSpriteW;
  b.H = c.m_nSpriteH;
  b.cx = b.L + (b.W >> 1);
  b.cy = b.T + (b.H >> 1);
  b.sx = PlayScrollX().m_dPos;
  b.sy = PlayScrollY().m_dPos;
  return b;
}

// Reads l.dSpeed at the call. An aim that leads its target rewrites dSpeed, so the angle must be
// worked out first; passing AimOr as the argument ensures that order.
void VelAtAngle(cShotLaunch& l, double a) {
  const double r = DegToRad(a);
  l.dVelX = -Cos(r) * l.dSpeed;
  l.dVelY = -Sin(r) * l.dSpeed;
}

// The straight velocity of a direction code.
void VelOfCode(cShotLaunch& l) {
  // Diagonals scale each axis by kDiag so that the shot is as fast as a straight one: speed 10
  // gives about 7.07 on both axes. Code 2 and unknown codes go left.
  const double v = l.dSpeed, k = kDiag * v;
  switch (l.nDirCode) {
    case 3: l.dVelX = v, l.dVelY = 0; break;
    case 6: l.dVelX = 0, l.dVelY = -v; break;
    case 7: l.dVelX = 0, l.dVelY = v; break;
    case 8: l.dVelX = -k, l.dVelY = -k; break;
    case 9: l.dVelX = -k, l.dVelY = k; break;
    case 10: l.dVelX = k, l.dVelY = -k; break;
    case 11: l.dVelX = k, l.dVelY = k; break;
    default: l.dVelX = -v, l.dVelY = 0; break;
  }
}

// The base position of a formation: truncated, then the burst's offset.
void SetBase(cShotLaunch& l, double x, double y) {
  l.nBaseX = DtoI(x) + l.nOffsetX;
  l.nBaseY = DtoI(y) + l.nOffsetY;
}

// The centre of the formation's first shot.
double BaseCentreX(const cShotLaunch& l) { return l.nBaseX + (l.nWidth >> 1); }
double BaseCentreY(const cShotLaunch& l) { return l.nBaseY + (l.nHeight >> 1); }

// n positions from the base, each moved by the step.
void SpawnRow(cShotLaunch& l, int n, cChara& owner, cFlowCmdRun& run, const cEdShot& shot) {
  // Needs the base, both steps and the velocity set beforehand, since each launch goes out with
  // the velocity l holds at that moment. A count of zero or less spawns nothing.
  for (int j = 0; j < n; ++j) {
    l.nX = l.nBaseX + j * l.nStepX;
    l.nY = l.nBaseY + j * l.nStepY;
    SpawnAtLaunch(l, owner, run, shot);
  }
}

// The row of formation 0 with angle 0 and no aim (n shots across the travel
// direction), or its single first position for the spread (bRow 0).
void PlaceRowA(cShotLaunch& l, const OwnerBox& o, int n, double g, int bRow) {
  const int w = l.nWidth, h = l.nHeight;
  const double k = kDiag;
  // Distances from the owner's centre to the shot's centre, half of each body. The right and
  // bottom sides take the rest of an odd size: width 33 splits into 16 and 17.
  const double eL = (o.W >> 1) + (w >> 1) - 1, eR = o.W - (o.W >> 1) + (w >> 1);
  const double eT = (o.H >> 1) + (h >> 1), eB = o.H - (o.H >> 1) + (h >> 1);
  const double dx = bRow ? k * (n - 1) * (g / 2 + (w >> 1)) : 0;
  const double dy = bRow ? k * (n - 1) * (g / 2 + (h >> 1)) : 0;
  // Half the row's full length, which centres it on the owner. With n = 3, g = 16 and h = 16 this
  // is 16 + 24 = 40; the steps are 32, so the tops lie at cy - 40, cy - 8 and cy + 24 and the last
  // shot ends at cy + 40.
  const double rowY = bRow ? (n - 1) * g / 2 + n * (h >> 1) : (h >> 1);
  const double rowX = bRow ? (n - 1) * g / 2 + n * (w >> 1) : (w >> 1);
  const int gi = DtoI(g);
  double x = 0, y = 0;
  switch (l.nDirCode) {
    case 3:
      x = o.sx + o.R + 1, y = o.sy + o.cy - rowY;
      l.nStepX = 0, l.nStepY = gi + h;
      break;
    case 6:
      x = o.sx + o.cx - rowX, y = o.sy + o.T - h;
      l.nStepX = gi + w, l.nStepY = 0;
      break;
    case 7:
      x = o.sx + o.cx - rowX, y = o.sy + o.B + 1;
      l.nStepX = gi + w, l.nStepY = 0;
      break;
    // For the diagonal codes the step runs across the travel: code 8 flies up and left, so its row
    // climbs to the right.
    case 8:
      x = o.sx + o.cx - k * eL - (w >> 1) - dx, y = o.sy + o.cy - k * eT - (h >> 1) + dy;
      l.nStepX = gi + w, l.nStepY = -(gi + h);
      break;
    case 9:
      x = o.sx + o.cx - k * eL - (w >> 1) - dx, y = o.sy + o.cy + k * eB - (h >> 1) - dy;
      l.nStepX = gi + w, l.nStepY = gi + h;
      break;
    case 10:
      x = o.sx + o.cx + k * eR - (w >> 1) - dx, y = o.sy + o.cy - k * eT - (h >> 1) - dy;
      l.nStepX = gi + w, l.nStepY = gi + h;
      break;
    case 11:
      x = o.sx + o.cx + k * eR - (w >> 1) - dx, y = o.sy + o.cy + k * eB - (h >> 1) + dy;
      l.nStepX = gi + w, l.nStepY = -(gi + h);
      break;
    default:  // 2, and any code without a placement of its own
      x = o.sx + o.L + 1 - w, y = o.sy + o.cy - rowY;
      l.nStepX = 0, l.nStepY = gi + h;
      break;
  }
  SetBase(l, x, y);
}

// The target of the lightning and surround formations by the target choice:
// the owner's target in the aim slot, the hero, or the owner itself.
cChara* FormationTarget(cChara& owner, const cEdShot& shot) {
  // Null means there is nobody to place the formation around, and both callers then return without
  // spawning.
  switch (ShotFormTarget(shot)) {
    case 1: return Players.empty() ? nullptr : &Players.front();
    case 2: return &owner;
    default: return owner.m_vTarget.empty() ? nullptr : owner.m_vTarget.At(ShotAimSlot(shot));
  }
}

// Only the aimed path can change the launch, because ShotAimAngle may rewrite its speed. The
// burst's own nAngle is not included; callers add it.
int AimOr(int bAim, double x, double y, cChara& owner, const cEdShot& shot, cShotLaunch& l) {
  return bAim ? ShotAimAngle(x, y, owner, shot, l) : DirCodeDegrees(l.nDirCode);
}

using Formation = void (*)(cChara&, cFlowCmdRun&, const cEdShot&, cShotLaunch&);
// The formation number in the shot data is the index into this table, so the order is part of the
// data format. RunFormation ignores numbers outside 0 to 5.
constexpr Formation kFormations[6] = {ShotKindStraightA, ShotKindStraightB, ShotKindSpread,
                                      ShotKindLightning, ShotKindExplosion, ShotKindSurround};

void RunFormation(cChara& owner, cFlowCmdRun& run, const cEdShot& shot, cShotLaunch& l) {
  const int kind = ShotFormation(shot);
  if (kind >= 0 && kind < 6) kFormations[kind](owner, run, shot, l);
}

// A run without a command gives 0, which SpawnAtLaunch matches to no case, so nothing is made.
int CmdTypeOf(const cFlowCmdRun& run) { return run.m_lpCmd ? run.m_lpCmd->m_nType : 0; }

// The summon entry of the shot data's palette, or null for an index outside
// it (nothing is summoned).
template <class T>
const T* SummonEntry(const cVector<T>& common, const cVector<T>& stage, const cEdShot& shot) {
  // The summon entry points call this before placing anything. SpawnAtLaunch later picks the same
  // entry with At and no range test of its own, so both must choose the palette in the same way.
  const cVector<T>& pal = SummonPalette(shot) == 0 ? common : stage;
  const int i = SummonIndex(shot);
  if (i < 0 || i >= static_cast<int>(pal.size())) return nullptr;
  return &pal[static_cast<size_t>(i)];
}

// The launch of a summon: one burst of size w x h at speed 1.
cShotLaunch SummonLaunch(cChara& owner, const cEdShot& shot, int w, int h) {
  // The speed only feeds the velocity, which SpawnAtLaunch does not hand on for blocks, characters
  // or items. The direction and angle still matter, as they decide where the formation stands.
  cShotLaunch l;
  const int f = owner.m_nDir;
  l.nWidth = w;
  l.nHeight = h;
  l.nDirCode = ShotDirCodeOf(ShotDirCode(shot), f);
  // Has to come before the formation runs, because BoxOf reads the screen rectangle.
  owner.UpdateScreenRect();
  l.nIndex = 0;
  l.dSpeed = 1.0;
  l.nOffsetX = DtoI(shot.GetOffsetX(0, f));
  l.nOffsetY = DtoI(shot.GetOffsetY(0, f));
  return l;
}

}  // namespace

// ---------------------------------------------------------------------------
// Directions and aiming

int ShotDirCodeOf(int nSetting, int nFacing) {
  // Forward (0) gives 3 for an owner facing right and 2 for one facing left. Setting 4 gives 7,
  // down, when facing right and 6, up, when facing left; setting 5 is the reverse.
  switch (nSetting) {
    case 0: return nFacing ? 3 : 2;
    case 1: return nFacing ? 2 : 3;
    case 4: return nFacing ? 7 : 6;
    case 5: return nFacing ? 6 : 7;
    // Without a current run the input index counts as 0.
    case 12: {
      const cFlowRun* run = FlowCurrent().m_lpRun;
      return DirIndexToCode(run ? run->m_nInputDir : 0, 0, nFacing);
    }
    default: return nSetting;
  }
}

// Atan2 measures from the right, the play convention from the left, hence the 180 added. A target
// straight to the right gives 0 + 180 = 180; one straight above gives -90 + 180 = 90.
int ShotAimAngle(double x, double y, cChara& owner, const cEdShot& shot, cShotLaunch& launch) {
  cChara* t = owner.m_vTarget.empty() ? nullptr : owner.m_vTarget.At(ShotAimSlot(shot));
  // Straight ahead follows the owner's facing, not the launch's direction code: an aimed upward
  // shot without a target flies sideways.
  if (!t) return owner.m_nDir == 1 ? 180 : 0;
  const cScrollAxis& ax = PlayScrollX();
  const cScrollAxis& ay = PlayScrollY();
  const double tx = ax.m_dPos + t->m_rcScreen[0] + t->m_nSpriteW / 2.0;
  const double ty = ay.m_dPos + t->m_rcScreen[1] + t->m_nSpriteH / 2.0;
  // The plain line to the target is enough when neither axis auto-scrolls, when the shot follows
  // the scroll itself, or when the target is not carried by it. The 0.5 rounds to the nearest
  // degree.
  if ((!ax.IsAutoScrolling() && !ay.IsAutoScrolling()) || ShotFollowScroll(shot) || !t->m_bScrollSync)
    return DtoI(RadToDeg(Atan2(ty - y, tx - x)) + 180 + 0.5);
  // The target rides the scroll and the shot does not: lead it. The
  // temporary shot is never added, linked nor given a serial.
  cShot probe;
  probe.Init(0, &owner, kCmdShotType, shot, launch);
  const double n = StageData.m_dSubSteps;
  // Speed per substep, with the data in tenths: speed 50, step 5 and burst 2 give (50 + 10) * 0.1
  // = 6, or 3 with two substeps. It comes from the shot data and not from launch.dSpeed, so aiming
  // twice for one burst does not compound the lead.
  const double s = (ShotSpeed(shot) + ShotSpeedStep(shot) * launch.nIndex) * 0.1 / n;
  double vx = 0, vy = 0;
  int dir = 0;
  ComputeChaseSpeed(vx, vy, dir, x - ax.m_dPos, y - ay.m_dPos, tx - ax.m_dPos, ty - ay.m_dPos, s,
                    probe.m_bScrollSync, 0, 0, t);
  // Turns the course's speed per substep back into the launch's unit. The caller's next velocity
  // is computed from this value.
  launch.dSpeed = std::sqrt(vx * vx + vy * vy) * n;
  return DtoI(RadToDeg(Atan2(vy, vx)) + 180);
}

// The turn by 225 degrees together with the kDiag factors puts the point at (-cos a, -sin a) times
// the radius for a square owner and shot. A 32 pixel owner and a 16 pixel shot give radius 16 + 8
// = 24: angle 0 lies 24 left of the centre, angle 90 lies 24 above. Half the shot's size then
// turns its centre into a top left corner, and SetBase adds the burst's offset.
void RimPoint(cShotLaunch& l, const cChara& owner, double a) {
  const OwnerBox o = BoxOf(owner);
  const int w = l.nWidth, h = l.nHeight;
  const double rx = kDiag * (o.W - (o.W >> 1) + (w >> 1));
  const double ry = kDiag * (o.H - (o.H >> 1) + (h >> 1));
  const double b = DegToRad(a + 225);
  const double x = o.sx + o.cx + ry * Sin(b) + rx * Cos(b) - (w >> 1);
  const double y = o.sy + o.cy + rx * Sin(b) - ry * Cos(b) - (h >> 1);
  SetBase(l, x, y);
}

// ---------------------------------------------------------------------------
// Formations

void ShotKindStraightA(cChara& owner, cFlowCmdRun& run, const cEdShot& shot, cShotLaunch& l) {
  const OwnerBox o = BoxOf(owner);
  const int n = ShotPerRow(shot);
  // The gap is given in units of 16 pixels: a parameter of 2 leaves 32 pixels between neighbouring
  // shots.
  const double g = ShotFormParam(shot, 0) * 16.0;
  const int w = l.nWidth, h = l.nHeight;
  const bool aim = ShotAim(shot) != 0;
  if (l.nAngle == 0 && !aim) {
    PlaceRowA(l, o, n, g, 1);
    VelOfCode(l);
  } else if (!ShotRotateFormation(shot)) {
    // The row stands as it would; only the direction turns.
    PlaceRowA(l, o, n, g, 1);
    // The aim starts at the centre of the first shot, so the row has to be placed before this
    // line. All shots of the row share that one angle and fly in parallel.
    VelAtAngle(l, AimOr(aim, BaseCentreX(l), BaseCentreY(l), owner, shot, l) + l.nAngle);
  } else {
    // Aiming takes two passes here. The owner's centre gives a first angle that picks the rim
    // point; the aim is then taken again from that point, since the line to the target differs
    // from there.
    double a = AimOr(aim, o.sx + o.cx + l.nOffsetX, o.sy + o.cy + l.nOffsetY, owner, shot, l) + l.nAngle;
    RimPoint(l, owner, a);
    if (aim) a = ShotAimAngle(BaseCentreX(l), BaseCentreY(l), owner, shot, l) + l.nAngle;
    // The row is centred on the rim point, across the travel direction.
    const double r = DegToRad(a);
    // Both branches lay out the same centred row and differ in which end is spawned first. At
    // angle 0 with n = 3, g = 16 and h = 16, hy is 32 and the step is -32, so the shots stand at
    // +32, 0 and -32 around the rim point.
    const double s = Sin(r), c = Cos(r);
    double x = l.nBaseX, y = l.nBaseY;
    const double hx = (g / 2 + (w >> 1)) * (n - 1), hy = (g / 2 + (h >> 1)) * (n - 1);
    if ((s >= 0) == (c >= 0)) {
      x -= s * hx, y += c * hy;
      l.nStepX = DtoI(s * (g + w)), l.nStepY = DtoI(-c * (g + h));
    } else {
      x += s * hx, y -= c * hy;
      l.nStepX = DtoI(-s * (g + w)), l.nStepY = DtoI(c * (g + h));
    }
    // Stored directly and not through SetBase: RimPoint has already added the burst's offset, and
    // a second call would add it twice.
    l.nBaseX = DtoI(x);
    l.nBaseY = DtoI(y);
    l.dVelX = -c * l.dSpeed;
    l.dVelY = -s * l.dSpeed;
  }
  SpawnRow(l, n, owner, run, shot);
}

// Stacks the shots in a column beside the owner, from its bottom edge upward. With no gap and 16
// pixel shots the tops lie at B - 15, B - 31, B - 47 and so on.
void ShotKindStraightB(cChara& owner, cFlowCmdRun& run, const cEdShot& shot, cShotLaunch& l) {
  const OwnerBox o = BoxOf(owner);
  const int n = ShotPerRow(shot);
  const int g = ShotFormParam(shot, 0) * 16;
  const int w = l.nWidth, h = l.nHeight;
  int code = l.nDirCode;
  // A vertical direction has no side of its own, so the facing picks one. Only the local code
  // changes; the velocity below still uses l.nDirCode, and the column flies up or down.
  if (code == 6 || code == 7) code = owner.m_nDir == 1 ? 3 : 2;
  const bool right = code == 3 || code == 10 || code == 11;
  SetBase(l, right ? o.sx + o.R + 1 : o.sx + o.L + 1 - w, o.sy + o.B - h + 1);
  l.nStepX = 0;
  l.nStepY = -(g + h);
  const bool aim = ShotAim(shot) != 0;
  if (l.nAngle == 0 && !aim) VelOfCode(l);
  else VelAtAngle(l, AimOr(aim, BaseCentreX(l), BaseCentreY(l), owner, shot, l) + l.nAngle);
  SpawnRow(l, n, owner, run, shot);
}

// Every shot of the fan starts at the same point and only the angle differs, by the first
// parameter in degrees. The start is the rim point if the formation turns with its angle or aim,
// otherwise the fixed place of the direction code.
void ShotKindSpread(cChara& owner, cFlowCmdRun& run, const cEdShot& shot, cShotLaunch& l) {
  const OwnerBox o = BoxOf(owner);
  const int n = ShotPerRow(shot);
  const double p1 = ShotFormParam(shot, 0);
  const bool aim = ShotAim(shot) != 0;
  if ((l.nAngle == 0 && !aim) || !ShotRotateFormation(shot)) {
    PlaceRowA(l, o, 1, 0, 0);
  } else {
    const double a = AimOr(aim, o.sx + o.cx + l.nOffsetX, o.sy + o.cy + l.nOffsetY, owner, shot, l) + l.nAngle;
    RimPoint(l, owner, a);
  }
  // Measured from the final base, after either placement, so that the middle of the fan points at
  // the target from where the shots really start.
  const double c = AimOr(aim, BaseCentreX(l), BaseCentreY(l), owner, shot, l);
  // Centres the fan on the aim. With 10 degrees between shots, three leave at -10, 0 and 10 around
  // it; four start at 1.5 * 10 below it and leave at -15, -5, 5 and 15.
  const double first = c + l.nAngle - p1 * ((n & 1) ? (n >> 1) : (n >> 1) - 0.5);
  l.nX = l.nBaseX;
  l.nY = l.nBaseY;
  for (int j = 0; j < n; ++j) {
    VelAtAngle(l, first + p1 * j);
    SpawnAtLaunch(l, owner, run, shot);
  }
}

// Lays lines of shots that start at an edge of the 640 x 480 view and run along the travel
// direction through the target. The first parameter is the gap within a line, the second the
// number of lines, the third the distance between lines.
void ShotKindLightning(cChara& owner, cFlowCmdRun& run, const cEdShot& shot, cShotLaunch& l) {
  cChara* t = FormationTarget(owner, shot);
  if (!t) return;
  const OwnerBox o = BoxOf(owner);
  const double k = kDiag;
  const int n = ShotPerRow(shot);
  const int g = ShotFormParam(shot, 0) * 16;
  const int m = ShotFormParam(shot, 1);
  const int c = ShotFormParam(shot, 2) * 16;
  // This setting closes the gap within a line, so shots then follow each other edge to edge. The
  // distance between lines is not affected.
  const int gap = SystemData.m_bOldShot555 ? 0 : g;
  const int w = l.nWidth, h = l.nHeight;
  const int pcx = t->m_rcScreen[0] + (t->m_nSpriteW >> 1);
  const int pcy = t->m_rcScreen[1] + (t->m_nSpriteH >> 1);
  // The lines stand around the target's line: half of them on each side.
  const double e = ((m - 1) >> 1) * c + ((m % 2 == 0) ? c / 2.0 : 0.0);
  const bool lines = m >= 2;
  double x = 0, y = 0;
  l.nRowStepX = l.nRowStepY = 0;
  switch (l.nDirCode) {
    // Only the target's height matters for horizontal lines. Code 3 starts at the left edge and
    // runs right; code 2 and unknown codes start at the right edge and run left.
    case 3:
    case 2:
    default:
      x = l.nDirCode == 3 ? o.sx : o.sx + 640 - w;
      y = o.sy + pcy - (h >> 1);
      l.nStepX = l.nDirCode == 3 ? w + gap : -(w + gap);
      l.nStepY = 0;
      if (lines) l.nRowStepY = c, y -= e;
      break;
    case 6:
    case 7:
      x = o.sx + pcx - (w >> 1);
      y = l.nDirCode == 7 ? o.sy : o.sy + 480 - h;
      l.nStepX = 0;
      l.nStepY = l.nDirCode == 7 ? h + gap : -(h + gap);
      if (lines) l.nRowStepX = c, x -= e;
      break;
    case 8: {
      // Follows the 45 degree line back from the target to whichever edge it meets first. A target
      // at (600, 200) is 40 from the right edge and 280 from the bottom, so the shot's bottom
      // right corner starts at (640, 240). The other diagonals do the same with their own two
      // edges.
      const int a = 640 - pcx, b = 480 - pcy;
      if (a < b) x = o.sx + 640 - w, y = o.sy + pcy + a - h;
      else x = o.sx + pcx + b - w, y = o.sy + 480 - h;
      l.nStepX = DtoI(-k * (w + gap)), l.nStepY = DtoI(-k * (h + gap));
      break;
    }
    case 9: {
      const int a = 640 - pcx, b = pcy;
      if (a < b) x = o.sx + 640 - w, y = o.sy + pcy - a;
      else x = o.sx + pcx + b - w, y = o.sy;
      l.nStepX = DtoI(-k * (w + gap)), l.nStepY = DtoI(k * (h + gap));
      break;
    }
    case 10: {
      const int a = pcx, b = 480 - pcy;
      if (a < b) x = o.sx, y = o.sy + pcy + a - h;
      else x = o.sx + a - b, y = o.sy + 480 - h;
      l.nStepX = DtoI(k * (w + gap)), l.nStepY = DtoI(-k * (h + gap));
      break;
    }
    case 11: {
      const int a = pcx, b = pcy;
      if (a < b) x = o.sx, y = o.sy + pcy - a;
      else x = o.sx + a - b, y = o.sy;
      l.nStepX = DtoI(k * (w + gap)), l.nStepY = DtoI(k * (h + gap));
      break;
    }
  }
  // Lines are set side by side across the travel. Codes 8 and 11 share one diagonal, so their
  // lines step right and up; codes 9 and 10 share the other and step right and down. The start
  // moves back by e to keep the target in the middle.
  if (lines && l.nDirCode >= 8 && l.nDirCode <= 11) {
    if (l.nDirCode == 8 || l.nDirCode == 11) {
      l.nRowStepX = DtoI(k * c), l.nRowStepY = DtoI(-k * c);
      x -= k * e, y += k * e;
    } else {
      l.nRowStepX = DtoI(k * c), l.nRowStepY = DtoI(k * c);
      x -= k * e, y -= k * e;
    }
  }
  SetBase(l, x, y);
  // The burst's angle turns the flight only; the lines stay where the direction code put them.
  if (l.nAngle == 0) VelOfCode(l);
  else VelAtAngle(l, DirCodeDegrees(l.nDirCode) + l.nAngle);
  // A line count of zero or less still makes one line.
  const int rows = std::max(m, 1);
  // A volley may summon millions of blocks (along a 32767-row map, on many
  // lines at once); the program closing ends it here: no frame follows. The
  // look takes the queue's lock: once every so many spawns, counted over the
  // whole sweep, so that the work between two looks is bounded whatever the
  // sweep's shape.
  int sinceQuitCheck = kSpawnsPerQuitCheck;
  // The position along the line is the outer loop, so all lines grow together: the first shot of
  // every line is spawned before the second of any.
  for (int i = 0; i < n; ++i) {
    for (int r = 0; r < rows; ++r) {
      // The counter starts full, so the first look comes before the first spawn and a closing
      // program makes none at all.
      if (sinceQuitCheck == kSpawnsPerQuitCheck) {
        if (host::CurrentThreadQuitRequested()) return;
        sinceQuitCheck = 0;
      }
      ++sinceQuitCheck;
      l.nX = l.nBaseX + i * l.nStepX + r * l.nRowStepX;
      l.nY = l.nBaseY + i * l.nStepY + r * l.nRowStepY;
      SpawnAtLaunch(l, owner, run, shot);
    }
  }
}

// Sends n shots out from the owner's centre at even angles: 8 shots are 45 degrees apart, the
// first along the direction code plus the burst's angle. The early return also keeps n away from
// zero in the division.
void ShotKindExplosion(cChara& owner, cFlowCmdRun& run, const cEdShot& shot, cShotLaunch& l) {
  const int n = ShotPerRow(shot);
  if (n <= 0) return;
  const OwnerBox o = BoxOf(owner);
  SetBase(l, o.sx + o.cx - (l.nWidth >> 1), o.sy + o.cy - (l.nHeight >> 1));
  l.nX = l.nBaseX;
  l.nY = l.nBaseY;
  const double a0 = DirCodeDegrees(l.nDirCode) + l.nAngle;
  const double step = 360.0 / n;
  for (int j = 0; j < n; ++j) {
    VelAtAngle(l, a0 + j * step);
    SpawnAtLaunch(l, owner, run, shot);
  }
}

// Places the shots on a circle around the target, its radius the first parameter times 16. The
// place uses +cos and +sin, the velocity -cos and -sin, so with positive speed each shot flies
// inward: at angle 0 it stands to the right of the target and heads left.
void ShotKindSurround(cChara& owner, cFlowCmdRun& run, const cEdShot& shot, cShotLaunch& l) {
  const int n = ShotPerRow(shot);
  if (n <= 0) return;
  cChara* t = FormationTarget(owner, shot);
  if (!t) return;
  const OwnerBox o = BoxOf(owner);
  const double g = ShotFormParam(shot, 0) * 16.0;
  const int pcx = t->m_rcScreen[0] + (t->m_nSpriteW >> 1);
  const int pcy = t->m_rcScreen[1] + (t->m_nSpriteH >> 1);
  SetBase(l, o.sx + pcx - (l.nWidth >> 1), o.sy + pcy - (l.nHeight >> 1));
  const double step = 360.0 / n;
  for (int j = 0; j < n; ++j) {
    const double a = DirCodeDegrees(l.nDirCode) + l.nAngle + j * step;
    const double r = DegToRad(a);
    l.nX = l.nBaseX + DtoI(g * Cos(r) + 0.5);
    l.nY = l.nBaseY + DtoI(g * Sin(r) + 0.5);
    VelAtAngle(l, a);
    SpawnAtLaunch(l, owner, run, shot);
  }
}

// ---------------------------------------------------------------------------
// Spawning

void SpawnAtLaunch(const cShotLaunch& l, cChara& owner, cFlowCmdRun& run, const cEdShot& shot) {
  // The command's type, not the entry point that was called, decides what each position becomes.
  cSceneStage* scene = lpPlayScene;
  if (!scene) return;
  switch (CmdTypeOf(run)) {
    case kCmdShotType: {
      cShot tmp;
      tmp.Init(scene->m_nShotSerial, &owner, kCmdShotType, shot, l);
      // The list's own shot, returned by AddShot, is the one to link; tmp is gone at the end of
      // this case. The serial advances after the shot has taken its number.
      cShot& s = AddShot(scene->m_lShot, tmp);
      ++scene->m_nShotSerial;
      LinkShot(s);
      break;
    }
    case kCmdBlockSummon: {
      const auto& pal = SummonPalette(shot) == 0 ? CommonPalette.m_vBlock : StageData.m_vPalBlocks;
      BlockSummon params;
      params.nMode = SummonBlockMode(shot);
      params.bNotOnHero = SummonNotOnHero(shot);
      params.bNotOnCharas = SummonNotOnCharas(shot);
      scene->SetBlockAt(l.nX, l.nY, params, pal.At(SummonIndex(shot)));
      break;
    }
    case kCmdCharaSummon: {
      const auto& pal = SummonPalette(shot) == 0 ? CommonPalette.m_vChara : StageData.m_vPalCharas;
      const cCharaDef& def = pal.At(SummonIndex(shot));
      // The facing is the owner's, or its opposite when flipped. The team comes from the
      // definition unless the choice is 1, the owner's team, or 2, the team in the shot data.
      const int facing = SummonFlipFacing(shot) ? (owner.m_nDir ? 0 : 1) : owner.m_nDir;
      int team = def.m_nTeam;
      if (SummonTeamChoice(shot) == 1) team = owner.m_nTeam;
      else if (SummonTeamChoice(shot) == 2) team = ShotTeam(shot);
      scene->SpawnCharaAt(Charas, l.nX, l.nY, team, facing, owner.m_nDir, shot, def, scene->m_nCharaSerial, &owner);
      break;
    }
    case kCmdItemSummon: {
      const auto& pal = SummonPalette(shot) == 0 ? CommonPalette.m_vItem : StageData.m_vPalItems;
      scene->SpawnItemAt(Items, l.nX, l.nY, owner.m_nDir, shot, pal.At(SummonIndex(shot)), scene->m_nItemSerial);
      break;
    }
    default:
      break;
  }
}

// Makes the character and its clones at one launch position and returns how many stayed. A copy
// that leaves the stage or is blocked is dropped and the next is tried; reaching the command limit
// ends the loop.
int cSceneStage::SpawnCharaAt(cList<cStageChara>& list, double x, double y, int nTeam, int nFacing, int nOwnerFacing,
                              const cEdShot& shot, const cCharaDef& def, int& nSerial, cChara* lpOwner) {
  (void)nOwnerFacing;
  // Each character made holds its own copy of the definition's flows
  // (unrolled once, at the stage start) with a run state per command. The
  // characters alive together hold no more commands than the stage read lets
  // a stage start unroll: one that would hold more is not made, as one
  // summoned into a wall is not, and its flows are not copied at all.
  const int64_t cost = FlowCmdCount(def.m_vFlow);
  auto fits = [cost] { return cChara::HeldFlowCmdsTotal() + cost <= kMaxStageUnrolledCmds; };
  if (!fits()) return 0;
  cCharaDef place = def;
  place.m_nTeam = static_cast<uint8_t>(nTeam);
  place.m_nDir = static_cast<int8_t>(nFacing);
  // The clone count comes on top of the character itself: 3 clones make 4 copies, and a negative
  // count makes one.
  const int copies = std::max(static_cast<int>(place.m_nCloneCount), 0) + 1;
  int kept = 0;
  for (int i = 0; i < copies; ++i) {
    // Tested again for each copy, because the ones already kept count towards the total.
    if (!fits()) break;
    cStageChara& c = list.emplace_back();
    c.Setup(nSerial, place, nullptr, x + 16, y + 16, i, lpOwner);
    c.m_dX = x + c.m_nBaseOffsetX + 0.5;
    c.m_dY = y + c.m_nBaseOffsetY;
    c.ApplyScale(CharaScale(c.m_Def), 1);
    c.OnMovedX();
    c.OnMovedY();
    const int dx = DtoI(place.GetOffsetX(i, c.m_nDir)), dy = DtoI(place.GetOffsetY(i, c.m_nDir));
    // The right and bottom edges are moved by hand with the position, since the stage test below
    // reads them before OnMovedX and OnMovedY run again.
    c.m_dX += dx;
    c.m_dRight += dx;
    c.m_dY += dy;
    c.m_dBottom += dy;
    // Written as a negated whole so that a position that is not a number also fails and the copy
    // is dropped.
    if (!(c.m_dX >= 0 && c.m_dY >= 0 && c.m_dRight < m_ScrollX.m_nFar && c.m_dBottom < m_ScrollY.m_nFar)) {
      list.pop_back();
      continue;
    }
    c.OnMovedX();
    c.OnMovedY();
    c.UpdateScreenRect();
    // A character summoned into a wall or a solid character does not appear.
    if (IsBlockedAt(c)) {
      list.pop_back();
      continue;
    }
    // Links, lifetime and team entry are set only once the copy is sure to stay. The team list
    // stores its address, so a copy popped after that would leave a dangling pointer.
    c.SetDefaultLinks(lpOwner);
    // A life of 10 with 2 substeps gives 10 * 6 * 2 = 120. Without the switch, the lifetime from
    // the setup stands.
    if (SummonLifeOn(shot)) c.m_nLifeTime = SummonLife(shot) * 6 * StageData.m_nSubSteps;
    c.m_bAttackForParent = SummonAttackForParent(shot);
    c.m_nParentFlowId = SummonParentFlowId(shot);
    // A team outside the list is entered under team 0; the character's own team number is left as
    // it is.
    const int team = c.m_nTeam >= 0 && c.m_nTeam < static_cast<int>(m_vTeamChara.size()) ? c.m_nTeam : 0;
    if (!m_vTeamChara.empty()) m_vTeamChara[static_cast<size_t>(team)].push_back(&c);
    ++nSerial;
    ++kept;
  }
  return kept;
}

// Unlike a character, an item is not dropped for its position: the two KeepInStage calls deal with
// the stage limits and one item is always made.
int cSceneStage::SpawnItemAt(cList<cItemObj>& list, double x, double y, int nOwnerFacing, const cEdShot& shot,
                             const cItemDef& def, int& nSerial) {
  (void)nOwnerFacing;
  cItemObj& item = list.emplace_back();
  item.InitFromData(nSerial, def, 0);
  item.m_dX = x + item.m_nBaseOffsetX + 0.5;
  item.m_dY = y + item.m_nBaseOffsetY;
  item.ApplyScale(std::max<int>(item.m_Item.m_nScale, 1), 1);
  item.KeepInStageX(2);
  item.KeepInStageY(2);
  if (SummonLifeOn(shot)) item.m_nLifeTime = SummonLife(shot) * 6 * StageData.m_nSubSteps;
  item.UpdateScreenRect();
  ++nSerial;
  return 1;
}

// ---------------------------------------------------------------------------
// The commands' entry points

void FireShots(cChara& c, cFlowCmdRun& run, const cEdShot& shot) {
  // A shot measures 16 pixels per scale step, and a scale below 1 counts as 1.
  const int scale = std::max<int>(ShotScale(shot), 1);
  const int f = c.m_nDir;
  cShotLaunch l;
  l.nWidth = l.nHeight = scale * 16;
  l.nDirCode = ShotDirCodeOf(ShotDirCode(shot), f);
  // The formations and the aim read screen rectangles without refreshing them, so those of the
  // owner, the aim target and the link target are updated first. Comparing link with aim saves a
  // second update of the same character.
  if (c.m_bStageChara == 1) c.UpdateScreenRect();
  if (!c.m_vTarget.empty()) {
    cChara* aim = c.m_vTarget.At(ShotAimSlot(shot));
    cChara* link = c.m_vTarget.At(ShotTargetSlot(shot));
    if (aim && aim->m_bStageChara == 1) aim->UpdateScreenRect();
    if (link && link != aim && link->m_bStageChara == 1) link->UpdateScreenRect();
  }
  // The angle of burst i: start + step x i, mirrored for a right-facing
  // owner, then spread at random (one draw per burst, and one more after the
  // last burst).
  auto angleOf = [&](int i) {
    // Start 30 and step 15 give burst 2 an angle of 60; mirrored it is 300. Added to 180 for a
    // shot to the right that makes 480, the same as 120: up and right, where the left-facing owner
    // shoots up and left at 60.
    int a = ShotAngle(shot) + ShotAngleStep(shot) * i;
    if (ShotAngleMirror(shot) && f == 1) a = 360 - a;
    if (ShotSpread(shot) != 0) a += RandRange(-ShotSpread(shot), ShotSpread(shot));
    return a;
  };
  l.dSpeed = ShotSpeed(shot) * 0.1;
  l.nAngle = angleOf(0);
  l.nRange = ShotRange(shot);
  l.nLife = ShotLife(shot);
  const int bursts = ShotBurstsLess1(shot) + 1;
  for (int i = 0; i < bursts; ++i) {
    l.nIndex = static_cast<int16_t>(i);
    l.nOffsetX = DtoI(shot.GetOffsetX(i, f));
    l.nOffsetY = DtoI(shot.GetOffsetY(i, f));
    // Each burst works on a copy, because formations rewrite the base, the steps and, with a
    // leading aim, the speed. The running values in l must reach the next burst with only the
    // steps below applied.
    cShotLaunch burst = l;
    RunFormation(c, run, shot, burst);
    l.dSpeed += ShotSpeedStep(shot) * 0.1;
    l.nAngle = angleOf(i + 1);
    l.nRange += ShotRangeStep(shot);
    l.nLife += ShotLifeStep(shot);
  }
}

// Stops before any placement if the palette has no such entry. Blocks are laid out as 32 x 32
// bodies.
void FireBlockSummonShot(cChara& c, cFlowCmdRun& run, const cEdShot& shot) {
  if (!SummonEntry(CommonPalette.m_vBlock, StageData.m_vPalBlocks, shot)) return;
  cShotLaunch l = SummonLaunch(c, shot, 32, 32);
  RunFormation(c, run, shot, l);
}

void FireCharaSummonShot(cChara& c, cFlowCmdRun& run, const cEdShot& shot) {
  const cCharaDef* def = SummonEntry(CommonPalette.m_vChara, StageData.m_vPalCharas, shot);
  // Only definitions whose control value is 1 can be summoned; others are passed over silently.
  if (!def || def->m_nControl != 1) return;
  const int size = CharaScale(*def) * 32;
  cShotLaunch l = SummonLaunch(c, shot, size, size);
  RunFormation(c, run, shot, l);
}

void FireItemSummonShot(cChara& c, cFlowCmdRun& run, const cEdShot& shot) {
  const cItemDef* def = SummonEntry(CommonPalette.m_vItem, StageData.m_vPalItems, shot);
  if (!def) return;
  // The formation spaces items by their scaled size, with the same minimum scale of 1 that
  // SpawnItemAt applies.
  const int size = std::max<int>(def->m_nScale, 1) * 32;
  cShotLaunch l = SummonLaunch(c, shot, size, size);
  RunFormation(c, run, shot, l);
}

// Makes a single shot directly, without a formation, sized by the sword type's first frame.
// Returns true only if the swing was added.
bool SwingSword(cChara& c, cFlowCmdRun& run, const cEdShot& shot) {
  (void)run;
  cSceneStage* scene = lpPlayScene;
  const auto& types = Database.m_vSwordType;
  // A sword type list, or a sword type, without frames makes no swing.
  if (types.empty()) {
    ReportLog("err SwordType ( %d , 0 )", static_cast<int>(SwordType(shot)));
    return false;
  }
  const auto& type = types.At(SwordType(shot));
  if (type.m_vFrame.empty()) {
    ReportLog("err SwordType frames ( %d , 0 )", static_cast<int>(SwordType(shot)));
    return false;
  }
  if (!scene) return false;
  const cSwordFrame& first = type.m_vFrame.At(0);
  cShotLaunch l;
  l.nWidth = first.m_nWidth;
  l.nHeight = first.m_nHeight;
  cShot tmp;
  tmp.Init(scene->m_nShotSerial, &c, 12, shot, l);
  cShot& s = AddShot(scene->m_lShot, tmp);
  ++scene->m_nShotSerial;
  // Set on the shot in the list and before LinkShot, so the swing is already enabled when it is
  // linked.
  s.m_bDisabled = 0;
  LinkShot(s);
  return true;
}
