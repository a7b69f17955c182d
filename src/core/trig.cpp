#include "core/trig.h"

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
  return one + (((1.0 - one) - hz) + (z * r - x * y));
}

// x = n * pi/2 + (y0 + y1) with |y0 + y1| <= pi/4 (about); returns n mod 4.
int Reduce(double x, double& y0, double& y1) {
  if (std::fabs(x) <= 0.785398163397448279) {  // already in range (and -0 stays -0)
    y0 = x;
    y1 = 0;
    return 0;
  }
  const double fn = std::nearbyint(x * kInvPio2);
  double r = x - fn * kPio2_1;
  double t = r;
  double w = fn * kPio2_2;
  r = t - w;
  w = fn * kPio2_2t - ((t - r) - w);
  t = r;
  w = fn * kPio2_3;
  r = t - w;
  w = fn * kPio2_3t - ((t - r) - w);
  y0 = r - w;
  y1 = (r - y0) - w;
  return static_cast<int>(std::fmod(fn, 4.0) + 4.0) & 3;
}

}  // namespace

double Sin(double x) {
  if (!std::isfinite(x)) return x - x;
  double y0 = 0, y1 = 0;
  switch (Reduce(x, y0, y1)) {
    case 0: return KernelSin(y0, y1);
    case 1: return KernelCos(y0, y1);
    case 2: return -KernelSin(y0, y1);
    default: return -KernelCos(y0, y1);
  }
}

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

namespace {

// atan of 0.5, 1, 1.5 and infinity, each as a double and the rest.
constexpr double kAtanHi[] = {4.63647609000806093515e-01, 7.85398163397448278999e-01, 9.82793723247329054082e-01,
                              1.57079632679489655800e+00};
constexpr double kAtanLo[] = {2.26987774529616870924e-17, 3.06161699786838301793e-17, 1.39033110312309984516e-17,
                              6.12323399573676603587e-17};
// Minimax odd polynomial for atan on [-7/16, 7/16] (the classic double-precision set).
constexpr double kAT[] = {3.33333333333329318027e-01,  -1.99999999998764832476e-01, 1.42857142725034663711e-01,
                          -1.11111104054623557880e-01, 9.09088713343650656196e-02,  -7.69187620504482999495e-02,
                          6.66107313738753120669e-02,  -5.83357013379057348645e-02, 4.97687799461593236017e-02,
                          -3.65315727442169155270e-02, 1.62858201153657823623e-02};

constexpr double kPi = 3.1415926535897931160e+00;
constexpr double kPiLo = 1.2246467991473531772e-16;
constexpr double kPio2 = 1.5707963267948965580e+00;
constexpr double kPio4 = 7.8539816339744827900e-01;

// atan(x) for finite x (NaN passes through). The argument is moved next to
// one of the tabulated points and the polynomial takes the small remainder.
double Atan(double x) {
  const double ax = std::fabs(x);
  if (std::isnan(x)) return x + x;
  if (ax >= 0x1p66) return x < 0 ? -(kAtanHi[3] + kAtanLo[3]) : kAtanHi[3] + kAtanLo[3];
  int id = -1;
  double t = x;
  if (ax < 0.4375) {
    if (ax < 0x1p-27) return x;  // atan(x) rounds to x (keeps -0)
  } else if (ax < 0.6875) {
    id = 0;
    t = (2.0 * ax - 1.0) / (2.0 + ax);
  } else if (ax < 1.1875) {
    id = 1;
    t = (ax - 1.0) / (ax + 1.0);
  } else if (ax < 2.4375) {
    id = 2;
    t = (ax - 1.5) / (1.0 + 1.5 * ax);
  } else {
    id = 3;
    t = -1.0 / ax;
  }
  const double z = t * t;
  const double w = z * z;
  const double s1 = z * (kAT[0] + w * (kAT[2] + w * (kAT[4] + w * (kAT[6] + w * (kAT[8] + w * kAT[10])))));
  const double s2 = w * (kAT[1] + w * (kAT[3] + w * (kAT[5] + w * (kAT[7] + w * kAT[9]))));
  if (id < 0) return t - t * (s1 + s2);
  const double r = kAtanHi[id] - ((t * (s1 + s2) - kAtanLo[id]) - t);
  return x < 0 ? -r : r;
}

}  // namespace

double Atan2(double y, double x) {
  if (std::isnan(x) || std::isnan(y)) return x + y;
  if (x == 1.0) return Atan(y);
  const bool yNeg = std::signbit(y), xNeg = std::signbit(x);
  if (y == 0) return xNeg ? (yNeg ? -kPi : kPi) : y;  // +-0 keeps its sign
  if (x == 0) return yNeg ? -kPio2 : kPio2;
  if (std::isinf(x)) {
    if (std::isinf(y)) {
      const double a = xNeg ? 3.0 * kPio4 : kPio4;
      return yNeg ? -a : a;
    }
    return xNeg ? (yNeg ? -kPi : kPi) : (yNeg ? -0.0 : 0.0);
  }
  if (std::isinf(y)) return yNeg ? -kPio2 : kPio2;
  // Exponents far apart: the quotient would lose everything or overflow.
  const int k = std::ilogb(y) - std::ilogb(x);
  double z;
  if (k > 60) {
    z = kPio2 + 0.5 * kPiLo;  // pi/2 whichever side x is on
    return yNeg ? -z : z;
  } else if (xNeg && k < -60) {
    z = 0.0;
  } else {
    z = Atan(std::fabs(y / x));
  }
  if (!xNeg) return yNeg ? -z : z;
  return yNeg ? (z - kPiLo) - kPi : kPi - (z - kPiLo);
}
