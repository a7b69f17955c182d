/*
 * Resolves a character against the active, living block-like characters in two phases. Each
 * overlapping block first offers a position to a Pushes record, and only then is the character
 * moved, so the blocks are all judged against the same body. Flying and walking bodies collect and
 * apply these offers by different rules. Contact flags on opposite sides, or blocks at all four
 * edges, then mean a crush. A landing also stores the carrier's box as a ride record; CarryRider
 * later turns the carrier's displacement since then into rider speed, so the record has to be
 * refreshed between two carries.
 */
#include "play/solid_chara.h"

#include <algorithm>
#include <array>

#include "core/log.h"
#include "flow/flow_run.h"
#include "play/hero.h"
#include "play/scene_stage.h"
#include "play/stage_lists.h"
#include "play/tile_collision.h"
#include "records/stage_data.h"
#include "records/system_switches.h"

namespace {

// Edges are inclusive: a body 20 wide at left 80 ends at 99. Hence a free position beside a block
// is its far edge plus 1, or its near edge minus the body's size.
struct Box {
  double l = 0, t = 0, r = 0, b = 0;
};

Box BodyOf(const cChara& c) { return {c.m_dX, c.m_dY, c.m_dRight, c.m_dBottom}; }
Box SavedOf(const cChara& c) { return {c.m_SavedRect[0], c.m_SavedRect[1], c.m_SavedRect[2], c.m_SavedRect[3]}; }

// Closed intervals: touching edges overlap.
bool Overlaps(const Box& a, const Box& b) { return a.l <= b.r && b.l <= a.r && a.t <= b.b && b.t <= a.b; }
// The overlap's width and height, each + 1, measured from the nearer edges.
double OverlapW(const Box& a, const Box& b) { return std::min(a.r, b.r) - std::max(a.l, b.l) + 1; }
double OverlapH(const Box& a, const Box& b) { return std::min(a.b, b.b) - std::max(a.t, b.t) + 1; }

// Only a flying body with reaction 0 ignores blocks. With reaction 1 it is pushed out, and with 2
// CheckSolidCharas returns 2 as soon as a side has an offer.
bool PassesBlocks(const cChara& c) { return c.m_bFlying && c.m_nBlockReact == 0; }

bool IsSolid(const cStageChara& v) { return v.m_Def.m_bBlockChara != 0 && v.m_bActive && !v.m_bDead; }

// One position a block-like character asks for. A flag says whether it was
// set: positions near the world's left edge can be -1 or below, so no value
// can stand for "unset".
struct Candidate {
  bool set = false;
  double pos = 0;
  double speed = 0;  // the pushing block's speed on the push axis
  cStageChara* by = nullptr;

  // Keeps the largest (bMax) or the smallest position.
  void Offer(double p, double s, cStageChara* v, bool bMax) {
    // On a tie the first block offered stays, with its speed. Left and top keep the largest
    // position and right and land the smallest, so the result clears every block that made an
    // offer: left offers of 100 and 104 give 104.
    if (set && (bMax ? p <= pos : p >= pos)) return;
    set = true;
    pos = p;
    speed = s;
    by = v;
  }
};

cStageChara* FindBySerial(int nSerial) {
  for (cStageChara& v : Charas)
    if (v.m_nSerial == nSerial) return &v;
  return nullptr;
}

bool HitsSolidBoxExcept(const Box& box, int nSelf, int nExcluded) {
  for (const cStageChara& v : Charas)
    if (v.m_nSerial != nSelf && v.m_nSerial != nExcluded && IsSolid(v) && Overlaps(box, BodyOf(v))) return true;
  return false;
}

// CarryRider subtracts this left and top from the carrier's later position, so the record must
// hold the box at the moment the rider was last placed or confirmed on it.
void SetRideRecord(cChara& u, const cStageChara& v) {
  u.m_nRideSerial = v.m_nSerial;
  u.m_RideRect[0] = v.m_dX;
  u.m_RideRect[1] = v.m_dY;
  u.m_RideRect[2] = v.m_dRight;
  u.m_RideRect[3] = v.m_dBottom;
}

// This test guards the casts to cHero in this code.
bool IsHero(const cChara& u) { return u.m_bStageChara == 0; }

// Position changes go through this pair so that the OnMoved hooks run; later overlap tests read
// the right and bottom edges as well as the position.
void MoveX(cChara& u, double x) {
  u.m_dX = x;
  u.OnMovedX();
}
void MoveY(cChara& u, double y) {
  u.m_dY = y;
  u.OnMovedY();
}

// The landing on a block-like character, the head push and the side pushes
// of one call.
struct Pushes {
  Candidate left, right, top, land;
};

// Applies the offers of a flying body with reaction 1 in the order left, right, top, land. The
// flags in the table are worked out before the first move, so a move made for one side does not
// change the choice for the next.
void ResolveFlying(cChara& u, Pushes& p) {
  struct Side {
    Candidate* c;
    int* contact;
    bool horizontal;
    bool intoU;      // the block moves into U
    bool uSameWay;   // U moves the same way
  };
  Side sides[4] = {
      {&p.left, &u.m_bContactL, true, p.left.speed < 0, u.m_dSpeedX < 0},
      {&p.right, &u.m_bContactR, true, p.right.speed > 0, u.m_dSpeedX > 0},
      {&p.top, &u.m_bContactU, false, p.top.speed < 0, u.m_dSpeedY < 0},
      {&p.land, &u.m_bContactD, false, p.land.speed > 0, u.m_dSpeedY > 0},
  };
  for (Side& s : sides) {
    if (!s.c->set) continue;
    if (s.horizontal) u.m_dAccelX = 0;
    else u.m_dAccelY = 0;
    if (s.intoU && !s.uSameWay) {
      *s.contact = 0;
      // The axis is crossed: a left or right contact passes 1 and moves U vertically, a top or
      // bottom contact passes 0 and moves it sideways. The call can set new contact flags, which
      // the crush test then sees.
      PushOutOfSolidCharas(u, s.horizontal ? 1 : 0);
      continue;
    }
    if (s.horizontal) {
      u.m_bPushedAside = 1;
      MoveX(u, s.c->pos);
    } else {
      MoveY(u, s.c->pos);
    }
  }
}

// The head push of a walking character, also used to put it on top of a
// block when it is pushed from both sides. 1 when it was made.
bool HeadPush(cChara& u, double y, double speed, int nBlock) {
  // Only an upward push is refused, when U already touches map cells or the new box would hit
  // another block. The refusal comes before anything is changed, so the caller can carry on with U
  // as it was.
  if (speed < 0) {
    const Box moved{u.m_dX, y, u.m_dRight, y + u.m_nHeight - 1};
    if (u.HitsMapCells() || HitsSolidBoxExcept(moved, u.m_nSerial, nBlock)) return false;
  }
  u.m_dAccelY = 0;
  u.m_bJumping = u.m_bRiseOver = u.m_bJumpBlocked = 1;
  if (!HeadBumpKeepsKnock(SystemData)) u.m_dKnockY = 0;
  u.m_dSpeedY = speed;
  MoveY(u, y);
  CheckWallsBothY(u);
  return true;
}

// Returns whether U landed.
bool ResolveWalking(cChara& u, Pushes& p) {
  bool landed = false;
  // With offers from both sides the landing is skipped, which leaves both side contacts in place
  // for the crush test.
  if (p.land.set && !(p.left.set && p.right.set)) {
    cStageChara& v = *p.land.by;
    // A sinking block cannot take U down into map cells: the ride ends here and U keeps its
    // height.
    if (p.land.speed > 0 && u.HitsMapCells()) {
      u.m_bRiding = 0;
    } else {
      u.m_dAccelY = 0;
      // The ridden triggers start here only when a ride begins; while it lasts, CarryRider raises
      // them.
      if (!u.m_bRiding) {
        u.m_bRiding = 1;
        if (IsHero(u)) v.StartFlowsByTrigger(kTrigRiddenByHero, &u, 0);
        v.StartFlowsByTrigger(kTrigRiddenByChara, &u, 0);
      }
      MoveY(u, p.land.pos);
      u.m_dSpeedY = 0;
      u.m_nNoGroundCount = u.m_bJumping = u.m_bRiseOver = u.m_bFalling = u.m_bKnockedBack = 0;
      if (IsHero(u)) static_cast<cHero&>(u).m_bFlagBlock = 0;
      else u.m_bJumpBlocked = 0;
      landed = true;
    }
  } else if (p.top.set) {
    HeadPush(u, p.top.pos, p.top.speed, p.top.by->m_nSerial);
  }

  const double x0 = u.m_dX;
  for (Candidate* c : {&p.left, &p.right}) {
    if (!c->set) continue;
    u.m_dAccelX = 0;
    // The block being ridden does not count as pushing its own rider aside.
    if (!(u.m_bRiding && c->by->m_nSerial == u.m_nRideSerial)) u.m_bPushedAside = 1;
    MoveX(u, c->pos);
  }
  if (p.left.set && p.right.set && !p.land.set) {
    // Pushed from both sides: back to where it was, then up onto a block
    // whose top lies at its feet, when there is room there. A character
    // that cannot step up keeps both contacts and is crushed. This is kept
    // on purpose: only a top within the lowest third of the body is a step;
    // lifting the character over anything taller would carry it up through
    // a block that is closing in on it, where being crushed is the rule.
    MoveX(u, x0);
    // Example for a body 30 high at top 100: its bottom is 129 and the step zone starts at 119. A
    // block top at 118 is skipped, while one at 119 gives y = 89, so the feet end at 118, just
    // above the block.
    const Box ub = BodyOf(u);
    const Box feet{ub.l, ub.b - u.m_nHeight / 3, ub.r, ub.b};
    for (cStageChara& v : Charas) {
      if (v.m_nSerial == u.m_nSerial || !IsSolid(v) || !Overlaps(ub, BodyOf(v))) continue;
      if (v.m_dY < feet.t) continue;
      const double y = v.m_dY - u.m_nHeight;
      const Box moved{ub.l, y, ub.r, y + u.m_nHeight - 1};
      if (HitsSolidBoxExcept(moved, u.m_nSerial, v.m_nSerial)) continue;
      // Clearing both contacts is what saves U from the crush test. The loop ends at the first
      // block with room above it, even when HeadPush refuses.
      if (HeadPush(u, y, v.m_dSpeedY, v.m_nSerial)) u.m_bContactL = u.m_bContactR = 0;
      break;
    }
  }
  return landed;
}

}  // namespace

int HitsSolidChara(const cChara& obj, cList<cStageChara>& list) {
  if (PassesBlocks(obj)) return 0;
  const Box box = BodyOf(obj);
  for (const cStageChara& v : list)
    if (v.m_nSerial != obj.m_nSerial && IsSolid(v) && Overlaps(box, BodyOf(v))) return 1;
  return 0;
}

int HitsSolidCharaExcept(const cChara& c, int nExcludedSerial) {
  if (PassesBlocks(c)) return 0;
  return HitsSolidBoxExcept(BodyOf(c), c.m_nSerial, nExcludedSerial) ? 1 : 0;
}

// The body is read again for each block, so a push out of one block can bring it into, or clear
// of, a later one. Edge sums stand in for centres, being twice their value; equal centres push up
// or left.
void PushOutOfSolidCharas(cChara& c, int nAxis) {
  for (cStageChara& v : Charas) {
    if (v.m_nSerial == c.m_nSerial || !IsSolid(v) || !Overlaps(BodyOf(c), BodyOf(v))) continue;
    if (nAxis == 1) {
      // Out on the side of the block's centre away from it.
      if (v.m_dY + v.m_dBottom < c.m_dY + c.m_dBottom) {
        c.m_bContactU = 1;
        MoveY(c, v.m_dBottom + 1);
      } else {
        c.m_bContactD = 1;
        MoveY(c, v.m_dY - c.m_nHeight);
      }
    } else {
      if (v.m_dX + v.m_dRight < c.m_dX + c.m_dRight) {
        c.m_bContactL = 1;
        MoveX(c, v.m_dRight + 1);
      } else {
        c.m_bContactR = 1;
        MoveX(c, v.m_dX - c.m_nWidth);
      }
      if (!(c.m_bRiding && v.m_nSerial == c.m_nRideSerial)) c.m_bPushedAside = 1;
    }
  }
}

int StandsOnRideTarget(const cChara& c) {
  // The serial is looked up on each call rather than a pointer kept, so a carrier that has left
  // the list simply yields 0.
  const cStageChara* v = FindBySerial(c.m_nRideSerial);
  if (!v || !IsSolid(*v)) return 0;
  return Overlaps({c.m_dX, c.m_dY, c.m_dRight, c.m_dBottom + 5}, BodyOf(*v)) ? 1 : 0;
}

cStageChara* FindSolidCharaBelow(const cChara& c) {
  const Box feet{c.m_dX, c.m_dY, c.m_dRight, c.m_dBottom + 5};
  for (cStageChara& v : Charas)
    if (v.m_nSerial != c.m_nSerial && IsSolid(v) && Overlaps(feet, BodyOf(v))) return &v;
  return nullptr;
}

// An edge counts as blocked when it touches a block in the current box or in rc, so the four
// contacts need not all occur at the same position. With rc null only the current box counts.
int IsEnclosedBySolids(const cChara& c, const double* rc) {
  auto touches = [&c](const Box& strip) { return HitsSolidBoxExcept(strip, c.m_nSerial, c.m_nSerial); };
  auto strips = [](const Box& b) {
    return std::array<Box, 4>{Box{b.l, b.t, b.l, b.b}, Box{b.r, b.t, b.r, b.b}, Box{b.l, b.t, b.r, b.t},
                              Box{b.l, b.b, b.r, b.b}};
  };
  const auto now = strips(BodyOf(c));
  std::array<Box, 4> ref = now;
  if (rc) ref = strips({rc[0], rc[1], rc[2], rc[3]});
  for (size_t i = 0; i < 4; ++i)
    if (!touches(now[i]) && !touches(ref[i])) return 0;
  return 1;
}

int CheckSolidCharas(cChara& u) {
  if (PassesBlocks(u)) return 0;
  const int n = StageData.m_nSubSteps;
  Pushes p;
  bool touched = false;
  bool landed = false;

  if (u.m_bFlying) {
    for (cStageChara& v : Charas) {
      if (v.m_nSerial == u.m_nSerial || !IsSolid(v)) continue;
      const Box ub = BodyOf(u), vb = BodyOf(v);
      if (!Overlaps(ub, vb)) continue;
      const double ow = OverlapW(ub, vb), oh = OverlapH(ub, vb);
      if (ow == 0) continue;
      touched = true;
      // The smaller overlap is taken as the direction of entry, and a tie counts as horizontal. An
      // overlap 3 wide and 12 high is thus a side contact. The strips below are one pixel short at
      // both ends, so touching a corner alone makes no offer.
      if (ow <= oh) {
        if (Overlaps({ub.l, ub.t + 1, ub.l, ub.b - 1}, vb)) {
          u.m_bContactL = 1;
          p.left.Offer(vb.r + 1, v.m_dSpeedX, &v, true);
        }
        if (Overlaps({ub.r, ub.t + 1, ub.r, ub.b - 1}, vb)) {
          u.m_bContactR = 1;
          p.right.Offer(vb.l - u.m_nWidth, v.m_dSpeedX, &v, false);
        }
      } else {
        if (Overlaps({ub.l + 1, ub.t, ub.r - 1, ub.t}, vb)) {
          u.m_bContactU = 1;
          p.top.Offer(vb.b + 1, v.m_dSpeedY, &v, true);
        }
        if (Overlaps({ub.l + 1, ub.b, ub.r - 1, ub.b}, vb)) {
          u.m_bContactD = 1;
          p.land.Offer(vb.t - u.m_nHeight, v.m_dSpeedY, &v, false);
        }
      }
    }
    if (touched) u.StartFlowsOnTrigger(kTrigTouchBlockChara);
    if (u.m_nBlockReact == 2) {
      if (p.left.set || p.right.set || p.top.set || p.land.set) return 2;
    } else if (u.m_nBlockReact == 1) {
      ResolveFlying(u, p);
    }
  } else {
    for (cStageChara& v : Charas) {
      if (v.m_nSerial == u.m_nSerial || !IsSolid(v)) continue;
      const Box ub = BodyOf(u), vb = BodyOf(v);
      if (!Overlaps(ub, vb)) continue;
      touched = true;
      const Box upper{ub.l, ub.t, ub.r, ub.t + u.m_nHeight / 2};
      const Box feet{ub.l + 1, ub.b - u.m_nHeight / 3, ub.r - 1, ub.b};
      const Box uPrev = SavedOf(u), vPrev = SavedOf(v);
      // Pairs the previous horizontal span with the current vertical one. If this meets the
      // block's previous box, the contact came from vertical movement and not from the side.
      const Box mixed{uPrev.l, ub.t, uPrev.r, ub.b};
      enum { kNone, kLand, kHead, kSide1, kSide4 } kind = kNone;
      // The block lies below the upper half of the body: a tall, narrow overlap is a side contact,
      // otherwise one that reaches the lowest third is a landing. If neither holds, the kind stays
      // kNone and no offer is made.
      if (!Overlaps(upper, vb)) {
        if (OverlapH(ub, vb) > OverlapW(ub, vb)) kind = kSide1;
        else if (Overlaps(feet, vb)) kind = kLand;
      } else if (u.m_dSpeedY > 2.0 / n && Overlaps(mixed, vPrev) && uPrev.t < vPrev.t) {
        // A fast fall can sink the block into the upper half within one sub-step. The previous
        // tops still show that U came from above, so it lands instead of being pushed aside. The
        // speed limit is divided by the sub-steps because speeds are per sub-step.
        kind = kLand;
        TraceLogf("D Hit");
      } else if ((OverlapW(upper, vb) - OverlapH(upper, vb) > 0.4 / n && ub.b > vb.b) ||
                 (Overlaps(mixed, vPrev) && uPrev.t > vPrev.t && !Overlaps(uPrev, vb))) {
        kind = kHead;
      } else {
        kind = kSide4;
      }

      auto rightColumn = [&](double bottom) {
        if (!Overlaps({ub.r, ub.t, ub.r, bottom}, vb)) return false;
        u.m_bContactR = 1;
        // The extra half pixel leaves a gap, as touching edges count as overlap. With the block's
        // left at 200 and a width of 24, x becomes 175.5 and the right edge 198.5.
        p.right.Offer(vb.l - u.m_nWidth - 0.5, v.m_dSpeedX, &v, false);
        return true;
      };
      auto leftColumn = [&](double bottom) {
        if (!Overlaps({ub.l, ub.t, ub.l, bottom}, vb)) return false;
        u.m_bContactL = 1;
        p.left.Offer(vb.r + 1.5, v.m_dSpeedX, &v, true);
        return true;
      };
      switch (kind) {
        case kLand:
          // Only a rising block sets the lower contact, so being lifted against something above
          // can crush U while merely standing cannot.
          if (v.m_dSpeedY < 0) u.m_bContactD = 1;
          p.land.Offer(vb.t - u.m_nHeight, v.m_dSpeedY, &v, false);
          // Recorded only when this block's offer won, so the ride record names the block that U
          // will land on.
          if (p.land.by == &v) SetRideRecord(u, v);
          break;
        case kHead:
          if (v.m_dSpeedY > 0) u.m_bContactU = 1;
          p.top.Offer(vb.b + 1, v.m_dSpeedY, &v, true);
          if (u.m_bRiding && u.m_dSpeedY < 0) u.m_bContactD = 1;
          break;
        case kSide1:
          rightColumn(ub.b);
          leftColumn(ub.b);
          break;
        // Only the upper half is tested, starting with the side U moves toward; the other side is
        // tried only if that misses. One block therefore never sets both side contacts here, which
        // would count as a crush.
        case kSide4: {
          const double middle = ub.t + u.m_nHeight / 2;
          if (u.m_dSpeedX >= 0) {
            if (!rightColumn(middle)) leftColumn(middle);
          } else {
            if (!leftColumn(middle)) rightColumn(middle);
          }
          break;
        }
        default:
          break;
      }
    }
    if (touched) u.StartFlowsOnTrigger(kTrigTouchBlockChara);
    landed = ResolveWalking(u, p);
  }

  // Crushed between block-like characters.
  if ((u.m_bContactL && u.m_bContactR) || (u.m_bContactU && u.m_bContactD)) return 2;
  if (IsEnclosedBySolids(u, u.m_SavedRect)) return 2;

  // A push into a wall is undone in small steps toward the pushing block.
  struct Nudge {
    int* contact;
    double dx, dy;
  };
  for (const Nudge& s : {Nudge{&u.m_bContactL, -0.1, 0}, Nudge{&u.m_bContactR, 0.1, 0}, Nudge{&u.m_bContactU, 0, -0.1},
                         Nudge{&u.m_bContactD, 0, 0.1}}) {
    if (!*s.contact) continue;
    // Fifteen steps of 0.1 undo at most 1.5 pixels, just the offset of a walking body's left push:
    // placed at 101.5 beside a block ending at 100, it goes back no further than about 100.
    for (int i = 0; i < 15 && u.HitsMapCells(); ++i) {
      if (s.dx != 0) MoveX(u, u.m_dX + s.dx);
      else MoveY(u, u.m_dY + s.dy);
    }
  }

  // Without a landing in this call the ride goes on if the carrier is still within reach below, or
  // passes to another block there. An upward knock (negative m_dKnockY) always ends it.
  if (u.m_bRiding && !landed) {
    if (u.m_dKnockY >= 0 && StandsOnRideTarget(u)) {
      SetRideRecord(u, *FindBySerial(u.m_nRideSerial));
      u.m_nNoGroundCount = 0;
      u.m_bKnockedBack = 0;
    } else if (cStageChara* below = u.m_dKnockY >= 0 ? FindSolidCharaBelow(u) : nullptr) {
      SetRideRecord(u, *below);
    } else {
      u.StopRiding(0);
    }
  }
  if (u.m_bRiding) {
    u.StartFlowsOnTrigger(kTrigTouchBlockChara);
    u.StartFlowsOnTrigger(kTrigOnBlockChara);
    if (IsHero(u)) static_cast<cHero&>(u).m_bFlagBlock = 0;
  }
  return 0;
}

int CarryRider(cChara& obj, cList<cStageChara>& list) {
  if (obj.m_bFlying) return 0;
  cStageChara* carrier = nullptr;
  for (cStageChara& v : list) {
    if (v.m_nSerial == obj.m_nRideSerial) {
      carrier = &v;
      break;
    }
  }
  if (!carrier) return 0;
  // The displacement is added to the horizontal speed but replaces the vertical one, and the
  // latter only for a flying or falling carrier. A record at left 100 and a carrier now at 103 add
  // 3. The position itself is not changed here.
  obj.m_dSpeedX += carrier->m_dX - obj.m_RideRect[0];
  if (carrier->m_bFlying || carrier->m_bFalling) obj.m_dSpeedY = carrier->m_dY - obj.m_RideRect[1];
  if (IsHero(obj)) carrier->StartFlowsByTrigger(kTrigRiddenByHero, &obj, 0);
  carrier->StartFlowsByTrigger(kTrigRiddenByChara, &obj, 0);
  return 0;
}

// The leading :: picks the free functions; without it these members would hide them.
int cSceneStage::CheckSolidCharas(cChara& chara) { return ::CheckSolidCharas(chara); }
void cSceneStage::CarryRider(cChara& chara) { ::CarryRider(chara, Charas); }
