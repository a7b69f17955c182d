/*
 * Applies the running screen effect to the finished play-field picture. DrawScreenEffect picks a
 * renderer from ScreenFxTable by kind. Most renderers copy the back buffer to a work surface, draw
 * it back changed, and then step the state that m_ScrFx holds between frames. Drawing comes before
 * stepping, so a frame shows the values left by the frame before. A renderer's result of 1 ends
 * the effect, while a looping or returning run is reloaded inside Advance and goes on.
 */
#include "play/scr_effect.h"

#include <algorithm>
#include <cmath>

#include "core/dtoi.h"
#include "draw/dd_batch.h"
#include "draw/dd_blit.h"
#include "draw/dd_context.h"
#include "draw/dd_device.h"
#include "draw/dd_fill.h"
#include "draw/dd_filter.h"
#include "draw/dd_lens.h"
#include "draw/dd_present.h"
#include "draw/dd_surface.h"
#include "draw/dd_transition.h"
#include "play/effect_timing.h"
#include "play/hero.h"
#include "play/play_draw.h"
#include "play/scene_stage.h"
#include "play/stage_lists.h"
#include "records/effect_params.h"
#include "records/fx_def.h"

namespace {

constexpr int kWork = 67;       // the copy of kinds 1-7 and 10
constexpr int kWorkAlias = 68;  // kinds 9, 12 and 13 (shares 67's picture in Direct3D)
constexpr int kUncovered = 16;  // palette colour of what the picture leaves bare

// Queued blits must be in the picture before it is copied.
void FlushBatches() {
  if (DrawQueue.bOn) DDEndBatch();
}

// The finished picture into a work surface.
void CopyPicture(DDSURFACEDATA* work) {
  FlushBatches();
  DDBlt(work, 0, 0, 640, 480, &BackBuffer, 0, 0, 0);
}

// The first player's screen centre (the screen's without one).
void HeroCentre(int& cx, int& cy) {
  cx = 320;
  cy = 240;
  if (Players.empty()) return;
  const cHero& h = Players.front();
  cx = h.m_rcScreen[0] + (h.m_nSpriteW >> 1);
  cy = h.m_rcScreen[1] + (h.m_nSpriteH >> 1);
}

// The distance from a centre to the farther screen edge on each axis.
int FarX(int cx) { return cx >= 320 ? cx : 640 - cx; }
int FarY(int cy) { return cy >= 240 ? cy : 480 - cy; }

cScrEffect& Fx(cSceneStage& s) { return s.m_ScrFx; }

// What most renderers do around their drawing: copy, fill, draw with the
// alpha operation of a redraw, advance.
template <class F>
int CopyAndRedraw(cSceneStage& s, int bNoAdvance, int nWork, F draw) {
  // The value handed to draw is m_dCur cut to a whole number before the step. Parameters 1 and 2
  // are the start and end of its run, so only kinds with that layout can use this helper to
  // advance.
  cScrEffect& fx = Fx(s);
  DDSURFACEDATA* work = &Surfaces[nWork];
  CopyPicture(work);
  DDFillRectPal(&BackBuffer, 0, 0, 640, 480, kUncovered);
  DDSetAlphaOp(D3DTOP_DISABLE);
  draw(work, DtoI(fx.m_dCur));
  DDResetAlphaOp();
  if (bNoAdvance) return 0;
  return fx.Advance(fx.Param(1), fx.Param(2), fx.m_dStep);
}

// Also the fallback for an effect whose kind is outside the table. It returns 0, so the effect
// number stays set.
int RenderNone(cSceneStage&, int) {
  if (lpDTCon && lpDTCon->bVirtualBack) DDSetVirtualBackBuffer(0);
  return 0;
}

int RenderMove(cSceneStage& s, int bNoAdvance) {
  cScrEffect& fx = Fx(s);
  DDSURFACEDATA* work = &Surfaces[kWork];
  CopyPicture(work);
  DDFillRectPal(&BackBuffer, 0, 0, 640, 480, kUncovered);
  DDSetAlphaOp(D3DTOP_DISABLE);
  // m_nPhase and m_nSecond hold the position worked out on the previous advancing frame, or the
  // loaded one on the first.
  DDBlt(&BackBuffer, fx.m_nPhase, fx.m_nSecond, 640, 480, work, 0, 0, 0);
  DDResetAlphaOp();
  if (bNoAdvance) return 0;
  // The picture slides in a straight line from (p1, p2) to (p3, p4) while m_dCur runs from 0 to
  // p0. With p0 = 10, p1 = 0 and p3 = 640, a value of 5 gives x = 320.
  const int p0 = fx.Param(0), p1 = fx.Param(1), p2 = fx.Param(2), p3 = fx.Param(3), p4 = fx.Param(4);
  const double t = fx.m_dCur;
  // Not held at the end point: the run ends only once the whole-number part
  // of the value has passed p0, so its last frames slide a little beyond.
  fx.m_nPhase = DtoI(static_cast<double>(p3 - p1) / p0 * t + p1);
  fx.m_nSecond = DtoI(t * static_cast<double>(p4 - p2) / p0 + p2);
  return fx.Advance(0, p0, fx.m_dStep);
}

// The swing of the shakes: amplitude p1, p2 swings in p0 tenths of a second.
void Swing(cScrEffect& fx) {
  const int p0 = fx.Param(0), p1 = fx.Param(1), p2 = fx.Param(2);
  // A full swing travels four amplitudes, and a tenth of a second is 6 frames. With p0 = 10, p1 =
  // 8 and p2 = 5 the step is 160 / 60, about 2.67 pixels a frame, so 60 frames cover five swings
  // of 32 pixels.
  const double c = static_cast<double>(p2) * p1 * 4 / (static_cast<double>(p0) * 6);
  if (fx.m_nPhase == 0) {
    fx.m_dOffset += c;
    // The offset is held at the amplitude before turning, so the picture never moves more than p1
    // from its place.
    if (fx.m_dOffset >= p1) {
      fx.m_dOffset = p1;
      fx.m_nPhase = 1;
    }
  } else {
    fx.m_dOffset -= c;
    if (fx.m_dOffset <= -p1) {
      fx.m_dOffset = -p1;
      fx.m_nPhase = 0;
    }
  }
}

int RenderShake(cSceneStage& s, int bNoAdvance, int bVertical) {
  cScrEffect& fx = Fx(s);
  DDSURFACEDATA* work = &Surfaces[kWork];
  CopyPicture(work);
  const double o = fx.m_dOffset;
  if (bVertical) {
    DDFillRectPal(&BackBuffer, 0, 0, 640, 480, kUncovered);
  } else if (o > 0) {
    // Only the bared edge is filled, one pixel wider than the offset. An offset of 8 fills x 0 to
    // 8, and -8 fills from x 632; the redraw then covers the spare pixel.
    DDFillRectPal(&BackBuffer, 0, 0, DtoI(o + 1), 480, kUncovered);
  } else if (o < 0) {
    DDFillRectPal(&BackBuffer, DtoI(o + 640), 0, DtoI(1 - o), 480, kUncovered);
  }
  DDSetAlphaOp(D3DTOP_DISABLE);
  if (bVertical) DDBlt(&BackBuffer, 0, DtoI(o), 640, 480, work, 0, 0, 0);
  else DDBlt(&BackBuffer, DtoI(o), 0, 640, 480, work, 0, 0, 0);
  DDResetAlphaOp();
  if (bNoAdvance) return 0;
  Swing(fx);
  return fx.Advance(0, fx.Param(0), fx.m_dStep);
}
int RenderShakeX(cSceneStage& s, int n) { return RenderShake(s, n, 0); }
int RenderShakeY(cSceneStage& s, int n) { return RenderShake(s, n, 1); }

int RenderStrips(cSceneStage& s, int n, int bVertical) {
  const int p3 = Fx(s).Param(3);
  // Rounded up so that p3 strips reach the far edge: 480 rows in 7 strips give 69 each, 483 in
  // all. p3 must not be 0.
  const int size = ((bVertical ? 640 : 480) + p3 - 1) / p3;
  return CopyAndRedraw(s, n, kWork, [&](DDSURFACEDATA* work, int v) {
    DDStripBlt(&BackBuffer, 0, 0, 640, 480, size, v, work, 0, 0, 0, bVertical);
  });
}
int RenderStripsX(cSceneStage& s, int n) { return RenderStrips(s, n, 0); }
int RenderStripsY(cSceneStage& s, int n) { return RenderStrips(s, n, 1); }

int RenderWave(cSceneStage& s, int n, int bVertical) {
  cScrEffect& fx = Fx(s);
  // The 1 keeps the helper from advancing, because the phase has to step along with the value
  // below.
  const int r = CopyAndRedraw(s, 1, kWork, [&](DDSURFACEDATA* work, int) {
    DDWaveBlt(&BackBuffer, 0, 0, 640, 480, fx.Param(3), DtoI(fx.m_dCur), fx.m_nPhase, fx.Param(4), work, 0, 0, 0,
              bVertical);
  });
  if (n) return r;
  // The phase moves by one per advancing frame and wraps from 359 to 0, independent of the value
  // that Advance steps.
  if (++fx.m_nPhase >= 360) fx.m_nPhase = 0;
  return fx.Advance(fx.Param(1), fx.Param(2), fx.m_dStep);
}
int RenderWaveX(cSceneStage& s, int n) { return RenderWave(s, n, 0); }
int RenderWaveY(cSceneStage& s, int n) { return RenderWave(s, n, 1); }

int RenderBlink(cSceneStage& s, int bNoAdvance) {
  cScrEffect& fx = Fx(s);
  // While the flag is 0, background layers 0 and 1 are painted over the picture and hide what was
  // drawn there. Otherwise the picture is left as it is, so no work copy is needed.
  if (fx.m_nSecond == 0) {
    s.DrawBackgrounds(&BackBuffer, 0);
    s.DrawBackgrounds(&BackBuffer, 1);
  }
  // The test follows the drawing, so a changed flag shows from the next frame.
  if (fx.m_nPhase >= fx.Param(1)) {
    fx.m_nPhase = 0;
    fx.m_nSecond = !fx.m_nSecond;
  }
  if (bNoAdvance) return 0;
  ++fx.m_nPhase;
  return fx.Advance(0, fx.Param(0), fx.m_dStep);
}

int RenderRotate(cSceneStage& s, int n) {
  return CopyAndRedraw(s, n, kWorkAlias, [](DDSURFACEDATA* work, int v) {
    DDRotateBlt(&BackBuffer, 320, 240, 640, 480, 320, 240, v, work, 0, 0, 0);
  });
}

int RenderCircle(cSceneStage& s, int n) {
  int cx, cy;
  HeroCentre(cx, cy);
  const int band = Fx(s).Param(3);
  return CopyAndRedraw(s, n, kWork, [&](DDSURFACEDATA* work, int v) {
    // The same centre is given for target and source, so the picture stays in place while the
    // circle changes around the hero.
    DDCircleBlt(&BackBuffer, cx, cy, FarX(cx), FarY(cy), v, band, work, cx, cy, 0);
  });
}

int RenderZoom(cSceneStage& s, int bNoAdvance) {
  cScrEffect& fx = Fx(s);
  DDSURFACEDATA* work = &Surfaces[PlaySurfaces.nEffectWork];
  CopyPicture(work);
  // m_dCur is the width in pixels that the whole picture is scaled to: 640 is natural size, 1280
  // doubles it, 320 halves it.
  const double z = DtoI(fx.m_dCur) / 640.0;
  if (z < 1) DDFillRectPal(&BackBuffer, 0, 0, 640, 480, kUncovered);
  DDSetAlphaOp(D3DTOP_DISABLE);
  if (z >= 1) {
    int cx, cy;
    HeroCentre(cx, cy);
    const int sw = DtoI(640 / z), sh = DtoI(480 / z);
    // The source window is centred on the hero but kept inside the picture. At double size it is
    // 320 wide, so a hero at x = 600 would want 440 and gets 320. With z at least 1 the window
    // never exceeds the picture, which keeps the clamp range valid.
    const int sx = std::clamp(cx - (sw >> 1), 0, 640 - sw);
    const int sy = std::clamp(cy - (sh >> 1), 0, 480 - sh);
    DDStretchBlt(&BackBuffer, 0, 0, 640, 480, work, sx, sy, sw, sh, 0);
  } else {
    const int w = DtoI(640 * z), h = DtoI(480 * z);
    // The reduced picture is centred on the screen: at half size, 320 by 240 at (160, 120).
    DDStretchBlt(&BackBuffer, (640 - w) >> 1, (480 - h) >> 1, w, h, work, 0, 0, 640, 480, DDBLT_TRANS);
  }
  DDResetAlphaOp();
  if (bNoAdvance) return 0;
  return fx.Advance(fx.Param(1), fx.Param(2), fx.m_dStep);
}

int RenderLens(cSceneStage& s, int bNoAdvance) {
  cScrEffect& fx = Fx(s);
  int cx, cy;
  HeroCentre(cx, cy);
  cx += fx.Param(3);
  cy += fx.Param(4);
  // The root of 2 makes the radius reach the farthest screen corner, not just the farthest edge.
  // From the screen centre it is 452, and the corners are 400 away.
  const double r = std::sqrt(2.0) * std::max(FarX(cx), FarY(cy));
  const int ri = DtoI(r);
  DDSURFACEDATA* work = &Surfaces[kWorkAlias];
  // The clear stays inside the work surface (the fill clips); reads beyond
  // it give nothing, as the clear would have.
  const int side = nScreenBpp == 16 ? 4 * ri : 2 * ri;
  // This must come before the copy, which overwrites only the 640 by 480 picture area and leaves
  // the cleared border around it.
  DDFillRectPal(work, 0, 0, std::min(side, work->nWidth), std::min(side, work->nHeight), 0);
  CopyPicture(work);
  DDFillRectPal(&BackBuffer, 0, 0, 640, 480, kUncovered);
  DDSetAlphaOp(D3DTOP_DISABLE);
  DDLensBlt(&BackBuffer, cx, cy, ri, DtoI(fx.m_dCur), work, cx, cy, 0, 0);
  DDResetAlphaOp();
  if (bNoAdvance) return 0;
  return fx.Advance(fx.Param(1), fx.Param(2), fx.m_dStep);
}

int RenderMosaic(cSceneStage& s, int n) {
  return CopyAndRedraw(s, n, kWorkAlias, [](DDSURFACEDATA* work, int v) {
    DDMosaic(&BackBuffer, 0, 0, 640, 480, v, work, 0, 0, 0);
  });
}

}  // namespace

// Indexed by the definition's kind, so the order is fixed. Kind() keeps the index within 0 to 13.
const ScrFxRenderer ScreenFxTable[14] = {
    RenderNone,   RenderMove,   RenderShakeX, RenderShakeY, RenderStripsX, RenderStripsY, RenderWaveX,
    RenderWaveY,  RenderBlink,  RenderRotate, RenderCircle, RenderZoom,    RenderLens,    RenderMosaic,
};

// Copies only the prepared running values. Number, run mode, loop and direction are left alone,
// which lets Restart reload without losing them.
void cScrEffect::Load(const cScrEffectParam& p) {
  m_pDef = p.m_pDef;
  m_dCur = p.m_dCur;
  m_dOffset = p.m_dOffset;
  m_dStep = p.m_dStep;
  m_nPhase = p.m_nPhase;
  m_nSecond = p.m_nSecond;
  m_nTimeMode = p.m_nTimeMode;
  m_dTime = p.m_dTime;
  m_nDuration = p.m_nDuration;
}

void cScrEffect::Start(int n, int nRunMode, int bLoop) {
  Clear();
  if (!FxNumberKnown(n, ScrEffectParams, ScrEffectParamsRev)) return;
  if (nRunMode == 1) {
    Load(ScrEffectParamsRev.At(n));
    m_bReversedNow = 1;
  } else {
    // Mode 2 also begins with the forward set; Restart switches sets at each turn.
    Load(ScrEffectParams.At(n));
    m_bReversedNow = 0;
  }
  m_nNumber = static_cast<int16_t>(n);
  m_nRunMode = nRunMode;
  m_nCounter = 0;
  m_bLoop = bLoop;
}

void cScrEffect::Restart() {
  if (m_nRunMode == 2) m_bReversedNow = !m_bReversedNow;
  Load(m_bReversedNow ? ScrEffectParamsRev.At(m_nNumber) : ScrEffectParams.At(m_nNumber));
  m_nCounter = 0;
}

int cScrEffect::Advance(int nStart, int nEnd, double dStep) {
  int over;
  // In time mode the start, end and dStep arguments are ignored, and the effect's own time,
  // duration and step drive the value.
  if (m_nTimeMode) over = AdvanceTimedValue(1, m_dTime, m_nDuration, m_dCur, 0, 0, m_dStep, FxEndTest::kTrunc);
  else over = AdvanceTimedValue(0, m_dTime, m_nDuration, m_dCur, nStart, nEnd, dStep, FxEndTest::kTrunc);
  if (!over) return 0;
  // A run that repeats reports 0, so the caller keeps the effect alive.
  if (FxRunsAgain(m_bLoop, m_nRunMode, m_bReversedNow)) {
    Restart();
    return 0;
  }
  return 1;
}

int cScrEffect::Kind() const {
  if (!m_nNumber || !m_pDef) return 0;
  const int k = m_pDef->m_nKind;
  return k >= 0 && k < 14 ? k : 0;
}

// An index outside 0 to 4, or no definition, reads as 0.
int cScrEffect::Param(int i) const { return m_pDef && i >= 0 && i < 5 ? m_pDef->m_anParam[i] : 0; }

void cSceneStage::DrawScreenEffect(int bNoAdvance) {
  if (!m_ScrFx.m_nNumber) return;
  if (ScreenFxTable[m_ScrFx.Kind()](*this, bNoAdvance) == 1) {
    // Clearing the number is enough to stop the effect; the other fields stay until the next Start
    // clears them.
    m_ScrFx.m_nNumber = 0;
    DDSetVirtualBackBuffer(0);
  }
}
