/*
 * Computes sine and cosine in two steps: Reduce brings the argument to within about pi/4 of zero
 * and tells which quarter turn it came from, then a kernel polynomial is evaluated on the
 * remainder. The remainder travels as a pair, y0 and a small tail y1, which keeps digits that one
 * double would lose. The grouping of the operations carries both the accuracy and the exact bits,
 * so it must not be rearranged.
 */
#include "app/trig.h"

#include <cmath>

namespace {

// Minimax polynomials on [-pi/4, pi/4] (the classic double-precision sets).
constexpr double S1 = -1.66666666666666324348e-01;
constexpr double S2 = 8.33333333332248946124e-03;
constexpr double S3 = -1.98412698298579493134e-04;
constexpr double S4 = 2.75573137070700676789e-06;
constexpr double S5 = -2.50507602534068634195e-08;
constexpr double S6 = 1.58969099521155010221e-10;
constexpr double C1 = 4.16666666666666019037e-02;
constexpr double C2 = -1.38888888888741095749e-03;
constexpr double C3 = 2.48015872894767294178e-05;
constexpr double C4 = -2.75573143513906633035e-07;
constexpr double C5 = 2.08757232129817482790e-09;
constexpr double C6 = -1.13596475577881948265e-11;

// pi/2 split into parts that multiply a quadrant count exactly.
constexpr double kInvPio2 = 6.36619772367581382433e-01;
constexpr double kPio2_1 = 1.57079632673412561417e+00;
constexpr double kPio2_2 = 6.07710050630396597660e-11;
constexpr double kPio2_2t = 2.02226624879595063154e-21;
constexpr double kPio2_3 = 2.02226624871116645580e-21;
constexpr double kPio2_3t = 8.47842766036889956997e-32;

// sin(x + y) for |x + y| <= pi/4, y the tail of the reduced argument.
double KernelSin(double x, double y) {
  const double z = x * x;
  const double w = z * z;
  const double r = S2 + z * (S3 + z * S4) + z * w * (S5 + z * S6);
  const double v = z * x;
  return x - ((z * (0.5 * y - v * r) - y) - v * S1);
}

double KernelCos(double x, double y) {
  const double z = x * x;
  const double w = z * z;
  const double r = z * (C1 + z * (C2 + z * C3)) + w * w * (C4 + z * (C5 + z * C6));
  const double hz = 0.5 * z;
  const double one = 1.0 - hz;
  // (1.0 - one) - hz recovers what rounding lost in 1.0 - hz.
  return one + (((1.0 - one) - hz) + (z * r - x * y));
}

// x = n * pi/2 + (y0 + y1) with |y0 + y1| <= pi/4 (about); returns n mod 4.
int Reduce(double x, double& y0, double& y1) {
  if (std::fabs(x) <= 0.785398163397448279) {  // already in range (and -0 stays -0)
    y0 = x;
    y1 = 0;
    return 0;
  }
  // For x = 3, 3 * 0.6366 = 1.91 rounds to 2 and leaves 3 - pi = -0.1416, so Sin returns
  // -KernelSin(-0.1416), about 0.1411.
  const double fn = std::nearbyint(x * kInvPio2);
  double r = x - fn * kPio2_1;
  double t = r;
  double w = fn * kPio2_2;
  r = t - w;
  // (t - r) - w is the rounding error of the subtraction above; it is carried into the next,
  // smaller part of pi/2.
  w = fn * kPio2_2t - ((t - r) - w);
  t = r;
  w = fn * kPio2_3;
  r = t - w;
  w = fn * kPio2_3t - ((t - r) - w);
  y0 = r - w;
  y1 = (r - y0) - w;
  // fmod comes before the cast so that a huge fn cannot overflow the int. It keeps the sign, hence
  // the + 4.0: fn = -1 gives 3.
  return static_cast<int>(std::fmod(fn, 4.0) + 4.0) & 3;
}

}  // namespace

double Sin(double x) {
  // NaN and the infinities both give NaN, and Reduce never has to convert them to an int.
  if (!std::isfinite(x)) return x - x;
  double y0 = 0, y1 = 0;
  switch (Reduce(x, y0, y1)) {
    case 0: return KernelSin(y0, y1);
    case 1: return KernelCos(y0, y1);
    case 2: return -KernelSin(y0, y1);
    default: return -KernelCos(y0, y1);
  }
}

// Cosine is sine a quarter turn ahead, so each case here is the next case of Sin.
double Cos(double x) {
  if (!std::isfinite(x)) return x - x;
  double y0 = 0, y1 = 0;
  switch (Reduce(x, y0, y1)) {
    case 0: return KernelCos(y0, y1);
    case 1: return -KernelSin(y0, y1);
    case 2: return -KernelCos(y0, y1);
    default: return KernelSin(y0, y1);
  }
}
