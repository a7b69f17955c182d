// Damage against defence, the score of a defeat, invincibility after hits,
// the death and the links it undoes, the hero's death, and the faults of the
// status and jump formulas.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "combat_fixture.h"
#include "play/chara.h"

namespace play_combat_test {

using Combat = CombatStage;

TEST_F(Combat, DamageIsPowerLessDefenceHeldTo999999) {
  struct Case {
    int power, defence, hp, maxHP, wantHP;
  };
  const Case cases[] = {
      {5, 10, 100, 100, 100},                    // defence swallows the blow
      {-5, 10, 90, 100, 95},                     // a negative power heals, defence aside
      {2000000, 0, 2000000, 2000000, 1000001},   // at most 999999
      {INT_MAX, INT_MIN, 2000000, 2000000, 1000001},  // no overflow on the way
      {7, -3, 100, 100, 90},
  };
  for (const Case& k : cases) {
    cStageChara& attacker = Foe(3, 4, 2);
    cStageChara& victim = Foe(3, 4, 1);
    attacker.m_Def.m_nBodyPower = k.power;
    victim.m_Def.m_nDefence = k.defence;
    victim.m_Def.m_nMaxHP = k.maxHP;
    victim.m_nHP = k.hp;
    EXPECT_EQ(victim.TakeBodyDamage(attacker), 0) << k.power;
    EXPECT_EQ(victim.m_nHP, k.wantHP) << k.power << " against " << k.defence;
  }
}

TEST_F(Combat, ScoreOfADefeatStaysWithin0And999999) {
  struct Case {
    int score, defeat, want;
  };
  for (const Case& k : {Case{100, 50, 150}, Case{999990, 20, 999999}, Case{5, -20, 0}, Case{999999, INT_MAX, 999999},
                        Case{0, INT_MIN, 0}}) {
    Hero(1, 4);
    cStageChara& c = Foe(3, 4);
    c.m_Def.m_nScore = k.defeat;
    SaveData.m_nScore = k.score;
    EXPECT_EQ(scene_->KillChara(c), 0);
    EXPECT_EQ(SaveData.m_nScore, k.want) << k.score << " + " << k.defeat;
    EXPECT_EQ(c.m_bDead, 1);
    EXPECT_EQ(scene_->KillChara(c), 0);  // once dead, no second score
    EXPECT_EQ(SaveData.m_nScore, k.want);
  }
}

TEST_F(Combat, DeathUndoesEveryLinkToTheDead) {
  cHero& h = Hero(1, 4);
  cStageChara& a = Foe(3, 4);
  cStageChara& b = Foe(5, 4);
  cStageChara& child = Foe(6, 4);
  for (cStageChara* c : {&a, &b, &child}) c->SetDefaultLinks(nullptr);
  child.SetDefaultLinks(&a);
  SetCharaTarget(b, 1, &a, 1);
  SetCharaTarget(a, 2, &b, 1);
  SetCharaTarget(h, 3, &a, 1);
  cShot& owned = Shoot(1, 100, 100, 1, &a);
  cShot& aimed = Shoot(1, 100, 100, 1, &b);
  ShotMoveType(aimed.m_Data) = 3;  // an aimed shot is linked to its target
  aimed.m_lpTarget = &a;
  LinkShot(aimed);
  ASSERT_EQ(a.m_vChild.size(), 2u);

  EXPECT_EQ(a.Die(), 0);
  EXPECT_EQ(a.m_bDead, 1);
  ExpectUnreferenced(*scene_, &a);
  EXPECT_EQ(owned.m_lpOwner, nullptr);
  EXPECT_EQ(aimed.m_lpOwner, &b);  // the other links stay
  EXPECT_EQ(b.m_vTarget[0], &h);
  EXPECT_TRUE(a.m_vLinkedBy.empty());
  EXPECT_TRUE(a.m_vChild.empty());

  // The dead leave the list; the shots and the living read nothing freed.
  for (auto it = Charas.begin(); it != Charas.end(); ++it)
    if (&*it == &a) {
      scene_->RemoveChara(it);
      break;
    }
  EXPECT_EQ(scene_->CheckHits(), 0);
}

TEST_F(Combat, ADefeatThatEndsTheStageKeepsTheCharacterLinkedAndAlive) {
  cHero& h = Hero(1, 4);
  cStageChara& c = Foe(3, 4);
  c.SetDefaultLinks(nullptr);
  scene_->m_nResult = 1;
  EXPECT_EQ(scene_->KillChara(c), 1);
  EXPECT_EQ(c.m_bDead, 0);
  EXPECT_EQ(c.m_vTarget[0], &h);
  EXPECT_EQ(h.m_vLinkedBy.size(), 1u);
}

TEST_F(Combat, TheHerosDeathIsTheCallersAndDieMarksIt) {
  cHero& h = Hero(1, 4);
  EXPECT_EQ(scene_->KillChara(h), 2);
  EXPECT_EQ(h.m_bDead, 0);  // the hero's death is the frame's to carry out
  EXPECT_EQ(scene_->KillHero(h), 0);
  EXPECT_EQ(h.m_bDead, 1);
}

TEST_F(Combat, InvincibilityCountsSubStepsPerAttacker) {
  SetLevel(2, 0.4);  // N = 2; the defaults: 0 frames after a hit, 30 against the same attacker
  StageData.m_nHeroInv = 0;
  StageData.m_nHeroPerAttackerInv = 30;
  cHero& h = Hero(1, 4);
  h.StartInvincibleFrom(7);
  EXPECT_EQ(h.IsInvincible(), 0);
  EXPECT_EQ(h.IsInvincibleTo(7), 1);
  EXPECT_EQ(h.IsInvincibleTo(8), 0);
  for (int i = 0; i < 59; ++i) h.TickInvincible();
  EXPECT_EQ(h.IsInvincibleTo(7), 1);
  h.TickInvincible();
  EXPECT_EQ(h.IsInvincibleTo(7), 0);
  EXPECT_TRUE(h.m_lInvincibleFrom.empty());

  StageData.m_nHeroInv = 3;
  h.StartInvincible();  // a shot hit: the timer only
  EXPECT_EQ(h.m_nInvincible, 6);
  EXPECT_TRUE(h.m_lInvincibleFrom.empty());
  EXPECT_EQ(h.IsInvincibleTo(7), 1);
}

TEST_F(Combat, GaugesWithoutAMaximumShowNothing) {
  cStageChara& c = Foe(3, 4);
  c.m_Def.m_nMaxHP = 0;
  c.m_nHP = 5;
  c.ShowHPGauge(-3);  // an expression set the maximum to 0
  EXPECT_EQ(c.m_HPGauge.nFrames, 0);
  c.m_Def.m_nMaxHP = 2000000000;
  c.m_nHP = 2000000000;
  c.ShowHPGauge(-1);
  EXPECT_EQ(c.m_HPGauge.nBar, 50);
}

TEST_F(Combat, JumpSpeedsForHalfBlocks) {
  // A stage character takes off at v; the hero at v x (0.99 - G x 0.025),
  // which also shortens its rise: hero and character differ in steps.
  struct Case {
    int level;
    double gravity;
    int8_t h;
    double v, heroV;
    int steps, heroSteps, tenths;
  };
  for (const Case& k : {Case{1, 1.0, 2, -8.5156097709407, -8.217563428957774, 9, 9, 2},
                        Case{2, 0.5, 2, -2.8916175744391, -2.8265561790142, 25, 24, 3},
                        Case{10, 1.0, 8, -1.6050078124809, -1.5488325390441, 170, 164, 3}}) {
    SetLevel(k.level, k.gravity);
    cHero& h = Hero(1, 4);
    cStageChara& c = Foe(3, 4);
    EXPECT_NEAR(JumpSpeedForHalfBlocks(c, k.h), k.v, 1e-9) << k.level;
    EXPECT_NEAR(JumpSpeedForHalfBlocks(h, k.h), k.heroV, 1e-9) << k.level;
    EXPECT_EQ(JumpSpeedForHalfBlocks(h, k.h), h.JumpSpeedForHeight(k.h * 16)) << k.level;
    EXPECT_EQ(JumpRiseSteps(JumpSpeedForHalfBlocks(c, k.h)), k.steps) << k.level;
    EXPECT_EQ(JumpRiseSteps(JumpSpeedForHalfBlocks(h, k.h)), k.heroSteps) << k.level;
    EXPECT_EQ(JumpRiseTenths(c, k.h), k.tenths) << k.level;
    EXPECT_EQ(JumpRiseTenths(h, k.h), k.tenths) << k.level;
  }
  SetLevel(1, 1.0);
  cHero& h = Hero(1, 4);

  // A negative height and a stage without gravity give finite numbers.
  EXPECT_TRUE(std::isfinite(JumpSpeedForHalfBlocks(h, -100)));
  SetLevel(2, 0.0);
  EXPECT_EQ(JumpRiseSteps(JumpSpeedForHalfBlocks(h, 4)), 2);
  EXPECT_EQ(JumpRiseTenths(h, 4), 1);
}

TEST_F(Combat, KnockBackDirectionsAndTheGround) {
  // A walker's body pushes sideways only; a swing pushes the way it faces.
  cStageChara& attacker = Foe(3, 4, 2);
  attacker.m_Def.m_nFlight = 0;
  attacker.m_Def.m_nBodyImpact = 10;
  attacker.m_dSpeedX = 1;
  attacker.m_dSpeedY = 1;  // under eight frames of free fall (8 x 2 x 0.1)
  cStageChara& v = Foe(3, 4, 1);
  v.ApplyBodyImpact(attacker);
  EXPECT_GT(v.m_dKnockX, 0);
  EXPECT_EQ(v.m_dKnockY, 0);
  cShot swing;
  swing.m_bIsShot = 0;
  swing.m_nDir = 0;
  swing.m_dSpeedX = 5;
  ShotImpact(swing.m_Data) = 10;
  v.m_dKnockX = 0;
  v.ApplyShotImpact(swing);
  EXPECT_LT(v.m_dKnockX, 0);

  // Down into solid ground comes to nothing; up keeps acting.
  Floor(6);
  cStageChara& w = MakeChara(5, 5);
  w.m_lpFloorBlock = &MapCellToWrite(15, 16);
  ASSERT_EQ(w.IsOnGround(), 1);
  w.ApplyImpact(10, 0, 1);
  ASSERT_GT(w.m_dKnockY, 0);
  w.KnockbackStepY();
  EXPECT_EQ(w.m_dKnockY, 0);
  w.ApplyImpact(10, 0, -1);
  const double up = w.m_dKnockY;
  ASSERT_LT(up, 0);
  w.KnockbackStepY();
  EXPECT_EQ(w.m_dKnockY, up);
  EXPECT_EQ(w.m_dSpeedY, up);
}

}  // namespace play_combat_test
