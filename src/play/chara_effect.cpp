#include "play/chara_effect.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/dtoi.h"
#include "draw/dd_blend.h"
#include "draw/dd_blit.h"
#include "draw/dd_context.h"
#include "draw/dd_device.h"
#include "draw/dd_fill.h"
#include "draw/dd_filter.h"
#include "draw/dd_lens.h"
#include "draw/dd_surface.h"
#include "draw/dd_transition.h"
#include "play/chara.h"
#include "play/effect_timing.h"
#include "play/play_draw.h"
#include "records/effect_params.h"
#include "records/fx_def.h"

// ---------------------------------------------------------------------------
// The running effect

void cCharaEffect::Load(const cCharaEffectParam& p) {
  m_pDef = p.m_pDef;
  m_nStart = p.m_nStart;
  m_nEnd = p.m_nEnd;
  m_dCur = p.m_dCur;
  m_dStep = p.m_dStep;
  m_dTime = p.m_dTime;
  m_nDuration = p.m_nDuration;
  m_nPhase = p.m_nPhase;
  m_bBlink = p.m_bBlink;
}

void cCharaEffect::Start(int n, int nRunMode, int bLoop) {
  Clear();
  if (!FxNumberKnown(n, CharaEffectParams, CharaEffectParamsRev)) return;
  if (nRunMode == 1) {
    Load(CharaEffectParamsRev.At(n));
    m_bReversedNow = 1;
  } else {
    Load(CharaEffectParams.At(n));
    m_bReversedNow = 0;
  }
  m_nEffect = static_cast<int16_t>(n);
  m_nRunMode = nRunMode;
  m_nCounter = 0;
  m_bLoop = bLoop;
}

void cCharaEffect::Restart() {
  if (m_nRunMode == 2) m_bReversedNow = !m_bReversedNow;
  Load(m_bReversedNow ? CharaEffectParamsRev.At(m_nEffect) : CharaEffectParams.At(m_nEffect));
  m_nCounter = 0;
}

int cCharaEffect::Advance() {
  const int over = AdvanceTimedValue(m_nStart == m_nEnd, m_dTime, m_nDuration, m_dCur, m_nStart, m_nEnd, m_dStep,
                                     FxEndTest::kValue);
  if (!over) return 0;
  if (FxRunsAgain(m_bLoop, m_nRunMode, m_bReversedNow)) {
    Restart();
    return 0;
  }
  return 1;
}

int cCharaEffect::Kind() const {
  if (!m_nEffect || !m_pDef) return 0;
  const int k = m_pDef->m_nKind;
  return k >= 0 && k < 17 ? k : 0;
}

int cCharaEffect::Param(int i) const { return m_pDef && i >= 0 && i < 5 ? m_pDef->m_anParam[i] : 0; }

// ---------------------------------------------------------------------------
// The handlers

namespace {

// The character's screen rectangle and sizes as the handlers use them: s is
// the character's scale, p the scale its sheet is prepared at; a sprite is
// stretched from a cell of p times the base drawn size when they differ.
struct Rect {
  int l, t, w, h, bw, bh, s, p;
  bool scaled;
};

Rect RectOf(const cChara& c, const cCharaSprite& sp) {
  Rect r;
  r.l = c.m_rcScreen[0];
  r.t = c.m_rcScreen[1];
  r.w = c.m_nSpriteW;
  r.h = c.m_nSpriteH;
  r.bw = c.m_nBaseSpriteW > 0 ? c.m_nBaseSpriteW : r.w;
  r.bh = c.m_nBaseSpriteH > 0 ? c.m_nBaseSpriteH : r.h;
  r.s = CharaScale(c.m_Def);
  r.p = PreparedScale(sp.src);
  r.scaled = DrawnScaled(sp.src, r.s);
  return r;
}

// The colour mode around a draw straight from the sheet.
class ColorModeScope {
 public:
  explicit ColorModeScope(const cCharaSprite& sp) : m_bOn(sp.bColorMode != 0) {
    if (!m_bOn) return;
    DDSetDrawColor(sp.dwColor);
    DDSetColorOp(sp.dwColorOp);
  }
  ~ColorModeScope() {
    if (!m_bOn) return;
    DDResetDrawColor();
    DDResetColorOp();
  }
  ColorModeScope(const ColorModeScope&) = delete;
  ColorModeScope& operator=(const ColorModeScope&) = delete;

 private:
  bool m_bOn;
};

DDSURFACEDATA* Scratch() { return &Surfaces[PlaySurfaces.nScratch]; }
// The video work square of Direct3D, beside the scratch surface.
DDSURFACEDATA* SecondWork() { return &Surfaces[69]; }

// Where an effect reads the sprite: the sheet cell, or (scaled) a work copy
// at the drawn size; the factor the moving value is multiplied by.
struct Source {
  DDSURFACEDATA* sd;
  int sx, sy, k;
  bool fromSheet;
};

Source SourceOf(cChara& c, const cCharaSprite& sp, const Rect& r) {
  if (r.scaled) {
    c.DrawScaledToWork(Scratch(), sp);
    return {Scratch(), 0, 0, r.s, false};
  }
  return {sp.src.lpSheet, sp.src.nSrcX, sp.src.nSrcY, 1, true};
}

// The result of a handler: the effect's clock in advancing frames.
int Tick(cChara& c, int bNoAdvance) { return bNoAdvance ? 0 : c.m_FxRun.Advance(); }

bool Drawing(DDSURFACEDATA* target, const cCharaSprite* sp, int bDraw) {
  return bDraw && target && sp && sp->src.lpSheet;
}

void DrawPlain(cChara& c, DDSURFACEDATA* target, const cCharaSprite& sp) {
  const Rect r = RectOf(c, sp);
  if (!sp.bColorMode) {
    DrawPreparedCell(target, r.l, r.t, r.w, r.h, sp.src, r.bw, r.bh, r.s);
    return;
  }
  DDBLTMODE mode;
  mode.dwColor = sp.dwColor;
  mode.dwColorOp = sp.dwColorOp;
  DDSURFACEDATA* sheet = sp.src.lpSheet;
  if (r.scaled)
    DDStretchBltMode(target, r.l, r.t, r.w, r.h, sheet, sp.src.nSrcX, sp.src.nSrcY, r.p * r.bw, r.p * r.bh,
                     DDBLT_TRANS, mode);
  else DDBltMode(target, r.l, r.t, r.w, r.h, sheet, sp.src.nSrcX, sp.src.nSrcY, DDBLT_TRANS, mode);
}

int FxPlain(cChara& c, DDSURFACEDATA* target, const cCharaSprite* sp, int, int bDraw) {
  if (Drawing(target, sp, bDraw)) DrawPlain(c, target, *sp);
  return 0;
}

// The shape shared by the handlers that read the sprite through one effect
// call with the moving value v (already multiplied for a scaled source).
template <class F>
int FxWith(cChara& c, DDSURFACEDATA* target, const cCharaSprite* sp, int bNoAdvance, int bDraw, F draw) {
  if (Drawing(target, sp, bDraw)) {
    const Rect r = RectOf(c, *sp);
    const Source s = SourceOf(c, *sp, r);
    ColorModeScope scope(s.fromSheet ? *sp : cCharaSprite());
    draw(r, s);
  }
  return Tick(c, bNoAdvance);
}

int V(const cChara& c) { return DtoI(c.m_FxRun.m_dCur); }

int FxBurst(cChara& c, DDSURFACEDATA* target, const cCharaSprite* sp, int n, int d) {
  return FxWith(c, target, sp, n, d, [&](const Rect& r, const Source& s) {
    DDSplitBlt(target, r.l, r.t, r.w, r.h, s.sd, s.sx, s.sy, V(c) * s.k, DDBLT_TRANS);
  });
}

int FxStrips(cChara& c, DDSURFACEDATA* target, const cCharaSprite* sp, int n, int d, int bVertical) {
  return FxWith(c, target, sp, n, d, [&](const Rect& r, const Source& s) {
    const int p3 = c.m_FxRun.Param(3);
    if (p3 <= 0) return;
    DDStripBlt(target, r.l, r.t, r.w, r.h, (r.h + p3 - 1) / p3, V(c) * s.k, s.sd, s.sx, s.sy, DDBLT_TRANS, bVertical);
  });
}
int FxStripsX(cChara& c, DDSURFACEDATA* t, const cCharaSprite* sp, int n, int d) { return FxStrips(c, t, sp, n, d, 0); }
int FxStripsY(cChara& c, DDSURFACEDATA* t, const cCharaSprite* sp, int n, int d) { return FxStrips(c, t, sp, n, d, 1); }

int FxWave(cChara& c, DDSURFACEDATA* target, const cCharaSprite* sp, int n, int d, int bVertical) {
  // The wave always lands on the back buffer, whatever the target.
  FxWith(c, target, sp, 1, d, [&](const Rect& r, const Source& s) {
    DDWaveBlt(&BackBuffer, r.l, r.t, r.w, r.h, c.m_FxRun.Param(3), c.m_FxRun.m_dCur * s.k, c.m_FxRun.m_nPhase,
              c.m_FxRun.Param(4) * s.k, s.sd, s.sx, s.sy, DDBLT_TRANS, bVertical);
  });
  if (n) return 0;
  if (++c.m_FxRun.m_nPhase >= 360) c.m_FxRun.m_nPhase = 0;
  return c.m_FxRun.Advance();
}
int FxWaveX(cChara& c, DDSURFACEDATA* t, const cCharaSprite* sp, int n, int d) { return FxWave(c, t, sp, n, d, 0); }
int FxWaveY(cChara& c, DDSURFACEDATA* t, const cCharaSprite* sp, int n, int d) { return FxWave(c, t, sp, n, d, 1); }

// The blink of kinds 6 and 14: the flag flips once the phase has reached the
// interval; the phase counts advancing frames.
void StepBlink(cCharaEffect& fx, int bNoAdvance) {
  if (fx.m_nPhase >= fx.Param(1)) {
    fx.m_nPhase = 0;
    fx.m_bBlink = !fx.m_bBlink;
  }
  if (!bNoAdvance) ++fx.m_nPhase;
}

int FxBlink(cChara& c, DDSURFACEDATA* target, const cCharaSprite* sp, int n, int d) {
  if (c.m_FxRun.m_bBlink && Drawing(target, sp, d)) DrawPlain(c, target, *sp);
  StepBlink(c.m_FxRun, n);
  return Tick(c, n);
}

int FxRotate(cChara& c, DDSURFACEDATA* target, const cCharaSprite* sp, int n, int d) {
  return FxWith(c, target, sp, n, d, [&](const Rect& r, const Source& s) {
    DDRotateBlt(target, r.l + (r.w >> 1), r.t + (r.h >> 1), r.w, r.h, r.w >> 1, r.h >> 1, V(c), s.sd, s.sx, s.sy, 1);
  });
}

// Rotate A: Direct3D draws it as rotate B. DirectDraw rotates a scaled
// sprite at its prepared scale inside a square and stretches that back.
int FxRotateA(cChara& c, DDSURFACEDATA* target, const cCharaSprite* sp, int n, int d) {
  if (lpDTCon || !Drawing(target, sp, d)) return FxRotate(c, target, sp, n, d);
  const Rect r = RectOf(c, *sp);
  if (!r.scaled) return FxRotate(c, target, sp, n, d);
  // The sprite turns at the size its sheet holds it.
  DDSURFACEDATA* work = Scratch();
  const int pw = r.p * r.bw, ph = r.p * r.bh;
  const int q = DtoI(std::sqrt(2.0) * pw);
  DDFillRectPal(work, 0, 0, q, q, 0);
  DDRotateBlt(work, q >> 1, q >> 1, pw, ph, pw >> 1, ph >> 1, V(c), sp->src.lpSheet, sp->src.nSrcX, sp->src.nSrcY, 1);
  const int side = DtoI(std::sqrt(2.0) * r.w);
  DDStretchBlt(target, r.l + (r.w >> 1) - (side >> 1), r.t + (r.h >> 1) - (side >> 1), side, side, work, 0, 0, q, q,
               DDBLT_TRANS);
  return Tick(c, n);
}

int FxTurn(cChara& c, DDSURFACEDATA* target, const cCharaSprite* sp, int n, int d) {
  if (Drawing(target, sp, d)) {
    const Rect r = RectOf(c, *sp);
    DDSURFACEDATA* mirror = sp->src.lpMirror ? sp->src.lpMirror : sp->src.lpSheet;
    DDTurnBlt(target, r.l, r.t, r.w, r.h, sp->src.lpSheet, sp->src.nSrcX, sp->src.nSrcY, mirror, sp->src.nSrcX,
              sp->src.nSrcY, r.p * r.bw, r.p * r.bh, DDBLT_TRANS, V(c), 0);
  }
  return Tick(c, n);
}

int FxCircle(cChara& c, DDSURFACEDATA* target, const cCharaSprite* sp, int n, int d) {
  if (Drawing(target, sp, d)) {
    const Rect r = RectOf(c, *sp);
    const int k = r.scaled ? r.s : 1;
    const int cx = r.l + (r.w >> 1), cy = r.t + (r.h >> 1);
    if (!r.scaled && !lpDTCon) {
      ColorModeScope scope(*sp);
      DDCircleBlt(target, cx, cy, r.w >> 1, r.h >> 1, V(c) * k, c.m_FxRun.Param(3) * k, sp->src.lpSheet,
                  sp->src.nSrcX + (r.w >> 1), sp->src.nSrcY + (r.h >> 1), DDBLT_TRANS);
    } else {
      DDSURFACEDATA* work = Scratch();
      if (r.scaled) c.DrawScaledToWork(work, *sp);
      else c.DrawSpriteToWork(work, *sp);
      DDCircleBlt(target, cx, cy, r.w >> 1, r.h >> 1, V(c) * k, c.m_FxRun.Param(3) * k, work, r.w >> 1, r.h >> 1,
                  DDBLT_TRANS);
    }
  }
  return Tick(c, n);
}

int FxZoom(cChara& c, DDSURFACEDATA* target, const cCharaSprite* sp, int n, int d) {
  if (Drawing(target, sp, d)) {
    const Rect r = RectOf(c, *sp);
    const double v = c.m_FxRun.m_dCur;
    // Integer halves toward zero, as the grown size is split over both sides.
    const int e = r.scaled ? DtoI((v - 32) * r.s) >> 1 : DtoI(v - 32);
    DDBLTMODE mode;
    mode.dwColor = sp->dwColor;
    mode.dwColorOp = sp->dwColorOp;
    if (sp->bColorMode)
      DDStretchBltMode(target, r.l - e / 2, r.t - e / 2, r.w + e, r.h + e, sp->src.lpSheet, sp->src.nSrcX,
                       sp->src.nSrcY, r.p * r.bw, r.p * r.bh, DDBLT_TRANS, mode);
    else
      DDStretchBlt(target, r.l - e / 2, r.t - e / 2, r.w + e, r.h + e, sp->src.lpSheet, sp->src.nSrcX, sp->src.nSrcY,
                   r.p * r.bw, r.p * r.bh, DDBLT_TRANS);
  }
  return Tick(c, n);
}

int FxLens(cChara& c, DDSURFACEDATA* target, const cCharaSprite* sp, int n, int d) {
  if (Drawing(target, sp, d)) {
    const Rect r = RectOf(c, *sp);
    const int ox = c.m_FxRun.Param(3) * r.s, oy = c.m_FxRun.Param(4) * r.s;
    const int rad = DtoI(std::sqrt(2.0) * (std::max(std::abs(ox), std::abs(oy)) + (r.w >> 1)));
    DDSURFACEDATA* work = Scratch();
    const int side = (!lpDTCon && nScreenBpp != 16) ? 2 * rad : 4 * rad;
    // The clear stays inside the work surface; the lens reads nothing
    // beyond it, as the clear would have given.
    DDFillRectPal(work, 0, 0, std::min(side, work->nWidth), std::min(side, work->nHeight), 0);
    if (r.scaled) {
      c.DrawScaledToWork(work, *sp);
    } else {
      ColorModeScope scope(*sp);
      DDBlt(work, 0, 0, r.w, r.h, sp->src.lpSheet, sp->src.nSrcX, sp->src.nSrcY, 0);
    }
    const int depth = DtoI(c.m_FxRun.m_dCur) * (r.scaled ? r.s : 1);
    const int lx = r.l + (r.w >> 1) + ox, ly = r.t + (r.h >> 1) + oy;
    const bool virtualBack = lpDTCon && lpDTCon->bVirtualBack;
    if (lpDTCon && (sp->bColorMode || virtualBack)) {
      // The lens lands in a second work square first, so that it reaches
      // the picture through a blit: with the colour mode, or onto the
      // virtual back buffer.
      DDSURFACEDATA* lens = SecondWork();
      DDFillRectPal(lens, 0, 0, std::min(4 * rad, lens->nWidth), std::min(4 * rad, lens->nHeight), 0);
      const int clear = sp->bColorMode ? 1 : (bScreenWindow && nScreenBpp == 32 ? 1 : 0);
      DDLensBlt(lens, rad, rad, rad, depth, work, (r.w >> 1) + ox, (r.h >> 1) + oy, 1, clear);
      if (sp->bColorMode) {
        DDBLTMODE mode;
        mode.dwColor = sp->dwColor;
        mode.dwColorOp = sp->dwColorOp;
        DDBltMode(target, lx - rad, ly - rad, 2 * rad, 2 * rad, lens, 0, 0, DDBLT_TRANS, mode);
      } else {
        DDBlt(target, lx - rad, ly - rad, 2 * rad, 2 * rad, lens, 0, 0, DDBLT_TRANS);
      }
    } else {
      DDLensBlt(target, lx, ly, rad, depth, work, (r.w >> 1) + ox, (r.h >> 1) + oy, 1, 0);
    }
  }
  return Tick(c, n);
}

int FxTint(cChara& c, DDSURFACEDATA* target, const cCharaSprite* sp, int n, int d) {
  return FxWith(c, target, sp, n, d, [&](const Rect& r, const Source& s) {
    // The level is a step of the blend table (1-4), not a length: unlike
    // the other moving values it does not grow with the sprite's scale.
    DDTintBlt(target, r.l, r.t, r.w, r.h, s.sd, s.sx, s.sy, 1, PalEntry, BlendTable, c.m_FxRun.Param(3), V(c));
  });
}

int FxHalf(cChara& c, DDSURFACEDATA* target, const cCharaSprite* sp, int n, int d) {
  if (!c.m_FxRun.m_bBlink && Drawing(target, sp, d)) {
    const Rect r = RectOf(c, *sp);
    const Source s = SourceOf(c, *sp, r);
    ColorModeScope scope(s.fromSheet ? *sp : cCharaSprite());
    DDHalfBlt(target, r.l, r.t, r.w, r.h, s.sd, s.sx, s.sy, 1, BlendTable);
  }
  StepBlink(c.m_FxRun, n);
  return Tick(c, n);
}

// Direct3D filters the sprite into the system scratch surface (cleared to
// transparent first) and blits the result, so that it reaches the picture
// the way every sprite does. A scaled sprite is first drawn at its drawn
// size into the video work square.
template <class F>
void FilterThroughWork(cChara& c, DDSURFACEDATA* target, const cCharaSprite& sp, bool bColorMode, F filter) {
  const Rect r = RectOf(c, sp);
  DDSURFACEDATA* work = Scratch();
  DDSURFACEDATA* from = sp.src.lpSheet;
  int sx = sp.src.nSrcX, sy = sp.src.nSrcY, k = 1;
  if (r.scaled) {
    from = SecondWork();
    DDFillRectPal(from, 0, 0, r.w, r.h, 0);
    c.DrawScaledToWork(from, sp);
    sx = sy = 0;
    k = r.s;
  }
  DDFillRectPal(work, 0, 0, r.w, r.h, 0);
  filter(work, r, from, sx, sy, k);
  if (bColorMode && sp.bColorMode && !r.scaled) {
    DDBLTMODE mode;
    mode.dwColor = sp.dwColor;
    mode.dwColorOp = sp.dwColorOp;
    DDBltMode(target, r.l, r.t, r.w, r.h, work, 0, 0, DDBLT_TRANS, mode);
  } else {
    DDBlt(target, r.l, r.t, r.w, r.h, work, 0, 0, DDBLT_TRANS);
  }
}

int FxMosaic(cChara& c, DDSURFACEDATA* target, const cCharaSprite* sp, int n, int d) {
  if (lpDTCon) {
    if (Drawing(target, sp, d))
      FilterThroughWork(c, target, *sp, true,
                        [&](DDSURFACEDATA* work, const Rect& r, DDSURFACEDATA* from, int sx, int sy, int k) {
                          DDMosaic(work, 0, 0, r.w, r.h, V(c) * k, from, sx, sy, 1);
                        });
    return Tick(c, n);
  }
  return FxWith(c, target, sp, n, d, [&](const Rect& r, const Source& s) {
    DDMosaic(target, r.l, r.t, r.w, r.h, V(c) * s.k, s.sd, s.sx, s.sy, 1);
  });
}

int FxBlur(cChara& c, DDSURFACEDATA* target, const cCharaSprite* sp, int n, int d) {
  if (lpDTCon) {
    if (Drawing(target, sp, d))
      FilterThroughWork(c, target, *sp, false,
                        [&](DDSURFACEDATA* work, const Rect& r, DDSURFACEDATA* from, int sx, int sy, int k) {
                          DDBlur(work, 0, 0, r.w, r.h, V(c) * k, V(c) * k, from, sx, sy, 1);
                        });
    return Tick(c, n);
  }
  return FxWith(c, target, sp, n, d, [&](const Rect& r, const Source& s) {
    // At 8 bits the blur is a tint toward colour 31.
    if (nScreenBpp == 8)
      DDTintBlt(target, r.l, r.t, r.w, r.h, s.sd, s.sx, s.sy, 1, PalEntry, BlendTable, 31, V(c) * s.k);
    else DDBlur(target, r.l, r.t, r.w, r.h, V(c) * s.k, V(c) * s.k, s.sd, s.sx, s.sy, 1);
  });
}

}  // namespace

const CharaFxHandler CharaFxTable[17] = {
    FxPlain, FxBurst,  FxStripsX, FxStripsY, FxWaveX, FxWaveY, FxBlink, FxRotateA, FxRotate,
    FxTurn,  FxCircle, FxZoom,    FxLens,    FxTint,  FxHalf,  FxMosaic, FxBlur,
};

CharaFxHandler CharaFxHandlerOf(int nKind) { return nKind >= 0 && nKind < 17 ? CharaFxTable[nKind] : FxPlain; }
