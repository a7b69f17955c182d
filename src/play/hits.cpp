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
#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>
#include <vector>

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

using CharaNode = std::list<cChara*>::iterator;

// Any hit that started flows since the indexes were built: flows move,
// summon and change characters, so the indexes are rebuilt before they are
// read again.
unsigned gHitGeneration = 0;

}  // namespace

// Lists shorter than this are walked plainly: sorting would cost more than
// it saves.
int gHitSweepMin = 12;

namespace {

// A team list's hit boxes sorted by their left edges, each with its place in
// the list and its node. A query gives the nodes whose boxes can meet a
// rectangle, in list order: exactly those the plain walk would find meeting
// it, as the walk tests the same closed intervals on the same numbers.
class cBoxIndex {
 public:
  explicit cBoxIndex(cHitBox cChara::*box) : m_box(box) {}

  bool Fresh() const { return m_built && m_generation == gHitGeneration; }

  void Build(std::list<cChara*>& list) {
    m_entries.clear();
    m_always.clear();
    m_maxWidth = 0;
    size_t ord = 0;
    for (auto it = list.begin(); it != list.end(); ++it, ++ord) {
      const cHitBox& b = (*it)->*m_box;
      if (!std::isfinite(b.dLeft) || !std::isfinite(b.dRight) || !std::isfinite(b.dTop) || !std::isfinite(b.dBottom)) {
        m_always.push_back({0, 0, 0, 0, ord, it});  // left to the full test
        continue;
      }
      m_entries.push_back({b.dLeft, b.dTop, b.dRight, b.dBottom, ord, it});
      m_maxWidth = std::max(m_maxWidth, b.dRight - b.dLeft);
    }
    std::sort(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) {
      return a.l < b.l || (a.l == b.l && a.ord < b.ord);
    });
    m_built = true;
    m_generation = gHitGeneration;
  }

  void Query(const double* r, std::vector<std::pair<size_t, CharaNode>>& out) const {
    out.clear();
    for (const Entry& e : m_always) out.emplace_back(e.ord, e.it);
    if (std::isfinite(r[0]) && std::isfinite(r[1]) && std::isfinite(r[2]) && std::isfinite(r[3])) {
      // Only a box whose left edge lies within the widest box's width of the
      // rectangle can reach it.
      const double from = r[0] - m_maxWidth;
      auto it = std::lower_bound(m_entries.begin(), m_entries.end(), from,
                                 [](const Entry& e, double x) { return e.l < x; });
      for (; it != m_entries.end() && it->l <= r[2]; ++it)
        if (it->r >= r[0] && it->t <= r[3] && it->b >= r[1]) out.emplace_back(it->ord, it->it);
    } else {
      for (const Entry& e : m_entries) out.emplace_back(e.ord, e.it);
    }
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  }

 private:
  struct Entry {
    double l, t, r, b;
    size_t ord;
    CharaNode it;
  };
  cHitBox cChara::*m_box;
  std::vector<Entry> m_entries;
  std::vector<Entry> m_always;
  double m_maxWidth = 0;
  bool m_built = false;
  unsigned m_generation = 0;
};

// The characters of a team list that one rectangle meets, in list order:
// through the index while nothing has changed, and from the first hit that
// started flows on by the plain walk of the rest of the list (a character
// summoned meanwhile is met too). `stop` ends the walk early.
template <class Meet, class Stop>
int VisitCharas(std::list<cChara*>& list, cBoxIndex& index, const double* rect, Meet meet, Stop stop) {
  bool acted = false;
  if (static_cast<int>(list.size()) >= gHitSweepMin) {
    if (!index.Fresh()) index.Build(list);
    std::vector<std::pair<size_t, CharaNode>> found;
    index.Query(rect, found);
    for (const auto& c : found) {
      if (stop()) return 0;
      const int r = meet(c.second, acted);
      if (acted) ++gHitGeneration;
      if (r != 0) return r;
      if (acted) {
        for (auto it = std::next(c.second); it != list.end() && !stop(); ++it) {
          bool more = false;
          const int r2 = meet(it, more);
          if (more) ++gHitGeneration;
          if (r2 != 0) return r2;
        }
        return 0;
      }
    }
    return 0;
  }
  for (auto it = list.begin(); it != list.end() && !stop(); ++it) {
    const int r = meet(it, acted);
    if (acted) ++gHitGeneration;
    acted = false;
    if (r != 0) return r;
  }
  return 0;
}

}  // namespace

namespace {

// Each reports through `acted` that it went past the tests and started
// flows (which may move, add or summon characters).
int ShotMeetsChara(cSceneStage& sc, cShot& s, cChara& t, bool& remove, bool& acted);
int BodiesMeet(cSceneStage& sc, cChara& u, cChara& v, bool& acted);

int HitPass(cSceneStage& sc) {
  // The sweep indexes of the team lists: by the boxes shots meet and by the
  // bodies' boxes. Any hit that starts flows makes every index stale.
  std::vector<cBoxIndex> shotIndex(kTeams, cBoxIndex(&cChara::m_HitShot));
  std::vector<cBoxIndex> bodyIndex(kTeams, cBoxIndex(&cChara::m_HitChara));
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
          auto meet = [&](CharaNode tit, bool& acted) { return ShotMeetsChara(sc, s, **tit, remove, acted); };
          const int hit = VisitCharas(targets, shotIndex[static_cast<size_t>(j)], s.m_HitRect, meet,
                                      [&s] { return s.m_bDisabled != 0; });
          if (hit != 0) return hit;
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
        cChara& u = **uit;
        const double box[4] = {u.m_HitChara.dLeft, u.m_HitChara.dTop, u.m_HitChara.dRight, u.m_HitChara.dBottom};
        auto meet = [&](CharaNode vit, bool& acted) { return BodiesMeet(sc, u, **vit, acted); };
        const int hit = VisitCharas(vs, bodyIndex[static_cast<size_t>(j)], box, meet, [] { return false; });
        if (hit != 0) return hit;
      }
    }
  }

  // Shots against shots. Every clash needs a flag on one side, and no shot
  // is added in this phase: a team without a clashing shot meets only the
  // clashing shots of the other.
  bool anyClash[kTeams] = {};
  for (int t = 0; t < teams; ++t)
    for (const cShot* p : sc.m_vTeamShot[static_cast<size_t>(t)]) anyClash[t] = anyClash[t] || ShotClash(p->m_Data) != 0;
  for (int i = 0; i < teams; ++i) {
    for (int j = i + 1; j < teams; ++j) {
      if (!anyClash[i] && !anyClash[j]) continue;
      std::list<cShot*>& as = sc.m_vTeamShot[static_cast<size_t>(i)];
      std::list<cShot*>& bs = sc.m_vTeamShot[static_cast<size_t>(j)];
      for (auto ait = as.begin(); ait != as.end();) {
        cShot& a = **ait;
        if (!ShotClash(a.m_Data) && !anyClash[j]) {
          ++ait;
          continue;
        }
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

int ShotMeetsChara(cSceneStage& sc, cShot& s, cChara& t, bool& remove, bool& acted) {
  if (StageData.m_bHitOnScreenOnly && !t.m_bOnScreen) return 0;
  if (!t.m_bActive || t.m_bDead || t.m_Def.m_nInvincible == 2) return 0;
  const cHitBox& box = t.m_HitShot;
  if (!Overlap(box.dLeft, box.dTop, box.dRight, box.dBottom, s.m_HitRect[0], s.m_HitRect[1], s.m_HitRect[2],
               s.m_HitRect[3]))
    return 0;
  if (s.HasHit(t.m_nSerial)) return 0;
  const bool harmful = Harmful(s);
  if (harmful && t.IsInvincible()) return 0;

  acted = true;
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

int BodiesMeet(cSceneStage& sc, cChara& u, cChara& v, bool& acted) {
  const bool onScreenOnly = StageData.m_bHitOnScreenOnly != 0;
  auto takesPart = [onScreenOnly](const cChara& c) {
    return (!onScreenOnly || c.m_bOnScreen) && !c.m_Def.m_bBlockChara && c.m_bActive && !c.m_bDead;
  };
  if (!takesPart(u) || !takesPart(v) || !BoxesMeet(u.m_HitChara, v.m_HitChara)) return 0;

  const bool uHurt = !u.IsInvincibleTo(v.m_nSerial);
  const bool vHurt = !v.IsInvincibleTo(u.m_nSerial);
  if (uHurt || vHurt) acted = true;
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
