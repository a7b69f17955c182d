// The character itself: reset after a stage restart, links between
// characters and their removal, HP and SP with their gauges, impact, the
// scale change that keeps it standing, and the unit and jump formulas.
#include "play/chara.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/dtoi.h"
#include "map_fixture.h"

namespace play_chara_test {

using Chara = PlayMap;

TEST_F(Chara, ResetAfterPlayClearsLinksAndTakesTheNewMaxima) {
  cStageChara& a = MakeChara(3, 4);
  cStageChara& b = MakeChara(5, 4, 0, 2);
  SetCharaTarget(a, 2, &b, 1);
  a.m_vTarget.resize(6, nullptr);
  a.m_vCharaVar.assign(3, 7);
  a.m_bJumping = a.m_bRiding = a.m_nCountDown = 1;
  cCharaDef d;
  d.m_nMaxHP = 40;
  d.m_nMaxSP = 9;
  d.m_nViewRange = 200;  // damaged: at most 40 half blocks
  a.Reset(&d, 1, 2, 3);
  EXPECT_EQ(a.m_vTarget, (cVector<cChara*>{nullptr, nullptr, nullptr, nullptr}));
  EXPECT_TRUE(a.m_vLinkedBy.empty());
  EXPECT_TRUE(b.m_vLinkedBy.empty());  // nothing left that names a
  EXPECT_EQ(a.m_vCharaVar.size(), 9u);
  EXPECT_EQ(a.m_vCharaVar[1], 0);
  EXPECT_EQ(a.m_nHP, 40);
  EXPECT_EQ(a.m_nSP, 9);
  EXPECT_EQ(a.m_nViewRadius, 40 * 16);
  EXPECT_EQ(a.m_bFalling, 1);
  EXPECT_EQ(a.m_nWallSide, -1);
  EXPECT_EQ(a.m_bJumping + a.m_bRiding + a.m_nCountDown, 0);
  EXPECT_EQ(a.m_vGroupRunning.size(), 27u);
}

TEST_F(Chara, TargetsAndLinksComeUndoneWhenACharacterGoes) {
  cHero& h = MakeHero(1, 4);
  cStageChara& a = MakeChara(3, 4);
  a.SetDefaultLinks(nullptr);
  EXPECT_EQ(a.m_vTarget[0], &h);
  ASSERT_EQ(h.m_vLinkedBy.size(), 1u);
  a.SetDefaultLinks(nullptr);  // never twice
  EXPECT_EQ(h.m_vLinkedBy.size(), 1u);

  cStageChara& child = MakeChara(4, 4, 0, 2);
  child.SetDefaultLinks(&a);
  SetCharaTarget(h, 1, &child, 1);
  // Clear mode 0 keeps the old target on a null; mode 1 empties it.
  SetCharaTarget(a, 2, &child, 1);
  SetCharaTarget(a, 2, nullptr, 0);
  EXPECT_EQ(a.m_vTarget[2], &child);
  SetCharaTarget(a, 2, nullptr, 1);
  EXPECT_EQ(a.m_vTarget[2], nullptr);

  // The child goes: nothing points at it any more, nor it at anything.
  Charas.pop_back();
  EXPECT_EQ(h.m_vTarget[1], nullptr);
  ASSERT_EQ(a.m_vLinkedBy.size(), 0u);
  EXPECT_EQ(h.m_vLinkedBy.size(), 1u);  // a's slot 0 only
  // Then a goes.
  Charas.pop_back();
  EXPECT_TRUE(h.m_vLinkedBy.empty());
}

TEST_F(Chara, HitPointsSpellPointsAndGauges) {
  cStageChara& c = MakeChara(3, 4);
  c.m_Def.m_nMaxHP = 100;
  c.m_nHP = 90;
  EXPECT_EQ(c.ChangeHP(50, 0, 1), 0);
  EXPECT_EQ(c.m_nHP, 100);
  EXPECT_EQ(c.m_HPGauge.nFrames, 120);
  EXPECT_DOUBLE_EQ(c.m_HPGauge.dChanged, 5.0);
  c.m_Def.m_nInvincible = 1;
  EXPECT_EQ(c.ChangeHP(-5, 0, 1), 0);
  EXPECT_EQ(c.m_nHP, 100);
  EXPECT_EQ(c.ChangeHP(-5, 1, 1), 0);
  EXPECT_EQ(c.m_nHP, 95);
  c.m_HPGauge = cGauge{};
  EXPECT_EQ(c.ChangeHP(-200, 1, 1), 1);
  EXPECT_EQ(c.m_nHP, 0);
  EXPECT_EQ(c.m_HPGauge.nFrames, 0);  // no gauge for the last blow
  c.m_Def.m_nMaxSP = 0;
  c.ChangeSP(5, 1);  // no maximum: no gauge, no division
  EXPECT_EQ(c.m_nSP, 0);
  EXPECT_EQ(c.m_SPGauge.nFrames, 0);
}

TEST_F(Chara, ImpactLessenedByResistance) {
  SetLevel(1, 0.4);
  cStageChara& c = MakeChara(3, 4);
  c.m_Def.m_nImpactResist = 20;
  c.m_dKnockX = 0.5;
  c.ApplyImpact(15, 1, 0);  // lessened to nothing: the speeds stay
  EXPECT_EQ(c.m_dKnockX, 0.5);
  EXPECT_EQ(c.m_bKnockedBack, 1);
  c.m_Def.m_nImpactResist = 3;
  c.m_dAccelX = 2;
  c.ApplyImpact(-25, 1, 0);  // -22 held at -20
  EXPECT_DOUBLE_EQ(c.m_dKnockX, -(std::sqrt(1 + 128 * 20.0) - 1) / 2);
  EXPECT_EQ(c.m_dAccelX, 0);  // walking against the push stops
}

TEST_F(Chara, ScaleChangeKeepsTheFeetWhereTheyWere) {
  cStageChara& c = MakeChara(3, 4);
  const double y = c.m_dY;
  c.OnScaleChanged(2, 2);
  EXPECT_EQ(c.m_dY, y);
  c.OnScaleChanged(2, 1);  // the sprite's bottom stays: 32 - 8 up
  EXPECT_EQ(c.m_dY, y - 24);
  SystemData.m_bOldScaleShift = 1;  // the body's bottom stays instead
  c.OnScaleChanged(3, 2);
  EXPECT_EQ(c.m_dY, y - 24 - 24);
  SystemData.m_bOldScaleShift = 0;
}

TEST_F(Chara, UnitsAndJumpFormulas) {
  SetLevel(2, 0.4);  // g = 0.1 per sub-step
  cStageChara& c = MakeChara(3, 4);
  EXPECT_EQ(HblToDot(-3), -48);
  EXPECT_DOUBLE_EQ(PercentPerFrame(50), 0.125);
  const double v = (-0.1 - std::sqrt(0.1 * (0.1 + 8 * 64))) * 0.5;
  EXPECT_DOUBLE_EQ(c.JumpSpeedForHeight(64), v);
  EXPECT_DOUBLE_EQ(JumpSpeedForHalfBlocks(c, 4), v);
  cHero& h = MakeHero(1, 4);
  EXPECT_DOUBLE_EQ(h.JumpSpeedForHeight(64), v * (0.99 - 0.4 * 0.025));
  EXPECT_EQ(JumpRiseSteps(v), DtoI(2 - v / 0.1));
  EXPECT_EQ(JumpRiseTenths(c, 4), JumpRiseSteps(v) / 2 / 6 + 1);
}

}  // namespace play_chara_test
