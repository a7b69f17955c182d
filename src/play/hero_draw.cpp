// What the hero adds to its picture: the hit-box display and the view mask.
#include <algorithm>

#include "draw/dd_blit.h"
#include "draw/dd_context.h"
#include "draw/dd_fill.h"
#include "draw/dd_frame.h"
#include "draw/dd_surface.h"
#include "play/hero.h"
#include "records/system_data.h"
#include "records/system_switches.h"

namespace {

constexpr int kViewSurface = 65;

}  // namespace

void cHero::DrawHitBoxes(DDSURFACEDATA* target, int bFreeze) {
  if (!target) return;
  for (HitBoxShow& e : m_vHitBoxShow) {
    if (e.nMode == 0) continue;
    int x = m_rcScreen[0] + m_nOffsetX;
    int y = m_rcScreen[1] + m_nOffsetY;
    if (e.nKind != 0) {
      const cHitBox& b = e.nKind == 1 ? m_HitChara : e.nKind == 2 ? m_HitPick : m_HitShot;
      x += b.nOffsetX;
      y += b.nOffsetY;
    }
    // Colours 0-7 are the four-shade groups from palette colour 208; the
    // shades cycle, eight frames each, unless the colours are fixed at 8 bits.
    const uint32_t base = 208 + 4 * (static_cast<uint32_t>(e.nColor) & 7);
    const bool fixed = nScreenBpp == 8 && !lpDTCon && RangeColourFixed(SystemData);
    const uint32_t pal = fixed ? base : base + (static_cast<uint32_t>(e.nBlink) >> 3);
    if (e.nMode == 1) DDFillRectPal(target, x, y, e.nWidth, e.nHeight, pal);
    else if (e.nMode == 2) DDDrawFrame(target, x, y, e.nWidth, e.nHeight, 1, pal);
    if (!bFreeze) e.nBlink = (e.nBlink + 1) & 31;
  }
}

void cHero::DrawViewMask(DDSURFACEDATA* target) {
  if (!target || m_Def.m_nViewKind == 0) return;
  DDSURFACEDATA& mask = Surfaces[kViewSurface];
  const int w = mask.nWidth;
  const int h = mask.nHeight;
  if (w < 640 || h < 480) return;
  int sx = w / 2 - m_nSpriteW / 2 - m_rcScreen[0];
  if (m_Def.m_nViewKind == 2 || m_Def.m_nViewKind == 4) {
    const int sign = m_nDir == 1 ? 1 : -1;
    sx += sign * m_nSpriteW / 2 - sign * m_nViewRadius;
  }
  sx = std::clamp(sx, 0, w - 640);
  const int sy = std::clamp(h / 2 - m_nSpriteH / 2 - m_rcScreen[1], 0, h - 480);
  DDBlt(target, 0, 0, 640, 480, &mask, sx, sy, DDBLT_TRANS);
}
