#pragma once
// The two numeric helpers every condition, status operation and expression
// shares: the compare kinds and the percentage rounding.

// 0 =, 1 !=, 2 >=, 3 <=, 4 >, 5 <, 6 divisible (a zero divisor holds),
// 7 not divisible (a zero divisor fails); any other kind never holds.
// Computed in 64 bits, so |INT_MIN| and INT_MIN % -1 are plain values.
bool CompareByOp(int a, int b, int nKind);

// a x b % rounded half away from zero, computed in 64 bits.
int PercentRound(int a, int b);
