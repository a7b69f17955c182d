// Looking for characters: the filters, the first match of a list, the
// newest match among the links, and the nearest character by mode.
#include "play/chara_search.h"

#include <gtest/gtest.h>

#include <climits>
#include <list>

#include "play/stage_chara.h"

namespace play_search_test {

// A character whose screen rectangle is the 32 x 32 cell at (x, y).
void Place(cChara& c, int serial, int x, int y, int active = 1, int onScreen = 1) {
  c.m_nSerial = serial;
  c.m_vCharaVar.assign(9, 0);
  c.m_rcScreen[0] = x;
  c.m_rcScreen[1] = y;
  c.m_nSpriteW = c.m_nSpriteH = 32;
  c.m_bActive = active;
  c.m_bOnScreen = onScreen;
}

TEST(CharaSearch, FiltersTable) {
  cStageChara c;
  Place(c, 5, 0, 0);
  c.m_Def.m_nCharaId = 200;  // -56 as a signed byte
  c.m_vCharaVar[2] = 6;
  struct Case {
    cCharaFilter f;
    int want;
  };
  auto var = [](int value, int kind) {
    cCharaFilter f;
    f.bVar = 1;
    f.nVar = 2;
    f.nValue = value;
    f.nCompare = kind;
    return f;
  };
  cCharaFilter id;
  id.bId = 1;
  id.nId = -56;
  cCharaFilter self;
  self.bNotSerial = 1;
  self.nSerial = 5;
  const Case cases[] = {
      {cCharaFilter{}, 1}, {id, 1},           {self, 0},          {var(6, 0), 1}, {var(6, 1), 0},
      {var(7, 2), 0},      {var(6, 3), 1},    {var(5, 4), 1},     {var(6, 5), 0}, {var(3, 6), 1},
      {var(4, 6), 0},      {var(0, 6), 1},    {var(0, 7), 0},     {var(4, 7), 1}, {var(3, 8), 0},
      {var(-3, 6), 1},
  };
  for (const Case& k : cases)
    EXPECT_EQ(PassesFilter(c, k.f), k.want) << k.f.nValue << " kind " << k.f.nCompare;

  // The divisibility kinds hold for the extremes of an int.
  c.m_vCharaVar[2] = INT_MIN;
  EXPECT_EQ(PassesFilter(c, var(-1, 6)), 1);
  EXPECT_EQ(PassesFilter(c, var(INT_MIN, 7)), 0);
  EXPECT_EQ(PassesFilter(c, var(3, 7)), 1);

  c.m_Def.m_nInvincible = 2;
  cCharaFilter inv2;
  inv2.bNotInvincible2 = 1;
  EXPECT_EQ(PassesFilter(c, inv2), 0);
  c.m_bDead = 1;
  EXPECT_EQ(PassesFilter(c, cCharaFilter{}), 0);  // the dead never match
}

TEST(CharaSearch, FirstNewestAndNearest) {
  const std::list<cChara*> none;
  EXPECT_EQ(FindCharaByCond(none, {}), nullptr);
  EXPECT_EQ(FindChara({}, 0, 1, 0, {}), nullptr);
  for (int mode : {0, 1, 2}) EXPECT_EQ(FindNearestChara(0, 0, none, mode, {}), nullptr);

  cStageChara inactive, far, nearOff, sameA, sameB;
  Place(inactive, 1, 0, 0, 0, 1);
  Place(far, 2, 400, 0);
  Place(nearOff, 3, 40, 0, 1, 0);
  Place(sameA, 4, 200, 0);
  Place(sameB, 5, 0, 200);
  const std::list<cChara*> list{&inactive, &far, &nearOff};
  EXPECT_EQ(FindCharaByCond(list, {}), &inactive);  // activity is not tested
  EXPECT_EQ(FindNearestChara(0, 0, list, 0, {}), &far);      // on screen first
  EXPECT_EQ(FindNearestChara(0, 0, list, 1, {}), &nearOff);
  EXPECT_EQ(FindNearestChara(0, 0, list, 2, {}), &far);
  EXPECT_EQ(FindNearestChara(0, 0, list, 3, {}), nullptr);
  const std::list<cChara*> offOnly{&inactive, &nearOff};
  EXPECT_EQ(FindNearestChara(0, 0, offOnly, 0, {}), &nearOff);
  EXPECT_EQ(FindNearestChara(0, 0, offOnly, 2, {}), nullptr);
  // Centres (216, 16) and (16, 216) are both 200 + 200 from (16, 16) ... and
  // the earlier one wins.
  EXPECT_EQ(FindNearestChara(16, 16, {&sameB, &sameA}, 1, {}), &sameB);
  EXPECT_EQ(FindNearestChara(16, 16, {&sameA, &sameB}, 1, {}), &sameA);

  // The newest link of the slot and team wins.
  far.m_nTeam = 1;
  sameA.m_nTeam = 2;
  sameB.m_nTeam = 1;
  const cVector<LinkRef> links{{&far, 1}, {&sameB, 2}, {nullptr, 1}, {&sameA, 1}};
  EXPECT_EQ(FindChara(links, 1, 1, 0, {}), &far);
  EXPECT_EQ(FindChara(links, 1, 1, 1, {}), &sameA);
  EXPECT_EQ(FindChara(links, 2, 1, 0, {}), &sameB);
  EXPECT_EQ(FindChara(links, 4, 1, 1, {}), nullptr);
}

}  // namespace play_search_test
