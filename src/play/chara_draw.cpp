// Drawing a character: its animation runs, its picture through the running
// effect's handler, its mark, the death display and the HP and SP gauges.
#include <algorithm>
#include <climits>

#include "draw/palette_cycle.h"
#include "app/scene_mgr.h"
#include "core/dtoi.h"
#include "draw/dd_blit.h"
#include "draw/dd_context.h"
#include "draw/dd_surface.h"
#include "play/chara.h"
#include "play/chara_effect.h"
#include "play/play_draw.h"
#include "play/scene_stage.h"
#include "play/sprite_source.h"
#include "records/database.h"
#include "records/system_data.h"

namespace {

// Drawing starts from the animation frame, turns it into a sheet cell and optional colour mode,
// and hands both to the handler of the running effect, which also runs that effect's clock. A
// handler result of 1 means the effect has ended, and the caller here clears the effect number so
// that the next draw is plain. Handlers read the character's screen rectangle, so it has to be
// settled before they are called. The two work-surface methods give them a copy of the sprite at
// its drawn size.
constexpr int kAccessorySheet = 49;
constexpr int kMarkSheet = 43;

// One gauge over the sprite (HP 3 pixels above its top, SP 7).
void DrawGauge(cChara& c, DDSURFACEDATA* target, cGauge& g, int bSP) {
  // Each call that passes this test uses up one of the gauge's frames.
  if (g.nFrames <= 0 || c.m_bDead) return;
  DDSURFACEDATA* sheet = &Surfaces[kAccessorySheet];
  const int f = sheet->nHeight > 208 ? 208 : 128;
  const int d = sheet->nHeight > 208 ? 2 : 16;
  const int sx = bSP ? 64 : 0;
  // Centres the 50 pixel gauge: a 32 wide sprite at x 100 gives 100 + 16 - 25 = 91.
  const int x = c.m_rcScreen[0] + (c.m_nSpriteW >> 1) - 25;
  const int y = c.m_rcScreen[1] - (bSP ? 7 : 3);
  const int value = bSP ? c.m_nSP : c.m_nHP;
  const int maxValue = bSP ? c.m_Def.m_nMaxSP : c.m_Def.m_nMaxHP;
  const int bar = g.nBar;
  DDBlt(target, x, y, 50, 2, sheet, sx, f, DDBLT_TRANS);
  const int row = GaugeAtOrBelow(bSP ? 3 : 2, value, maxValue) ? f + 2 * d : f + d;
  if (bar > 0) DDBlt(target, x, y, bar, 2, sheet, sx, row, DDBLT_TRANS);
  const double ch = g.dChanged;
  // A positive change covers the last k pixels of the bar, a negative one the k pixels just past
  // its end.
  if (ch >= 0) {
    const int k = DtoI(ch);
    if (k > 0) DDBlt(target, x + bar - k, y, k, 2, sheet, sx + bar - k, f + 4 * d, DDBLT_TRANS);
  } else {
    const int k = DtoI(-ch);
    if (k > 0) DDBlt(target, x + bar, y, k, 2, sheet, sx + bar, f + 3 * d, DDBLT_TRANS);
  }
  // The changed part shrinks by dStep per call while 60 or more frames remain, then is dropped;
  // the bar alone stays for the rest.
  if (--g.nFrames < 60) g.dChanged = 0;
  else g.dChanged -= g.dStep;
}

}  // namespace

// Returns the frame to show. The character's own animation advances even while runs cover it, and
// it supplies the frame when no unpaused run exists.
int cChara::StepAnimes(int bNoAdvance) {
  if (!bNoAdvance) {
    m_Anim.Update();
    for (auto it = m_lAnimeRun.begin(); it != m_lAnimeRun.end();) {
      if (it->m_bPause) {
        ++it;
        continue;
      }
      // A result of -4 removes the run; erase already yields the next one, so the iterator is not
      // moved again.
      if (it->m_Seq.Update() == -4) {
        it = m_lAnimeRun.erase(it);
        continue;
      }
      --it->m_nLength;
      ++it;
    }
  }
  if (m_lAnimeRun.empty()) return m_Anim.GetValue();
  int best = INT_MAX;
  cAnimeRun* chosen = nullptr;
  bool due = false;
  for (cAnimeRun& run : m_lAnimeRun) {
    if (run.m_bPause) continue;
    const int c = run.m_nLength;
    if (due) {
      if (c <= 0 && best <= 0 && c > best) {
        chosen = &run;
        best = c;
      }
    } else if (run.m_bStart) {
      // Needs an earlier choice already at or below zero. From here on only a length nearer to
      // zero replaces it, such as -1 after -6.
      if (c <= 0 && best <= 0) {
        chosen = &run;
        best = c;
        due = true;
      } else if (c < best) {
        // Among started runs still above zero the shortest length wins: 3 replaces 5.
        chosen = &run;
        best = c;
      }
    } else if (!chosen) {
      chosen = &run;
      // Keeping best at INT_MAX makes this run a mere fallback that a later started run can
      // replace.
      best = INT_MAX;
    }
  }
  return chosen ? chosen->m_Seq.GetValue() : m_Anim.GetValue();
}

int cChara::GetPictureNumber(cCharaSprite& mode) {
  // Neutral values come first because the early return below leaves them as the result.
  mode.bColorMode = 0;
  mode.dwColor = 0xFFFFFFFFu;
  mode.dwColorOp = 4;
  int n = m_Def.m_nGraphicCell;
  const int set = m_Def.m_nAnimeSet;
  if (set < 0 || set >= static_cast<int>(Database.m_vAnimeSet.size())) return n;
  const cAnimeSetDef& a = Database.m_vAnimeSet.At(set);
  if (m_Def.m_nInvincible) {
    n += a.m_nInvincibleOfs;
    // The colour variation of an invincible character; a number outside the
    // nine records means none.
    const int c = m_Def.m_nInvincibleColor;
    if (lpDTCon && SystemData.m_bCharaBlend && c >= 1 && c <= 9) {
      mode.bColorMode = 1;
      mode.dwColor = PalAnimColors[c - 1].dwColor;
      mode.dwColorOp = static_cast<uint32_t>(PalAnimColors[c - 1].nMode);
    }
  }
  // The offsets add up, so an invincible, flying character gets both.
  if (m_Def.m_bBlockChara) n += a.m_nBlockCharaOfs;
  if (m_Def.m_nFlight) n += a.m_nFlightOfs;
  return n;
}

int cChara::StepCharaEffect(int bNoAdvance) {
  // With no target, sprite or draw flag the handler only runs the effect's clock.
  const int r = CharaFxHandlerOf(m_FxRun.Kind())(*this, nullptr, nullptr, bNoAdvance, 0);
  if (r == 1) m_FxRun.m_nEffect = 0;
  return r;
}

namespace {

cCharaSprite SpriteOf(cChara& c, int frame) {
  cCharaSprite sp;
  const int n = c.GetPictureNumber(sp);
  SetSpriteSource(sp.src, 1, c.m_Def.m_nGraphicKind, c.m_nGraphic, frame < 0 ? 0 : frame, &c, n);
  return sp;
}

}  // namespace

void cChara::Draw(DDSURFACEDATA* target, int bNoAdvance) {
  // Comes before the hidden test so that animations keep running while nothing is drawn.
  const int frame = StepAnimes(bNoAdvance);
  if (m_bHideNow || m_Def.m_bTransparent) {
    StepCharaEffect(bNoAdvance);
    return;
  }
  // The hero's rectangle is its own (cHero::ScreenRect, made by the caller).
  if (m_bStageChara) UpdateScreenRect();
  // A set flag replaces that axis after the normal rectangle is made. Right and bottom are
  // inclusive: x 100 with width 32 ends at 131.
  if (m_nMoveWork[0]) {
    m_rcScreen[0] = m_nMoveWork[2];
    m_rcScreen[2] = m_rcScreen[0] + m_nSpriteW - 1;
  }
  if (m_nMoveWork[1]) {
    m_rcScreen[1] = m_nMoveWork[3];
    m_rcScreen[3] = m_rcScreen[1] + m_nSpriteH - 1;
  }
  const cCharaSprite sp = SpriteOf(*this, frame);
  if (CharaFxHandlerOf(m_FxRun.Kind())(*this, target, &sp, bNoAdvance, 1) == 1) m_FxRun.m_nEffect = 0;
  if (m_Def.m_nBadgeShow == 1) {
    const int m = m_Def.m_nBadgeNo;
    // Marks run down columns of 15 cells: number 47 is column 3, row 2, so x 96, y 64.
    const int mx = (m / 15) * 32, my = (m % 15) * 32;
    const int s = CharaScale(m_Def);
    if (s == 1)
      DDBlt(target, m_rcScreen[0], m_rcScreen[1], 32, 32, &Surfaces[kMarkSheet], mx, my, DDBLT_TRANS);
    else
      DDStretchBlt(target, m_rcScreen[0], m_rcScreen[1], m_nSpriteW, m_nSpriteH, &Surfaces[PlaySurfaces.nMarkSheet],
                   mx, my, m_nBaseSpriteW, m_nBaseSpriteH, DDBLT_TRANS);
  }
}

// Returns 1 once the display is over. A stage character is done when its effect ends, or at once
// without one; others first play out the effect, then wait about a second.
int cChara::DrawDeath(DDSURFACEDATA* target, int bNoAdvance) {
  if (m_bStageChara) {
    if (!m_FxRun.m_nEffect) return 1;
    const cCharaSprite sp = SpriteOf(*this, 0);
    if (CharaFxHandlerOf(m_FxRun.Kind())(*this, target, &sp, bNoAdvance, 1) == 1) {
      m_FxRun.m_nEffect = 0;
      return 1;
    }
    return 0;
  }
  if (m_FxRun.m_nEffect) {
    const cCharaSprite sp = SpriteOf(*this, 0);
    if (CharaFxHandlerOf(m_FxRun.Kind())(*this, target, &sp, bNoAdvance, 1) == 1) m_FxRun.m_nEffect = 0;
    return 0;
  }
  if (!bNoAdvance) ++m_nDeathFrames;
  const int rate = SceneMgr.m_nFrameRate > 0 ? SceneMgr.m_nFrameRate : 60;
  // At a rate of 60 the 61st counted frame ends the wait.
  return m_nDeathFrames > rate ? 1 : 0;
}

// The colour mode goes into the copy itself, so the handler that reads it draws without one.
void cChara::DrawSpriteToWork(DDSURFACEDATA* work, const cCharaSprite& sp) {
  DDBLTMODE mode;
  if (sp.bColorMode) {
    mode.dwColor = sp.dwColor;
    mode.dwColorOp = sp.dwColorOp;
  }
  DDBltMode(work, 0, 0, m_nSpriteW, m_nSpriteH, sp.src.lpSheet, sp.src.nSrcX, sp.src.nSrcY, 0, mode);
}

void cChara::DrawScaledToWork(DDSURFACEDATA* work, const cCharaSprite& sp) {
  const int bw = m_nBaseSpriteW > 0 ? m_nBaseSpriteW : m_nSpriteW;
  const int bh = m_nBaseSpriteH > 0 ? m_nBaseSpriteH : m_nSpriteH;
  DDBLTMODE mode;
  if (sp.bColorMode) {
    mode.dwColor = sp.dwColor;
    mode.dwColorOp = sp.dwColorOp;
  }
  if (!DrawnScaled(sp.src, CharaScale(m_Def))) {
    DDBltMode(work, 0, 0, m_nSpriteW, m_nSpriteH, sp.src.lpSheet, sp.src.nSrcX, sp.src.nSrcY, 0, mode);
    return;
  }
  // The source cell is the base size times the prepared scale: base 32 at scale 2 reads 64 pixels.
  const int p = PreparedScale(sp.src);
  DDStretchBltMode(work, 0, 0, m_nSpriteW, m_nSpriteH, sp.src.lpSheet, sp.src.nSrcX, sp.src.nSrcY, p * bw, p * bh, 0,
                   mode);
}

void cChara::DrawHPGauge(DDSURFACEDATA* target) { DrawGauge(*this, target, m_HPGauge, 0); }
void cChara::DrawSPGauge(DDSURFACEDATA* target) { DrawGauge(*this, target, m_SPGauge, 1); }
