#include "flow/value_op.h"

#include "flow/compare.h"
#include "flow/flow_units.h"

namespace {

int64_t Clamp64(int64_t r, int nMin, int nMax) { return r < nMin ? nMin : r > nMax ? nMax : r; }

// The operator over exact 64-bit values; nullopt-like `keep` for the
// operators that leave the target.
int64_t Exact(int64_t t, int64_t v, int nOp, bool& keep) {
  keep = false;
  switch (nOp) {
    case 0: return v;
    case 1: return t + v;
    case 2: return t - v;
    case 3: return t * v;
    case 4: if (v != 0) return t / v; break;
    case 5: if (v != 0) return t % v; break;
    case 6: return PercentRound(static_cast<int>(t), static_cast<int>(v));
    default: break;
  }
  keep = true;
  return t;
}

// A value taken modulo 2^bits as a signed number of that width.
int64_t Wrap(int64_t r, int bits) {
  const uint64_t m = (uint64_t{1} << bits) - 1;
  uint64_t u = static_cast<uint64_t>(r) & m;
  if (u > (m >> 1)) return static_cast<int64_t>(u) - static_cast<int64_t>(m) - 1;
  return static_cast<int64_t>(u);
}

// The narrow forms: sums, differences, quotients and percentages wrap in the
// target's width; a product that leaves the width saturates by the sign rule
// (like signs at the top of the range, unlike ones at the bottom).
int64_t NarrowOp(int64_t t, int v, int nOp, int bits, int nMin, int nMax, bool& saturated) {
  const int64_t vv = Wrap(v, bits);
  bool keep = false;
  int64_t r = Exact(t, vv, nOp, keep);
  saturated = false;
  if (nOp == 3 && Wrap(r, bits) != r) {
    saturated = true;
    return (t >= 0) == (vv >= 0) ? nMax : nMin;
  }
  return Wrap(r, bits);
}

}  // namespace

int ApplyValueOp(int32_t& t, int v, int nOp, int nMin, int nMax) {
  bool keep = false;
  const int64_t r = Exact(t, v, nOp, keep);
  t = static_cast<int32_t>(Clamp64(r, nMin, nMax));
  return SaturateToInt(r);
}

int8_t ApplyValueOp8(int8_t& t, int v, int nOp, int nMin, int nMax) {
  bool saturated = false;
  const int64_t r = NarrowOp(t, v, nOp, 8, nMin, nMax, saturated);
  t = static_cast<int8_t>(Clamp64(r, nMin, nMax));
  return saturated ? t : static_cast<int8_t>(r);
}

int16_t ApplyValueOp16(int16_t& t, int v, int nOp, int nMin, int nMax) {
  bool saturated = false;
  const int64_t r = NarrowOp(t, v, nOp, 16, nMin, nMax, saturated);
  t = static_cast<int16_t>(Clamp64(r, nMin, nMax));
  return saturated ? t : static_cast<int16_t>(r);
}

void ClampInt(int32_t& v, int nMin, int nMax) { v = static_cast<int32_t>(Clamp64(v, nMin, nMax)); }

void ClampByte(int8_t& v, int nMin, int nMax) { v = static_cast<int8_t>(Clamp64(v, nMin, nMax)); }
