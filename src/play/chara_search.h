#pragma once
// Looking for characters: the set-target command's searches (the first
// match of a list, the newest match among the characters linked to one, the
// nearest match to a point) and the nearest character that aiming and homing
// shots turn to.
#include <cstdint>
#include <list>

#include "core/containers.h"
#include "play/chara_types.h"

class cChara;
class cStageObj;

// The filters a search applies, each only when its switch is on. A dead
// character is always skipped.
struct cCharaFilter {
  int bId = 0;              // the character ID (compared as signed bytes)
  int8_t nId = 0;
  int bVar = 0;             // compare kind applied to (variable nVar, nValue)
  int nVar = 0;
  int nValue = 0;
  int nCompare = 0;         // 0 ==, 1 !=, 2 >=, 3 <=, 4 >, 5 <, 6 divisible, 7 not divisible
  int bNotSerial = 0;       // skip the character of nSerial (the searcher)
  int bNotInvincible1 = 0;  // skip invincible setting 1
  int bNotInvincible2 = 0;  // skip invincible setting 2
  int bNotBlockChara = 0;   // skip block-like characters
  int nSerial = 0;
};

// 1 when the character passes every filter that is on.
int PassesFilter(const cChara& c, const cCharaFilter& f);
// The first character of the list that passes (active or not, on screen or
// not); null when none.
cChara* FindCharaByCond(const std::list<cChara*>& list, const cCharaFilter& f);
// The back-link pairs from the newest to the oldest: the first character
// held in nSlot (4: as parent) that is of team nTeam (unless bAnyTeam) and
// passes; null when none.
cChara* FindChara(const cVector<LinkRef>& links, int nSlot, int nTeam, int bAnyTeam, const cCharaFilter& f);
// The passing character whose screen centre is nearest to (x, y) by
// |dx| + |dy|; the earlier one of the list on a tie. Mode 0 on-screen
// active characters first, then active ones off screen; 1 every active
// character; 2 on-screen active characters only; other modes find nothing.
cChara* FindNearestChara(int x, int y, const std::list<cChara*>& list, int nMode, const cCharaFilter& f);
// The nearest that shots aim at: on-screen ones only when hits are for the
// screen only, characters whose shots pass (setting 2) never.
cChara* FindNearestCharaOf(int x, int y, const std::list<cChara*>& list);
// The nearest character of the list to the centre of the object's screen
// rectangle.
cChara* NearestChara(const cStageObj& obj, const std::list<cChara*>& list);
// The screen centre of a character: integer halves of the sprite size.
void CharaScreenCentre(const cStageObj& c, int& x, int& y);
