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

// Degrees to radians and back: the one conversion game logic uses, so that
// every angle computed from data rounds the same way.
inline constexpr double kTrigPi = 3.14159265358979323846;
inline double DegToRad(double deg) { return deg * kTrigPi / 180.0; }
inline double RadToDeg(double rad) { return rad * 180.0 / kTrigPi; }
