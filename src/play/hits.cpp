// The hit pass of a movement sub-step: shots against the characters of the
// other teams (on the scheduled sub-steps), then bodies against bodies and
// shots against shots of every pair of teams.
//
// The flows a hit starts can fire shots, summon characters or vanish shots,
// and a death runs the dying character's flows at once, so every list walked
// here may grow or lose nodes meanwhile: the lists are node-stable, a shot is
// erased only through an iterator that has already moved past it, and end()
// is read afresh on every step. A shot vanished during the pass is only
// disabled and goes at the end.
#include <iterator>

#include "app/app_init.h"
#include "app/main_window.h"
#include "core/containers.h"
#include "flow/flow_run.h"
#include "flow/move_fields.h"
#include "play/chara.h"
#include "play/item_obj.h"
#include "play/scene_stage.h"
#include "play/shot.h"
#include "play/stage_lists.h"
#include "records/palette_data.h"
#include "records/palette_ref.h"
#include "records/stage_data.h"
#include "records/system_data.h"
#include "records/system_switches.h"

namespace {

constexpr int kTeams = 8;

// Closed intervals on both axes: touching edges count.
bool Overlap(double l1, double t1, double r1, double b1, double l2, double t2, double r2, double b2) {
  return l1 <= r2 && r1 >= l2 && t1 <= b2 && b1 >= t2;
}

bool BoxesMeet(const cHitBox& a, const cHitBox& b) {
  return Overlap(a.dLeft, a.dTop, a.dRight, a.dBottom, b.dLeft, b.dTop, b.dRight, b.dBottom);
}

bool Harmful(const cShot& s) {
  return ShotPower(s.m_Data) != 0 || ShotImpact(s.m_Data) != 0 || ShotItemKind(s.m_Data) != 0;
}

const cItemDef* ShotItem(const cShot& s) {
  if (ShotItemKind(s.m_Data) == 0) return nullptr;
  const cPaletteLists stage{&StageData.m_vPalBlocks, &StageData.m_vPalCharas, &StageData.m_vPalItems};
  return GetItemData(CommonPalette.Lists(), stage, ShotItemKind(s.m_Data), ShotItemIndex(s.m_Data));
}

// The touch trigger of a body hit: an attacker that attacks for its parent
// lets the parent feel the touch and hear of it.
void TouchTrigger(cChara& hurt, cChara& attacker) {
  if (attacker.m_lpParent && attacker.m_bAttackForParent) {
    cChara* parent = attacker.m_lpParent;
    hurt.StartFlowsByTrigger(kTrigTouchChara, parent, 0);
    parent->StartFlowsByTrigger(kTrigAttackHit, &hurt, attacker.m_nParentFlowId);
  } else {
    hurt.StartFlowsByTrigger(kTrigTouchChara, &attacker, 0);
  }
}

// The in-hit-check flag for the length of the pass, cleared on every way out.
class cHitCheckFlag {
 public:
  explicit cHitCheckFlag(int& flag) : m_flag(flag) { m_flag = 1; }
  ~cHitCheckFlag() { m_flag = 0; }
  cHitCheckFlag(const cHitCheckFlag&) = delete;
  cHitCheckFlag& operator=(const cHitCheckFlag&) = delete;

 private:
  int& m_flag;
};

// The list node of a shot of the scene's shot list.
std::list<cShot>::iterator NodeOf(std::list<cShot>& list, const cShot* s) {
  for (auto it = list.begin(); it != list.end(); ++it)
    if (&*it == s) return it;
  return list.end();
}

int HitPass(cSceneStage& sc);

}  // namespace

int cSceneStage::CheckHits() {
  int r = 0;
  {
    cHitCheckFlag flag(m_bInHitCheck);
    r = HitPass(*this);
  }
  // Shots vanished during the pass go now, also when a defeat ended it.
  for (auto it = m_lShot.begin(); it != m_lShot.end();) {
    if (it->m_bDisabled) it = EraseShot(it);
    else ++it;
  }
  return r;
}

namespace {

int ShotMeetsChara(cSceneStage& sc, cShot& s, cChara& t, bool& remove);
int BodiesMeet(cSceneStage& sc, cChara& u, cChara& v);

int HitPass(cSceneStage& sc) {
  const bool onScreenOnly = StageData.m_bHitOnScreenOnly != 0;
  const int teams = std::min<int>(kTeams, static_cast<int>(std::min(sc.m_vTeamChara.size(), sc.m_vTeamShot.size())));

  // Shots against characters, on the scheduled sub-steps only.
  bool shotsMeet = true;
  if (StageData.m_nHitChecks != 0) {
    const int k = sc.m_nSubStep - 1;
    int on = 0;
    if (k >= 0 && static_cast<size_t>(k) < sc.m_vHitSchedule.size()) {
      on = sc.m_vHitSchedule[static_cast<size_t>(k)];
    } else {
      ReportBadIndex('V', k, static_cast<int>(sc.m_vHitSchedule.size()), static_cast<int>(sizeof(int)));
      on = sc.m_vHitSchedule.empty() ? 0 : sc.m_vHitSchedule.front();
    }
    shotsMeet = on != 0;
  }
  if (shotsMeet) {
    for (int i = 0; i < teams; ++i) {
      for (int j = 0; j < teams; ++j) {
        if (i == j) continue;
        std::list<cShot*>& shots = sc.m_vTeamShot[static_cast<size_t>(i)];
        for (auto sit = shots.begin(); sit != shots.end();) {
          cShot& s = **sit;
          if (s.m_bDisabled || (onScreenOnly && !s.IsOnScreen())) {
            ++sit;
            continue;
          }
          bool remove = false;
          std::list<cChara*>& targets = sc.m_vTeamChara[static_cast<size_t>(j)];
          for (auto tit = targets.begin(); tit != targets.end() && !s.m_bDisabled; ++tit) {
            const int hit = ShotMeetsChara(sc, s, **tit, remove);
            if (hit != 0) return hit;
          }
          if (remove && !s.m_bDisabled) {
            const auto next = std::next(sit);
            const auto node = NodeOf(sc.m_lShot, &s);
            if (node != sc.m_lShot.end()) sc.EraseShot(node);
            sit = next;
          } else {
            ++sit;
          }
        }
      }
    }
  }

  // Shots vanished so far.
  for (auto it = sc.m_lShot.begin(); it != sc.m_lShot.end();) {
    if (it->m_bDisabled) it = sc.EraseShot(it);
    else ++it;
  }

  // Bodies against bodies.
  for (int i = 0; i < teams; ++i) {
    for (int j = i + 1; j < teams; ++j) {
      std::list<cChara*>& us = sc.m_vTeamChara[static_cast<size_t>(i)];
      std::list<cChara*>& vs = sc.m_vTeamChara[static_cast<size_t>(j)];
      for (auto uit = us.begin(); uit != us.end(); ++uit) {
        for (auto vit = vs.begin(); vit != vs.end(); ++vit) {
          const int hit = BodiesMeet(sc, **uit, **vit);
          if (hit != 0) return hit;
        }
      }
    }
  }

  // Shots against shots.
  for (int i = 0; i < teams; ++i) {
    for (int j = i + 1; j < teams; ++j) {
      std::list<cShot*>& as = sc.m_vTeamShot[static_cast<size_t>(i)];
      std::list<cShot*>& bs = sc.m_vTeamShot[static_cast<size_t>(j)];
      for (auto ait = as.begin(); ait != as.end();) {
        cShot& a = **ait;
        bool destroyA = false;
        for (auto bit = bs.begin(); bit != bs.end();) {
          cShot& b = **bit;
          const int ca = ShotClash(a.m_Data), cb = ShotClash(b.m_Data);
          if (a.m_bDisabled || b.m_bDisabled || (!ca && !cb) ||
              !Overlap(a.m_dX, a.m_dY, a.m_dRight, a.m_dBottom, b.m_dX, b.m_dY, b.m_dRight, b.m_dBottom)) {
            ++bit;
            continue;
          }
          bool destroyB = false;
          if (ca && cb) {
            const int sa = ShotClashStrength(a.m_Data), sb = ShotClashStrength(b.m_Data);
            destroyA = destroyA || sa <= sb;
            destroyB = sb <= sa;
          } else if (ca) {
            destroyA = true;
          } else {
            destroyB = true;
          }
          if (destroyB) {
            const auto next = std::next(bit);
            const auto node = NodeOf(sc.m_lShot, &b);
            if (node != sc.m_lShot.end()) sc.EraseShot(node);
            bit = next;
          } else {
            ++bit;
          }
        }
        if (destroyA) {
          const auto next = std::next(ait);
          const auto node = NodeOf(sc.m_lShot, &a);
          if (node != sc.m_lShot.end()) sc.EraseShot(node);
          ait = next;
        } else {
          ++ait;
        }
      }
    }
  }
  return 0;
}

int ShotMeetsChara(cSceneStage& sc, cShot& s, cChara& t, bool& remove) {
  if (StageData.m_bHitOnScreenOnly && !t.m_bOnScreen) return 0;
  if (!t.m_bActive || t.m_bDead || t.m_Def.m_nInvincible == 2) return 0;
  const cHitBox& box = t.m_HitShot;
  if (!Overlap(box.dLeft, box.dTop, box.dRight, box.dBottom, s.m_HitRect[0], s.m_HitRect[1], s.m_HitRect[2],
               s.m_HitRect[3]))
    return 0;
  if (s.HasHit(t.m_nSerial)) return 0;
  const bool harmful = Harmful(s);
  if (harmful && t.IsInvincible()) return 0;

  t.StartFlowsByTrigger(kTrigShotHit, s.m_lpOwner, 0);
  if (s.m_lpOwner && s.m_bOwnerTrigger) s.m_lpOwner->StartFlowsByTrigger(kTrigAttackHit, &t, s.m_nTriggerArg);

  const bool harmlessMiss = HarmlessShotsMiss(SystemData);
  if (harmful || !harmlessMiss) {
    const int defeated = t.TakeShotDamage(s);
    t.TriggerShotHitFlows(s);
    if (defeated == 1) {
      if (t.m_bStageChara) RequestSound(9);
      const int r = sc.KillChara(t);
      if (r == 1 || r == 2) return r;
    } else {
      RequestSound(7);
      if (harmful || harmlessMiss) t.StartInvincible();
    }
  }

  if (!s.m_bIsShot) {
    s.AddHit(t.m_nSerial);  // a swing hits each character once
  } else {
    const int pass = t.m_Def.m_bBlockChara ? ShotPassBlockCharas(s.m_Data) : ShotPassCharas(s.m_Data);
    if (pass == 1) s.AddHit(t.m_nSerial);
    else remove = true;
  }

  if (const cItemDef* item = ShotItem(s)) {
    if (cHero* hero = HeroTakingItems()) {
      const int r = GiveItemAtOnce(*hero, *item);
      if (r != 0) return r;
    }
  }
  return 0;
}

int BodiesMeet(cSceneStage& sc, cChara& u, cChara& v) {
  const bool onScreenOnly = StageData.m_bHitOnScreenOnly != 0;
  auto takesPart = [onScreenOnly](const cChara& c) {
    return (!onScreenOnly || c.m_bOnScreen) && !c.m_Def.m_bBlockChara && c.m_bActive && !c.m_bDead;
  };
  if (!takesPart(u) || !takesPart(v) || !BoxesMeet(u.m_HitChara, v.m_HitChara)) return 0;

  const bool uHurt = !u.IsInvincibleTo(v.m_nSerial);
  const bool vHurt = !v.IsInvincibleTo(u.m_nSerial);
  if (uHurt) TouchTrigger(u, v);
  if (vHurt) TouchTrigger(v, u);

  const bool uTakes = uHurt && (v.m_Def.m_nBodyPower != 0 || v.m_Def.m_nBodyImpact != 0);
  const bool vTakes = vHurt && (u.m_Def.m_nBodyPower != 0 || u.m_Def.m_nBodyImpact != 0);
  const bool atOnce = BodyHitFlowsAtOnce(SystemData);
  int du = 0, dv = 0;
  if (uTakes) {
    du = u.TakeBodyDamage(v);
    if (atOnce) u.TriggerBodyHitFlows(v);
  }
  if (vTakes) {
    dv = v.TakeBodyDamage(u);
    if (atOnce) v.TriggerBodyHitFlows(u);
  }
  if (!atOnce) {
    if (uTakes) u.TriggerBodyHitFlows(v);
    if (vTakes) v.TriggerBodyHitFlows(u);
  }
  if (!uTakes && !vTakes) return 0;

  RequestSound(7);
  auto settle = [&sc](cChara& hurt, int defeated, const cChara& by) {
    if (defeated) {
      if (hurt.m_bStageChara) RequestSound(9);
      return sc.KillChara(hurt);
    }
    hurt.StartInvincibleFrom(by.m_nSerial);
    return 0;
  };
  if (uTakes) {
    const int r = settle(u, du, v);
    if (r == 1 || r == 2) return r;
  }
  if (vTakes) {
    const int r = settle(v, dv, u);
    if (r == 1 || r == 2) return r;
  }
  return 0;
}

}  // namespace
