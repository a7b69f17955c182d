#include "play/effect.h"

#include <algorithm>
#include <cstdint>

#include "core/dtoi.h"
#include "core/text.h"
#include "draw/anim_seq_db.h"
#include "draw/dd_blit.h"
#include "play/play_draw.h"
#include "play/scroll_axis.h"
#include "records/database.h"
#include "records/effect_def.h"

namespace {

// The entry of a checked number; entry 0 stands in for a bad one (reported).
const cEffectDef& Entry(int n) { return Database.m_vEffect.At(n); }

// Effect n draws from SurfEffect 2n - 2 and 2n - 1; numbers without that pair
// (0 and anything beyond the loaded images) have nothing to draw.
bool HasImages(int n) { return n >= 1 && 2 * static_cast<int64_t>(n) - 1 < static_cast<int64_t>(SurfEffect.size()); }

}  // namespace

int cEffect::CheckNumber(int nEffect) {
  // Only the low 16 bits count; bit 15 set reads as a negative number.
  const int n = static_cast<int16_t>(static_cast<uint16_t>(nEffect & 0xFFFF));
  const int count = static_cast<int>(Database.m_vEffect.size());
  if (n < 0 || n >= count) {
    if (count > 0) (void)Database.m_vEffect.At(n);  // reported; the close is requested
    return 0;
  }
  return n;
}

cEffect::cEffect(int nEffect, double x, double y, int w, int h, int bAnimNoAdvance)
    : m_nEffect(CheckNumber(nEffect)), m_dX(x), m_dY(y), m_nWidth(w), m_nHeight(h), m_bAnimNoAdvance(bAnimNoAdvance) {
  if (!Database.m_vEffect.empty()) {
    const cEffectDef& def = Entry(m_nEffect);
    // A cell of another height must be stretched too, not cut at the cell.
    m_bScaled = (w != def.m_nWidth || h != def.m_nHeight) ? 1 : 0;
  }
  LoadFrames(m_nEffect);
}

void OverlapRect(const double* a, const double* b, double* out) {
  const bool hit = a[0] <= b[2] && b[0] <= a[2] && a[1] <= b[3] && b[1] <= a[3];
  if (!hit) {
    out[0] = out[1] = out[2] = out[3] = 0;
    return;
  }
  out[0] = std::max(a[0], b[0]);
  out[1] = std::max(a[1], b[1]);
  out[2] = std::min(a[2], b[2]);
  out[3] = std::min(a[3], b[3]);
}

cEffect::cEffect(int nEffect, const double* lpRectA, const double* lpRectB, int s) : m_nEffect(CheckNumber(nEffect)) {
  int cw = 32, ch = 32, scalable = 0;
  if (!Database.m_vEffect.empty()) {
    const cEffectDef& def = Entry(m_nEffect);
    cw = def.m_nWidth;
    ch = def.m_nHeight;
    scalable = def.m_bScaleWithChara;
  }
  int k = 1;
  m_nWidth = cw;
  m_nHeight = ch;
  if (scalable) {
    k = s;
    if (s > 1) {
      m_bScaled = 1;
      m_nWidth = s * cw;
      m_nHeight = s * ch;
    }
  }
  double o[4];
  OverlapRect(lpRectA, lpRectB, o);
  m_dX = o[0] + (DtoI(o[2] - o[0] + 1) >> 1) - (m_nWidth >> 1);
  m_dY = o[1] + (DtoI(o[3] - o[1] + 1) >> 1) - (m_nHeight >> 1);
  // Always two numbers, x first: replays depend on the sequence.
  m_dX += RandRange(-4 * k, 4 * k);
  m_dY += RandRange(-4 * k, 4 * k);
  LoadFrames(m_nEffect);
}

void cEffect::LoadFrames(int nEffect) {
  m_Anim.m_vSeq.clear();
  if (!AnimSeqEffect.m_vSeq.empty()) m_Anim.m_vSeq.push_back(AnimSeqEffect.m_vSeq.At(nEffect));
  else m_Anim.m_vSeq.emplace_back();
  m_Anim.SetSeq(0, 1);
}

int cEffect::Draw(DDSURFACEDATA* target, int bNoAdvance) {
  if (Database.m_vEffect.empty() || !HasImages(m_nEffect)) return 1;
  const cEffectDef& def = Entry(m_nEffect);
  if (def.m_vFrame.empty()) return 1;
  int frame;
  if (m_bAnimNoAdvance || !bNoAdvance) {
    frame = m_Anim.Update();
    if (frame == -4) return 1;
  } else {
    frame = m_Anim.GetValue();
  }
  const int x = DtoI(m_dX - PlayScrollX().m_dPos);
  const int y = DtoI(m_dY - PlayScrollY().m_dPos);
  const int n = m_nEffect;
  if (m_bScaled) {
    DDSURFACEDATA* src = &SurfEffect.At(VideoStretch() ? 2 * n - 2 : 2 * n - 1);
    DDStretchBlt(target, x, y, m_nWidth, m_nHeight, src, frame * def.m_nWidth, 0, def.m_nWidth, def.m_nHeight,
                 DDBLT_TRANS);
  } else {
    DDBlt(target, x, y, m_nWidth, m_nHeight, &SurfEffect.At(2 * n - 2), frame * m_nWidth, 0, DDBLT_TRANS);
  }
  return 0;
}
