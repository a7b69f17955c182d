#include "flow/value_op.h"

#include "flow/compare.h"
#include "flow/flow_units.h"

int ApplyValueOp(int32_t& t, int v, int nOp, int nMin, int nMax) {
  int64_t r = t;
  switch (nOp) {
    case 0: r = v; break;
    case 1: r = int64_t{t} + v; break;
    case 2: r = int64_t{t} - v; break;
    case 3: {
      r = int64_t{t} * v;
      // Like signs (zero counts as positive) that give a negative 32-bit
      // product saturate at the top, unlike signs that give a positive one
      // at the bottom.
      const bool like = (t >= 0) == (v >= 0);
      const int32_t p32 = static_cast<int32_t>(static_cast<uint32_t>(r));
      if (like && (p32 < 0 || r > INT32_MAX)) r = nMax;
      if (!like && (p32 > 0 || r < INT32_MIN)) r = nMin;
      break;
    }
    case 4: if (v != 0) r = int64_t{t} / v; break;
    case 5: if (v != 0) r = int64_t{t} % v; break;
    case 6: r = PercentRound(t, v); break;
    default: break;
  }
  const int result = SaturateToInt(r);
  int64_t c = r < nMin ? nMin : r > nMax ? nMax : r;
  t = static_cast<int32_t>(c);
  return result;
}
