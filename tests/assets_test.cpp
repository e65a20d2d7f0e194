// The default data as the show reads it: the archive's fifteen pictures
// (names, sizes, baseline three-component JPEGs, keyed areas that are pure
// white around lettering that is not), the same bytes from a second run of
// the tool, the song through libopenmpt (and libxmp's player when it is
// installed), the fast test module, and the XM writer's encoding.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <jpeglib.h>
#include <libopenmpt/libopenmpt.hpp>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "driver/images.h"
#include "platform/platform.h"
#include "tools/assets/xm_writer.h"

namespace {

const std::string DataDir = std::string(ORVANTH_BINARY_DIR) + "/data";

std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Entries as the archive lays them out: name, one space, decimal size, data.
std::map<std::string, std::vector<uint8_t>> readArchive(const std::vector<uint8_t>& bytes, std::vector<std::string>& order) {
    std::map<std::string, std::vector<uint8_t>> entries;
    size_t i = 0;
    while (i < bytes.size()) {
        size_t space = i;
        while (space < bytes.size() && bytes[space] != ' ') space++;
        std::string name(bytes.begin() + long(i), bytes.begin() + long(space));
        size_t digits = space + 1;
        size_t size = 0;
        while (digits < bytes.size() && bytes[digits] >= '0' && bytes[digits] <= '9') size = size * 10 + (bytes[digits++] - '0');
        if (name.empty() || name.size() > 14 || digits == space + 1 || digits + size > bytes.size()) {
            ADD_FAILURE() << "archive breaks at byte " << i;
            break;
        }
        entries[name] = std::vector<uint8_t>(bytes.begin() + long(digits), bytes.begin() + long(digits + size));
        order.push_back(name);
        i = digits + size;
    }
    return entries;
}

struct Decoded {
    int width = 0, height = 0, components = 0;
    bool progressive = false;
    std::vector<uint16_t> pixels;  // RGB565 as the show converts
    uint16_t at(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

Decoded decode(const std::vector<uint8_t>& jpeg) {
    Decoded d;
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, jpeg.data(), (unsigned long)jpeg.size());
    jpeg_read_header(&cinfo, TRUE);
    d.progressive = cinfo.progressive_mode;
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    d.width = int(cinfo.output_width);
    d.height = int(cinfo.output_height);
    d.components = cinfo.output_components;
    std::vector<uint8_t> row(size_t(d.width) * 3);
    d.pixels.resize(size_t(d.width) * d.height);
    while (cinfo.output_scanline < cinfo.output_height) {
        size_t y = cinfo.output_scanline;
        JSAMPROW p = row.data();
        jpeg_read_scanlines(&cinfo, &p, 1);
        for (int x = 0; x < d.width; x++)
            d.pixels[y * d.width + x] =
                uint16_t(((row[3 * x] >> 3) << 11) | ((row[3 * x + 1] >> 2) << 5) | (row[3 * x + 2] >> 3));
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return d;
}

class DefaultPictures : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::vector<std::string> order;
        entries = new std::map<std::string, std::vector<uint8_t>>(readArchive(readBytes(DataDir + "/orvanth.dat"), order));
    }
    static void TearDownTestSuite() {
        delete entries;
        entries = nullptr;
    }
    static Decoded picture(const std::string& name) {
        auto it = entries->find(name);
        if (it == entries->end()) return {};
        return decode(it->second);
    }
    static std::map<std::string, std::vector<uint8_t>>* entries;
};
std::map<std::string, std::vector<uint8_t>>* DefaultPictures::entries = nullptr;

TEST_F(DefaultPictures, ArchiveHoldsTheFifteenPicturesAtTheSizesTheirReadersNeed) {
    // The driver's list; the asset writer draws every 640-wide picture as a
    // whole screen and the others at the size their readers use.
    struct Expected {
        const char* name;
        int width, height;
    };
    std::vector<Expected> expected;
    for (const ArchivePicture& p : ArchivePictures)
        expected.push_back({p.name, p.width, p.width == 640 ? 480 : p.rowsNeeded});
    ASSERT_EQ(entries->size(), 15u);
    for (const auto& e : expected) {
        SCOPED_TRACE(e.name);
        auto it = entries->find(e.name);
        ASSERT_NE(it, entries->end());
        // The reader takes the first byte after the size's digits as data.
        ASSERT_FALSE(it->second.empty());
        EXPECT_EQ(it->second[0], 0xFF);
        Decoded d = decode(it->second);
        EXPECT_EQ(d.width, e.width);
        EXPECT_EQ(d.height, e.height);
        EXPECT_EQ(d.components, 3);
        EXPECT_FALSE(d.progressive);
    }
}

// A keyed area: pixels are either 0xFFFF (the scene behind shows through) or
// clearly coloured lettering; a pale pixel that is not quite white would
// show as a speck over the scene behind.
struct AreaCount {
    int white = 0, lettering = 0, pale = 0, total = 0;
};

AreaCount countArea(const Decoded& d, int x0, int y0, int x1, int y1) {
    AreaCount c;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) {
            uint16_t p = d.at(x, y);
            int r = (p >> 11) << 3, g = ((p >> 5) & 63) << 2, b = (p & 31) << 3;
            c.total++;
            if (p == 0xFFFF) c.white++;
            else if (std::min({r, g, b}) < 232) c.lettering++;
            else c.pale++;
        }
    return c;
}

TEST_F(DefaultPictures, KeyedAreasAreWhiteAroundLetteringThatIsNot) {
    const struct {
        const char* name;
        int x0, y0, x1, y1;    // one past the last column and row
        double minWhite, minLettering;
    } areas[] = {
        // The overlay strip of the opening pictures.
        {"image1.jpg", 300, 253, 555, 289, 0.4, 0.1}, {"image2.jpg", 300, 253, 555, 289, 0.4, 0.1},
        {"image3.jpg", 300, 253, 555, 289, 0.4, 0.1}, {"image4.jpg", 300, 253, 555, 289, 0.4, 0.1},
        {"image5.jpg", 300, 253, 555, 289, 0.4, 0.1},
        // The title strip over the circles panel.
        {"orvanth.jpg", 378, 411, 617, 466, 0.3, 0.1},
        // The left half of the scroller's picture, where the strip runs behind it.
        {"main.jpg", 0, 50, 160, 150, 0.5, 0.05},
    };
    for (const auto& a : areas) {
        SCOPED_TRACE(a.name);
        Decoded d = picture(a.name);
        ASSERT_FALSE(d.pixels.empty());
        AreaCount c = countArea(d, a.x0, a.y0, a.x1, a.y1);
        EXPECT_EQ(c.pale, 0);
        EXPECT_GE(c.white, int(a.minWhite * c.total));
        EXPECT_GE(c.lettering, int(a.minLettering * c.total));
    }
    // The five opening pictures are five different pictures.
    std::vector<std::vector<uint16_t>> seen;
    for (const char* name : {"image1.jpg", "image2.jpg", "image3.jpg", "image4.jpg", "image5.jpg"}) {
        Decoded d = picture(name);
        for (const auto& s : seen) EXPECT_NE(s, d.pixels) << name;
        seen.push_back(d.pixels);
    }
}

TEST_F(DefaultPictures, OpaquePartsCarryNoTransparentWhite) {
    // What the show copies opaque may be any colour, but the parts copied
    // with the key must not lose pixels outside their lettering either: the
    // right half of the scroller's picture is never keyed and should be a
    // picture, not white paper.
    Decoded main = picture("main.jpg");
    ASSERT_FALSE(main.pixels.empty());
    AreaCount right = countArea(main, 160, 0, 320, 200);
    EXPECT_EQ(right.white, 0);
    // The loading bar grows over a dark well, so the orange bar stands out.
    Decoded loading = picture("fullwide.jpg");
    ASSERT_FALSE(loading.pixels.empty());
    AreaCount well = countArea(loading, 213, 283, 428, 305);
    EXPECT_EQ(well.white, 0);
    for (int y = 283; y < 305; y += 7)
        for (int x = 213; x < 428; x += 13) EXPECT_LT(loading.at(x, y) >> 11, 8) << x << "," << y;
}

TEST(DefaultData, TheToolWritesTheSameBytesEveryRun) {
    const std::string dir = std::string(ORVANTH_BINARY_DIR) + "/assets_test_run";
    std::string command = "rm -rf '" + dir + "' && mkdir -p '" + dir + "' && '" ORVANTH_ASSETS_TOOL "' '" + dir + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (const char* name : {"orvanth.dat", "(velkora.xm"}) {
        SCOPED_TRACE(name);
        std::vector<uint8_t> again = readBytes(dir + "/" + name);
        std::vector<uint8_t> built = readBytes(DataDir + "/" + name);
        ASSERT_FALSE(again.empty());
        EXPECT_TRUE(again == built);
    }
    std::system(("rm -rf '" + dir + "'").c_str());
}

// --- the song ---------------------------------------------------------------

struct SongRender {
    double peak = 0;
    std::vector<double> orderRms = std::vector<double>(33, 0.0);
    double lastSecondRms = 0;
    std::vector<int> ordersSeen;
};

SongRender render(openmpt::module& mod) {
    SongRender r;
    std::vector<double> sum(33, 0.0);
    std::vector<long> count(33, 0);
    std::vector<float> buffer(2 * 480);
    std::vector<float> tail;
    for (;;) {
        int order = mod.get_current_order();
        size_t frames = mod.read_interleaved_stereo(sys::SongSampleRate, 480, buffer.data());
        if (frames == 0) break;
        // Once the last order has played, the player may report the start again.
        if (!r.ordersSeen.empty() && r.ordersSeen.back() == 32) order = 32;
        if (r.ordersSeen.empty() || r.ordersSeen.back() != order) r.ordersSeen.push_back(order);
        for (size_t i = 0; i < frames * 2; i++) {
            double v = buffer[i];
            r.peak = std::max(r.peak, std::fabs(v));
            if (order >= 0 && order < 33) {
                sum[size_t(order)] += v * v;
                count[size_t(order)]++;
            }
            tail.push_back(buffer[i]);
        }
        if (tail.size() > 96000 * 2) tail.erase(tail.begin(), tail.begin() + long(tail.size() - 96000));
    }
    for (int o = 0; o < 33; o++) r.orderRms[size_t(o)] = count[size_t(o)] ? std::sqrt(sum[size_t(o)] / count[size_t(o)]) : 0.0;
    double t = 0;
    for (float v : tail) t += double(v) * v;
    r.lastSecondRms = tail.empty() ? 0 : std::sqrt(t / double(tail.size()));
    return r;
}

TEST(DefaultSong, ThirtyThreeOrdersOfSixtyFourRowsAtSpeedSixAnd125Bpm) {
    std::vector<uint8_t> bytes = readBytes(DataDir + "/(velkora.xm");
    ASSERT_FALSE(bytes.empty());
    openmpt::module mod(bytes);
    ASSERT_EQ(mod.get_num_orders(), 33);
    for (int o = 0; o < 33; o++) EXPECT_EQ(mod.get_pattern_num_rows(mod.get_order_pattern(o)), 64) << "order " << o;
    EXPECT_EQ(mod.get_current_speed(), 6);
    EXPECT_EQ(mod.get_current_tempo(), 125);
    // 33 orders * 64 rows * 0.12 s.
    EXPECT_NEAR(mod.get_duration_seconds(), 253.44, 0.01);
}

TEST(DefaultSong, PlaysEveryOrderWithoutClippingAndFadesOutInTheLast) {
    std::vector<uint8_t> bytes = readBytes(DataDir + "/(velkora.xm");
    openmpt::module mod(bytes);
    SongRender r = render(mod);
    std::vector<int> inOrder(33);
    for (int o = 0; o < 33; o++) inOrder[size_t(o)] = o;
    EXPECT_EQ(r.ordersSeen, inOrder);  // straight through, no jumps
    EXPECT_LT(r.peak, 0.98);
    for (int o = 0; o < 32; o++) EXPECT_GT(r.orderRms[size_t(o)], 0.02) << "order " << o;
    // The last order is a tail: quieter than the one before it, silent at the end.
    EXPECT_LT(r.orderRms[32], r.orderRms[31] / 3.0);
    EXPECT_LT(r.lastSecondRms, 1e-4);
}

TEST(DefaultSong, LibxmpAgreesOnLengthAndDuration) {
    if (std::system("command -v xmp > /dev/null 2>&1") != 0) GTEST_SKIP() << "xmp is not installed";
    std::string path = DataDir + "/(velkora.xm";
    FILE* p = popen(("xmp --load-only -v '" + path + "' 2>&1").c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char line[512];
    while (std::fgets(line, sizeof line, p)) out += line;
    pclose(p);
    int length = -1, minutes = -1, seconds = -1;
    std::istringstream in(out);
    std::string l;
    while (std::getline(in, l)) {
        std::sscanf(l.c_str(), "Module length: %d", &length);
        std::sscanf(l.c_str(), "Duration : %dmin%ds", &minutes, &seconds);
        std::sscanf(l.c_str(), "Duration     : %dmin%ds", &minutes, &seconds);
    }
    EXPECT_EQ(length, 33) << out;
    ASSERT_GE(minutes, 0) << out;
    openmpt::module mod(readBytes(path));
    EXPECT_NEAR(minutes * 60 + seconds, mod.get_duration_seconds(), 0.01 * mod.get_duration_seconds()) << out;
}

TEST(FastTestModule, ReachesTheEndRangeInWellUnderASecond) {
    std::vector<uint8_t> bytes = makeFastTestModule();
    openmpt::module mod(bytes);
    ASSERT_EQ(mod.get_num_orders(), 33);
    for (int o = 0; o < 33; o++) EXPECT_EQ(mod.get_pattern_num_rows(mod.get_order_pattern(o)), 1);
    EXPECT_EQ(mod.get_current_speed(), 1);
    EXPECT_EQ(mod.get_current_tempo(), 255);
    EXPECT_LT(mod.get_duration_seconds(), 0.5);
    SongRender r = render(mod);
    // Order 32 row 0 is MusicPosition 2048, inside the end range.
    std::vector<int> inOrder(33);
    for (int o = 0; o < 33; o++) inOrder[size_t(o)] = o;
    EXPECT_EQ(r.ordersSeen, inOrder);
    EXPECT_GT(r.peak, 0.0);
    EXPECT_LT(r.peak, 0.1);
}

// --- the writer ---------------------------------------------------------------

TEST(XmWriter, PacksCellsAndDeltaEncodesSamples) {
    XmModule m;
    m.name = "probe";
    m.channels = 2;
    m.speed = 3;
    m.bpm = 150;
    m.patterns.emplace_back(2, 2);
    m.patterns.emplace_back(3, 2);  // left empty: written without data
    m.patterns[0].at(0, 0) = {49, 1, 0x30, 0, 0};       // note, instrument, volume
    m.patterns[0].at(1, 1) = {61, 1, 0x40, 0x0C, 0x20};  // all five: written plain
    m.orders = {0, 1, 0};
    XmInstrument ins;
    ins.name = "probe";
    XmSample s;
    s.name = "wave";
    s.frames = {100, -100, 32767, -32768, 0};
    s.loop = XmForwardLoop;
    s.loopStart = 1;
    s.loopLength = 3;
    ins.samples.push_back(s);
    ins.volumeEnvelope.points = {{0, 64}, {10, 32}};
    ins.volumeEnvelope.sustain = 1;
    m.instruments.push_back(ins);
    std::vector<uint8_t> b = writeXmModule(m);

    ASSERT_GE(b.size(), 336u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 17), "Extended Module: ");
    EXPECT_EQ(b[58] | b[59] << 8, 0x0104);
    EXPECT_EQ(b[64] | b[65] << 8, 3);    // song length
    EXPECT_EQ(b[76] | b[77] << 8, 3);    // speed
    EXPECT_EQ(b[78] | b[79] << 8, 150);  // BPM
    // Pattern 0: row 0 = packed (0x87 note instrument volume) + empty; row 1 = empty + plain five bytes.
    const std::vector<uint8_t> packed = {0x87, 49, 1, 0x30, 0x80, 0x80, 61, 1, 0x40, 0x0C, 0x20};
    EXPECT_EQ(b[336 + 7] | b[336 + 8] << 8, int(packed.size()));
    EXPECT_TRUE(std::equal(packed.begin(), packed.end(), b.begin() + 336 + 9));
    size_t second = 336 + 9 + packed.size();
    EXPECT_EQ(b[second + 5] | b[second + 6] << 8, 3);  // rows
    EXPECT_EQ(b[second + 7] | b[second + 8] << 8, 0);  // no data
    // Sample data: differences, wrapping at 16 bits, at the very end.
    const int16_t deltas[5] = {100, -200, int16_t(32767 + 100), int16_t(uint16_t(-32768 - 32767)), int16_t(32768 - 65536)};
    size_t data = b.size() - 10;
    for (int i = 0; i < 5; i++) EXPECT_EQ(int16_t(b[data + 2 * i] | b[data + 2 * i + 1] << 8), deltas[i]) << i;

    openmpt::module mod(b);
    EXPECT_EQ(mod.get_num_orders(), 3);
    EXPECT_EQ(mod.get_num_patterns(), 2);
    EXPECT_EQ(mod.get_num_instruments(), 1);
    EXPECT_EQ(mod.get_num_samples(), 1);
    EXPECT_EQ(mod.get_instrument_names()[0], "probe");
    EXPECT_NEAR(mod.get_duration_seconds(), (2 + 3 + 2) * 3 * 2.5 / 150, 1e-6);
}

}  // namespace
