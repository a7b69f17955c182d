#pragma once
// The small value types a character is made of: links between characters,
// references to summoned objects, gauges, hit boxes, the running character
// effect and the animation runs that flows start.
#include <cstdint>

#include "draw/anim_seq.h"
#include "play/chara_effect.h"

class cChara;
class cStageObj;

// Held in the list of the character referred to: the referrer holds it in
// target slot 0-3, or (slot 4) has it as its parent.
struct LinkRef {
  cChara* lpChara = nullptr;
  int nSlot = 0;
  bool IsSameLink(const LinkRef& o) const { return lpChara == o.lpChara && nSlot == o.nSlot; }
};

// An object a character summoned or fired: kind 0 a character, 4 a shot.
struct ChildRef {
  cStageObj* lpObj = nullptr;
  int nKind = 0;
};

// What a gauge shows while it fades: frames left, the changed part in gauge
// pixels, how much of it fades per frame, and the bar length.
struct cGauge {
  int nFrames = 0;
  double dChanged = 0;
  double dStep = 0;
  int nBar = 0;
};

// A hit box in world pixels with its offsets from the body, current (scaled)
// and base (unscaled).
struct cHitBox {
  double dLeft = 0, dTop = 0, dRight = 0, dBottom = 0;
  int nOffsetX = 0, nOffsetY = 0, nWidth = 0, nHeight = 0;
  int nBaseOffsetX = 0, nBaseOffsetY = 0, nBaseWidth = 0, nBaseHeight = 0;

  // Base and current alike.
  void Set(int x, int y, int w, int h) {
    nOffsetX = nBaseOffsetX = x;
    nOffsetY = nBaseOffsetY = y;
    nWidth = nBaseWidth = w;
    nHeight = nBaseHeight = h;
  }
  void Scale(int s) {
    nOffsetX = s * nBaseOffsetX;
    nOffsetY = s * nBaseOffsetY;
    nWidth = s * nBaseWidth;
    nHeight = s * nBaseHeight;
  }
  void UpdateX(int x) {
    dLeft = x + nOffsetX;
    dRight = dLeft + nWidth - 1;
  }
  void UpdateY(int y) {
    dTop = y + nOffsetY;
    dBottom = dTop + nHeight - 1;
  }
};

// One animation run a flow started: its own sequence, a start mark, the
// length in frames, a hold extension, the starting flow's serial and a
// pause word.
struct cAnimeRun {
  cAnimSeq m_Seq;
  int m_bStart = 0;
  int m_nLength = 0;
  int m_nHold = 0;
  int m_nFlowSerial = 0;
  int m_bPause = 0;
  void Clear() {
    m_Seq.m_vSeq.clear();
    m_Seq.m_nSeq = m_Seq.m_nFrame = m_Seq.m_nTimer = 0;
  }
};

// A per-attacker invincibility entry: the attacker's serial and the
// sub-steps left.
struct InvincibleFrom {
  int nSerial = 0;
  int nLeft = 0;
};
