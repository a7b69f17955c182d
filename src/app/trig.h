#pragma once
// Sine and cosine computed from basic IEEE operations only (no library call,
// no fused multiply-add), so that every machine and every C library gives the
// same bits: game logic that moves objects by an angle stays reproducible.
// Accurate to about one unit in the last place for |x| up to about 1e6;
// larger arguments are still deterministic, only less accurate.

double Sin(double x);
double Cos(double x);
