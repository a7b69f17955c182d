// What a hit does to a character: invincibility after it, damage less
// defence, the hit effect, the knock-back, the damage and impact triggers of
// both sides, the death with its score, drop item and death effect, and the
// removal of every link to the dead.
#include <algorithm>
#include <cstdint>

#include "app/main_window.h"
#include "core/containers.h"
#include "flow/flow_run.h"
#include "flow/move_fields.h"
#include "play/chara.h"
#include "play/effect.h"
#include "play/scene_stage.h"
#include "play/shot.h"
#include "play/stage_lists.h"
#include "records/save_data.h"
#include "records/stage_data.h"

namespace {

constexpr int64_t kMaxDamage = 999999;
constexpr int64_t kMaxScore = 999999;

// Attack power less defence, in 64 bits so that neither can overflow the
// sum. A power of 0 or less is not reduced: a negative power heals.
int DamageOf(int nPower, int nDefence) {
  int64_t a = nPower;
  if (a > 0) a = std::clamp<int64_t>(a - nDefence, 0, kMaxDamage);
  return static_cast<int>(a);
}

// A hit box as the {left, top, right, bottom} the effect placement reads.
void BoxRect(const cHitBox& b, double* out) {
  out[0] = b.dLeft;
  out[1] = b.dTop;
  out[2] = b.dRight;
  out[3] = b.dBottom;
}

void AddHitEffect(int nEffect, const double* victim, const double* attacker, int nScale) {
  if (nEffect == 0 || !lpPlayScene) return;
  lpPlayScene->m_Effects.emplace_back(nEffect, victim, attacker, nScale);
}

}  // namespace

cHero* HeroTakingItems() {
  if (!Players.empty()) return &Players.front();
  ReportBadIndex('V', 0, 0, static_cast<int>(sizeof(cHero)));
  return nullptr;
}

namespace {

int InvincibleFrames(const cChara& c) { return c.m_bStageChara ? StageData.m_nCharaInv : StageData.m_nHeroInv; }

int PerAttackerFrames(const cChara& c) {
  return c.m_bStageChara ? StageData.m_nCharaPerAttackerInv : StageData.m_nHeroPerAttackerInv;
}

}  // namespace

void cChara::StartInvincible() { m_nInvincible = StageData.m_nSubSteps * InvincibleFrames(*this); }

void cChara::StartInvincibleFrom(int nSerial) {
  StartInvincible();
  m_lInvincibleFrom.push_back(InvincibleFrom{nSerial, StageData.m_nSubSteps * PerAttackerFrames(*this)});
}

void cChara::TickInvincible() {
  if (m_nInvincible > 0) --m_nInvincible;
  for (auto it = m_lInvincibleFrom.begin(); it != m_lInvincibleFrom.end();) {
    if (--it->nLeft <= 0) it = m_lInvincibleFrom.erase(it);
    else ++it;
  }
}

int cChara::IsInvincible() const { return m_nInvincible > 0 ? 1 : 0; }

int cChara::IsInvincibleTo(int nSerial) const {
  if (m_nInvincible > 0) return 1;
  for (const InvincibleFrom& e : m_lInvincibleFrom)
    if (e.nSerial == nSerial) return 1;
  return 0;
}

void cChara::ApplyBodyImpact(const cChara& attacker) {
  double dy = attacker.m_dSpeedY;
  // A walker pushes sideways only, unless it has been falling for eight
  // frames or more.
  if (attacker.m_Def.m_nFlight == 0 && attacker.m_dSpeedY < 8 * StageData.m_dSubSteps * StageData.m_dGravityStep)
    dy = 0;
  ApplyImpact(attacker.m_Def.m_nBodyImpact, attacker.m_dSpeedX, dy);
}

void cChara::ApplyShotImpact(const cShot& shot) {
  const int8_t impact = ShotImpact(shot.m_Data);
  // A sword swing has no motion of its own: it pushes the way it faces.
  if (shot.m_bIsShot) ApplyImpact(impact, shot.m_dSpeedX, shot.m_dSpeedY);
  else ApplyImpact(impact, shot.m_nDir == 1 ? 1.0 : -1.0, 0);
}

int cChara::TakeBodyDamage(cChara& attacker) {
  const int a = DamageOf(attacker.m_Def.m_nBodyPower, m_Def.m_nDefence);
  const int r = ChangeHP(-a, 0, 1);
  const uint16_t fx = static_cast<uint16_t>(attacker.m_Def.m_nHitFx);
  if (fx != 0) {
    double mine[4], theirs[4];
    BoxRect(m_HitChara, mine);
    BoxRect(attacker.m_HitChara, theirs);
    AddHitEffect(fx, mine, theirs, CharaScale(attacker.m_Def));
  }
  ApplyBodyImpact(attacker);
  return r;
}

int cChara::TakeShotDamage(cShot& shot) {
  const int a = DamageOf(ShotPower(shot.m_Data), m_Def.m_nDefence);
  const int r = ChangeHP(-a, 0, 1);
  const uint16_t fx = static_cast<uint16_t>(ShotEffect(shot.m_Data));
  if (fx != 0) {
    double mine[4];
    BoxRect(m_HitShot, mine);
    const int s = ShotScale(shot.m_Data) < 1 ? 1 : ShotScale(shot.m_Data);
    AddHitEffect(fx, mine, shot.m_HitRect, s);
  }
  ApplyShotImpact(shot);
  return r;
}

void cChara::TriggerBodyHitFlows(cChara& attacker) {
  cChara* parent = attacker.m_bAttackForParent ? attacker.m_lpParent : nullptr;
  auto raise = [&](int nVictim, int nParent) {
    if (parent) {
      StartFlowsByTrigger(nVictim, parent, 0);
      parent->StartFlowsByTrigger(nParent, this, attacker.m_nParentFlowId);
    } else {
      StartFlowsByTrigger(nVictim, &attacker, 0);
    }
  };
  if (attacker.m_Def.m_nBodyPower != 0) raise(kTrigDamaged, kTrigAttackDamage);
  if (attacker.m_Def.m_nBodyImpact != 0) raise(kTrigImpacted, kTrigAttackImpact);
}

void cChara::TriggerShotHitFlows(cShot& shot) {
  auto raise = [&](int nVictim, int nOwner) {
    StartFlowsByTrigger(nVictim, shot.m_lpOwner, 0);
    if (shot.m_lpOwner && shot.m_bOwnerTrigger) shot.m_lpOwner->StartFlowsByTrigger(nOwner, this, shot.m_nTriggerArg);
  };
  if (ShotPower(shot.m_Data) != 0) raise(kTrigDamaged, kTrigAttackDamage);
  if (ShotImpact(shot.m_Data) != 0) raise(kTrigImpacted, kTrigAttackImpact);
}

int cChara::Die() {
  StartFlowsOnTrigger(kTrigDeath);
  Act(1);
  const int64_t score = static_cast<int64_t>(SaveData.m_nScore) + m_Def.m_nScore;
  SaveData.m_nScore = static_cast<int32_t>(std::clamp<int64_t>(score, 0, kMaxScore));
  int itemResult = 0;
  if (cItemObj* item = GetDropItem())
    if (cHero* hero = HeroTakingItems()) itemResult = ApplyItem(item, *hero);
  // A defeat that ends the stage leaves the character as it is: the stage
  // result screen may still show it.
  if ((lpPlayScene && lpPlayScene->m_nResult == 1) || itemResult == 1) return 1;
  UnlinkAll();
  m_bDead = 1;
  m_FxRun.Start(m_Def.m_nDeathFx, m_Def.m_nDeathFxMode, 0);
  return 0;
}

void cChara::RemoveFlowAnimes(int nFlowSerial) {
  m_lAnimeRun.remove_if([nFlowSerial](const cAnimeRun& r) { return r.m_nFlowSerial == nFlowSerial; });
}

void cChara::PauseFlowAnimes(int nFlowSerial) {
  for (auto it = m_lAnimeRun.begin(); it != m_lAnimeRun.end();) {
    if (it->m_nFlowSerial != nFlowSerial) {
      ++it;
    } else if (it->m_nLength + it->m_nHold <= 0) {
      it = m_lAnimeRun.erase(it);  // nothing left to resume
    } else {
      it->m_bPause = 1;
      ++it;
    }
  }
}

void cChara::ResumeFlowAnimes(int nFlowSerial) {
  for (cAnimeRun& r : m_lAnimeRun)
    if (r.m_nFlowSerial == nFlowSerial) r.m_bPause = 0;
}

int cSceneStage::KillChara(cChara& chara) {
  if (!chara.m_bStageChara) return 2;
  if (chara.m_bDead) return 0;
  return chara.Die();
}

int cSceneStage::KillHero(cHero& hero) { return hero.Die(); }

void cSceneStage::TickInvincible(cChara& chara) { chara.TickInvincible(); }
