// Warp and target commands (types 20, 21): at their first step the character
// jumps to a place its move part names, or one of its target slots is filled
// by a search rule.
#include "flow/cmd_common.h"
#include "flow/flow_exec.h"
#include "flow/move_fields.h"
#include "play/chara.h"
#include "play/scroll_axis.h"
#include "play/tile_collision.h"
#include "records/flow_cmd.h"
#include "records/system_switches.h"

namespace {

constexpr double kDiagonal = 0.7071067811865476;  // 1 / sqrt(2)

// The offset of a distance d in direction code `code`.
void DirOffset(int code, double d, double& dx, double& dy) {
  const double e = d * kDiagonal;
  dx = dy = 0;
  switch (code) {
    case kDirCodeLeft: dx = -d; break;
    case kDirCodeRight: dx = d; break;
    case kDirCodeUp: dy = -d; break;
    case kDirCodeDown: dy = d; break;
    case kDirCodeUpLeft: dx = -e, dy = -e; break;
    case kDirCodeDownLeft: dx = -e, dy = e; break;
    case kDirCodeUpRight: dx = e, dy = -e; break;
    case kDirCodeDownRight: dx = e, dy = e; break;
    default: break;
  }
}

void MoveBy(cChara& c, double dx, double dy) {
  c.m_dX += dx;
  c.OnMovedX();
  c.m_dY += dy;
  c.OnMovedY();
}

// Keep-diagonals of the warp's direction: always, unless the project keeps
// the old rule where only a flying character moves diagonally.
int KeepDiagonals(const cChara& c) { return OldDiagonalInput(SystemData) ? c.m_bFlying : 1; }

}  // namespace

int CmdWarp(cChara& c, cFlowCmd& cmd) {
  if (!cmd.m_pMove) return 0;
  const cEdMove& m = *cmd.m_pMove;
  c.m_nMoveWork[0] = c.m_nMoveWork[1] = 0;
  c.SavePosition();
  const int kind = MoveMode(m);
  const double dist = (static_cast<double>(MoveDistanceStep(m)) * c.m_nLevel + MoveDistance(m)) * 16.0;
  double dx = 0, dy = 0;
  if (kind == 0) {
    DirOffset(c.ResolveDirCode(MoveDirCode(m), 1, 0, KeepDiagonals(c)), dist, dx, dy);
    MoveBy(c, dx, dy);
  } else if (kind >= 1 && kind <= 4) {
    cChara* t = CmdSubject(c, kind);
    if (!t) return 0;
    DirOffset(t->ResolveDirCode(MoveDirCode(m), 1, 0, KeepDiagonals(*t)), dist, dx, dy);
    c.SetCenter(t->m_rcScreen[0] + (t->m_nSpriteW >> 1), t->m_rcScreen[1] + (t->m_nSpriteH >> 1));
    c.UpdateScreenRect();
    MoveBy(c, dx, dy);
  } else if (kind == 5) {
    double ox = MoveTargetXDot(m) + MoveTargetXBl(m) * 32.0;
    double oy = MoveTargetYDot(m) + MoveTargetYBl(m) * 32.0;
    if (c.m_nDir == 1 && MoveMirrorX(m)) ox = -ox;
    if (c.m_nDir == 1 && MoveMirrorY(m)) oy = -oy;
    switch (MovePosMode(m)) {
      case 0: MoveBy(c, ox, oy); break;
      case 1:
        c.SetTileX(MoveTargetXBl(m));
        c.SetTileY(MoveTargetYBl(m));
        MoveBy(c, MoveTargetXDot(m), MoveTargetYDot(m));
        break;
      case 2:
        c.m_dX = PlayScrollX().m_dPos + c.m_nOffsetX + ox;
        c.OnMovedX();
        c.m_dY = PlayScrollY().m_dPos + c.m_nOffsetY + oy;
        c.OnMovedY();
        break;
      default: break;
    }
  } else {
    return 0;
  }
  c.UpdateScreenRect();
  if (!c.IsInside(0) || IsBlockedAt(c)) {
    // Out of the stage or into a wall: the warp is undone.
    c.RestorePosition();
    c.OnMovedY();
    c.OnMovedX();
    c.UpdateScreenRect();
  } else if (!c.m_bFlying) {
    c.m_dSpeedY = 0;
  }
  if (kind == 5 && MovePosMode(m) == 2) {
    // Drawn at that screen place while the view scrolls, until a movement
    // command lets go.
    c.m_nMoveWork[2] = c.m_rcScreen[0];
    c.m_nMoveWork[3] = c.m_rcScreen[1];
    c.m_nMoveWork[0] = c.m_nMoveWork[1] = 1;
  }
  return 0;
}
