#pragma once
// The value operators shared by status operations and arrangements:
// 0 set, 1 add, 2 subtract, 3 multiply (a product of the wrong sign becomes
// the maximum for like signs, the minimum for unlike ones), 4 divide and
// 5 modulo (unchanged by a zero operand), 6 percent; any other operator
// leaves the value. Computed in 64 bits.
#include <cstdint>

// The result clamped to [nMin, nMax] is stored in t; the unclamped result
// (held to the int range) is returned.
int ApplyValueOp(int32_t& t, int v, int nOp, int nMin, int nMax);
