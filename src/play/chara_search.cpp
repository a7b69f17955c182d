/*
 * Picks one character from a list, or from the links held by another, by testing candidates with
 * PassesFilter and keeping the first that passes or the one closest to a point. The nearest
 * searches form a chain: NearestChara turns an object into a screen point, FindNearestCharaOf
 * fixes filter and mode, FindNearestChara turns the mode into an activity test, and Nearest scans
 * the list. Distances come from the stored screen rectangles, so the point must be in screen
 * pixels too.
 */
#include "play/chara_search.h"

#include <climits>
#include <cstdint>
#include <cstdlib>

#include "play/chara.h"
#include "records/stage_data.h"

namespace {

// A character variable against a value by compare kind. The divisibility
// kinds work in 64 bits: |INT_MIN| and INT_MIN % -1 do not fit an int.
bool Compare(int v, int value, int kind) {
  switch (kind) {
    case 0: return v == value;
    case 1: return v != value;
    case 2: return v >= value;
    case 3: return v <= value;
    case 4: return v > value;
    case 5: return v < value;
    // A divisor of 0 counts as divisible and is tested first, so % never sees it and kind 7 stays
    // the exact opposite of kind 6. With v = -6 and value = 3, 6 % 3 is 0: a match.
    case 6: return value == 0 || std::llabs(static_cast<int64_t>(v)) % value == 0;
    case 7: return value != 0 && std::llabs(static_cast<int64_t>(v)) % value != 0;
    default: return false;
  }
}

}  // namespace

int PassesFilter(const cChara& c, const cCharaFilter& f) {
  if (c.m_bDead) return 0;
  // Both sides are signed bytes, so an ID of 200 is compared as -56.
  if (f.bId && static_cast<int8_t>(c.m_Def.m_nCharaId) != f.nId) return 0;
  if (f.bNotSerial && c.m_nSerial == f.nSerial) return 0;
  if (f.bNotInvincible1 && c.m_Def.m_nInvincible == 1) return 0;
  if (f.bNotInvincible2 && c.m_Def.m_nInvincible == 2) return 0;
  if (f.bNotBlockChara && c.m_Def.m_bBlockChara) return 0;
  if (f.bVar && !Compare(c.m_vCharaVar.At(f.nVar), f.nValue, f.nCompare)) return 0;
  return 1;
}

cChara* FindCharaByCond(const std::list<cChara*>& list, const cCharaFilter& f) {
  for (cChara* c : list)
    if (c && PassesFilter(*c, f)) return c;
  return nullptr;
}

cChara* FindChara(const cVector<LinkRef>& links, int nSlot, int nTeam, int bAnyTeam, const cCharaFilter& f) {
  for (auto it = links.rbegin(); it != links.rend(); ++it) {
    cChara* c = it->lpChara;
    if (!c || it->nSlot != nSlot) continue;
    if (!bAnyTeam && c->m_nTeam != nTeam) continue;
    if (PassesFilter(*c, f)) return c;
  }
  return nullptr;
}

void CharaScreenCentre(const cStageObj& c, int& x, int& y) {
  x = c.m_rcScreen[0] + c.m_nSpriteW / 2;
  y = c.m_rcScreen[1] + c.m_nSpriteH / 2;
}

namespace {

// The nearest passing character among those the test lets through.
template <class Pred>
cChara* Nearest(int x, int y, const std::list<cChara*>& list, const cCharaFilter& f, Pred takes) {
  cChara* best = nullptr;
  // Only a strictly smaller distance wins, so a character INT_MAX or more away is not found.
  int64_t bestDist = INT_MAX;
  for (cChara* c : list) {
    if (!c || !takes(*c) || !PassesFilter(*c, f)) continue;
    int cx = 0, cy = 0;
    CharaScreenCentre(*c, cx, cy);
    const int64_t d = std::llabs(static_cast<int64_t>(cx) - x) + std::llabs(static_cast<int64_t>(cy) - y);
    if (d < bestDist) {
      bestDist = d;
      best = c;
    }
  }
  return best;
}

}  // namespace

cChara* FindNearestChara(int x, int y, const std::list<cChara*>& list, int nMode, const cCharaFilter& f) {
  auto onScreen = [](const cChara& c) { return c.m_bActive && c.m_bOnScreen; };
  auto offScreen = [](const cChara& c) { return c.m_bActive && !c.m_bOnScreen; };
  auto active = [](const cChara& c) { return c.m_bActive != 0; };
  switch (nMode) {
    case 0:
      // Two full passes, so an on-screen match 300 away beats an off-screen one 50 away.
      if (cChara* c = Nearest(x, y, list, f, onScreen)) return c;
      return Nearest(x, y, list, f, offScreen);
    case 1: return Nearest(x, y, list, f, active);
    case 2: return Nearest(x, y, list, f, onScreen);
    default: return nullptr;
  }
}

cChara* FindNearestCharaOf(int x, int y, const std::list<cChara*>& list) {
  cCharaFilter f;
  // Setting 1 is not filtered here, so such a character can still be picked.
  f.bNotInvincible2 = 1;
  return FindNearestChara(x, y, list, StageData.m_bHitOnScreenOnly ? 2 : 0, f);
}

cChara* NearestChara(const cStageObj& obj, const std::list<cChara*>& list) {
  int x = 0, y = 0;
  CharaScreenCentre(obj, x, y);
  return FindNearestCharaOf(x, y, list);
}
