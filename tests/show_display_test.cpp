// The real orvanth binary on a real X server (Xvfb), with and without a
// window manager (openbox): where the picture goes on the screen in full
// screen and in a window, Alt+Enter back and forth, the window destroyed
// from outside, the server going away, and no server at all. Screenshots of
// the root window (xwd) are read here; keys and the destroyed window come
// from xdotool. The pictures are plain colours with no black in them, so the
// band's edges show exactly where the picture lies; the song holds the first
// scene for minutes. Sound: SDL's dummy driver and the silent device.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/screen_fit.h"
#include "render/framebuffer.h"
#include "support/archive_writer.h"
#include "support/child_process.h"
#include "support/jpeg_writer.h"
#include "support/scratch_dir.h"
#include "support/virtual_screen.h"
#include "tools/assets/xm_writer.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr int ScreenW = VirtualScreen::Width;
constexpr int ScreenH = VirtualScreen::Height;

// ---- Pictures on the screen, worked out ------------------------------------------

TEST(ScreenFit, TheBandTakesTheLargestWholeScaleThatFitsAndIsCentred)
{
    const struct {
        int width, height, pictureHeight;
        ScreenRect rect;
    } cases[] = {
        {1920, 1080, LetterboxBandRows, {0, 0, 1920, 1080}},     // 3x, the whole screen
        {2560, 1440, LetterboxBandRows, {0, 0, 2560, 1440}},     // 4x
        {3840, 2160, LetterboxBandRows, {0, 0, 3840, 2160}},     // 6x
        {1366, 768, LetterboxBandRows, {43, 24, 1280, 720}},     // 2x
        {1024, 768, LetterboxBandRows, {192, 204, 640, 360}},    // 1x
        {1920, 1200, LetterboxBandRows, {0, 60, 1920, 1080}},    // 16:10
        {1920, 1080, ScreenHeight, {320, 60, 1280, 960}},        // the whole frame: 2x
        {1024, 768, ScreenHeight, {192, 144, 640, 480}},
        {639, 400, LetterboxBandRows, {0, 20, 639, 359}},        // smaller than the band: shrunk
        {500, 200, LetterboxBandRows, {72, 0, 355, 200}},
        {0, 0, LetterboxBandRows, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        const ScreenRect r = pictureRect(c.width, c.height, ScreenWidth, c.pictureHeight);
        EXPECT_EQ(r.x, c.rect.x) << c.width << "x" << c.height << " " << c.pictureHeight;
        EXPECT_EQ(r.y, c.rect.y) << c.width << "x" << c.height << " " << c.pictureHeight;
        EXPECT_EQ(r.w, c.rect.w) << c.width << "x" << c.height << " " << c.pictureHeight;
        EXPECT_EQ(r.h, c.rect.h) << c.width << "x" << c.height << " " << c.pictureHeight;
    }
    // A window and its borders inside the usable area: 1280x720 fits
    // 1366x768 bare, not with a 30-pixel title bar and panel.
    EXPECT_EQ(windowScale(1366, 768, 0, 0, ScreenWidth, LetterboxBandRows), 2);
    EXPECT_EQ(windowScale(1366, 740, 2, 26, ScreenWidth, LetterboxBandRows), 1);
    EXPECT_EQ(windowScale(1024, 768, 0, 0, ScreenWidth, ScreenHeight), 1);
    EXPECT_EQ(windowScale(600, 300, 0, 0, ScreenWidth, LetterboxBandRows), 1);
    EXPECT_EQ(windowScale(3840, 2100, 10, 40, ScreenWidth, LetterboxBandRows), 5);
}

// ---- Screenshots ----------------------------------------------------------------------

struct Screenshot {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;  // 0xRRGGBB
    uint32_t at(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
};

uint32_t bigEndian32(const std::string& bytes, size_t at)
{
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i)
        v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

int lowBit(uint32_t mask)
{
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// The root window in xwd's format: a big-endian header of 25 words, the
// colour map, then rows of pixels in the server's byte order.
bool takeScreenshot(const VirtualScreen& screen, Screenshot& shot)
{
    if (std::system(screen.x("xwd -root -silent > screen.xwd 2>/dev/null").c_str()) != 0)
        return false;
    const std::string bytes = readBytes("screen.xwd");
    if (bytes.size() < 100)
        return false;
    const uint32_t headerSize = bigEndian32(bytes, 0);
    const int width = static_cast<int>(bigEndian32(bytes, 16));
    const int height = static_cast<int>(bigEndian32(bytes, 20));
    const bool mostFirst = bigEndian32(bytes, 28) != 0;
    const int bytesPerPixel = static_cast<int>(bigEndian32(bytes, 44)) / 8;
    const size_t bytesPerLine = bigEndian32(bytes, 48);
    const uint32_t masks[3] = {bigEndian32(bytes, 56), bigEndian32(bytes, 60), bigEndian32(bytes, 64)};
    const size_t data = headerSize + static_cast<size_t>(bigEndian32(bytes, 76)) * 12;
    if (bytesPerPixel < 3 || bytesPerPixel > 4 || data + bytesPerLine * height > bytes.size())
        return false;
    shot.width = width;
    shot.height = height;
    shot.rgb.assign(static_cast<size_t>(width) * height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t at = data + y * bytesPerLine + static_cast<size_t>(x) * bytesPerPixel;
            uint32_t v = 0;
            for (int i = 0; i < bytesPerPixel; ++i) {
                const uint32_t byte = static_cast<unsigned char>(bytes[at + i]);
                v |= mostFirst ? byte << (8 * (bytesPerPixel - 1 - i)) : byte << (8 * i);
            }
            uint32_t rgb = 0;
            for (uint32_t mask : masks)
                rgb = (rgb << 8) | (((v & mask) >> lowBit(mask)) & 0xFF);
            shot.rgb[static_cast<size_t>(y) * width + x] = rgb;
        }
    return true;
}

std::string describe(const ScreenRect& r)
{
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ") " + std::to_string(r.w) + "x" +
           std::to_string(r.h);
}

// Where, inside the area, the screenshot is not black.
ScreenRect litRect(const Screenshot& shot, const ScreenRect& area)
{
    int left = area.x + area.w, top = area.y + area.h, right = -1, bottom = -1;
    for (int y = area.y; y < area.y + area.h && y < shot.height; ++y)
        for (int x = area.x; x < area.x + area.w && x < shot.width; ++x)
            if (shot.at(x, y) != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0)
        return ScreenRect{0, 0, 0, 0};
    return ScreenRect{left, top, right - left + 1, bottom - top + 1};
}

bool same(const ScreenRect& a, const ScreenRect& b)
{
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// ---- The show's window ------------------------------------------------------------------

struct WindowFacts {
    ScreenRect client{0, 0, 0, 0};  // on the screen
    int frameLeft = 0, frameRight = 0, frameTop = 0, frameBottom = 0;
};

int numberAfter(const std::string& text, const std::string& label)
{
    const size_t at = text.find(label);
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + label.size());
}

bool windowFacts(const VirtualScreen& screen, const std::string& id, WindowFacts& facts)
{
    const std::string info = commandOutput(screen.x("xwininfo -id " + id + " 2>/dev/null"));
    facts.client = ScreenRect{numberAfter(info, "Absolute upper-left X:"), numberAfter(info, "Absolute upper-left Y:"),
                              numberAfter(info, "Width:"), numberAfter(info, "Height:")};
    const std::string extents = commandOutput(screen.x("xprop -id " + id + " _NET_FRAME_EXTENTS 2>/dev/null"));
    const size_t equals = extents.find('=');
    if (equals != std::string::npos)
        std::sscanf(extents.c_str() + equals + 1, "%d, %d, %d, %d", &facts.frameLeft, &facts.frameRight,
                    &facts.frameTop, &facts.frameBottom);
    return facts.client.w > 0 && facts.client.h > 0;
}

// Empty when the screen shows what it should: in full screen the window
// covers the screen and the picture (the band, or the whole frame) lies
// whole and centred on it, black all round; in a window the window has the
// largest whole-number scale whose frame fits the screen, and the picture
// fills it. Only the band of the frame is lit: its other rows are black.
std::string pictureFault(const VirtualScreen& screen, const std::string& id, bool full,
                         int pictureRows = LetterboxBandRows)
{
    WindowFacts facts;
    if (!windowFacts(screen, id, facts))
        return "no window " + id;
    Screenshot shot;
    if (!takeScreenshot(screen, shot))
        return "no screenshot";
    ScreenRect area{0, 0, shot.width, shot.height};
    if (full) {
        if (!same(facts.client, area))
            return "full screen, but the window is at " + describe(facts.client);
    } else {
        const int borderW = facts.frameLeft + facts.frameRight, borderH = facts.frameTop + facts.frameBottom;
        const int scale = windowScale(ScreenW, ScreenH, borderW, borderH, ScreenWidth, pictureRows);
        if (facts.client.w != scale * ScreenWidth || facts.client.h != scale * pictureRows)
            return "a window of " + describe(facts.client) + " at scale " + std::to_string(scale) + " expected";
        if (facts.client.x - facts.frameLeft < 0 || facts.client.y - facts.frameTop < 0 ||
            facts.client.x + facts.client.w + facts.frameRight > ScreenW ||
            facts.client.y + facts.client.h + facts.frameBottom > ScreenH)
            return "the window's frame leaves the screen: " + describe(facts.client);
        area = facts.client;
    }
    const ScreenRect fit = pictureRect(area.w, area.h, ScreenWidth, pictureRows);
    const int scale = fit.w / ScreenWidth;
    const int bandTop = pictureRows == LetterboxBandRows ? 0 : LetterboxBandTop * scale;
    const ScreenRect expected{area.x + fit.x, area.y + fit.y + bandTop, fit.w, LetterboxBandRows * scale};
    const ScreenRect lit = litRect(shot, area);
    if (!same(lit, expected))
        return "the picture covers " + describe(lit) + " of " + describe(area) + ", not " + describe(expected);
    return "";
}

// ---- The show ---------------------------------------------------------------------------

// Plain-coloured pictures of the sizes the show reads, none black, none the
// transparent white.
std::string plainArchive()
{
    std::string archive;
    uint16_t colour = 0x8410;
    for (const ShowPictureEntry& e : ShowPictures) {
        const std::vector<uint16_t> pixels(static_cast<size_t>(e.width) * e.height, colour);
        archive += archiveEntry(e.name, testjpeg::encodeRgb565(pixels.data(), e.width, e.height, {100, 3, true}));
        colour = static_cast<uint16_t>(colour + 0x0841);
    }
    return archive;
}

// 64 empty rows of 2.4 seconds: the show stays in its first scene.
std::string slowSong()
{
    XmModule m;
    m.name = "slow test";
    m.channels = 2;
    m.speed = 31;
    m.bpm = 32;
    m.patterns.emplace_back(64, 2);
    m.orders.push_back(0);
    const std::vector<uint8_t> bytes = writeXmModule(m);
    return std::string(bytes.begin(), bytes.end());
}

std::string fastSong()
{
    const std::vector<uint8_t> bytes = makeFastTestModule();
    return std::string(bytes.begin(), bytes.end());
}

class ShowDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* program : {"Xvfb", "openbox", "xdotool", "xwd", "xwininfo", "xprop"})
            ASSERT_TRUE(onPath(program)) << program << " is missing: scripts/install-deps.sh installs it";
        ASSERT_TRUE(writeBytes("orvanth.dat", plainArchive()));
        ASSERT_TRUE(writeBytes("(velkora.xm", slowSong()));
    }

    // The show on that display, sound through the silent device. The X and
    // GL libraries keep allocations to the end; the show's own leak check
    // is the headless one.
    std::unique_ptr<ChildProcess> startShow(const std::string& display, const char* windowed = nullptr,
                                            const char* view = nullptr)
    {
        return std::make_unique<ChildProcess>(
            showBinary(), std::vector<std::string>{"x"}, scratch.path(), "0\n",
            std::vector<EnvironmentChange>{{"DISPLAY", display.c_str()},
                                           {"WAYLAND_DISPLAY", nullptr},
                                           {"SDL_VIDEODRIVER", nullptr},
                                           {"SDL_AUDIODRIVER", "dummy"},
                                           {"ORVANTH_WINDOWED", windowed},
                                           {"ORVANTH_VIEW", view},
                                           {"ASAN_OPTIONS", "detect_leaks=0"}});
    }

    // The show's window, once it is mapped. SDL may put up a first window
    // and make it again for its OpenGL renderer: a window that is gone by
    // the time it is looked at is searched for again.
    // A search that ends empty (the first window gone as it was found) is
    // made again.
    static std::string showWindow(const VirtualScreen& screen)
    {
        std::string ids;
        VirtualScreen::waitUntil(seconds(30), [&] {
            ids = commandOutput(
                screen.x("timeout 10 xdotool search --sync --onlyvisible --name '^Orvanth$' 2>/dev/null"));
            return !ids.empty();
        });
        return ids.substr(0, ids.find('\n'));
    }

    // Waits up to 20 s for the picture to be right (pictureFault), looking
    // for the window again when the one known is gone; fault tells what is
    // wrong when it never is.
    static bool showsPicture(const VirtualScreen& screen, std::string& id, std::string& fault, bool full,
                             int pictureRows = LetterboxBandRows)
    {
        return VirtualScreen::waitUntil(seconds(20), [&] {
            fault = pictureFault(screen, id, full, pictureRows);
            if (fault.rfind("no window", 0) == 0)
                id = showWindow(screen);
            return fault.empty();
        });
    }

    ScratchDirectory scratch;
};

TEST_F(ShowDisplay, FullScreenAndAltEnterBackAndForthShowTheBandWholeAndCentred)
{
    for (const bool windowManager : {false, true}) {
        SCOPED_TRACE(windowManager ? "openbox" : "no window manager");
        VirtualScreen screen(windowManager);
        ASSERT_TRUE(screen.ready()) << screen.describe();
        const std::unique_ptr<ChildProcess> show = startShow(screen.display());
        std::string id = showWindow(screen);
        ASSERT_FALSE(id.empty()) << show->output();

        std::string fault;
        auto shows = [&](bool full) { return showsPicture(screen, id, fault, full); };
        EXPECT_TRUE(shows(true)) << "at the start: " << fault;
        for (const bool full : {false, true}) {
            std::system(screen.x("xdotool windowfocus " + id + " key alt+Return 2>/dev/null").c_str());
            EXPECT_TRUE(shows(full)) << "after Alt+Enter: " << fault;
        }

        // Destroyed from outside: the show ends as on Esc.
        std::system(screen.x("xdotool windowclose " + id + " 2>/dev/null").c_str());
        ASSERT_TRUE(show->waitForEnd(seconds(30))) << show->output();
        EXPECT_EQ(show->signalNumber(), 0) << show->output();
        EXPECT_EQ(show->status(), 0) << show->output();
        EXPECT_NE(show->output().find("Orvanth at "), std::string::npos) << show->output();
    }
}

// Started in a window with the whole frame in view (1x on this screen),
// then the server killed.
TEST_F(ShowDisplay, TheServerGoingAwayEndsTheShowWithAMessageAndTheNoDisplayStatus)
{
    VirtualScreen screen(false);
    ASSERT_TRUE(screen.ready()) << screen.describe();
    const std::unique_ptr<ChildProcess> show = startShow(screen.display(), "1", "frame");
    std::string id = showWindow(screen);
    ASSERT_FALSE(id.empty()) << show->output();
    std::string fault;
    EXPECT_TRUE(showsPicture(screen, id, fault, false, ScreenHeight)) << fault;
    screen.stopServer();
    ASSERT_TRUE(show->waitForEnd(seconds(30))) << show->output();
    EXPECT_EQ(show->signalNumber(), 0) << show->output();
    EXPECT_EQ(show->status(), 3) << show->output();
    EXPECT_NE(show->output().find("the connection to the display was lost"), std::string::npos) << show->output();
}

// No display named, or one named that no server answers: the display
// error and its status, then one line saying why and what does without a
// display, and nothing from the libraries that SDL tried (libwayland
// complains of XDG_RUNTIME_DIR when it is unset).
TEST_F(ShowDisplay, ADisplayNamingNoServerIsTheNoDisplayPathWithinSeconds)
{
    ASSERT_TRUE(writeBytes("(velkora.xm", fastSong()));
    // A display number that no server has taken.
    int number = 150;
    struct stat st;
    while (stat(("/tmp/.X11-unix/X" + std::to_string(number)).c_str(), &st) == 0 ||
           stat(("/tmp/.X" + std::to_string(number) + "-lock").c_str(), &st) == 0)
        ++number;
    const std::string unanswered = ":" + std::to_string(number);
    const struct {
        const char* what;
        const char* display;
        const char* wayland;
        std::string cause;
    } cases[] = {
        {"nothing named", nullptr, nullptr, "DISPLAY and WAYLAND_DISPLAY are unset"},
        {"an X server that is not there", unanswered.c_str(), nullptr,
         "the X server DISPLAY names (" + unanswered + ") did not answer"},
        {"a Wayland display that is not there", nullptr, "orvanth-no-such-display",
         "the Wayland display WAYLAND_DISPLAY names (orvanth-no-such-display) did not answer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto start = std::chrono::steady_clock::now();
        ChildProcess show(showBinary(), {"x"}, scratch.path(), "0\n",
                          {{"DISPLAY", c.display},
                           {"WAYLAND_DISPLAY", c.wayland},
                           {"XDG_RUNTIME_DIR", nullptr},
                           {"SDL_VIDEODRIVER", nullptr},
                           {"SDL_AUDIODRIVER", "dummy"},
                           {"ASAN_OPTIONS", "detect_leaks=0"}});
        ASSERT_TRUE(show.waitForEnd(seconds(30))) << show.output();
        EXPECT_LT(std::chrono::steady_clock::now() - start, seconds(10));
        EXPECT_EQ(show.status(), 3) << show.output();
        const std::string out = show.output();
        const size_t loading = out.find("Loading music\n");
        ASSERT_NE(loading, std::string::npos) << out;
        EXPECT_NE(out.find("Loading music\nVesa VBE initialization error...\r\nNo display: " + c.cause +
                               "; orvanth-render --out show.mp4 renders the show to a video instead\r\n"),
                  std::string::npos)
            << out;
        EXPECT_EQ(out.find("XDG_RUNTIME_DIR"), std::string::npos) << out;
    }
}

// Paused full screen without a window manager: the root window shows the
// time, the chapter and the progress line over the picture's foot, and the
// dump taken then holds the frame alone: the picture above the overlay's
// strip as on the screen, and under the strip what the screen shows
// darkened, without the line or the letters.
TEST_F(ShowDisplay, PausedTheScreenShowsWhereTheShowIsAndTheDumpTheFrameAlone)
{
    VirtualScreen screen(false);
    ASSERT_TRUE(screen.ready()) << screen.describe();
    const std::unique_ptr<ChildProcess> show = startShow(screen.display());
    std::string id = showWindow(screen);
    ASSERT_FALSE(id.empty()) << show->output();
    std::string fault;
    ASSERT_TRUE(showsPicture(screen, id, fault, true)) << fault;
    std::system(screen.x("xdotool windowfocus " + id + " key space 2>/dev/null").c_str());

    // The band at 2x, centred: (60, 90) 1280x720. The progress line's track
    // is a grey that no RGB565 colour widens to.
    const int scale = 2, left = 60, top = 90;
    const uint32_t Track = 0x6E6E6E;
    Screenshot shot;
    int trackRow = -1;
    ASSERT_TRUE(VirtualScreen::waitUntil(seconds(20), [&] {
        if (!takeScreenshot(screen, shot))
            return false;
        for (int y = top; y < top + LetterboxBandRows * scale; ++y) {
            int track = 0;
            for (int x = left; x < left + ScreenWidth * scale; ++x)
                track += shot.at(x, y) == Track;
            if (track > ScreenWidth * scale * 3 / 4) {
                trackRow = y;
                return true;
            }
        }
        return false;
    })) << show->output();
    const int stripTop = trackRow - 6 * scale;
    int letters = 0;
    for (int y = trackRow + 7 * scale; y < top + LetterboxBandRows * scale; ++y)
        for (int x = left; x < left + ScreenWidth * scale; ++x)
            letters += shot.at(x, y) == 0xFFFFFF;
    EXPECT_GT(letters, 100);  // "0:00 / 2:33" and "IMAGE PLASMA"

    std::system(screen.x("xdotool windowfocus " + id + " key d 2>/dev/null").c_str());
    std::string dumpName;
    ASSERT_TRUE(VirtualScreen::waitUntil(seconds(20), [&] {
        for (const auto& entry : std::filesystem::directory_iterator(scratch.path()))
            if (entry.path().extension() == ".dmp" && entry.file_size() == 640u * 480u * 4u)
                dumpName = entry.path().string();
        return !dumpName.empty();
    })) << show->output();
    std::this_thread::sleep_for(milliseconds(300));  // written whole
    const std::string dump = readBytes(dumpName);
    ASSERT_EQ(dump.size(), 640u * 480u * 4u);
    auto dumped = [&](int x, int y, int shift) {
        return static_cast<int>(static_cast<unsigned char>(dump[(static_cast<size_t>(y) * 640 + x) * 4 + shift]));
    };
    int above = 0, under = 0;
    for (int y = 0; y < LetterboxBandRows; ++y) {
        const int screenY = top + y * scale;
        const bool inStrip = screenY >= stripTop;
        if (inStrip && (screenY >= trackRow - 2 * scale && screenY <= trackRow + 2 * scale))
            continue;  // the line and its marks
        if (inStrip && screenY >= trackRow + 5 * scale)
            continue;  // the letters' rows
        for (int x = 0; x < ScreenWidth; ++x) {
            const uint32_t onScreen = shot.at(left + x * scale, screenY);
            const int channels[3] = {static_cast<int>(onScreen >> 16), static_cast<int>((onScreen >> 8) & 0xFF),
                                     static_cast<int>(onScreen & 0xFF)};
            for (int c = 0; c < 3; ++c) {
                const int frame = dumped(x, y + LetterboxBandTop, 2 - c);  // blue, green, red in the dump
                const int expected = inStrip ? frame * 105 / 255 : frame;
                ASSERT_LE(std::abs(channels[c] - expected), 9)
                    << "at " << x << "," << y + LetterboxBandTop << (inStrip ? " under the strip" : "");
            }
            ++(inStrip ? under : above);
        }
    }
    EXPECT_GT(above, 100000);
    EXPECT_GT(under, 1000);

    std::system(screen.x("xdotool windowfocus " + id + " key Escape 2>/dev/null").c_str());
    ASSERT_TRUE(show->waitForEnd(seconds(30))) << show->output();
    EXPECT_EQ(show->status(), 0) << show->output();
}

}  // namespace
