// show_math_mpfr_test.cpp - the show's sine, cosine and arc tangent against
// MPFR's correctly rounded ones, bit for bit: every argument the whole show
// passes at 60 and at 144 passes a second (recorded while the scenes run in
// a child show), pseudo-random arguments over the show's ranges and over the
// whole domain, and the hard cases. MPFR works with the double's exponent
// range and subnormals, so its result is the nearest double.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "driver/demo.h"
#include "platform/headless.h"
#include "render/show_math.h"
#include "support/child_show.h"
#include "support/scratch_dir.h"
#include "tools/render/options.h"

namespace {

// Arguments of each random test: 10 M in the normal build, fewer where the
// code runs instrumented or emulated (set by tests/show_math.cmake).
constexpr long RandomCount = ORVANTH_MATH_RANDOM_COUNT;

struct Reference {
    mpfr_t x, y, r;
    Reference()
    {
        mpfr_set_emin(-1073);  // the double's range: 0.5 2^-1073 is its smallest subnormal
        mpfr_set_emax(1024);
        mpfr_inits2(53, x, y, r, static_cast<mpfr_ptr>(nullptr));
    }
    ~Reference() { mpfr_clears(x, y, r, static_cast<mpfr_ptr>(nullptr)); }
    double finish(int ternary)
    {
        mpfr_subnormalize(r, mpfr_check_range(r, ternary, MPFR_RNDN), MPFR_RNDN);
        return mpfr_get_d(r, MPFR_RNDN);
    }
    double sin(double a)
    {
        mpfr_set_d(x, a, MPFR_RNDN);
        return finish(mpfr_sin(r, x, MPFR_RNDN));
    }
    double cos(double a)
    {
        mpfr_set_d(x, a, MPFR_RNDN);
        return finish(mpfr_cos(r, x, MPFR_RNDN));
    }
    double atan2(double b, double a)
    {
        mpfr_set_d(y, b, MPFR_RNDN);
        mpfr_set_d(x, a, MPFR_RNDN);
        return finish(mpfr_atan2(r, y, x, MPFR_RNDN));
    }
};

uint64_t bitsOf(double v)
{
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

double fromBits(uint64_t b)
{
    double v;
    std::memcpy(&v, &b, sizeof v);
    return v;
}

bool sameDouble(double a, double b)
{
    return bitsOf(a) == bitsOf(b) || (a != a && b != b);
}

// Counts differences and prints the first few.
struct Checker {
    Reference mpfr;
    long checked = 0, differences = 0;
    void report(const char* name, double a, double b, double got, double want)
    {
        if (++differences <= 10)
            ADD_FAILURE() << name << "(" << std::hexfloat << a << (name[0] == 'a' ? ", " : "")
                          << (name[0] == 'a' ? std::to_string(b) : "") << ") = " << got << ", MPFR " << want
                          << std::defaultfloat;
    }
    void sin(double x)
    {
        ++checked;
        const double got = showSin(x), want = mpfr.sin(x);
        if (!sameDouble(got, want))
            report("sin", x, 0, got, want);
    }
    void cos(double x)
    {
        ++checked;
        const double got = showCos(x), want = mpfr.cos(x);
        if (!sameDouble(got, want))
            report("cos", x, 0, got, want);
    }
    void atan2(double y, double x)
    {
        ++checked;
        const double got = showAtan2(y, x), want = mpfr.atan2(y, x);
        if (!sameDouble(got, want))
            report("atan2", y, x, got, want);
    }
};

// xorshift64*: the same arguments on every machine.
struct Random {
    uint64_t state;
    explicit Random(uint64_t seed) : state(seed) {}
    uint64_t next()
    {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return state * 0x2545F4914F6CDD1Dull;
    }
    double uniform(double low, double high) { return low + (high - low) * ((next() >> 11) * 0x1p-53); }
    // |v| spread evenly over the binades 2^low .. 2^high, either sign.
    double spread(int low, int high)
    {
        const uint64_t r = next();
        const double m = 1.0 + (r >> 12) * 0x1p-52;
        const double v = std::ldexp(m, low + static_cast<int>((r >> 1) % static_cast<uint64_t>(high - low)));
        return (r & 1u) ? -v : v;
    }
    // Any finite double, subnormals included, each binade alike.
    double anyFinite()
    {
        const uint64_t r = next();
        const uint64_t exponent = (r >> 52) % 2047;  // 0 (subnormal) .. 2046
        return fromBits((r & 0x800FFFFFFFFFFFFFull) | (exponent << 52));
    }
};

void neighbours(double v, int count, const std::function<void(double)>& check)
{
    double down = v, up = v;
    check(v);
    for (int k = 0; k < count; ++k) {
        down = std::nextafter(down, -std::numeric_limits<double>::infinity());
        up = std::nextafter(up, std::numeric_limits<double>::infinity());
        check(down);
        check(up);
    }
}

TEST(ShowMath, SineAgreesWithMpfrOnRandomArguments)
{
    Checker c;
    Random random(1);
    for (long i = 0; i < RandomCount / 2; ++i)
        c.sin(random.uniform(-1024, 1024));  // the show's angles lie within 700
    for (long i = 0; i < RandomCount / 2; ++i)
        c.sin(random.spread(-30, 20));  // the whole correctly rounded domain, |x| <= 2^20
    for (long i = 0; i < RandomCount / 1000; ++i)
        c.sin(random.spread(20, 1024));  // beyond it, through the accurate path
    EXPECT_EQ(c.differences, 0) << "of " << c.checked;
}

TEST(ShowMath, CosineAgreesWithMpfrOnRandomArguments)
{
    Checker c;
    Random random(2);
    for (long i = 0; i < RandomCount / 2; ++i)
        c.cos(random.uniform(-1024, 1024));
    for (long i = 0; i < RandomCount / 2; ++i)
        c.cos(random.spread(-30, 20));
    for (long i = 0; i < RandomCount / 1000; ++i)
        c.cos(random.spread(20, 1024));
    EXPECT_EQ(c.differences, 0) << "of " << c.checked;
}

TEST(ShowMath, ArcTangentAgreesWithMpfrOnRandomPairs)
{
    Checker c;
    Random random(3);
    for (long i = 0; i < RandomCount / 2; ++i)
        c.atan2(random.uniform(-700, 700), random.uniform(-700, 700));  // the plasmas' window is 640x400
    for (long i = 0; i < RandomCount / 4; ++i)
        c.atan2(random.spread(-60, 60), random.spread(-60, 60));
    for (long i = 0; i < RandomCount / 4; ++i)
        c.atan2(random.anyFinite(), random.anyFinite());  // every finite pair
    EXPECT_EQ(c.differences, 0) << "of " << c.checked;
}

TEST(ShowMath, SineAndCosineOfTheHardCases)
{
    Checker c;
    const auto both = [&c](double x) {
        c.sin(x);
        c.cos(x);
        c.sin(-x);
        c.cos(-x);
    };
    // Near multiples of pi/4 and pi/2: the doubles nearest k pi/4, a few
    // neighbours each, for k up to 2^22 (past the fast path's 2^20).
    Reference exact;
    mpfr_t multiple;
    mpfr_init2(multiple, 200);
    for (long k = 1; k < (1l << 22); k = k < 4096 ? k + 1 : k * 17 / 16) {
        mpfr_const_pi(multiple, MPFR_RNDN);
        mpfr_mul_si(multiple, multiple, k, MPFR_RNDN);
        mpfr_div_ui(multiple, multiple, 4, MPFR_RNDN);
        neighbours(mpfr_get_d(multiple, MPFR_RNDN), 3, both);
    }
    mpfr_clear(multiple);
    // Tiny arguments, every binade down to the subnormals, and the
    // thresholds where sin x = x and cos x = 1 begin.
    for (int e = -1074; e <= 0; ++e)
        neighbours(std::ldexp(1.0, e), 2, both);
    for (double edge : {0x1p-26, 0x1p-27, 0.78, 0x1p20, 0x1p21, 1.7976931348623157e308, 2.2250738585072014e-308,
                        4.9406564584124654e-324, 0x1.921fb54442d18p0, 0x1.921fb54442d18p1})
        neighbours(edge, 4, both);
    // Zeros, infinities, NaN.
    const double inf = std::numeric_limits<double>::infinity();
    for (double special : {0.0, inf, std::numeric_limits<double>::quiet_NaN()})
        both(special);
    EXPECT_TRUE(std::signbit(showSin(-0.0)));
    EXPECT_EQ(showCos(-0.0), 1.0);
    EXPECT_TRUE(std::isnan(showSin(inf)) && std::isnan(showCos(-inf)));
    EXPECT_EQ(c.differences, 0) << "of " << c.checked;
}

TEST(ShowMath, ArcTangentOfTheHardCases)
{
    Checker c;
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    const double smallest = 4.9406564584124654e-324, largest = 1.7976931348623157e308;
    // Every sign and zero, infinity, NaN, subnormal and extreme against each other.
    const double values[] = {0.0, smallest, 2.2250738585072014e-308, 1e-300, 0.5, 1.0, 3.0, 1e300, largest,
                             inf, nan};
    for (double y : values)
        for (double x : values)
            for (int signs = 0; signs < 4; ++signs)
                c.atan2((signs & 1) ? -y : y, (signs & 2) ? -x : x);
    // The C99 rules themselves, not only MPFR's word for them.
    EXPECT_TRUE(sameDouble(showAtan2(0.0, -0.0), 3.141592653589793));
    EXPECT_TRUE(sameDouble(showAtan2(-0.0, -0.0), -3.141592653589793));
    EXPECT_TRUE(sameDouble(showAtan2(-0.0, 0.0), -0.0));
    EXPECT_TRUE(sameDouble(showAtan2(0.0, 5.0), 0.0));
    EXPECT_TRUE(sameDouble(showAtan2(-inf, -inf), -2.356194490192345));
    EXPECT_TRUE(sameDouble(showAtan2(inf, inf), 0.7853981633974483));
    EXPECT_TRUE(sameDouble(showAtan2(-1.0, inf), -0.0));
    EXPECT_TRUE(sameDouble(showAtan2(1.0, -inf), 3.141592653589793));
    EXPECT_TRUE(sameDouble(showAtan2(-inf, 2.0), -1.5707963267948966));
    EXPECT_TRUE(sameDouble(showAtan2(1.0, -0.0), 1.5707963267948966));
    // Ratios at and beside the table's points j/256 and the quadrant sums.
    for (int j = 0; j <= 256; ++j)
        neighbours(j / 256.0, 2, [&c](double t) {
            for (int signs = 0; signs < 4; ++signs) {
                c.atan2((signs & 1) ? -t : t, (signs & 2) ? -1.0 : 1.0);
                c.atan2((signs & 1) ? -1.0 : 1.0, (signs & 2) ? -t : t);
            }
        });
    // The plasmas' own integer grid, each quadrant, and the diagonals.
    for (int y = -200; y <= 200; y += 7)
        for (int x = -320; x <= 320; ++x)
            c.atan2(y, x);
    for (double v = 1; v < 1e300; v *= 3.7)
        neighbours(v, 2, [&c, v](double w) { c.atan2(w, v); });
    // Results in the subnormal range: exact quotients, quotients that are
    // midpoints of the subnormal grid (the true value lies just below), and
    // the pairs around the underflow threshold.
    for (int m = 1; m < 4000; m += 3) {
        c.atan2(m * smallest, 1.0);
        c.atan2(m * smallest, 2.0);
        c.atan2(m * smallest, 4.0);
        c.atan2(m * smallest, 3.0);
        c.atan2(-m * smallest, 1.5);
    }
    for (int e = 0; e < 1100; e += 1)
        neighbours(std::ldexp(1.0, e), 1, [&c](double x) {
            c.atan2(1e-300, x);
            c.atan2(-2.2250738585072014e-308, x);
            c.atan2(1.0, x);
            c.atan2(1.0, -x);
        });
    EXPECT_EQ(c.differences, 0) << "of " << c.checked;
}

// ---------------------------------------------------------------------------
// Every argument of the whole show, as a set per function.

struct Arguments {
    std::unordered_set<uint64_t> sine, cosine;
    std::unordered_set<std::string> arcTangent;
};
Arguments* recorded = nullptr;

void record(ShowMathFunction f, double a, double b)
{
    if (f == ShowMathFunction::Sin)
        recorded->sine.insert(bitsOf(a));
    else if (f == ShowMathFunction::Cos)
        recorded->cosine.insert(bitsOf(a));
    else {
        const uint64_t pair[2] = {bitsOf(a), bitsOf(b)};
        recorded->arcTangent.insert(std::string(reinterpret_cast<const char*>(pair), sizeof pair));
    }
}

// Writes every value of the set as 8 bytes; the pairs as 16.
void writeSet(FILE* out, const std::unordered_set<uint64_t>& set)
{
    const uint64_t count = set.size();
    std::fwrite(&count, sizeof count, 1, out);
    for (uint64_t v : set)
        std::fwrite(&v, sizeof v, 1, out);
}

// The show at `fps` passes a second on the song's own clock, as
// orvanth-render runs it: pass n shows the moment n / fps, the song rendered
// in step (the position read before the pass's audio is rendered), the show
// over at the timeline's end or at the song's. Returns the passes run and
// fills the arguments' file of the child's directory.
ChildShowResult runShowRecording(unsigned fps)
{
    return runChildShow(
        [fps] {
            recorded = new Arguments;
            setShowMathObserver(record);
            static unsigned rate;
            static uint64_t passes;
            static std::vector<int16_t> audio;
            rate = fps;
            passes = 0;
            headless::useSongClock(true);
            headless::setStatusObserver([](const sys::PlayStatus&) { ++passes; });
            headless::setPresentHook([](const uint16_t*) {
                if (passes == 0)
                    return;  // the loading screen during start-up
                const FrameRate r{rate, 1};
                const uint64_t n = passes - 1;
                const uint64_t first = samplesBeforePass(n, r, sys::SongSampleRate);
                const uint64_t next = samplesBeforePass(n + 1, r, sys::SongSampleRate);
                audio.resize(2 * (next - first));
                headless::renderSongAudio(audio.data(), next - first);
                const uint64_t songEnd =
                    static_cast<uint64_t>(headless::songDuration() * sys::SongSampleRate + 0.5);
                if (next >= songEnd)
                    requestShowEnd();
            });
            std::atexit([] {
                setShowMathObserver(nullptr);
                FILE* out = std::fopen("arguments.bin", "wb");
                if (!out)
                    return;
                std::fwrite(&passes, sizeof passes, 1, out);
                writeSet(out, recorded->sine);
                writeSet(out, recorded->cosine);
                const uint64_t count = recorded->arcTangent.size();
                std::fwrite(&count, sizeof count, 1, out);
                for (const std::string& pair : recorded->arcTangent)
                    std::fwrite(pair.data(), 1, pair.size(), out);
                std::fclose(out);
            });
        },
        true,
        [](const std::string& dir) {
            writeBytes(dir + "/" + SongFileName, readBytes(defaultDataDirectory() + "/" + SongFileName));
        });
}

// Checks every recorded argument; returns the passes the child ran.
uint64_t checkRecordedArguments(const ChildShowResult& run, long& counted)
{
    const std::string bytes = readBytes(run.directory + "/arguments.bin");
    size_t at = 0;
    const auto next = [&bytes, &at]() {
        uint64_t v = 0;
        if (at + 8 <= bytes.size())
            std::memcpy(&v, bytes.data() + at, 8);
        at += 8;
        return v;
    };
    Checker c;
    const uint64_t passes = next();
    for (uint64_t i = 0, count = next(); i < count; ++i)
        c.sin(fromBits(next()));
    for (uint64_t i = 0, count = next(); i < count; ++i)
        c.cos(fromBits(next()));
    for (uint64_t i = 0, count = next(); i < count; ++i) {
        const double y = fromBits(next());
        c.atan2(y, fromBits(next()));
    }
    EXPECT_LE(at, bytes.size());
    EXPECT_EQ(c.differences, 0) << "of " << c.checked;
    counted = c.checked;
    std::printf("%llu passes, %ld different arguments checked\n", static_cast<unsigned long long>(passes),
                c.checked);
    return passes;
}

// Runs the show at fps passes a second and checks every argument it
// passed; returns the passes run.
uint64_t checkTheShowAt(unsigned fps)
{
    const ChildShowResult run = runShowRecording(fps);
    EXPECT_EQ(run.status, 0) << run.errors;
    long counted = 0;
    const uint64_t passes = checkRecordedArguments(run, counted);
    EXPECT_GT(counted, 100000);
    return passes;
}

TEST(ShowMath, EveryArgumentOfTheShowAt60PassesASecondAgreesWithMpfr)
{
    // The same passes as the golden list's run of orvanth-render: one line each.
    std::istringstream golden(readBytes(std::string(ORVANTH_SOURCE_DIR) + "/tests/golden/show60.crc"));
    uint64_t goldenPasses = 0;
    for (std::string line; std::getline(golden, line);)
        goldenPasses += line.compare(0, 5, "quit ") != 0;
    EXPECT_EQ(checkTheShowAt(60), goldenPasses);
}

TEST(ShowMath, EveryArgumentOfTheShowAt144PassesASecondAgreesWithMpfr)
{
    EXPECT_GT(checkTheShowAt(144), 34000u);
}

}  // namespace
