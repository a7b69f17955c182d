// Warp and target commands (types 20, 21): at their first step the character
// jumps to a place its move part names, or one of its target slots is filled
// by a search rule.
#include <list>

#include "flow/cmd_common.h"
#include "flow/flow_exec.h"
#include "flow/move_fields.h"
#include "play/chara.h"
#include "play/chara_search.h"
#include "play/scene_stage.h"
#include "play/scroll_axis.h"
#include "play/stage_lists.h"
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

namespace {

cCharaFilter TargetFilter(const cChara& c, const cFlowCmd& cmd) {
  cCharaFilter f;
  f.bNotSerial = CmdParam(cmd, 5);
  f.nSerial = c.m_nSerial;
  f.bNotInvincible1 = CmdParam(cmd, 6);
  f.bNotInvincible2 = CmdParam(cmd, 7);
  f.bNotBlockChara = CmdParam(cmd, 8);
  f.bId = CmdParam(cmd, 9);
  f.nId = static_cast<int8_t>(CmdParam(cmd, 10));
  f.bVar = CmdParam(cmd, 11);
  f.nVar = static_cast<int16_t>(CmdParam(cmd, 12));
  f.nValue = CmdParam(cmd, 13);
  f.nCompare = CmdParam(cmd, 14);
  return f;
}

const std::list<cChara*>* TeamList(int nTeam) {
  if (!lpPlayScene || nTeam < 0 || static_cast<size_t>(nTeam) >= lpPlayScene->m_vTeamChara.size()) return nullptr;
  return &lpPlayScene->m_vTeamChara[static_cast<size_t>(nTeam)];
}

cChara* ChooseTarget(cChara& c, const cFlowCmd& cmd) {
  const int rule = CmdParam(cmd, 1);
  const int team = CmdParam(cmd, 2);
  const int anyTeam = CmdParam(cmd, 3);
  const cCharaFilter f = TargetFilter(c, cmd);
  switch (rule) {
    case 0: return Players.empty() ? nullptr : &Players.front();
    case 1: return &c;
    case 2: {
      int x = 0, y = 0;
      CharaScreenCentre(c, x, y);
      const int mode = CmdParam(cmd, 4);
      if (!anyTeam) {
        const std::list<cChara*>* list = TeamList(team);
        return list ? FindNearestChara(x, y, *list, mode, f) : nullptr;
      }
      // The nearest of each team, then the nearest of those.
      std::list<cChara*> best;
      for (int t = 0; t < 8; ++t) {
        const std::list<cChara*>* list = TeamList(t);
        if (!list || list->empty()) continue;
        if (cChara* n = FindNearestChara(x, y, *list, mode, f)) best.push_back(n);
      }
      return FindNearestChara(x, y, best, mode, f);
    }
    case 3: {
      if (!anyTeam) {
        const std::list<cChara*>* list = TeamList(team);
        return list ? FindCharaByCond(*list, f) : nullptr;
      }
      for (int t = 0; t < 8; ++t) {
        const std::list<cChara*>* list = TeamList(t);
        if (!list) continue;
        if (cChara* n = FindCharaByCond(*list, f)) return n;
      }
      return nullptr;
    }
    case 4: return c.m_lpParent;
    case 5:
      for (const LinkRef& l : c.m_vLinkedBy)
        if (l.nSlot == 4 && l.lpChara) return l.lpChara;
      return nullptr;
    case 6: return FindChara(c.m_vLinkedBy, 4, team, anyTeam, f);
    case 7:
    case 8:
    case 9:
    case 10: return CmdSubject(c, rule - 6);
    default: return nullptr;
  }
}

}  // namespace

int CmdSetTarget(cChara& c, cFlowCmd& cmd) {
  const int keep = CmdParam(cmd, 15);
  if (keep != 0 && keep != 1) return 0;  // neither rule of the editor: the slot stays
  cChara* chosen = ChooseTarget(c, cmd);
  // 0: the slot takes what the rule found, nobody empties it; 1: only a found
  // character replaces it.
  SetCharaTarget(c, CmdParam(cmd, 0), chosen, keep == 0 ? 1 : 0);
  return 0;
}
