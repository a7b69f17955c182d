#pragma once
// Sine, cosine and arc tangent computed from basic IEEE operations only (no
// library call, no fused multiply-add), so that every machine and every C
// library gives the same bits: game logic that moves objects by an angle
// stays reproducible.
// Sin and Cos are accurate to about one unit in the last place for |x| up to
// about 1e6; larger arguments are still deterministic, only less accurate.
// Atan2 is accurate to about one unit in the last place everywhere and treats
// signed zeros, infinities and NaN the way the C function does.

double Sin(double x);
double Cos(double x);
double Atan2(double y, double x);
