/*
 * Draws range conditions as one-pixel lines or circles over the play field. DrawRangeConds
 * advances the shared colour counter, then walks the team lists twice, first for activation
 * conditions and then for those of flows. Both passes go through DrawKind7 to DrawRangeCond, which
 * decides whether a condition shows, works out its colour and distance, and draws it from the
 * character's screen rectangle.
 */
#include "flow/range_display.h"

#include <cstdint>

#include "app/main_window.h"
#include "draw/dd_batch.h"
#include "draw/dd_blit.h"
#include "draw/dd_context.h"
#include "draw/dd_fill.h"
#include "flow/flow_run.h"
#include "play/chara.h"
#include "play/play_draw.h"
#include "play/scene_stage.h"
#include "play/stage_geom.h"
#include "records/cond.h"
#include "records/flow.h"
#include "records/system_switches.h"

namespace {

// Runs 0 to 31 and wraps; its upper two bits pick the shade, so each shade lasts eight calls of
// DrawRangeConds.
int gColourCounter = 0;

bool FixedColour() { return nScreenBpp == 8 && RangeColourFixed(SystemData); }

void DrawKind7(cChara& c, DDSURFACEDATA* target, const cVector<cCond>& list) {
  for (const cCond& cond : list)
    if (cond.m_nKind == 7) DrawRangeCond(c, target, cond, gColourCounter);
}

}  // namespace

// The condition's kind is not tested here, so the caller must pass only range conditions.
int DrawRangeCond(cChara& c, DDSURFACEDATA* target, const cCond& cond, int nCounter) {
  const int mode = cond.m_nLeftKind;
  if (mode == 0) return 0;
  if (mode == 2 && !bEditorBoot.load(std::memory_order_acquire)) return 0;
  if (!c.m_bActive) {
    if (!cond.m_nRightKind) return 0;
    // The shapes below are placed from m_rcScreen, so an inactive character's rectangle is
    // refreshed first.
    c.UpdateScreenRect();
  }
  if (!cond.m_nRightSubject && (c.m_bHideNow || c.m_Def.m_bTransparent)) return 0;
  // Only colour indexes 0-7 name a colour; any other value draws with 0.
  const int index = cond.m_nIndex >= 0 && cond.m_nIndex <= 7 ? cond.m_nIndex : 0;
  // Each colour owns four neighbouring palette entries: index 2 with counter 17 gives 208 + 8 + 2
  // = 218.
  uint32_t pal = 208 + 4 * static_cast<uint32_t>(index);
  if (!FixedColour()) pal += static_cast<uint32_t>(nCounter >> 3);
  // Sixteenfold value plus remainder, so 3 and 5 give 53; computed in 64 bits because the product
  // can leave the int range.
  const int64_t d64 = int64_t{cond.m_nValue} * 16 + cond.m_nRightVar;
  const int d = d64 > INT32_MAX ? INT32_MAX : d64 < INT32_MIN ? INT32_MIN : static_cast<int>(d64);
  const bool right = c.m_nDir == 1;
  const int shape = cond.m_nShape;
  if (shape >= 0 && shape <= 5) {
    // Shapes 0 and 3 reach d both ways. Shapes 1 and 4 reach only after the object when m_nDir is
    // 1 and only before it otherwise; 2 and 5 do the reverse. The horizontal lines of 3 to 5
    // follow the facing too.
    int before = d, after = d, flag = 1;
    if (shape == 1 || shape == 4) before = right ? 0 : d, after = right ? d : 0, flag = 0;
    if (shape == 2 || shape == 5) before = right ? d : 0, after = right ? 0 : d, flag = 0;
    int lo = 0, hi = 0;
    if (shape <= 2) {
      RangeSpan(lo, hi, c.m_rcScreen[0], c.m_nSpriteW, before, after, flag);
      DDFillRectPal(target, lo, 0, 1, 480, pal);
      DDFillRectPal(target, hi, 0, 1, 480, pal);
    } else {
      RangeSpan(lo, hi, c.m_rcScreen[1], c.m_nSpriteH, before, after, flag);
      DDFillRectPal(target, 0, lo, 640, 1, pal);
      DDFillRectPal(target, 0, hi, 640, 1, pal);
    }
    return 1;
  }
  if (shape == 6) {
    // A circle too large to reach the view from an object on screen is not
    // drawn at all.
    if (d64 < 0 || d64 > kMaxRangeRadius) return 0;
    const int cx = (c.m_rcScreen[0] + c.m_rcScreen[2]) / 2;
    const int cy = (c.m_rcScreen[1] + c.m_rcScreen[3]) / 2;
    if (!lpDTCon && d >= 65) {
      // DirectDraw draws a large circle small and stretches it.
      DDSURFACEDATA* work = &Surfaces[PlaySurfaces.nEffectWork];
      // The work surface is cleared so that only this circle is stretched; a d of 100 fills a 200
      // by 200 square around the centre.
      DDFillRectPal(work, 0, 0, 129, 129, 0);
      DDDrawCircle(work, 64, 64, 64, pal);
      DDStretchBlt(target, cx - d, cy - d, 2 * d, 2 * d, work, 0, 0, 129, 129, DDBLT_TRANS);
      return 1;
    }
    DDDrawCircle(target, cx, cy, d, pal);
    return 1;
  }
  return 0;
}

void DrawRangeConds(DDSURFACEDATA* target) {
  if (!FixedColour()) gColourCounter = (gColourCounter + 1) & 31;
  if (lpPlayScene == nullptr) return;
  auto visible = [](const cChara* c) { return c != nullptr && !c->m_bDead && c->IsOnScreen(); };
  DDBeginFillBatch();
  for (auto& team : lpPlayScene->m_vTeamChara)
    for (cChara* c : team)
      // Activation conditions latched for good are not shown any more.
      if (visible(c) && !(c->m_Def.m_bCondLatch && c->m_bCondLatched)) DrawKind7(*c, target, c->m_Def.m_vCond);
  DDEndFillBatch();
  DDBeginFillBatch();
  for (auto& team : lpPlayScene->m_vTeamChara)
    for (cChara* c : team) {
      if (!visible(c)) continue;
      for (cFlowRun& run : c->m_vFlowRun) {
        // Each run is judged by itself: one latched flow does not hide the conditions of the
        // character's other flows.
        if (run.m_lpFlow == nullptr) continue;
        // A flow whose start conditions were latched for good hides them.
        if (run.m_lpFlow->m_bKeepTrue && run.m_bCondLatch) continue;
        DrawKind7(*c, target, run.m_lpFlow->m_vCond);
      }
    }
  DDEndFillBatch();
}
