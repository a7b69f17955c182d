#pragma once
// The character effect a character runs (its m_FxRun) and the draw handlers
// of the effect kinds: plain, burst, strips, waves, blink, the rotations, the
// card turn, the circle, zoom, lens, tint, translucency, mosaic and blur.
#include <cstdint>

#include "play/sprite_source.h"

struct DDSURFACEDATA;
struct cCharaEffectParam;
class cCharaFxDef;
class cChara;

// The running character effect. Copies go member by member (the definition
// pointer stays a pointer).
struct cCharaEffect {
  int16_t m_nEffect = 0;          // effect number, 0 none
  cCharaFxDef* m_pDef = nullptr;  // the definition (forward or reversed copy)
  int m_nRunMode = 0;             // 0 normal, 1 reversed, 2 there and back
  int m_bLoop = 0;
  int m_bReversedNow = 0;         // the reversed set is in use
  int m_nCounter = 0;
  int m_nStart = 0;
  int m_nEnd = 0;
  double m_dCur = 0;
  double m_dStep = 0;
  double m_dTime = 0;
  int m_nDuration = 0;
  int m_nPhase = 0;               // frame counter of waves, blink and translucency
  int m_bBlink = 0;

  // Starts effect n of the prepared sets (mode 1 the reversed set). A number
  // without a prepared entry leaves no effect running.
  void Start(int n, int nRunMode, int bLoop);
  void Load(const cCharaEffectParam& p);
  void Restart();
  // One advancing frame: 1 when the effect is over.
  int Advance();
  void Clear() { *this = cCharaEffect(); }
  // The kind of the running definition (0 for none or an unknown kind).
  int Kind() const;
  // Parameter i (0-4) of the running definition, 0 without one.
  int Param(int i) const;
};

// The picture a handler draws: the sheet and cell, and the colour mode of
// the character's colour variation (Direct3D only).
struct cCharaSprite {
  cSpriteSrc src;
  int bColorMode = 0;
  uint32_t dwColor = 0xFFFFFFFFu;
  uint32_t dwColorOp = 4;
};

// One draw handler per kind: (character, target, sprite, no-advance, draw).
// Without draw (or target) only the effect's clock runs. 1 when the effect
// has ended; the caller then clears the character's effect number.
using CharaFxHandler = int (*)(cChara& c, DDSURFACEDATA* target, const cCharaSprite* sprite, int bNoAdvance,
                               int bDraw);
extern const CharaFxHandler CharaFxTable[17];

// The handler of a kind, kind 0's for values outside 0-16.
CharaFxHandler CharaFxHandlerOf(int nKind);
