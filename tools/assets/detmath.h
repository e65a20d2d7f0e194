// detmath.h - the asset tool's maths, the same bytes with any C library:
// sine and cosine are the show's own correctly rounded ones
// (render/show_math.h); the exponential and logarithm are computed here
// with IEEE additions, multiplications, divisions and exact operations
// (floor, ldexp, frexp) alone.
#pragma once
#include <cmath>
#include <cstdint>

#include "render/show_math.h"

constexpr double DetPi = 3.14159265358979323846;

inline void detSinCos(double x, double& s, double& c)
{
    s = showSin(x);
    c = showCos(x);
}

inline double detSin(double x)
{
    return showSin(x);
}

inline double detExp(double x)
{
    if (x < -700.0)
        return 0.0;
    const double ln2Hi = 0.6931471803691238;
    const double ln2Lo = 1.9082149292705877e-10;
    double k = std::floor(x * 1.4426950408889634 + 0.5);
    double r = (x - k * ln2Hi) - k * ln2Lo;
    double sum = 1.0, term = 1.0;
    for (int n = 1; n <= 16; n++) {
        term = term * r / double(n);
        sum = sum + term;
    }
    return std::ldexp(sum, int(k));
}

inline double detLog(double x)
{
    int e;
    double m = std::frexp(x, &e);  // m in [0.5, 1)
    if (m < 0.7071067811865476) {
        m = m * 2.0;
        e = e - 1;
    }
    double z = (m - 1.0) / (m + 1.0);
    double z2 = z * z, term = z, sum = 0.0;
    for (int n = 0; n < 30; n++) {
        sum = sum + term / double(2 * n + 1);
        term = term * z2;
    }
    return 2.0 * sum + double(e) * 0.6931471805599453;
}

inline double detPow2(double x)
{
    return detExp(x * 0.6931471805599453);
}
inline double detLog2(double x)
{
    return detLog(x) * 1.4426950408889634;
}

// A small seeded generator (xorshift64*): the same sequence everywhere.
struct DetRandom {
    uint64_t state;
    explicit DetRandom(uint64_t seed) : state(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    uint64_t next()
    {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return state * 0x2545F4914F6CDD1Dull;
    }
    // Uniform in [0, 1).
    double uniform() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    // Uniform in [-1, 1).
    double bipolar() { return uniform() * 2.0 - 1.0; }
};
