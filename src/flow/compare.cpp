#include "flow/compare.h"

#include <cstdint>

#include "core/dtoi.h"

bool CompareByOp(int a, int b, int nKind) {
  switch (nKind) {
    case 0: return a == b;
    case 1: return a != b;
    case 2: return a >= b;
    case 3: return a <= b;
    case 4: return a > b;
    case 5: return a < b;
    case 6:
    case 7: {
      // In 64 bits: |INT_MIN| and INT_MIN % -1 are ordinary values here.
      const int64_t m = b == 0 ? 0 : (a < 0 ? -int64_t{a} : int64_t{a}) % int64_t{b};
      if (nKind == 6) return b == 0 || m == 0;
      return b != 0 && m != 0;
    }
    default: return false;
  }
}

int PercentRound(int a, int b) {
  double d = static_cast<double>(int64_t{a} * int64_t{b}) * 0.01;
  d += d >= 0 ? 0.5 : -0.5;
  // Products beyond the int range saturate instead of wrapping.
  if (d >= 2147483647.0) return 2147483647;
  if (d <= -2147483648.0) return -2147483647 - 1;
  return DtoI(d);
}
