#pragma once
// The running screen effect of the play scene (m_ScrFx) and its renderers:
// move, shakes, strips, waves, blink, rotation, the iris around the hero,
// zoom, lens and mosaic of the finished play-field picture.
#include <cstdint>

struct cScrEffectParam;
class cScrFxDef;
class cSceneStage;

struct cScrEffect {
  int16_t m_nNumber = 0;         // effect number, 0 none
  cScrFxDef* m_pDef = nullptr;
  int m_nRunMode = 0;            // 0 normal, 1 reversed, 2 there and back
  int m_bLoop = 0;
  int m_bReversedNow = 0;
  int m_nCounter = 0;
  double m_dCur = 0;
  double m_dOffset = 0;          // shakes
  double m_dStep = 0;
  int m_nPhase = 0;              // move x, wave phase, blink counter, shake direction
  int m_nSecond = 0;             // move y, blink flag
  int m_nTimeMode = 0;
  double m_dTime = 0;
  int m_nDuration = 0;

  // Starts effect n (mode 1 from the reversed set), replacing a running one.
  // A number without a prepared entry leaves no effect running.
  void Start(int n, int nRunMode, int bLoop);
  void Load(const cScrEffectParam& p);
  void Restart();
  // One advancing frame from start to end: 1 when over.
  int Advance(int nStart, int nEnd, double dStep);
  void Clear() { *this = cScrEffect(); }
  int Kind() const;
  int Param(int i) const;
};

// One renderer per kind: (scene, no-advance) -> 1 when the effect is over.
using ScrFxRenderer = int (*)(cSceneStage& scene, int bNoAdvance);
extern const ScrFxRenderer ScreenFxTable[14];
