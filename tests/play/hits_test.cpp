// The hit pass: shots against the characters of other teams, bodies against
// bodies, shots against shots, with the hit schedule, the invincibility
// rules, the sounds and the early end of the pass.
#include <gtest/gtest.h>

#include <climits>
#include <unordered_set>

#include "combat_fixture.h"
#include "play/chara.h"

// The list size from which the hit check sweeps sorted boxes (hits.cpp).
extern int gHitSweepMin;

namespace play_hits_test {

using Hits = CombatStage;

int ShotsLeft(const cSceneStage& s) { return static_cast<int>(s.m_lShot.size()); }

TEST_F(Hits, AShotHurtsOtherTeamsOnlyAndIsUsedUp) {
  cStageChara& mate = Foe(3, 4, 0);
  cStageChara& foe = Foe(3, 4, 1);
  Shoot(0, CellX(3) + 8, CellY(4) + 8, 3);
  EXPECT_EQ(scene_->CheckHits(), 0);
  EXPECT_EQ(foe.m_nHP, 7);
  EXPECT_EQ(mate.m_nHP, 10);
  EXPECT_EQ(ShotsLeft(*scene_), 0);
  EXPECT_TRUE(scene_->m_vTeamShot[0].empty());
  EXPECT_EQ(gMapSounds, (std::vector<uintptr_t>{7}));
  EXPECT_EQ(scene_->m_bInHitCheck, 0);
}

TEST_F(Hits, PiercingShotsAndSwingsHitEachCharacterOnce) {
  for (int swing : {0, 1}) {
    Charas.clear();
    for (auto& t : scene_->m_vTeamChara) t.clear();
    cStageChara& a = Foe(3, 4, 1);
    cStageChara& b = Foe(3, 4, 2);
    cShot& s = Shoot(0, CellX(3) + 8, CellY(4) + 8, 1);
    s.m_bIsShot = swing ? 0 : 1;
    ShotPassCharas(s.m_Data) = 1;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(scene_->CheckHits(), 0);
    EXPECT_EQ(a.m_nHP, 9) << swing;
    EXPECT_EQ(b.m_nHP, 9) << swing;
    EXPECT_EQ(s.m_HitSerials, (std::unordered_set<int>{a.m_nSerial, b.m_nSerial}));
    scene_->m_lShot.clear();
    for (auto& t : scene_->m_vTeamShot) t.clear();
  }
}

TEST_F(Hits, ShotsMeetCharactersOnScheduledSubStepsOnly) {
  SetLevel(2, 0.4);
  StageData.m_nHitChecks = 1;
  scene_->m_vHitSchedule = cSceneStage::BuildHitSchedule(2, 1);  // {1, 0}
  cHero& h = Hero(3, 4);
  h.m_Def.m_nBodyPower = 1;
  cStageChara& foe = Foe(3, 4, 1);
  Shoot(0, CellX(3) + 8, CellY(4) + 8, 3);
  scene_->m_nSubStep = 2;
  EXPECT_EQ(scene_->CheckHits(), 0);
  EXPECT_EQ(foe.m_nHP, 9);  // the body, not the shot
  EXPECT_EQ(ShotsLeft(*scene_), 1);
  scene_->m_nSubStep = 1;
  EXPECT_EQ(scene_->CheckHits(), 0);
  EXPECT_EQ(foe.m_nHP, 6);
  EXPECT_EQ(ShotsLeft(*scene_), 0);
}

TEST_F(Hits, ShotsPassSettingTwoYetBodiesTouchIt) {
  cHero& h = Hero(3, 4);
  h.m_Def.m_nBodyPower = 2;
  cCharaDef d;
  d.m_nInvincible = 2;
  AddTriggerFlows(d, {kTrigShotHit, kTrigTouchChara});
  cStageChara& ghost = Foe(3, 4, 1, &d);
  Shoot(0, CellX(3) + 8, CellY(4) + 8, 3);
  EXPECT_EQ(scene_->CheckHits(), 0);
  EXPECT_FALSE(Started(ghost, kTrigShotHit));
  EXPECT_TRUE(Started(ghost, kTrigTouchChara));
  EXPECT_EQ(ShotsLeft(*scene_), 1);
  EXPECT_EQ(ghost.m_nHP, 10);  // invincible: the touch takes nothing
}

TEST_F(Hits, AHarmlessShotStillTouchesAnInvincibleCharacter) {
  cCharaDef d;
  AddTriggerFlows(d, {kTrigShotHit});
  cStageChara& foe = Foe(3, 4, 1, &d);
  foe.m_nInvincible = 100;
  cShot& harmful = Shoot(0, CellX(3) + 8, CellY(4) + 8, 1);
  EXPECT_EQ(scene_->CheckHits(), 0);
  EXPECT_FALSE(Started(foe, kTrigShotHit));  // a harmful shot skips it
  EXPECT_EQ(ShotsLeft(*scene_), 1);
  ShotPower(harmful.m_Data) = 0;
  EXPECT_EQ(scene_->CheckHits(), 0);
  EXPECT_TRUE(Started(foe, kTrigShotHit));
  EXPECT_EQ(ShotsLeft(*scene_), 0);
  EXPECT_EQ(foe.m_nHP, 10);
}

TEST_F(Hits, ClashingShots) {
  struct Case {
    int clashA, strengthA, clashB, strengthB;
    bool aLeft, bLeft;
  };
  const Case cases[] = {
      {1, 3, 1, 3, false, false},  // equal strengths: both go
      {1, 5, 1, 3, true, false},   // the weaker goes
      {1, 2, 1, 3, false, true},
      {1, 9, 0, 0, false, true},   // a lone clash flag: its own shot goes
      {0, 0, 1, 1, true, false},
      {0, 0, 0, 0, true, true},    // neither clashes: they fly through each other
  };
  for (const Case& k : cases) {
    cShot& a = Shoot(0, 100, 100, 0);
    cShot& b = Shoot(1, 110, 110, 0);
    ShotClash(a.m_Data) = static_cast<int8_t>(k.clashA);
    ShotClashStrength(a.m_Data) = static_cast<int8_t>(k.strengthA);
    ShotClash(b.m_Data) = static_cast<int8_t>(k.clashB);
    ShotClashStrength(b.m_Data) = static_cast<int8_t>(k.strengthB);
    EXPECT_EQ(scene_->CheckHits(), 0);
    EXPECT_EQ(scene_->m_vTeamShot[0].size(), k.aLeft ? 1u : 0u) << k.strengthA << "/" << k.strengthB;
    EXPECT_EQ(scene_->m_vTeamShot[1].size(), k.bLeft ? 1u : 0u) << k.strengthA << "/" << k.strengthB;
    EXPECT_EQ(ShotsLeft(*scene_), (k.aLeft ? 1 : 0) + (k.bLeft ? 1 : 0));
    scene_->m_lShot.clear();
    for (auto& t : scene_->m_vTeamShot) t.clear();
  }
}

TEST_F(Hits, ABodyKillSoundsTheHitThenTheDefeat) {
  cHero& h = Hero(3, 4);
  h.m_Def.m_nBodyPower = 50;
  cStageChara& foe = Foe(3, 4, 1);
  SaveData.m_nScore = 0;
  foe.m_Def.m_nScore = 30;
  EXPECT_EQ(scene_->CheckHits(), 0);
  EXPECT_EQ(gMapSounds, (std::vector<uintptr_t>{7, 9}));
  EXPECT_EQ(foe.m_bDead, 1);
  EXPECT_EQ(SaveData.m_nScore, 30);
  gMapSounds.clear();
  EXPECT_EQ(scene_->CheckHits(), 0);  // the dead touch nothing
  EXPECT_TRUE(gMapSounds.empty());
}

TEST_F(Hits, TheHerosDeathEndsThePassAtOnce) {
  cHero& h = Hero(3, 4);
  h.m_nHP = 1;
  cStageChara& shooter = Foe(8, 4, 1);
  cStageChara& later = Foe(6, 4, 1);
  Shoot(1, CellX(3) + 8, CellY(4) + 8, 5, &shooter);
  Shoot(2, CellX(6) + 8, CellY(4) + 8, 5);  // team 2 against team 1 comes later
  EXPECT_EQ(scene_->CheckHits(), 2);
  EXPECT_EQ(h.m_bDead, 0);  // the frame carries out the hero's death
  EXPECT_EQ(later.m_nHP, 10);
  EXPECT_EQ(scene_->m_bInHitCheck, 0);
}

TEST_F(Hits, TheSameBodyCannotHurtAgainWhileAnotherCan) {
  SetLevel(2, 0.4);
  StageData.m_nHeroInv = 0;
  StageData.m_nHeroPerAttackerInv = 30;  // 60 sub-steps at N = 2
  cHero& h = Hero(3, 4);
  h.m_Def.m_nMaxHP = h.m_nHP = 100;
  cStageChara& a = Foe(3, 4, 1);
  a.m_Def.m_nBodyPower = 1;
  EXPECT_EQ(scene_->CheckHits(), 0);
  EXPECT_EQ(h.m_nHP, 99);
  cStageChara& b = Foe(3, 4, 2);  // arrives a sub-step later
  b.m_Def.m_nBodyPower = 1;
  h.TickInvincible();
  EXPECT_EQ(scene_->CheckHits(), 0);
  EXPECT_EQ(h.m_nHP, 98);  // b hurts at once, a does not
  int hurtAt = 0;
  for (int step = 2; step <= 70 && hurtAt == 0; ++step) {
    h.TickInvincible();
    scene_->CheckHits();
    if (h.m_nHP < 98) hurtAt = step;
  }
  EXPECT_EQ(hurtAt, 60);  // a's period is over after 60 sub-steps
}

// A crowded field: shots and bodies of three teams, some piercing, some
// dying, some summoning nothing; the sweep over sorted boxes must meet the
// very characters the plain walk meets, in the same order.
struct Outcome {
  std::vector<int> hp, dead, shots;
  std::vector<uintptr_t> sounds;
  int score = 0;
};

class HitsSweep : public CombatStage {
 protected:
  Outcome Run(int sweepMin) {
    gHitSweepMin = sweepMin;
    scene_->m_lShot.clear();
    for (auto& t : scene_->m_vTeamShot) t.clear();
    for (auto& t : scene_->m_vTeamChara) t.clear();
    Charas.clear();
    gMapSounds.clear();
    SaveData.m_nScore = 0;
    nextSerial_ = 1;
    uint32_t seed = 12345;
    auto next = [&seed](int n) {
      seed = seed * 1103515245u + 12345u;
      return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
    };
    for (int k = 0; k < 60; ++k) {
      cStageChara& c = Foe(next(12), next(8), 1 + next(3));
      c.m_Def.m_nBodyPower = next(3);
      c.m_Def.m_nMaxHP = c.m_nHP = 1 + next(6);
      c.m_Def.m_nScore = 10;
      c.m_dX += next(20);
      c.OnMovedX();
    }
    for (int k = 0; k < 80; ++k) {
      cShot& s = Shoot(next(4), CellX(next(12)) + next(32), CellY(next(8)) + next(32), next(3));
      ShotPassCharas(s.m_Data) = static_cast<int8_t>(next(2));
    }
    Outcome o;
    for (int step = 0; step < 4; ++step) {
      scene_->CheckHits();
      for (cStageChara& c : Charas) {
        c.TickInvincible();
        if (c.m_bDead) ExpectUnreferenced(*scene_, &c);
      }
    }
    for (const cStageChara& c : Charas) {
      o.hp.push_back(c.m_nHP);
      o.dead.push_back(c.m_bDead);
    }
    for (const cShot& s : scene_->m_lShot) o.shots.push_back(s.m_nSerial);
    o.sounds = gMapSounds;
    o.score = SaveData.m_nScore;
    return o;
  }
};

TEST_F(HitsSweep, SortedBoxesMeetWhatThePlainWalkMeets) {
  const int saved = gHitSweepMin;
  const Outcome plain = Run(INT_MAX);
  const Outcome swept = Run(0);
  gHitSweepMin = saved;
  EXPECT_EQ(plain.hp, swept.hp);
  EXPECT_EQ(plain.dead, swept.dead);
  EXPECT_EQ(plain.shots, swept.shots);
  EXPECT_EQ(plain.sounds, swept.sounds);
  EXPECT_EQ(plain.score, swept.score);
  EXPECT_LT(plain.shots.size(), 80u);  // the field did see hits
  EXPECT_GT(plain.score, 0);
}

}  // namespace play_hits_test
