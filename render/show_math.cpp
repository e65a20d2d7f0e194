// show_math.cpp - correctly rounded sine, cosine and arc tangent of doubles.
//
// What it guarantees. showSin, showCos and showAtan2 return the double
// nearest to the exact value (ties to even; the exact values of these
// functions at doubles are never ties, except the exact cases handled
// first). Only IEEE double additions, subtractions, multiplications and
// divisions in round-to-nearest, integer arithmetic and exact scalings
// (ldexp of a value that is representable) are used: no long double, no
// fused multiply-add (the build keeps -ffp-contract=off), no platform
// maths function, so every processor and compiler gives the same bits.
//
// Two paths (Ziv's strategy). The fast path evaluates the function in
// double-double arithmetic with a proven bound e on its error and returns
// the leading double h of h + l when |l| + e is below half the gap from h
// to its neighbours, that is when every value within the bound rounds to h.
// Otherwise (about one call in 2 10^4 for the sine and cosine, one in 10^4
// for the arc tangent, and every sine or cosine of |x| > 2^20) the accurate
// path recomputes the value in fixed-point integer arithmetic of its own
// (32-bit limbs) with a rigorous error bound in units of its last place, at
// 128 bits first, and doubles the precision until both ends of the interval
// round to the same double. The exact values are never ties, so the loop
// ends; the hardest arguments known for these functions need fewer than 200
// bits, and the loop's last level (4096 bits) would return the nearest
// double to its centre.
//
// Sine and cosine, fast path (|x| <= 2^20). Reduction x = k pi/2 + r after
// Cody and Waite: k = nearest integer to |x| 2/pi; below 1600 (|k| < 2^10)
// pi/2 in pieces of 43, 43 and 53 bits, beyond it of 33, 33, 33 and 53, so
// that k times every piece but the last is exact; the remainder is kept as
// a double-double, its error at most 2^-104 |r| + 2^-126 (2^-128 beyond
// 1600). Then r = a + t with a = i/512 from a table of sin a and cos a
// (double-doubles, and their high parts split at 23 bits for exact products)
// and |t| <= 2^-10, sin t - t and cos t - 1 by short polynomials, and sin r
// or cos r by the addition formulas, without a branch on the quadrant; the
// kernels' relative error is below 2^-69.5, bounded as 2^-68 |result| plus
// the reduction's absolute bound. |x| < 2^-26: sin x rounds to x;
// |x| < 2^-27: cos x rounds to 1.
//
// Arc tangent, fast path. atan2(y, x) = sign(y) (B +- atan(t)) with
// t = min(|x|, |y|) / max(|x|, |y|) in [0, 1] and B one of 0, pi/2, pi, as
// one double-double sum rounded once (never as a sum of rounded parts).
// t as a double-double (exact product of the quotient, residual divided);
// atan t = atan(j/256) + atan(u), u = (t - j/256) / (1 + t j/256),
// |u| <= 2^-9, from a table of atan(j/256) and an odd polynomial, one
// division for u; relative error below 2^-69, bounded as 2^-67. Pairs
// whose ratio is below 2^-700 take the accurate path when B = 0 (results
// down to the subnormals) and round to B otherwise; the pair is scaled by 2^-600 when b > 2^500 and by
// 2^600 when a < 2^-400, so that every product and residual stays normal.
//
// Accurate path. Sine and cosine: x = m 2^e times 2/pi taken to
// e + precision + 96 bits, as an exact product of integers (Payne and
// Hanek's reduction: the bits of 2/pi above the fraction only add whole
// turns), the fraction times pi/2 giving r, then the Taylor series of
// sin r and cos r. Arc tangent: with t = a/b of the
// integers of the two significands, Euler's series
// atan t = sum (2n)!!/(2n+1)!! * ab/(a^2+b^2) * (a^2/(a^2+b^2))^n, every
// factor an exact quotient of integers; for t < 2^-23 the Taylor series of
// atan(t)/t on t scaled by 2^s, so that results in the subnormal range keep
// their precision. pi = 4 (atan 1/2 + atan 1/3) by the same series. The
// tables of the fast path come from the same code, once, at first use.
#include "render/show_math.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

ShowMathObserver observer = nullptr;

// ---------------------------------------------------------------------------
// Double-double arithmetic (exact sums and products of two doubles).

struct Pair {
    double hi, lo;
};

inline Pair twoSum(double a, double b)
{
    const double s = a + b;
    const double bv = s - a;
    const double av = s - bv;
    return {s, (a - av) + (b - bv)};
}

// |a| >= |b| (or a == 0).
inline Pair fastTwoSum(double a, double b)
{
    const double s = a + b;
    return {s, b - (s - a)};
}

// Veltkamp's split: a = hi + lo, each of at most 26 significant bits.
inline Pair split(double a)
{
    const double c = 134217729.0 * a;
    const double hi = c - (c - a);
    return {hi, a - hi};
}

// Dekker's exact product (no overflow, no underflow of the error term).
inline Pair twoProduct(double a, double b)
{
    const double p = a * b;
    const Pair as = split(a), bs = split(b);
    return {p, ((as.hi * bs.hi - p) + as.hi * bs.lo + as.lo * bs.hi) + as.lo * bs.lo};
}

inline uint64_t bitsOf(double v)
{
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

inline double fromBits(uint64_t b)
{
    double v;
    std::memcpy(&v, &b, sizeof v);
    return v;
}

// The rounding test. h = fl(h + l), 2^-960 < |h| < 2^1023, and the exact
// value v within e of h + l: true when every such v rounds to h, that is
// when |l| + e is below half the gap from h to its neighbours (2^-53 of
// h's binade, half that below a power of two). fl(|l| + e) times the
// factor is above |l| + e, so the test errs only on the safe side.
inline bool roundsToHigh(double h, double l, double e)
{
    const uint64_t magnitude = bitsOf(h) & 0x7FFFFFFFFFFFFFFFull;
    const double halfGap = fromBits((magnitude & 0x7FF0000000000000ull) - (53ull << 52));
    const double limit = (magnitude & 0xFFFFFFFFFFFFFull) ? halfGap : 0.5 * halfGap;
    return (std::fabs(l) + e) * 1.0000000000000009 < limit;
}

// ---------------------------------------------------------------------------
// Fixed-point numbers for the accurate path: little-endian 32-bit limbs; in
// a number of n limbs the top limb is the integer part and the n - 1 below
// it the fraction. Errors are counted in units of the last limb's last bit.

constexpr int MaxLimbs = 200;
constexpr int FirstBits = 128;
constexpr int LastBits = 4096;

struct Fixed {
    int n;
    uint32_t limb[MaxLimbs];
};

int limbsFor(int bits)
{
    return (bits + 64) / 32 + 1;
}  // 64 guard bits, one integer limb

void clear(Fixed& a, int n)
{
    a.n = n;
    for (int i = 0; i < n; ++i)
        a.limb[i] = 0;
}

void setInteger(Fixed& a, int n, uint32_t value)
{
    clear(a, n);
    a.limb[n - 1] = value;
}

void copy(Fixed& to, const Fixed& from)
{
    to.n = from.n;
    for (int i = 0; i < from.n; ++i)
        to.limb[i] = from.limb[i];
}

bool isZero(const Fixed& a)
{
    for (int i = 0; i < a.n; ++i)
        if (a.limb[i])
            return false;
    return true;
}

int compare(const Fixed& a, const Fixed& b)
{
    for (int i = a.n - 1; i >= 0; --i)
        if (a.limb[i] != b.limb[i])
            return a.limb[i] < b.limb[i] ? -1 : 1;
    return 0;
}

void add(Fixed& r, const Fixed& a, const Fixed& b)
{
    uint64_t carry = 0;
    for (int i = 0; i < a.n; ++i) {
        carry += static_cast<uint64_t>(a.limb[i]) + b.limb[i];
        r.limb[i] = static_cast<uint32_t>(carry);
        carry >>= 32;
    }
    r.n = a.n;
}

// a >= b.
void subtract(Fixed& r, const Fixed& a, const Fixed& b)
{
    uint64_t borrow = 0;
    for (int i = 0; i < a.n; ++i) {
        const uint64_t d = static_cast<uint64_t>(a.limb[i]) - b.limb[i] - borrow;
        r.limb[i] = static_cast<uint32_t>(d);
        borrow = d >> 63;
    }
    r.n = a.n;
}

// r = floor(a b), a and b of the same length; r may be a or b.
void multiply(Fixed& r, const Fixed& a, const Fixed& b)
{
    const int n = a.n;
    uint32_t product[2 * MaxLimbs];
    for (int i = 0; i < 2 * n; ++i)
        product[i] = 0;
    for (int i = 0; i < n; ++i) {
        uint64_t carry = 0;
        const uint64_t ai = a.limb[i];
        for (int j = 0; j < n; ++j) {
            const uint64_t t = ai * b.limb[j] + product[i + j] + carry;
            product[i + j] = static_cast<uint32_t>(t);
            carry = t >> 32;
        }
        product[i + n] = static_cast<uint32_t>(carry);
    }
    for (int i = 0; i < n; ++i)
        r.limb[i] = product[i + n - 1];
    r.n = n;
}

void multiplySmall(Fixed& a, uint32_t m)
{
    uint64_t carry = 0;
    for (int i = 0; i < a.n; ++i) {
        carry += static_cast<uint64_t>(a.limb[i]) * m;
        a.limb[i] = static_cast<uint32_t>(carry);
        carry >>= 32;
    }
}

// a = floor(a / m).
void divideSmall(Fixed& a, uint32_t m)
{
    uint64_t rest = 0;
    for (int i = a.n - 1; i >= 0; --i) {
        const uint64_t current = (rest << 32) | a.limb[i];
        a.limb[i] = static_cast<uint32_t>(current / m);
        rest = current % m;
    }
}

// a = floor(a / 2^bits).
void shiftRight(Fixed& a, int bits)
{
    const int limbs = bits / 32, shift = bits % 32;
    for (int i = 0; i < a.n; ++i) {
        const int from = i + limbs;
        uint64_t v = from < a.n ? a.limb[from] : 0;
        if (from + 1 < a.n)
            v |= static_cast<uint64_t>(a.limb[from + 1]) << 32;
        a.limb[i] = static_cast<uint32_t>(v >> shift);
    }
}

// The number of limbs of an integer without its leading zero limbs.
int usedLimbs(const uint32_t* v, int n)
{
    while (n > 0 && v[n - 1] == 0)
        --n;
    return n;
}

// q = floor(num 2^(32(n-1)) / den) as a fixed-point number of n limbs, num
// and den integers (den > 0); the quotient must be below 2^32. Long
// division, one bit at a time: the accurate path's divisions are few.
void divide(Fixed& q, int n, const uint32_t* num, int numLimbs, const uint32_t* den, int denLimbs)
{
    denLimbs = usedLimbs(den, denLimbs);
    numLimbs = usedLimbs(num, numLimbs);
    uint32_t rest[MaxLimbs + 2];
    for (int i = 0; i <= denLimbs; ++i)
        rest[i] = 0;
    clear(q, n);
    const int fractionBits = 32 * (n - 1);
    for (int bit = 32 * numLimbs + fractionBits - 1; bit >= 0; --bit) {
        const int source = bit - fractionBits;
        uint32_t carry = source >= 0 ? (num[source / 32] >> (source % 32)) & 1u : 0u;
        for (int i = 0; i <= denLimbs; ++i) {
            const uint32_t top = rest[i] >> 31;
            rest[i] = (rest[i] << 1) | carry;
            carry = top;
        }
        bool atLeast = rest[denLimbs] != 0;
        if (!atLeast) {
            atLeast = true;
            for (int i = denLimbs - 1; i >= 0; --i)
                if (rest[i] != den[i]) {
                    atLeast = rest[i] > den[i];
                    break;
                }
        }
        if (atLeast) {
            uint64_t borrow = 0;
            for (int i = 0; i <= denLimbs; ++i) {
                const uint64_t d = static_cast<uint64_t>(rest[i]) - (i < denLimbs ? den[i] : 0u) - borrow;
                rest[i] = static_cast<uint32_t>(d);
                borrow = d >> 63;
            }
            if (bit < 32 * n)
                q.limb[bit / 32] |= 1u << (bit % 32);
        }
    }
}

bool bitAt(const Fixed& v, int index)
{
    return index >= 0 && index < 32 * v.n && ((v.limb[index / 32] >> (index % 32)) & 1u);
}

bool anyBitBelow(const Fixed& v, int index)
{
    for (int i = 0; i < v.n && 32 * i < index; ++i) {
        const uint32_t mask = index - 32 * i >= 32 ? 0xFFFFFFFFu : (1u << (index - 32 * i)) - 1u;
        if (v.limb[i] & mask)
            return true;
    }
    return false;
}

// count bits of v from bit `low` upwards (bits below 0 read as zeros).
uint64_t bitsFrom(const Fixed& v, int low, int count)
{
    uint64_t r = 0;
    for (int k = count - 1; k >= 0; --k)
        r = (r << 1) | (bitAt(v, low + k) ? 1u : 0u);
    return r;
}

int bitLength(const Fixed& v)
{
    for (int i = v.n - 1; i >= 0; --i)
        if (v.limb[i]) {
            int length = 32 * i;
            for (uint32_t w = v.limb[i]; w; w >>= 1)
                ++length;
            return length;
        }
    return 0;
}

// The double nearest to v 2^-fractionBits (ties to even), subnormals included.
double nearestDouble(const Fixed& v, int fractionBits)
{
    const int length = bitLength(v);
    if (length == 0)
        return 0.0;
    const int exponent = length - 1 - fractionBits;
    const int keep = exponent >= -1022 ? 53 : 53 - (-1022 - exponent);
    if (keep < 0)
        return 0.0;  // below half the smallest subnormal
    const int low = length - keep;
    uint64_t mantissa = bitsFrom(v, low, keep);
    if (bitAt(v, low - 1) && ((mantissa & 1u) || anyBitBelow(v, low - 1)))
        ++mantissa;
    return std::ldexp(static_cast<double>(mantissa), exponent - keep + 1);
}

// v = m 2^e with 2^52 <= m < 2^53, for finite v > 0.
void decompose(double v, uint64_t& m, int& e)
{
    const uint64_t bits = bitsOf(v);
    const int field = static_cast<int>(bits >> 52) & 0x7FF;
    m = bits & 0xFFFFFFFFFFFFFull;
    if (field == 0) {
        e = -1074;
        while (m < (1ull << 52)) {
            m <<= 1;
            --e;
        }
    } else {
        m |= 1ull << 52;
        e = field - 1075;
    }
}

// |v| as a fixed-point number of n limbs (its bits must lie within reach).
void fromDouble(Fixed& a, int n, double v)
{
    clear(a, n);
    if (v == 0)
        return;
    uint64_t m;
    int e;
    decompose(v < 0 ? -v : v, m, e);
    const int low = e + 32 * (n - 1);
    for (int k = 0; k < 53; ++k)
        if (((m >> k) & 1u) && low + k >= 0)
            a.limb[(low + k) / 32] |= 1u << ((low + k) % 32);
}

// The interval [v - e, v + e] (v 2^-fractionBits) rounded: true, with the
// double, when both ends round alike.
bool roundInterval(const Fixed& v, uint64_t e, int fractionBits, double& result)
{
    Fixed units, low, high;
    clear(units, v.n);
    units.limb[0] = static_cast<uint32_t>(e);
    if (v.n > 1)
        units.limb[1] = static_cast<uint32_t>(e >> 32);
    if (compare(v, units) < 0)
        return false;
    subtract(low, v, units);
    add(high, v, units);
    const double a = nearestDouble(low, fractionBits);
    if (a != nearestDouble(high, fractionBits))
        return false;
    result = a;
    return true;
}

// atan(p/q) for small integers 0 <= p <= q by Euler's series. Returns the
// error bound. Each term is at most half the one before it.
uint64_t atanOfRatio(Fixed& sum, int n, uint32_t p, uint32_t q)
{
    const uint32_t d = p * p + q * q;
    Fixed w;
    setInteger(w, n, p * q);
    divideSmall(w, d);
    copy(sum, w);
    uint64_t termError = 1, total = 1;
    for (uint32_t k = 1; !isZero(w); ++k) {
        multiplySmall(w, 2 * k * p * p);
        divideSmall(w, (2 * k + 1) * d);
        termError = (termError + 1) / 2 + 1;
        add(sum, sum, w);
        total += termError;
    }
    return total + 2 * (termError + 1);
}

// pi as a fixed-point number of n limbs; returns its error bound.
uint64_t computePi(Fixed& pi, int n)
{
    Fixed third;
    const uint64_t e = atanOfRatio(pi, n, 1, 2) + atanOfRatio(third, n, 1, 3);
    add(pi, pi, third);
    multiplySmall(pi, 4);
    return 4 * e;
}

// sin r and cos r for 0 <= r <= 0.8 (error er) by their Taylor series, from
// the terms r^m / m! in turn; positive and negative terms are summed apart.
void sinCosSeries(const Fixed& r, uint64_t er, Fixed& sine, uint64_t& sineError, Fixed& cosine,
                  uint64_t& cosineError)
{
    const int n = r.n;
    Fixed term, sinPlus, sinMinus, cosPlus, cosMinus;
    copy(term, r);
    copy(sinPlus, r);
    clear(sinMinus, n);
    setInteger(cosPlus, n, 1);
    clear(cosMinus, n);
    uint64_t termError = er;
    sineError = er;
    cosineError = 0;
    for (uint32_t m = 2; !isZero(term); ++m) {
        multiply(term, term, r);
        divideSmall(term, m);
        termError = (termError + er + 1) / m + 2;
        Fixed& target = (m & 1u) ? ((m & 2u) ? sinMinus : sinPlus) : ((m & 2u) ? cosMinus : cosPlus);
        add(target, target, term);
        ((m & 1u) ? sineError : cosineError) += termError;
    }
    // The omitted tails of alternating series with falling terms.
    sineError += termError + 1;
    cosineError += termError + 1;
    subtract(sine, sinPlus, sinMinus);
    subtract(cosine, cosPlus, cosMinus);
}

// 2/pi with lg limbs below the point, truncated (within 2 units), from pi
// with lg + 1 limbs below the point.
void twoOverPiFrom(Fixed& twoOverPi, int lg, const Fixed& pi)
{
    const int lp = lg + 1;
    uint32_t two[MaxLimbs];
    for (int i = 0; i < lp; ++i)
        two[i] = 0;
    two[lp] = 2;
    divide(twoOverPi, lg + 1, two, lp + 1, pi.limb, lp + 1);
}

// pi and 2/pi at the precision of the first levels, computed once: the
// accurate path of arguments up to 2^160 at 128 bits (2^32 at 256) takes
// them from here. Shorter forms are their top limbs.
constexpr int CachedLimbs = 16;
struct SlowConstants {
    Fixed pi;  // CachedLimbs limbs, within piError units
    uint64_t piError;
    Fixed twoOverPi;  // CachedLimbs limbs: floor(2/pi 2^(32 (CachedLimbs - 1)))
};

SlowConstants buildSlowConstants()
{
    SlowConstants c;
    Fixed longer;
    computePi(longer, CachedLimbs + 1);
    twoOverPiFrom(c.twoOverPi, CachedLimbs - 1, longer);
    c.piError = computePi(c.pi, CachedLimbs);
    return c;
}

const SlowConstants& slowConstants()
{
    static const SlowConstants built = buildSlowConstants();
    return built;
}

// The top n limbs of v (v.n >= n): a truncation, within one more unit.
void topLimbs(Fixed& r, const Fixed& v, int n)
{
    r.n = n;
    for (int i = 0; i < n; ++i)
        r.limb[i] = v.limb[i + v.n - n];
}

// pi with n limbs; returns its error bound.
uint64_t piWith(Fixed& pi, int n)
{
    const SlowConstants& c = slowConstants();
    if (n > CachedLimbs)
        return computePi(pi, n);
    topLimbs(pi, c.pi, n);
    return n == CachedLimbs ? c.piError : 2;
}

// |x| = k pi/2 + r: the quadrant k mod 4 and |r| with its error and sign.
void reduce(double ax, int n, Fixed& r, uint64_t& er, int& quadrant, bool& negative)
{
    quadrant = 0;
    negative = false;
    if (ax < 0.78) {
        fromDouble(r, n, ax);
        er = 0;
        return;
    }
    uint64_t m;
    int e;
    decompose(ax, m, e);
    const int fraction = n - 1;
    const int high = e + 53 > 0 ? (e + 53 + 31) / 32 : 0;
    const int lg = fraction + 3 + high;  // limbs of 2/pi below the point
    const int lp = lg + 1;
    Fixed pi, twoOverPi;
    piWith(pi, lp + 1);
    if (lg + 1 <= CachedLimbs)
        topLimbs(twoOverPi, slowConstants().twoOverPi, lg + 1);
    else
        twoOverPiFrom(twoOverPi, lg, pi);
    // y = x 2/pi = m W 2^(e - 32 lg): the product as an integer.
    uint32_t y[MaxLimbs + 3];
    const uint64_t mParts[2] = {m & 0xFFFFFFFFu, m >> 32};
    for (int i = 0; i < lg + 3; ++i)
        y[i] = 0;
    for (int k = 0; k < 2; ++k) {
        uint64_t carry = 0;
        for (int i = 0; i < lg + 1; ++i) {
            const uint64_t t = mParts[k] * twoOverPi.limb[i] + y[i + k] + carry;
            y[i + k] = static_cast<uint32_t>(t);
            carry = t >> 32;
        }
        y[lg + 1 + k] += static_cast<uint32_t>(carry);
    }
    // floor(y 2^(32 fraction)): the fraction and the low bits of k.
    const int shift = 32 * (lg - fraction) - e;
    Fixed f;
    f.n = n;
    for (int i = 0; i < n; ++i) {
        const int bit = 32 * i + shift;
        const int from = bit / 32, s = bit % 32;
        uint64_t v = from < lg + 3 ? y[from] : 0;
        if (from + 1 < lg + 3)
            v |= static_cast<uint64_t>(y[from + 1]) << 32;
        f.limb[i] = static_cast<uint32_t>(v >> s);
    }
    quadrant = static_cast<int>(f.limb[n - 1] & 3u);
    f.limb[n - 1] = 0;
    if (f.limb[n - 2] >> 31) {  // fraction >= 1/2: r = (f - 1) pi/2
        Fixed one;
        setInteger(one, n, 1);
        subtract(f, one, f);
        quadrant = (quadrant + 1) & 3;
        negative = true;
    }
    // pi/2 at n limbs from the longer pi: truncation and halving.
    Fixed halfPi;
    halfPi.n = n;
    for (int i = 0; i < n; ++i)
        halfPi.limb[i] = pi.limb[i + (lp - fraction)];
    shiftRight(halfPi, 1);
    multiply(r, f, halfPi);
    er = 6;  // 2 from the fraction (times pi/2), 2 from pi/2 (times 1/2), 1 from the product
}

double accurateSinCos(double x, bool cosine)
{
    const double ax = x < 0 ? -x : x;
    double result = 0;
    for (int bits = FirstBits;; bits *= 2) {
        const int n = limbsFor(bits);
        Fixed r, sine, cosineValue;
        uint64_t er, sineError, cosineError;
        int quadrant;
        bool negativeR;
        reduce(ax, n, r, er, quadrant, negativeR);
        sinCosSeries(r, er, sine, sineError, cosineValue, cosineError);
        // sin|x| and cos|x| from sin r (odd) and cos r (even) by quadrant.
        const int q = cosine ? (quadrant + 1) & 3 : quadrant;
        const bool useSine = (q & 1) == 0;
        bool negative = q >= 2;
        if (useSine && negativeR)
            negative = !negative;
        if (!cosine && x < 0)
            negative = !negative;
        const Fixed& v = useSine ? sine : cosineValue;
        const bool decided = roundInterval(v, useSine ? sineError : cosineError, 32 * (n - 1), result);
        if (decided || bits >= LastBits) {
            if (!decided)
                result = nearestDouble(v, 32 * (n - 1));
            return negative ? -result : result;
        }
    }
}

// sign (B +- atan(a/b)) for finite 0 < a <= b, B = base pi/2.
double accurateAtan(double a, double b, int base, bool minus, bool negative)
{
    uint64_t ma, mb;
    int ea, eb;
    decompose(a, ma, ea);
    decompose(b, mb, eb);
    const int s = eb - ea;  // t = (ma/mb) 2^-s, s >= 0
    const uint32_t aLimbs[2] = {static_cast<uint32_t>(ma), static_cast<uint32_t>(ma >> 32)};
    const uint32_t bLimbs[2] = {static_cast<uint32_t>(mb), static_cast<uint32_t>(mb >> 32)};
    double result = 0;
    for (int bits = FirstBits;; bits *= 2) {
        const int n = limbsFor(bits);
        Fixed v;
        uint64_t ev;
        int scale = 0;
        if (s >= 24) {
            // atan t = t (1 - u/3 + u^2/5 - ...), u = t^2 < 2^-46, on T = t 2^s.
            Fixed t, u, power, plus, minusTerms;
            divide(t, n, aLimbs, 2, bLimbs, 2);
            multiply(u, t, t);
            shiftRight(u, 2 * s < 32 * n ? 2 * s : 32 * n);
            setInteger(plus, n, 1);
            clear(minusTerms, n);
            copy(power, u);
            uint64_t ge = 0, termError = 2;
            for (uint32_t k = 1; !isZero(power); ++k) {
                Fixed term;
                copy(term, power);
                divideSmall(term, 2 * k + 1);
                Fixed& target = (k & 1u) ? minusTerms : plus;
                add(target, target, term);
                ge += termError;
                multiply(power, power, u);
            }
            ge += termError + 1;
            Fixed g;
            subtract(g, plus, minusTerms);
            multiply(v, t, g);
            ev = 2 * ge + 2;
            if (base == 0) {
                scale = s;
            } else {
                shiftRight(v, s);
                ev = (ev >> (s < 63 ? s : 63)) + 1;
            }
        } else {
            // Euler's series with w = ab/(a^2+b^2) and y = a^2/(a^2+b^2)
            // from the integers a = ma and b = mb 2^s.
            uint32_t bi[3] = {0, 0, 0};
            const uint64_t low = mb << s;
            bi[0] = static_cast<uint32_t>(low);
            bi[1] = static_cast<uint32_t>(low >> 32);
            bi[2] = s > 0 ? static_cast<uint32_t>(mb >> (64 - s)) : 0u;
            uint32_t ab[6] = {}, aa[6] = {}, bb[6] = {}, d[6] = {};
            auto multiplyIntegers = [](uint32_t* r, const uint32_t* x, int lx, const uint32_t* y, int ly) {
                for (int i = 0; i < lx; ++i) {
                    uint64_t carry = 0;
                    for (int j = 0; j < ly; ++j) {
                        const uint64_t t = static_cast<uint64_t>(x[i]) * y[j] + r[i + j] + carry;
                        r[i + j] = static_cast<uint32_t>(t);
                        carry = t >> 32;
                    }
                    r[i + ly] = static_cast<uint32_t>(carry);
                }
            };
            multiplyIntegers(ab, aLimbs, 2, bi, 3);
            multiplyIntegers(aa, aLimbs, 2, aLimbs, 2);
            multiplyIntegers(bb, bi, 3, bi, 3);
            uint64_t carry = 0;
            for (int i = 0; i < 6; ++i) {
                carry += static_cast<uint64_t>(aa[i]) + bb[i];
                d[i] = static_cast<uint32_t>(carry);
                carry >>= 32;
            }
            Fixed w, y;
            divide(w, n, ab, 6, d, 6);
            divide(y, n, aa, 6, d, 6);
            copy(v, w);
            uint64_t termError = 1;
            ev = 1;
            for (uint32_t k = 1; !isZero(w); ++k) {
                multiply(w, w, y);
                multiplySmall(w, 2 * k);
                divideSmall(w, 2 * k + 1);
                termError = (termError + 1) / 2 + 3;
                add(v, v, w);
                ev += termError;
            }
            ev += 2 * (termError + 1);
        }
        if (base != 0) {
            Fixed pi;
            uint64_t ep = piWith(pi, n);
            if (base == 1) {
                shiftRight(pi, 1);
                ep = ep / 2 + 1;
            }
            if (minus)
                subtract(v, pi, v);
            else
                add(v, pi, v);
            ev += ep;
        }
        const bool decided = roundInterval(v, ev, 32 * (n - 1) + scale, result);
        if (decided || bits >= LastBits) {
            if (!decided)
                result = nearestDouble(v, 32 * (n - 1) + scale);
            return negative ? -result : result;
        }
    }
}

// ---------------------------------------------------------------------------
// The fast path's tables, computed once by the accurate path's arithmetic.

constexpr int SineSteps = 512;   // table points a = i/512
constexpr int SinePoints = 404;  // i up to 402 (|r| <= pi/4 + 2^-30)
constexpr int AtanSteps = 256;   // table points j/256, j = 0..256

struct Tables {
    // sin i/512 (hi, lo, hi's 23 leading bits, the rest of hi), then cos
    // i/512 the same way: one cache line each.
    alignas(64) double sinCos[SinePoints][8];
    double atanHi[AtanSteps + 1], atanLo[AtanSteps + 1];
    double halfPiHi, halfPiLo;
    double halfPi1, halfPi2, halfPi3, halfPi4;        // 33, 33, 33 and 53 bits of pi/2
    double shortHalfPi1, shortHalfPi2, shortHalfPi3;  // 43, 43 and 53 bits of pi/2
};

// v (error well below 2^-150) as hi + lo, hi = RN(v), lo = RN(v - hi).
void toPair(const Fixed& v, double& hi, double& lo)
{
    const int fractionBits = 32 * (v.n - 1);
    hi = nearestDouble(v, fractionBits);
    Fixed h, d;
    fromDouble(h, v.n, hi);
    if (compare(h, v) <= 0) {
        subtract(d, v, h);
        lo = nearestDouble(d, fractionBits);
    } else {
        subtract(d, h, v);
        lo = -nearestDouble(d, fractionBits);
    }
}

Tables buildTables()
{
    Tables t{};
    constexpr int n = 8;  // 224 fraction bits
    Fixed pi, halfPi;
    computePi(pi, n);
    copy(halfPi, pi);
    shiftRight(halfPi, 1);
    toPair(halfPi, t.halfPiHi, t.halfPiLo);
    // pi/2 = 1.xxx: the pieces start at 2^0, 2^-33, 2^-66 and 2^-99 (and at
    // 2^0, 2^-43 and 2^-86 for the short reduction).
    const int point = 32 * (n - 1);
    t.halfPi1 = std::ldexp(static_cast<double>(bitsFrom(halfPi, point - 32, 33)), -32);
    t.halfPi2 = std::ldexp(static_cast<double>(bitsFrom(halfPi, point - 65, 33)), -65);
    t.halfPi3 = std::ldexp(static_cast<double>(bitsFrom(halfPi, point - 98, 33)), -98);
    Fixed rest;
    copy(rest, halfPi);
    for (int bit = point - 98; bit < 32 * n; ++bit)
        rest.limb[bit / 32] &= ~(1u << (bit % 32));
    t.halfPi4 = nearestDouble(rest, point);
    t.shortHalfPi1 = std::ldexp(static_cast<double>(bitsFrom(halfPi, point - 42, 43)), -42);
    t.shortHalfPi2 = std::ldexp(static_cast<double>(bitsFrom(halfPi, point - 85, 43)), -85);
    copy(rest, halfPi);
    for (int bit = point - 85; bit < 32 * n; ++bit)
        rest.limb[bit / 32] &= ~(1u << (bit % 32));
    t.shortHalfPi3 = nearestDouble(rest, point);

    // sin and cos of i/512 by rotation through the step h = 1/512:
    // each step adds at most e/256 + 2 eh + 3 units to the error bound e.
    Fixed h, sh, ch, s, c, a, b;
    fromDouble(h, n, 1.0 / SineSteps);
    uint64_t eh, ehc;
    sinCosSeries(h, 0, sh, eh, ch, ehc);
    if (ehc > eh)
        eh = ehc;
    clear(s, n);
    setInteger(c, n, 1);
    for (int i = 0; i < SinePoints; ++i) {
        double* entry = t.sinCos[i];
        toPair(s, entry[0], entry[1]);
        toPair(c, entry[4], entry[5]);
        // The high parts as 23 bits and the rest (Veltkamp's split by 2^30 + 1).
        for (double* part = entry; part < entry + 8; part += 4) {
            const double v = part[0], c = 1073741825.0 * v;
            part[2] = c - (c - v);
            part[3] = v - part[2];
        }
        multiply(a, s, ch);
        multiply(b, c, sh);
        Fixed nextSine;
        add(nextSine, a, b);
        multiply(a, c, ch);
        multiply(b, s, sh);
        subtract(c, a, b);
        copy(s, nextSine);
    }
    for (int j = 0; j <= AtanSteps; ++j) {
        Fixed v;
        atanOfRatio(v, n, static_cast<uint32_t>(j), AtanSteps);
        toPair(v, t.atanHi[j], t.atanLo[j]);
    }
    return t;
}

// Inlined into the fast paths: the guard is one load and one test.
[[gnu::always_inline]] inline const Tables& tables()
{
    static const Tables built = buildTables();
    return built;
}

// ---------------------------------------------------------------------------
// Fast paths.

constexpr double SinCosBound = 0x1p-68;      // relative, kernels and reduction's relative part
constexpr double ReductionBound = 0x1p-128;  // absolute, reduction with k != 0
constexpr double AtanBound = 0x1p-67;        // relative

constexpr double Pi = 3.141592653589793;
constexpr double HalfPi = 1.5707963267948966;
constexpr double QuarterPi = 0.7853981633974483;
constexpr double ThreeQuarterPi = 2.356194490192345;

// The integer nearest to |v| < 2^51, exactly (ties to even), as a double:
// adding and taking away 1.5 2^52 rounds v once, to the integers.
// |v - n| <= 1/2 keeps the difference with the table point exact (v + 0.5
// could round up to the next integer).
inline double nearestInteger(double v)
{
    constexpr double Shifter = 0x1.8p52;
    return (v + Shifter) - Shifter;
}

// x = k pi/2 + rh + rl for 0.78 <= |x| <= 2^20: the quadrant k mod 4 and
// the bound on the remainder's absolute error (its relative error, below
// 2^-104, is in SinCosBound).
struct Reduction {
    double rh, rl, error;
    int quadrant;
};

inline Reduction reduceFast(double x, double ax, const Tables& t)
{
    // The shifter's rounding to integers works for either sign.
    const double sk = nearestInteger(x * 0.6366197723675814);
    const int quadrant = static_cast<int>(static_cast<int64_t>(sk) & 3);
    if (ax < 1600) {
        // |k| < 2^10: pi/2 in 43 + 43 + 53 bits; x - k p1 and k p2 exact.
        const double r1 = x - sk * t.shortHalfPi1;
        const Pair s = twoSum(r1, -(sk * t.shortHalfPi2));
        return {s.hi, s.lo - sk * t.shortHalfPi3, 0x1p-126, quadrant};
    }
    const double r1 = x - sk * t.halfPi1;  // exact
    const Pair s1 = twoSum(r1, -(sk * t.halfPi2));
    const Pair s2 = twoSum(s1.hi, -(sk * t.halfPi3));
    const Pair r = twoSum(s2.hi, (s1.lo + s2.lo) - sk * t.halfPi4);
    return {r.hi, r.lo, ReductionBound, quadrant};
}

// The common part of sin r and cos r, r = rh + rl, |r| <= pi/4 + 2^-30:
// r = sign (a + t), a = i/512 from the table, |t| <= 2^-10 (t = th + tl),
// and the polynomials of sin t - t and cos t - 1 at th.
struct KernelPoint {
    const double* entry;  // sin a, its low part, cos a, its low part, the splits of sin a and cos a
    double sign, th, tl, t1, t2, ps, pc;
};

inline KernelPoint kernelPoint(double rh, double rl, const Tables& t)
{
    KernelPoint k;
    k.sign = std::copysign(1.0, rh);
    const double a = k.sign * rh;
    k.tl = k.sign * rl;
    const double n = nearestInteger(a * SineSteps);
    k.entry = t.sinCos[static_cast<int>(n)];
    k.th = a - n * (1.0 / SineSteps);  // exact: a >= n/1024
    // th = t1 + t2, t1 on the grid of 2^-39 (30 bits at most), exactly.
    constexpr double Shifter = 0x1.8p13;
    k.t1 = (k.th + Shifter) - Shifter;
    k.t2 = k.th - k.t1;
    const double z = k.th * k.th;
    const double z2 = z * z;
    k.ps = k.th * z * (-1.0 / 6 + z * (1.0 / 120));           // sin th - th
    k.pc = z * ((-0.5 + z * (1.0 / 24)) - z2 * (1.0 / 720));  // cos th - 1
    return k;
}

// With (P, Q) = (sin a, cos a) for sin r and (cos a, -sin a) for cos r
// (cosine 0 or 1, no branch):
//   sin(a + t) = S + C t + S (cos t - 1) + C (sin t - t)
//   cos(a + t) = C - S t + C (cos t - 1) - S (sin t - t)
// are both P + Q t + P (cos t - 1) + Q (sin t - t); tl moves t, adding
// (Q - P th) tl to first order. Q = Qa + Qb with Qa of 23 bits (from the
// table), so Qa t1 is exact and Q th = Qa t1 + Qb t1 + Q t2, the last two
// below 2^-33 and 2^-40. |P| >= |Qa t1|: P + Qa t1 is a fast two-sum.
inline Pair kernelValue(const KernelPoint& k, int cosine)
{
    static constexpr double QSign[2] = {1.0, -1.0};
    const double qSign = QSign[cosine];
    const double* p = k.entry + 4 * cosine;      // sin a or cos a: value, low part, 23 bits, rest
    const double* q = k.entry + 4 - 4 * cosine;  // the other
    const double P = p[0], Pl = p[1];
    const double Q = qSign * q[0], Ql = qSign * q[1];
    const double qa = qSign * q[2], qb = qSign * q[3];
    const Pair h = fastTwoSum(P, qa * k.t1);
    const double small =
        ((Pl + Ql * k.th) + ((Q - P * k.th) * k.tl + (qb * k.t1 + Q * k.t2))) + (Q * k.ps + P * k.pc);
    const Pair v = fastTwoSum(h.hi, h.lo + small);
    // sin is odd, cos even: the factor is sign or 1 (exact either way).
    const double outward = cosine ? 1.0 : k.sign;
    return {outward * v.hi, outward * v.lo};
}

// Both at once: (P, Q) = (S, C) and (C, -S) without the selection.
inline void kernelBoth(const KernelPoint& k, Pair& sine, Pair& cosine)
{
    const double* e = k.entry;
    const double S = e[0], Sl = e[1], C = e[4], Cl = e[5];
    const double cTh = C * k.th, sTh = S * k.th;
    const Pair hs = fastTwoSum(S, e[6] * k.t1);
    const Pair hc = fastTwoSum(C, -(e[2] * k.t1));
    const double smallS =
        ((Sl + Cl * k.th) + ((C - sTh) * k.tl + (e[7] * k.t1 + C * k.t2))) + (C * k.ps + S * k.pc);
    const double smallC =
        ((Cl - Sl * k.th) - ((S + cTh) * k.tl + (e[3] * k.t1 + S * k.t2))) + (C * k.pc - S * k.ps);
    const Pair vs = fastTwoSum(hs.hi, hs.lo + smallS);
    sine = {k.sign * vs.hi, k.sign * vs.lo};
    cosine = fastTwoSum(hc.hi, hc.lo + smallC);
}

// sin x: +sin r, +cos r, -sin r, -cos r by quadrant; cos x: +cos r, -sin r, -cos r, +sin r.
constexpr double QuadrantSign[2][4] = {{1, 1, -1, -1}, {1, -1, -1, 1}};

template <int Cosine>
double sinOrCos(double x)
{
    const double ax = std::fabs(x);
    if (!(ax <= 0x1p20)) {
        if (!(ax <= 1.7976931348623157e308))
            return x - x;  // NaN for infinities and NaN
        return accurateSinCos(x, Cosine);
    }
    if (ax < 0x1p-26) {
        if (!Cosine)
            return x;
        if (ax < 0x1p-27)
            return 1.0;
    }
    const Tables& t = tables();
    Reduction r{x, 0, 0, 0};
    if (ax >= 0.78)
        r = reduceFast(x, ax, t);
    const Pair v = kernelValue(kernelPoint(r.rh, r.rl, t), Cosine ^ (r.quadrant & 1));
    if (roundsToHigh(v.hi, v.lo, SinCosBound * std::fabs(v.hi) + r.error))
        return QuadrantSign[Cosine][r.quadrant] * v.hi;
    return accurateSinCos(x, Cosine);
}

}  // namespace

double showSin(double x)
{
    if (observer)
        observer(ShowMathFunction::Sin, x, 0.0);
    return sinOrCos<0>(x);
}

double showCos(double x)
{
    if (observer)
        observer(ShowMathFunction::Cos, x, 0.0);
    return sinOrCos<1>(x);
}

void showSinCos(double x, double& sine, double& cosine)
{
    if (observer) {
        observer(ShowMathFunction::Sin, x, 0.0);
        observer(ShowMathFunction::Cos, x, 0.0);
    }
    const double ax = std::fabs(x);
    if (!(ax >= 0x1p-26 && ax <= 0x1p20)) {
        sine = sinOrCos<0>(x);
        cosine = sinOrCos<1>(x);
        return;
    }
    const Tables& t = tables();
    Reduction r{x, 0, 0, 0};
    if (ax >= 0.78)
        r = reduceFast(x, ax, t);
    Pair sinR, cosR;
    kernelBoth(kernelPoint(r.rh, r.rl, t), sinR, cosR);
    const bool odd = (r.quadrant & 1) != 0;
    const Pair s = odd ? cosR : sinR, c = odd ? sinR : cosR;
    sine = roundsToHigh(s.hi, s.lo, SinCosBound * std::fabs(s.hi) + r.error) ? QuadrantSign[0][r.quadrant] * s.hi
                                                                             : accurateSinCos(x, false);
    cosine = roundsToHigh(c.hi, c.lo, SinCosBound * std::fabs(c.hi) + r.error) ? QuadrantSign[1][r.quadrant] * c.hi
                                                                               : accurateSinCos(x, true);
}

double showAtan2(double y, double x)
{
    if (observer)
        observer(ShowMathFunction::Atan2, y, x);
    if (x != x || y != y)
        return x + y;
    const bool negative = std::signbit(y);
    const double ax = std::fabs(x), ay = std::fabs(y);
    constexpr double Infinity = std::numeric_limits<double>::infinity();
    if (ay == 0)
        return x > 0 || (x == 0 && !std::signbit(x)) ? y : (negative ? -Pi : Pi);
    if (ax == 0 || (ay == Infinity && ax != Infinity))
        return negative ? -HalfPi : HalfPi;
    if (ax == Infinity) {
        const double v = ay == Infinity ? (x > 0 ? QuarterPi : ThreeQuarterPi) : (x > 0 ? 0.0 : Pi);
        return negative ? -v : v;
    }
    // sign(y) (B +- atan(a/b)), B = base pi/2.
    const bool swap = ay > ax;
    const double a = swap ? ax : ay, b = swap ? ay : ax;
    const int base = x > 0 ? (swap ? 1 : 0) : (swap ? 1 : 2);
    const bool minus = x > 0 ? swap : !swap;
    if (a * 0x1p700 < b) {
        if (base == 0)
            return accurateAtan(a, b, base, minus, negative);
        const double v = base == 1 ? HalfPi : Pi;
        return negative ? -v : v;
    }
    double sa = a, sb = b;
    if (b > 0x1p500) {
        sa *= 0x1p-600;
        sb *= 0x1p-600;
    } else if (a < 0x1p-400) {  // then b < 2^300, or the ratio would be tiny
        sa *= 0x1p600;
        sb *= 0x1p600;
    }
    const Tables& t = tables();
    const double th = sa / sb;
    const Pair p = twoProduct(th, sb);
    const double tl = ((sa - p.hi) - p.lo) / sb;
    const int j = static_cast<int>(nearestInteger(th * AtanSteps));
    double uh = th, ul = tl;
    if (j != 0) {
        // u = (t - c) / (1 + t c), c = j/256.
        const double c = j * (1.0 / AtanSteps);
        const double nh = th - c;  // exact: th >= c/2
        const Pair d = twoProduct(th, c);
        const Pair dh = fastTwoSum(1.0, d.hi);
        const double dl = dh.lo + (d.lo + tl * c);
        // One division: uh need not be the rounded quotient, the residual
        // (exact up to its last two terms) carries the rest into ul.
        const double inverse = 1.0 / dh.hi;
        uh = nh * inverse;
        const Pair q = twoProduct(uh, dh.hi);
        ul = ((((nh - q.hi) - q.lo) + tl) - uh * dl) * inverse;
    }
    const double z = uh * uh;
    const double small = (ul - ul * z) + uh * z * (-1.0 / 3 + z * (0.2 + z * (-1.0 / 7 + z * (1.0 / 9))));
    const Pair s = twoSum(t.atanHi[j], uh);
    const double lo = (t.atanLo[j] + s.lo) + small;
    Pair v;
    if (base == 0) {
        v = fastTwoSum(s.hi, lo);
    } else {
        const double bh = base == 1 ? t.halfPiHi : 2 * t.halfPiHi;
        const double bl = base == 1 ? t.halfPiLo : 2 * t.halfPiLo;
        const Pair h = twoSum(bh, minus ? -s.hi : s.hi);
        v = fastTwoSum(h.hi, (h.lo + bl) + (minus ? -lo : lo));
    }
    if (roundsToHigh(v.hi, v.lo, AtanBound * v.hi))
        return negative ? -v.hi : v.hi;
    return accurateAtan(a, b, base, minus, negative);
}

void setShowMathObserver(ShowMathObserver function)
{
    observer = function;
}
