#pragma once
// The one conversion from double to int used by game logic. It truncates
// toward zero like the processor's truncating conversion, and gives that
// instruction's "integer indefinite" value (INT_MIN) for NaN and for values
// outside the int range, so a damaged value never becomes undefined
// behaviour and every machine computes the same int.
#include <climits>
#include <cmath>

inline int DtoI(double d) {
  if (!(d > -2147483649.0 && d < 2147483648.0)) return INT_MIN;  // also NaN
  return static_cast<int>(d);
}
