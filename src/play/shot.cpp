/*
 * Runs projectiles and sword swings, which share the type cShot and are told apart by m_bIsShot.
 * Init turns a launch into speeds and counters per sub-step, AddShot copies the shot into its
 * list, and LinkShot ties it to its target and owner. In each sub-step StepShots lets a shot
 * decide its speed, moves it, tests it against the blocks and erases it when it ends; DrawShots
 * paints what is on screen. The scene's list owns the shots, while the team lists and the
 * characters' child lists hold plain pointers to them, so removal has to go through EraseShot and
 * the destructor.
 */
#include "play/shot.h"

#include <algorithm>
#include <cmath>

#include "core/containers.h"
#include "core/dtoi.h"
#include "draw/dd_blit.h"
#include "draw/dd_context.h"
#include "draw/dd_ddraw.h"
#include "draw/dd_surface.h"
#include "flow/move_fields.h"
#include "play/chara.h"
#include "play/map_block.h"
#include "play/play_draw.h"
#include "play/scene_stage.h"
#include "play/scroll_axis.h"
#include "play/stage_lists.h"
#include "records/database.h"
#include "records/stage_data.h"
#include "records/system_data.h"
#include "records/system_switches.h"

namespace {

constexpr int kCmdSwordType = 12;
constexpr int kShotSheet = 20;

// The frame's placement offset and its two mirror flags are the frame's
// first four stored values: the offset pair, then mirror-x (new frames 1)
// and mirror-y (new frames 0), the same rule as a shot's offsets.
int SwordDx(const cSwordFrame& f) { return f.m_nStored1; }
int SwordDy(const cSwordFrame& f) { return f.m_nStored2; }
int SwordMirrorX(const cSwordFrame& f) { return f.m_nStored3; }
int SwordMirrorY(const cSwordFrame& f) { return f.m_nStored4; }

// The sword type of a swing, or null when the list or its frames are empty
// (the checked access reports an index outside the list and uses entry 0).
const cSwordTypeDef* SwordTypeOf(const cEdShot& shot) {
  const auto& types = Database.m_vSwordType;
  if (types.empty()) return nullptr;
  const cSwordTypeDef& t = types.At(SwordType(shot));
  return t.m_vFrame.empty() ? nullptr : &t;
}

// The team list of the scene through the checked access: a team outside
// 0-7 is reported and list 0 used.
std::list<cShot*>* TeamShots(int nTeam) {
  // Null without a play scene, and also until BuildStage has sized the team lists. AddShot and
  // EraseShot then leave out the team entry.
  if (!lpPlayScene) return nullptr;
  auto& v = lpPlayScene->m_vTeamShot;
  if (v.empty()) return nullptr;
  if (nTeam < 0 || nTeam >= static_cast<int>(v.size())) {
    ReportBadIndex('V', nTeam, static_cast<int>(v.size()), static_cast<int>(sizeof(std::list<cShot*>)));
    nTeam = 0;
  }
  return &v[static_cast<size_t>(nTeam)];
}

// An entry is identified by the shot and the kind together. Linking twice adds nothing, yet a
// character that is both target and owner holds the same shot under kinds 0 and 4.
void AddChildOnce(cChara& c, cShot* s, int nKind) {
  for (const ChildRef& r : c.m_vChild)
    if (r.lpObj == s && r.nKind == nKind) return;
  c.m_vChild.push_back(ChildRef{s, nKind});
}

void RemoveChild(cChara& c, const cShot* s, int nKind) {
  auto& v = c.m_vChild;
  v.erase(std::remove_if(v.begin(), v.end(),
                         [&](const ChildRef& r) { return r.lpObj == s && r.nKind == nKind; }),
          v.end());
}

double SubSteps() { return StageData.m_dSubSteps; }

}  // namespace

// ---------------------------------------------------------------------------
// Life of a shot

cShot::cShot() { m_Data.m_nScale = 1; }

// The members are listed by hand, so a new member must be added here or AddShot will lose its
// value. The target and owner pointers are copied, but the characters' child lists know nothing of
// the copy until LinkShot is called on it.
cShot::cShot(const cShot& other)
    : cStageObj(other),
      m_nOwnerSerial(other.m_nOwnerSerial),
      m_bIsShot(other.m_bIsShot),
      m_nRangeCount(other.m_nRangeCount),
      m_nLifeCount(other.m_nLifeCount),
      m_nStepCount(other.m_nStepCount),
      m_nSwordFrame(other.m_nSwordFrame),
      m_dAccel(other.m_dAccel),
      m_dRouteSpeed(other.m_dRouteSpeed),
      m_dVelX(other.m_dVelX),
      m_dVelY(other.m_dVelY),
      m_bAccelOn(other.m_bAccelOn),
      m_nSwitchStep(other.m_nSwitchStep),
      m_nEndStep(other.m_nEndStep),
      m_bRouteDone(other.m_bRouteDone),
      m_dWavePhase(other.m_dWavePhase),
      m_dWaveSpare(other.m_dWaveSpare),
      m_dWaveSin(other.m_dWaveSin),
      m_dWaveCos(other.m_dWaveCos),
      m_HitRect{other.m_HitRect[0], other.m_HitRect[1], other.m_HitRect[2], other.m_HitRect[3]},
      m_HitBox{other.m_HitBox[0], other.m_HitBox[1], other.m_HitBox[2], other.m_HitBox[3]},
      m_BaseHitBox{other.m_BaseHitBox[0], other.m_BaseHitBox[1], other.m_BaseHitBox[2], other.m_BaseHitBox[3]},
      m_HitSerials(other.m_HitSerials),
      m_Data(other.m_Data),
      m_lpTarget(other.m_lpTarget),
      m_lpOwner(other.m_lpOwner),
      m_bDisabled(other.m_bDisabled),
      m_bOwnerTrigger(other.m_bOwnerTrigger),
      m_nTriggerArg(other.m_nTriggerArg) {}

cShot::~cShot() { Unlink(); }

// Removes this shot from the child lists of its target and its owner. The pointers are cleared
// afterwards, so the call from the destructor does nothing if the shot was already unlinked.
void cShot::Unlink() {
  if (m_lpTarget) RemoveChild(*m_lpTarget, this, 0);
  if (m_lpOwner) RemoveChild(*m_lpOwner, this, 4);
  m_lpTarget = nullptr;
  m_lpOwner = nullptr;
}

// Stores a copy and enters the address of that copy in the team list; elements of a std::list do
// not move, so the address holds until the erase. The caller must go on with the returned shot,
// not with the one passed in.
cShot& AddShot(std::list<cShot>& list, const cShot& shot) {
  cShot& s = list.emplace_back(shot);
  if (std::list<cShot*>* team = TeamShots(s.m_nTeam)) team->push_back(&s);
  return s;
}

// The team entry is found through the shot's current m_nTeam, so a shot whose team changes after
// AddShot must have its entry moved as well. The pointer is removed before the erase, which
// destroys the shot and thereby unlinks it from its characters.
std::list<cShot>::iterator EraseShot(std::list<cShot>& list, std::list<cShot>::iterator it) {
  if (std::list<cShot*>* team = TeamShots(it->m_nTeam)) {
    auto p = std::find(team->begin(), team->end(), &*it);
    if (p != team->end()) team->erase(p);
  }
  return list.erase(it);
}

// Registers the shot's address with its characters, so it has to be called on the shot in the list
// and not on a temporary. Move types 3 and 6 keep their target; swings and other move types drop
// it here. The owner is linked in either case.
void LinkShot(cShot& shot) {
  const int kind = ShotMoveType(shot.m_Data);
  if (shot.m_bIsShot && (kind == 3 || kind == 6)) {
    if (shot.m_lpTarget) AddChildOnce(*shot.m_lpTarget, &shot, 0);
  } else {
    shot.m_lpTarget = nullptr;
  }
  if (shot.m_lpOwner) AddChildOnce(*shot.m_lpOwner, &shot, 4);
}

// Looks the character up anew, heroes first, and gives null once it has left both lists. StepSword
// relies on this to notice that the owner is gone.
cChara* FindCharaBySerial(int nSerial) {
  for (cHero& h : Players)
    if (h.m_nSerial == nSerial) return &h;
  for (cStageChara& c : Charas)
    if (c.m_nSerial == nSerial) return &c;
  return nullptr;
}

int DirCodeDegrees(int nCode) {
  switch (nCode) {
    case 2: return 0;
    case 3: return 180;
    case 6: return 90;
    case 7: return 270;
    case 8: return 45;
    case 9: return 315;
    case 10: return 135;
    case 11: return 225;
    // Codes without a case of their own, such as 4, give the same angle as code 2.
    default: return 0;
  }
}

bool cShot::HasHit(int nSerial) const { return m_HitSerials.count(nSerial) != 0; }

void cShot::AddHit(int nSerial) { m_HitSerials.insert(nSerial); }

// ---------------------------------------------------------------------------
// Set-up

void cShot::Init(int nSerial, cChara* lpOwner, int nCmdType, const cEdShot& shot, const cShotLaunch& launch) {
  const double n = SubSteps();
  // The shot works on its own copy of the definition. Corrections such as the scale, the team or a
  // later change of move type stay with this one shot.
  m_Data = shot;
  if (ShotScale(m_Data) <= 0) ShotScale(m_Data) = 1;
  const int scale = ShotScale(m_Data);

  const int ownerDir = lpOwner ? lpOwner->m_nDir : 0;
  // 1 is towards positive x and 0 towards negative x. A launch without horizontal speed takes the
  // owner's direction, or 0 without an owner.
  const int dir = launch.dVelX > 0 ? 1 : (launch.dVelX == 0 ? ownerDir : 0);

  // A swing whose type has no frames keeps the 16 x 16 default, and its first Step ends it.
  int w = 16, h = 16;
  const cSwordFrame* frame = nullptr;
  if (nCmdType == kCmdSwordType) {
    if (const cSwordTypeDef* type = SwordTypeOf(m_Data)) {
      frame = &type->m_vFrame.At(0);
      w = frame->m_nWidth;
      h = frame->m_nHeight;
    }
    m_bIsShot = 0;
  } else {
    m_bIsShot = 1;
  }

  m_nOwnerSerial = lpOwner ? lpOwner->m_nSerial : 0;
  InitCommon(nSerial, lpOwner ? lpOwner->m_bStageChara : 0, lpOwner ? lpOwner->m_nPlayer : 0, ShotTeam(m_Data),
             ShotGraphic(m_Data), nullptr, 0, 0, 0, w, h, 16, 16, dir, 1, launch.nIndex);
  // InitCommon has just been given the team of the definition, so the owner's team is put over it,
  // in the data and in the object. This must be done before AddShot, which picks the team list by
  // m_nTeam.
  if (ShotSameTeam(m_Data) && lpOwner) {
    ShotTeam(m_Data) = static_cast<int8_t>(lpOwner->m_nTeam);
    m_nTeam = lpOwner->m_nTeam;
  }

  if (!m_bIsShot) {
    SetHitBox(0, 0, w, h);
  } else {
    // Centred in the 16 x 16 cell; the hero's shots have their own size.
    const bool hero = lpOwner ? lpOwner->m_bStageChara == 0 : true;
    // A width of 10 gives an offset of 8 - 5 = 3, so the box covers columns 3 to 12 of the 16. A
    // shot without an owner uses the hero's size.
    const int hw = hero ? StageData.m_nShotW : StageData.m_nShotW2;
    const int hh = hero ? StageData.m_nShotH : StageData.m_nShotH2;
    SetHitBox(8 - (hw >> 1), 8 - (hh >> 1), hw, hh);
  }
  SetScale(scale, 1);

  // CheckStageEdge derives the right edge, the hit rectangle and the cells from position and
  // width, so size and hit box must be final by now.
  m_dX = launch.nX;
  CheckStageEdge();
  m_dY = launch.nY;
  KeepInStageY(2);

  // The launch speed covers a whole frame: 8 pixels over 4 sub-steps become 2 per sub-step.
  m_dVelX = launch.dVelX / n;
  m_dVelY = launch.dVelY / n;

  // The speeds start at rest; the acceleration is aimed along the launch.
  m_dSpeedX = m_dSpeedY = 0;
  m_dAccelX = m_dAccelY = 0;
  if (ShotAccelOn(m_Data)) {
    m_bAccelOn = 1;
    // Later shots of a volley can accelerate differently. A value of 30 with a step of 10 gives
    // the shot with index 2 a total of 50, and with 5 sub-steps m_dAccel becomes 50 * 0.1 / 5 = 1.
    // AimAccel reads m_dAccel, so it is called after this, and it divides by the sub-steps and by
    // 60 once more.
    m_dAccel = (ShotAccel(m_Data) + ShotAccelStep(m_Data) * launch.nIndex) * 0.1 / n;
    AimAccel(m_dAccelX, m_dAccelY, launch.dVelX, launch.dVelY);
  } else {
    m_bAccelOn = 0;
    m_dAccel = 0;
  }
  m_bScrollSync = ShotFollowScroll(m_Data);

  // One unit of life lasts six frames: a life of 10 with 5 sub-steps gives 300 sub-steps, which is
  // 60 frames.
  if (ShotLifeOn(m_Data)) m_nLifeCount = DtoI(launch.nLife * n * 6);

  if (ShotRangeOn(m_Data)) {
    const int nn = StageData.m_nSubSteps;
    const double wpx = m_nWidth;
    // The range counts in units of 16 pixels, less the shot's own width. A range of 10 and a width
    // of 16 leave 144 pixels; at speed 8 with 4 sub-steps the shot covers 2 per sub-step and gets
    // a count of 72.
    const double d = std::max(launch.nRange * 16.0 - wpx, 0.0);
    const double s = std::fabs(launch.dSpeed) / n;
    if (d > 0 && s > 0) m_nRangeCount = DtoI(d / s);
    else m_nRangeCount = wpx < s * n ? DtoI(wpx / s) : nn;
    if (m_nRangeCount < nn) {
      // The range is shorter than one frame's flight: fly exactly it in one
      // frame (the branch is reached only with a speed above 0).
      const double sum = std::fabs(launch.dVelX) + std::fabs(launch.dVelY);
      // The distance is shared out by |x| + |y|, so the two axis movements of the frame add up to
      // d. With d = 4, 4 sub-steps and a launch of (8, 0), the shot moves 1 pixel per sub-step.
      m_dVelX = sum > 0 ? (d / n) * launch.dVelX / sum : 0;
      m_dVelY = sum > 0 ? (d / n) * launch.dVelY / sum : 0;
      m_nRangeCount = nn;
    }
  }

  m_nStepCount = m_nSwordFrame = m_nSwitchStep = m_nEndStep = m_bRouteDone = 0;
  m_lpTarget = nullptr;
  // This only notes the target from the owner's slot; an owner without targets leaves it null. No
  // child entry is made yet, because the shot does not have its lasting address until AddShot.
  if (lpOwner && !lpOwner->m_vTarget.empty()) m_lpTarget = lpOwner->m_vTarget.At(ShotTargetSlot(m_Data));
  m_lpOwner = lpOwner;
  m_bDisabled = 0;
  m_bOwnerTrigger = ShotOwnerTrigger(m_Data);
  m_nTriggerArg = ShotOwnerTriggerArg(m_Data);
}

// Splits m_dAccel along the direction (vx, vy) and converts it to a gain per sub-step. For (3, 4)
// the axes get 0.6 and 0.8 of it. A zero direction gives no acceleration, which also avoids
// dividing by a length of 0.
void cShot::AimAccel(double& ax, double& ay, double vx, double vy) const {
  const double n = SubSteps();
  auto perStep = [n](double v) { return v / n / 60; };
  const double a = m_dAccel;
  if (vx == 0 && vy == 0) {
    ax = ay = 0;
  } else if (vy == 0) {
    ax = perStep(vx > 0 ? a : -a);
    ay = 0;
  } else if (vx == 0) {
    ax = 0;
    ay = perStep(vy > 0 ? a : -a);
  } else {
    const double len = std::sqrt(vx * vx + vy * vy);
    ax = perStep(vx / len * a);
    ay = perStep(vy / len * a);
  }
}

// ---------------------------------------------------------------------------
// Geometry

int cShot::CheckStageEdge() {
  const cScrollAxis& ax = PlayScrollX();
  int code = 0;
  // A shot as wide as the border or wider is not held at the edges. A narrower one stops with its
  // last pixel just inside the far limit: with a limit of 2000 and a width of 16 it stays at 1984
  // and ends at 1999.
  if (m_nWidth < ax.m_nBorder * 32) {
    if (m_dX < 0) m_dX = 0, code = 3;
    else if (m_dX + m_nWidth - 1 >= ax.m_nFar) m_dX = ax.m_nFar - m_nWidth, code = 3;
  }
  // These values follow from m_dX and are refreshed even if no edge held the shot. HitBlocks reads
  // the cells, so each change of m_dX must be followed by this method.
  m_dRight = m_dX + m_nWidth - 1;
  UpdateRectsX();
  m_nCellLeft = DtoI(m_dX) >> 5;
  m_nCellRight = DtoI(m_dRight) >> 5;
  return code;
}

// The box is stored as offset and size, unlike m_HitRect, which holds left, top, right and bottom.
// Setting the base as well discards any scaling done before.
void cShot::SetHitBox(int x, int y, int w, int h) {
  m_HitBox[0] = m_BaseHitBox[0] = x;
  m_HitBox[1] = m_BaseHitBox[1] = y;
  m_HitBox[2] = m_BaseHitBox[2] = w;
  m_HitBox[3] = m_BaseHitBox[3] = h;
}

// Scales from the base box and not from the current one, so repeated calls do not add up: a base
// width of 10 set to scale 2 and then 3 ends at 30, not 60.
void cShot::ScaleHitRects(int nScale) {
  for (int i = 0; i < 4; ++i) m_HitBox[i] = nScale * m_BaseHitBox[i];
}

void cShot::OnScaleChanged(int nNew, int nOld) {
  if (nNew == nOld) return;
  // Keeps the vertical middle in place while the height grows. A base height of 16 going from
  // scale 1 to 3 adds 32 pixels, so the shot moves up by 2 * 8 = 16.
  m_dY -= (nNew - nOld) * (m_nBaseHeight >> 1);
  KeepInStageY(2);
}

void cShot::UpdateRectsX() {
  m_HitRect[0] = DtoI(m_dX) + m_HitBox[0];
  // Both edges belong to the box, hence the - 1: x = 100 with offset 3 and width 10 gives 103 to
  // 112.
  m_HitRect[2] = m_HitRect[0] + m_HitBox[2] - 1;
}

void cShot::UpdateRectsY() {
  m_HitRect[1] = DtoI(m_dY) + m_HitBox[1];
  m_HitRect[3] = m_HitRect[1] + m_HitBox[3] - 1;
}

// ---------------------------------------------------------------------------
// One sub-step

int cShot::Step() {
  // A result of 1 tells StepShots to erase the shot, 0 lets it go on. Step settles the speed and
  // the counters; position changes only in MoveY and MoveX, except for swings, which StepSword
  // places directly.
  if (!m_bIsShot) return StepSword();
  const cScrollAxis& ax = PlayScrollX();
  const cScrollAxis& ay = PlayScrollY();

  // A shot's speed is rebuilt in each sub-step from the scroll share plus its own velocity, so
  // m_dVelX and m_dVelY carry its motion from one step to the next. A shot that does not fly keeps
  // m_dSpeedY instead, because its fall builds up there.
  if (NoScrollShare(SystemData) || !m_bScrollSync) {
    m_dSpeedX = 0;
    if (m_bFlying) m_dSpeedY = 0;
  } else {
    m_dSpeedX = ax.AutoSpeed();
    if (m_bFlying) m_dSpeedY = ay.AutoSpeed();
  }

  RunMoveRoutine();

  // For a flying shot the gain goes into the lasting velocity. Without flight m_dVelY is not added
  // to the speed, so the vertical gain goes straight into m_dSpeedY.
  if (m_bAccelOn) {
    m_dVelX += m_dAccelX;
    if (m_bFlying) m_dVelY += m_dAccelY;
    else m_dSpeedY += m_dAccelY;
  }
  m_dSpeedX += m_dVelX;
  if (m_bFlying) m_dSpeedY += m_dVelY;

  if (ShotLifeOn(m_Data)) {
    // Tested before it is counted down, so a count of 3 allows three sub-steps and ends the shot
    // on the fourth.
    if (m_nLifeCount <= 0) return 1;
    --m_nLifeCount;
  }
  if (m_dSpeedX != 0) m_nDir = m_dSpeedX > 0 ? 1 : 0;

  if (ShotRangeOn(m_Data)) {
    if (m_nRangeCount > 0) {
      --m_nRangeCount;
      return 0;
    }
    if (ShotRangeEndRule(m_Data) == 0) return 1;
    // Fly on straight with the scroll share only.
    m_dVelX = m_dVelY = 0;
    ShotMoveType(m_Data) = 0;
    if (m_bScrollSync) {
      if (!ax.m_bAtLimit) m_dSpeedX = ax.m_dSpeed;
      if (m_bFlying && !ay.m_bAtLimit) m_dSpeedY = ay.m_dSpeed;
    } else {
      m_dSpeedX = m_dSpeedY = 0;
    }
  }
  return 0;
}

int cShot::MoveY() {
  if (m_dAccelY != 0) m_dSpeedY += m_dAccelY;
  if (m_dSpeedY != 0) {
    StepY(2);
    KeepInStageY(2);
  }
  return 0;
}

// Limits the speed to the stage's limit per sub-step, in both directions, before moving.
// CheckStageEdge then holds the shot inside the world and refreshes the cells for HitBlocks. At
// speed 0 nothing moved, so those values still hold.
int cShot::MoveX() {
  if (m_dAccelX != 0) m_dSpeedX += m_dAccelX;
  if (m_dSpeedX != 0) {
    const double limit = StageData.m_dSpeedLimitStep;
    m_dSpeedX = std::clamp(m_dSpeedX, -limit, limit);
    m_dX += m_dSpeedX;
    CheckStageEdge();
  }
  return 0;
}

// Places the swing anew beside its owner in each sub-step, so it follows the owner without a speed
// of its own, and advances through the frames of its sword type. It returns 1 when the owner is
// gone, the type has no frames or the last frame is over.
int cShot::StepSword() {
  cChara* owner = FindCharaBySerial(m_nOwnerSerial);
  // The swing ends only when its owner has left play: a dead owner still
  // in the lists (its death display) keeps swinging.
  if (!owner) return 1;
  const cSwordTypeDef* type = SwordTypeOf(m_Data);
  if (!type) return 1;
  // The rectangle is read further down and has to match the owner's present position.
  owner->UpdateScreenRect();
  m_nDir = owner->m_nDir;

  const cSwordFrame& f = type->m_vFrame.At(m_nSwordFrame);
  const int scale = ShotScale(m_Data);
  // Frames may differ in size, so size and hit box are taken over at the start of each one.
  // SetHitBox leaves the box unscaled, which is why ScaleHitRects follows it.
  if (m_nStepCount == 0) {
    m_nBaseSpriteW = m_nBaseWidth = f.m_nWidth;
    m_nBaseSpriteH = m_nBaseHeight = f.m_nHeight;
    m_nSpriteW = m_nWidth = scale * f.m_nWidth;
    m_nSpriteH = m_nHeight = scale * f.m_nHeight;
    SetHitBox(0, 0, f.m_nWidth, f.m_nHeight);
    ScaleHitRects(scale);
  }

  const double sx = PlayScrollX().m_dPos, sy = PlayScrollY().m_dPos;
  const int l = owner->m_rcScreen[0], t = owner->m_rcScreen[1];
  const int r = owner->m_rcScreen[2], b = owner->m_rcScreen[3];
  const int ow = r - l + 1, oh = b - t + 1;
  const int w = m_nWidth, h = m_nHeight;
  double x = 0, y = 0;
  // Position 0 is in front of the owner, 1 behind, 2 above, and other values below. Behind is
  // handled by turning the swing round and going on as in front. With an owner covering 100 to 131
  // across and 200 to 231 down, a 16 x 16 frame in front on the right goes to x = 132 and y = 200
  // + 16 - 8 = 208.
  switch (f.m_nPos) {
    case 1:
      m_nDir = m_nDir ? 0 : 1;
      [[fallthrough]];
    case 0:
      x = m_nDir ? r + 1 : l - w;
      y = t + (oh >> 1) - (h >> 1);
      break;
    case 2:
      x = l + (ow >> 1) - (w >> 1);
      y = t - h;
      break;
    default:
      x = l + (ow >> 1) - (w >> 1);
      y = b + 1;
      break;
  }
  // The owner's rectangle is in screen coordinates; adding the camera position turns the result
  // back into world pixels.
  x += sx;
  y += sy;
  // The offsets are drawn up for the owner facing 0 and can be mirrored when it faces 1. The
  // owner's direction decides, since m_nDir may have been turned above. An offset of 4 at scale 2
  // with its mirror flag set moves the swing by -8.
  if (owner->m_nDir == 1) {
    x += SwordMirrorX(f) ? -scale * SwordDx(f) : scale * SwordDx(f);
    y += SwordMirrorY(f) ? -scale * SwordDy(f) : scale * SwordDy(f);
  } else {
    x += scale * SwordDx(f);
    y += scale * SwordDy(f);
  }
  m_dX = x;
  m_dY = y;
  CheckStageEdge();
  KeepInStageY(2);
  ++m_nStepCount;

  // The count has to pass the limit, not just reach it: a time of 2 with 5 sub-steps gives 60, and
  // the next frame follows after the 61st sub-step. A time of 0 still shows the frame for one
  // sub-step.
  if (m_nStepCount <= f.m_nTime * 6 * StageData.m_nSubSteps) return 0;
  m_nStepCount = 0;
  if (++m_nSwordFrame >= static_cast<int>(type->m_vFrame.size())) return 1;
  return 0;
}

// Tells whether the shot touches a block that is solid for its team. A shot up to 32 pixels wide
// spans at most two columns, so the four corner cells kept by the movement code are tested. A
// wider one is sampled every 32 pixels and at its last pixel, for example at 0, 32 and 47 for a
// width of 48, so no column between is missed.
int cShot::HitBlocks() {
  if (ShotPassBlocks(m_Data) == 1) return 0;
  if (m_nWidth > 32) {
    // Cells outside the map read as empty (MapCellAt), as in tile collision.
    const int left = DtoI(m_dX), top = DtoI(m_dY);
    const int w = m_nWidth, h = m_nHeight;
    for (int oy = 0;; oy += 32) {
      const int dy = std::min(oy, h - 1);
      for (int ox = 0;; ox += 32) {
        const int dx = std::min(ox, w - 1);
        if (MapCellAt((left + dx) >> 5, (top + dy) >> 5).GetHitKind(m_nTeam)) return 1;
        if (dx >= w - 1) break;
      }
      if (dy >= h - 1) break;
    }
    return 0;
  }
  if (MapCellAt(m_nCellLeft, m_nCellTop).GetHitKind(m_nTeam)) return 1;
  if (MapCellAt(m_nCellLeft, m_nCellBottom).GetHitKind(m_nTeam)) return 1;
  if (MapCellAt(m_nCellRight, m_nCellTop).GetHitKind(m_nTeam)) return 1;
  if (MapCellAt(m_nCellRight, m_nCellBottom).GetHitKind(m_nTeam)) return 1;
  return 0;
}

// ---------------------------------------------------------------------------
// Drawing

int SelectTwinSheet(int nIndex, int bFlag) {
  // A sheet and its twin lie 18 entries apart, and the flag says which of them is preferred; the
  // other is taken when the preferred one has no surface. Sheet 21 with the flag set gives 39, or
  // 21 if 39 is empty. Without DirectDraw, or with an index whose twin would fall outside the
  // table, the index comes back unchanged.
  if (!DDIsDirectDraw()) return nIndex;
  if (nIndex < 0 || nIndex + 18 >= kSurfaceCount) return nIndex;
  if (!bFlag) return Surfaces[nIndex].lpDDraw ? nIndex : nIndex + 18;
  return Surfaces[nIndex + 18].lpDDraw ? nIndex + 18 : nIndex;
}

void cShot::Draw(DDSURFACEDATA* target, int bNoAdvance) {
  if (ShotHidden(m_Data)) return;
  const int scale = ShotScale(m_Data);
  const bool stretchTwin = scale > 1 && !VideoStretch();
  if (m_bIsShot) {
    // Update moves the animation on, GetValue only reads it. Drawing a frozen picture again
    // therefore shows the same frame.
    const int frame = bNoAdvance ? m_Anim.GetValue() : m_Anim.Update();
    const int sheet = SelectTwinSheet(kShotSheet + m_nDir, stretchTwin ? 1 : 0);
    const int g = m_nGraphic;
    // The sheet holds 30 graphics per column, each two frames of 16 pixels wide. Graphic 31 in
    // frame 1 is read from x = (1 + 2) * 16 = 48 and y = 16.
    const int sx = (frame + (g / 30) * 2) * 16, sy = (g % 30) * 16;
    if (scale <= 1)
      DDBlt(target, m_rcScreen[0], m_rcScreen[1], m_nBaseSpriteW, m_nBaseSpriteH, &Surfaces[sheet], sx, sy,
            DDBLT_TRANS);
    else
      DDStretchBlt(target, m_rcScreen[0], m_rcScreen[1], m_nSpriteW, m_nSpriteH, &Surfaces[sheet], sx, sy, 16, 16,
                   DDBLT_TRANS);
    return;
  }
  const cSwordTypeDef* type = SwordTypeOf(m_Data);
  if (!type) return;
  const cSwordFrame& f = type->m_vFrame.At(m_nSwordFrame);
  // Each sword type has four surfaces: two directions, and the same two again as twins. Type 3 in
  // direction 1 with the twin gives 15. An index outside the table draws nothing.
  const int index = SwordType(m_Data) * 4 + m_nDir + (stretchTwin ? 2 : 0);
  if (index < 0 || index >= static_cast<int>(SurfSword.size())) return;
  DDSURFACEDATA* src = &SurfSword.At(index);
  if (scale <= 1)
    DDBlt(target, m_rcScreen[0], m_rcScreen[1], f.m_nWidth, f.m_nHeight, src, f.m_nSrcX, f.m_nSrcY, DDBLT_TRANS);
  else
    DDStretchBlt(target, m_rcScreen[0], m_rcScreen[1], m_nSpriteW, m_nSpriteH, src, f.m_nSrcX, f.m_nSrcY,
                 f.m_nWidth, f.m_nHeight, DDBLT_TRANS);
}

// ---------------------------------------------------------------------------
// The scene's shot passes

void cSceneStage::StepShots(int k) {
  // The order within a sub-step matters: Step may end the shot before it moves, gravity and MoveY
  // come before MoveX, and the blocks are tested at the final position. EraseShot returns the next
  // shot, so the loop advances by itself only for those that stay.
  for (auto it = m_lShot.begin(); it != m_lShot.end();) {
    cShot& s = *it;
    if (s.Step()) {
      it = ::EraseShot(m_lShot, it);
      continue;
    }
    s.AddGravity();
    s.MoveY();
    s.MoveX();
    // The area test is made in sub-step 1 alone. Shots of stage characters use area 4, those of
    // the hero area 3.
    if (k == 1 && ShotDeleteOutside(s.m_Data) &&
        s.IsOutsideArea(StageData.m_vArea[s.m_bStageChara ? 4 : 3])) {
      it = ::EraseShot(m_lShot, it);
      continue;
    }
    if (s.HitBlocks()) {
      it = ::EraseShot(m_lShot, it);
      continue;
    }
    ++it;
  }
}

void cSceneStage::DrawShots(DDSURFACEDATA* target, int nLayer, int nLayers) {
  // Shots animate only in the advancing draw of play.
  const int bFreeze = m_bDrawLatch ? 0 : 1;
  for (cShot& s : m_lShot) {
    // With a single layer the depth is ignored and the shots are drawn in list order. Otherwise
    // depths above 7 count as 7, so a shot of depth 9 appears in layer 7.
    if (nLayers != 1 && std::min<int>(ShotZ(s.m_Data), 7) != nLayer) continue;
    if (!s.IsOnScreen()) continue;
    // Draw takes its position from the screen rectangle, so this must come first. A shot off
    // screen is skipped before Draw, and its animation stands still meanwhile.
    s.UpdateScreenRect();
    s.Draw(target, bFreeze);
  }
}

std::list<cShot>::iterator cSceneStage::EraseShot(std::list<cShot>::iterator it) { return ::EraseShot(m_lShot, it); }
