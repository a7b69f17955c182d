#pragma once
// The value operators shared by status operations and arrangements:
// 0 set, 1 add, 2 subtract, 3 multiply, 4 divide and 5 modulo (unchanged by a
// zero operand; the remainder keeps the sign of the target), 6 percent
// (rounded half away from zero); any other operator leaves the value.
// The 32-bit form computes in 64 bits and then clamps, so a product that
// leaves the int range is held at the nearer end of [nMin, nMax] instead of
// wrapping.
#include <cstdint>

// The result clamped to [nMin, nMax] is stored in t; the unclamped result
// (held to the int range) is returned.
int ApplyValueOp(int32_t& t, int v, int nOp, int nMin, int nMax);
// The byte and 16-bit forms work in the target's own width: the operand is
// taken at that width and a result leaving the signed range wraps before the
// clamp (a byte of 50 plus 100 is -106, stored clamped). They return the
// wrapped, unclamped result.
int8_t ApplyValueOp8(int8_t& t, int v, int nOp, int nMin, int nMax);
int16_t ApplyValueOp16(int16_t& t, int v, int nOp, int nMin, int nMax);

// Clamps in place to [nMin, nMax].
void ClampInt(int32_t& v, int nMin, int nMax);
void ClampByte(int8_t& v, int nMin, int nMax);
