// The default song's mix, measured the way a mastering engineer would: the
// song is rendered by libopenmpt at 48 kHz, as the show plays it, and every
// figure that tells a harsh mix from a balanced one is printed and held to
// its goal.
//
// - Spectral shares and centroid: the power spectrum of both channels over
//   the whole song (8192-point Hann frames, half overlapping).
// - Stereo: the left/right correlation and the side/mid energy ratio.
// - Loudness: ITU-R BS.1770 integrated loudness, K-weighted, with the
//   absolute (-70 LUFS) and relative (-10 LU) gates over 400 ms blocks.
// - True peak: four times oversampled by a windowed-sinc interpolator.
// - Clipped samples: output values at or beyond full scale.
// - Clicks: a step from one sample to the next that is at least 1/32 of full
//   scale and over ten times the RMS of the steps in the 10 ms around it (the
//   step and its two neighbours left out); the sharpest honest sounds (a
//   noise burst's onset, the kick's attack) stay below eight.
// The meter itself is checked first, on signals whose figures are known.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <libopenmpt/libopenmpt.hpp>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr int Rate = sys::SongSampleRate;

struct Stereo {
    std::vector<float> left, right;
};

struct MixFigures {
    double centroidHz = 0;
    double share120to500 = 0, share500to2k = 0, shareAbove12k = 0;  // of the total energy
    double correlation = 0;
    double sideToMidDb = 0;
    double loudnessLufs = 0;
    double truePeakDbtp = 0;
    long clipped = 0;
    long clicks = 0;
    double worstStepRatio = 0;  // the largest step against the steps around it
};

// --- spectrum ---------------------------------------------------------------

void fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; i++) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const double angle = -2.0 * Pi / double(len);
        for (size_t i = 0; i < n; i += len)
            for (size_t k = 0; k < len / 2; k++) {
                std::complex<double> w = std::polar(1.0, angle * double(k));
                std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
    }
}

// Power per bin of both channels together, summed over the song. One complex
// transform carries both channels (left real, right imaginary): the two
// spectra's powers add up to (|Z[k]|^2 + |Z[N-k]|^2) / 2.
std::vector<double> powerSpectrum(const Stereo& s, size_t n) {
    std::vector<double> window(n), power(n / 2 + 1, 0.0);
    for (size_t i = 0; i < n; i++) window[i] = 0.5 - 0.5 * std::cos(2.0 * Pi * double(i) / double(n));
    std::vector<std::complex<double>> z(n);
    for (size_t start = 0; start + n <= s.left.size(); start += n / 2) {
        for (size_t i = 0; i < n; i++) z[i] = {s.left[start + i] * window[i], s.right[start + i] * window[i]};
        fft(z);
        for (size_t k = 0; k <= n / 2; k++) power[k] += (std::norm(z[k]) + std::norm(z[(n - k) % n])) / 2.0;
    }
    return power;
}

// --- loudness (ITU-R BS.1770) -----------------------------------------------

struct Biquad {
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double step(double x) {
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// The K-weighting at 48 kHz: the head's high shelf, then the high pass.
std::vector<double> kWeighted(const std::vector<float>& x) {
    Biquad shelf{1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585};
    Biquad highPass{1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621};
    std::vector<double> y(x.size());
    for (size_t i = 0; i < x.size(); i++) y[i] = highPass.step(shelf.step(x[i]));
    return y;
}

double integratedLoudness(const Stereo& s) {
    std::vector<double> l = kWeighted(s.left), r = kWeighted(s.right);
    const size_t block = Rate * 4 / 10, hop = Rate / 10;
    std::vector<double> power;  // mean square of both channels, per 400 ms block
    for (size_t start = 0; start + block <= l.size(); start += hop) {
        double sum = 0;
        for (size_t i = start; i < start + block; i++) sum += l[i] * l[i] + r[i] * r[i];
        power.push_back(sum / double(block));
    }
    auto lufs = [](double p) { return -0.691 + 10.0 * std::log10(p); };
    auto gatedMean = [&](double gate) {
        double sum = 0;
        long count = 0;
        for (double p : power)
            if (p > 0 && lufs(p) > gate) {
                sum += p;
                count++;
            }
        return count ? sum / double(count) : 0.0;
    };
    double absolute = gatedMean(-70.0);
    if (absolute <= 0) return -HUGE_VAL;
    double relativeGate = lufs(absolute) - 10.0;
    return lufs(gatedMean(std::max(-70.0, relativeGate)));
}

// --- true peak ----------------------------------------------------------------

// The largest magnitude of the signal four times oversampled: the samples
// themselves and three points between each pair, interpolated by a sinc over
// twelve neighbours under a Blackman window.
double truePeak(const std::vector<float>& x) {
    constexpr int Half = 6;
    double taps[3][2 * Half];
    double tapSum = 0;
    for (int p = 1; p <= 3; p++) {
        double sum = 0;
        for (int j = -Half + 1; j <= Half; j++) {
            double t = double(p) / 4.0 - double(j);  // distance from sample n + j
            double sinc = std::sin(Pi * t) / (Pi * t);
            double w = 0.42 + 0.5 * std::cos(Pi * t / (Half + 0.5)) + 0.08 * std::cos(2.0 * Pi * t / (Half + 0.5));
            taps[p - 1][j + Half - 1] = sinc * w;
            sum += std::fabs(sinc * w);
        }
        tapSum = std::max(tapSum, sum);
    }
    double peak = 0;
    for (float v : x) peak = std::max(peak, double(std::fabs(v)));
    // A stretch whose samples are all small cannot hold a peak above the one
    // found: skip it.
    constexpr size_t Stretch = 64;
    const size_t n = x.size();
    for (size_t s0 = Half; s0 + Half < n; s0 += Stretch) {
        size_t s1 = std::min(s0 + Stretch, n - Half);
        double local = 0;
        for (size_t i = s0 - Half; i < s1 + Half; i++) local = std::max(local, double(std::fabs(x[i])));
        if (local * tapSum <= peak) continue;
        for (size_t i = s0; i < s1; i++)
            for (int p = 0; p < 3; p++) {
                double y = 0;
                for (int j = -Half + 1; j <= Half; j++) y += taps[p][j + Half - 1] * x[i + size_t(j)];
                peak = std::max(peak, std::fabs(y));
            }
    }
    return peak;
}

// --- clicks -------------------------------------------------------------------

// Steps that stand far above the steps around them (see the top of the file).
long countClicks(const std::vector<float>& x, double* worstRatio = nullptr) {
    const size_t n = x.size();
    if (n < 3) return 0;
    std::vector<double> cumulative(n + 1, 0.0);  // sum of squared steps before each index
    for (size_t i = 1; i < n; i++) {
        double d = double(x[i]) - double(x[i - 1]);
        cumulative[i + 1] = cumulative[i] + d * d;
    }
    const size_t reach = Rate / 200;  // 5 ms on each side
    long clicks = 0;
    double worst = 0;
    for (size_t i = 1; i < n; i++) {
        double d = std::fabs(double(x[i]) - double(x[i - 1]));
        if (d < 1.0 / 32.0) continue;
        size_t a = i > reach ? i - reach : 1, b = std::min(n, i + reach + 1);
        // The step itself and its two neighbours are left out of the reference.
        size_t e0 = i > 1 ? i - 1 : 1, e1 = std::min(n, i + 2);
        double around = (cumulative[b] - cumulative[a]) - (cumulative[e1] - cumulative[e0]);
        double count = double((b - a) - (e1 - e0));
        double rms = std::sqrt(std::max(0.0, around) / std::max(1.0, count));
        double ratio = rms > 0 ? d / rms : HUGE_VAL;
        worst = std::max(worst, ratio);
        // Within one click, count its first step only.
        if (ratio > 10.0) {
            clicks++;
            i += 2;
        }
    }
    if (worstRatio) *worstRatio = worst;
    return clicks;
}

// --- the whole table --------------------------------------------------------

MixFigures measure(const Stereo& s) {
    MixFigures f;
    const size_t n = 8192;
    std::vector<double> power = powerSpectrum(s, n);
    double total = 0, weighted = 0, low = 0, mid = 0, high = 0;
    for (size_t k = 1; k < power.size(); k++) {
        double hz = double(k) * Rate / double(n);
        total += power[k];
        weighted += power[k] * hz;
        if (hz >= 120 && hz < 500) low += power[k];
        if (hz >= 500 && hz < 2000) mid += power[k];
        if (hz >= 12000) high += power[k];
    }
    if (total > 0) {
        f.centroidHz = weighted / total;
        f.share120to500 = low / total;
        f.share500to2k = mid / total;
        f.shareAbove12k = high / total;
    }
    double ll = 0, rr = 0, lr = 0, mm = 0, ss = 0;
    for (size_t i = 0; i < s.left.size(); i++) {
        double l = s.left[i], r = s.right[i];
        ll += l * l;
        rr += r * r;
        lr += l * r;
        mm += (l + r) * (l + r);
        ss += (l - r) * (l - r);
    }
    f.correlation = ll > 0 && rr > 0 ? lr / std::sqrt(ll * rr) : 0.0;
    f.sideToMidDb = mm > 0 ? 10.0 * std::log10(ss / mm) : 0.0;
    f.loudnessLufs = integratedLoudness(s);
    f.truePeakDbtp = 20.0 * std::log10(std::max(truePeak(s.left), truePeak(s.right)));
    for (const std::vector<float>* c : {&s.left, &s.right}) {
        for (float v : *c)
            if (std::fabs(v) >= 1.0f) f.clipped++;
        double worst = 0;
        f.clicks += countClicks(*c, &worst);
        f.worstStepRatio = std::max(f.worstStepRatio, worst);
    }
    return f;
}

Stereo tone(double hz, double amplitude, double seconds, double phase = 0.0) {
    Stereo s;
    size_t n = size_t(seconds * Rate);
    for (size_t i = 0; i < n; i++) {
        float v = float(amplitude * std::sin(2.0 * Pi * hz * double(i) / Rate + phase));
        s.left.push_back(v);
        s.right.push_back(v);
    }
    return s;
}

TEST(MixMeter, KnownSignalsGiveTheirKnownFigures) {
    // BS.1770: a 997 Hz sine at amplitude A in both channels reads 20 log A.
    Stereo sine = tone(997.0, 0.1, 5.0);
    MixFigures f = measure(sine);
    EXPECT_NEAR(f.loudnessLufs, -20.0, 0.1);
    EXPECT_NEAR(f.centroidHz, 997.0, 5.0);
    EXPECT_NEAR(f.share500to2k, 1.0, 1e-3);
    EXPECT_NEAR(f.correlation, 1.0, 1e-9);
    EXPECT_LT(f.sideToMidDb, -100.0);
    EXPECT_EQ(f.clicks, 0);
    EXPECT_EQ(f.clipped, 0);

    // A quarter of the rate at 45 degrees: every sample sits at 0.707 of the
    // peak, which only the oversampling finds.
    Stereo between = tone(Rate / 4.0, 0.5, 1.0, Pi / 4.0);
    EXPECT_NEAR(measure(between).truePeakDbtp, 20.0 * std::log10(0.5), 0.3);

    // Four loud seconds and two quiet ones 34 LU below: the relative gate
    // keeps the 37 loud blocks and the three that reach into the quiet part
    // (three quarters, half and a quarter loud), and no quiet block.
    Stereo gated = tone(997.0, 0.5, 4.0);
    Stereo quiet = tone(997.0, 0.01, 2.0);
    gated.left.insert(gated.left.end(), quiet.left.begin(), quiet.left.end());
    gated.right.insert(gated.right.end(), quiet.right.begin(), quiet.right.end());
    EXPECT_NEAR(measure(gated).loudnessLufs, 20.0 * std::log10(0.5) + 10.0 * std::log10(38.5 / 40.0), 0.05);

    // One side only: correlation 0, side as loud as mid; a low hum moves the
    // centroid down and fills the 120-500 Hz band.
    Stereo oneSide = tone(200.0, 0.3, 2.0);
    std::fill(oneSide.right.begin(), oneSide.right.end(), 0.0f);
    f = measure(oneSide);
    EXPECT_NEAR(f.correlation, 0.0, 1e-9);
    EXPECT_NEAR(f.sideToMidDb, 0.0, 1e-6);
    EXPECT_NEAR(f.centroidHz, 200.0, 5.0);
    EXPECT_NEAR(f.share120to500, 1.0, 1e-3);

    // A jump in a quiet sine is one click; a sine beyond full scale clips.
    Stereo jump = tone(300.0, 0.05, 1.0);
    for (size_t i = 24000; i < 24100; i++) jump.left[i] += 0.2f;
    EXPECT_EQ(measure(jump).clicks, 2);  // the step up and the step down
    Stereo loud = tone(100.0, 1.2, 0.1);
    EXPECT_GT(measure(loud).clipped, 0);
    EXPECT_GT(measure(loud).truePeakDbtp, 1.0);
}

// --- the default song -------------------------------------------------------

std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Stereo renderSong(const std::vector<uint8_t>& bytes) {
    openmpt::module mod(bytes);
    mod.set_repeat_count(0);
    Stereo s;
    std::vector<float> l(4800), r(4800);
    for (;;) {
        size_t got = mod.read(Rate, l.size(), l.data(), r.data());
        if (got == 0) break;
        s.left.insert(s.left.end(), l.begin(), l.begin() + long(got));
        s.right.insert(s.right.end(), r.begin(), r.begin() + long(got));
    }
    return s;
}

TEST(DefaultSongMix, IsBalancedWarmWideAndLoudEnoughWithoutPeaksOrClicks) {
    std::vector<uint8_t> bytes = readBytes(std::string(ORVANTH_BINARY_DIR) + "/data/(velkora.xm");
    ASSERT_FALSE(bytes.empty());
    Stereo song = renderSong(bytes);
    ASSERT_GT(song.left.size(), size_t(Rate) * 200);
    MixFigures f = measure(song);
    std::printf("spectral centroid        %8.1f Hz    (goal <= 450)\n", f.centroidHz);
    std::printf("energy 120-500 Hz        %8.2f %%     (goal >= 22)\n", 100.0 * f.share120to500);
    std::printf("energy 500 Hz-2 kHz      %8.2f %%     (goal <= 18)\n", 100.0 * f.share500to2k);
    std::printf("energy above 12 kHz      %8.3f %%     (goal <= 0.3)\n", 100.0 * f.shareAbove12k);
    std::printf("left/right correlation   %8.3f       (goal <= 0.93)\n", f.correlation);
    std::printf("side/mid                 %8.1f dB    (goal >= -15)\n", f.sideToMidDb);
    std::printf("integrated loudness      %8.1f LUFS  (goal -14 +- 1.5)\n", f.loudnessLufs);
    std::printf("true peak                %8.2f dBTP  (goal <= -1)\n", f.truePeakDbtp);
    std::printf("clipped samples          %8ld       (goal 0)\n", f.clipped);
    std::printf("clicks                   %8ld       (goal 0; the sharpest step is %.1f times those around it)\n",
                f.clicks, f.worstStepRatio);
    EXPECT_LE(f.centroidHz, 450.0);
    EXPECT_GE(f.share120to500, 0.22);
    EXPECT_LE(f.share500to2k, 0.18);
    EXPECT_LE(f.shareAbove12k, 0.003);
    EXPECT_LE(f.correlation, 0.93);
    EXPECT_GE(f.sideToMidDb, -15.0);
    EXPECT_NEAR(f.loudnessLufs, -14.0, 1.5);
    EXPECT_LE(f.truePeakDbtp, -1.0);
    EXPECT_EQ(f.clipped, 0);
    EXPECT_EQ(f.clicks, 0);
}

}  // namespace
