// show_math.h - the show's own sine, cosine and arc tangent.
//
// Every angle table, rotation and path of the show goes through these three
// functions and through nothing else of a platform's maths library (sqrt
// excepted: IEEE 754 rounds it correctly everywhere). Each result is the
// double nearest to the exact value, ties to even, computed with double
// additions, multiplications and divisions, integer operations and exact
// scalings alone, so the same bits come out on every processor, compiler
// and C library. show_math.cpp says how.
//
//   showSin(x), showCos(x): correctly rounded for every finite x; the fast
//     path covers |x| <= 2^20 (every argument of the show lies within 2^12),
//     larger arguments take the multi-precision path. sin(+-0) = +-0;
//     infinities and NaN give NaN.
//   showAtan2(y, x): correctly rounded for every pair of finite doubles,
//     results in the subnormal range included; zeros, infinities, signs and
//     NaN as C99 Annex F (atan2(+-0, -0) = +-pi, atan2(+-0, +0) = +-0,
//     atan2(+-inf, -inf) = +-3pi/4 and so on).
#pragma once

double showSin(double x);
double showCos(double x);
double showAtan2(double y, double x);
// sin x and cos x at once (one reduction), the same bits as showSin and showCos.
void showSinCos(double x, double& sine, double& cosine);

// For tests: sees every call's arguments (second argument 0 for the sine
// and cosine) before the result is computed. Null, the default, costs one
// test per call.
enum class ShowMathFunction { Sin, Cos, Atan2 };
using ShowMathObserver = void (*)(ShowMathFunction function, double first, double second);
void setShowMathObserver(ShowMathObserver observer);
