// The real orvanth binary, headless: SDL's dummy video and audio drivers,
// the silent device chosen at the sound dialogue, the tiny fast module.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/child_show.h"
#include "tools/assets/xm_writer.h"

namespace {

struct BinaryRun {
    int status = -1;
    std::string output;
};

// Runs build/orvanth in dir with the given arguments and standard input.
// When interruptAfter is not empty, SIGINT is sent a moment after that text
// appears on the output (SDL turns it into a quit request, like closing the window).
BinaryRun runShow(const std::string& dir, const std::vector<std::string>& args, const std::string& input,
                  const std::string& interruptAfter = std::string())
{
    ChildProcess show(showBinary(), args, dir, input,
                      {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}});
    if (!interruptAfter.empty() && show.waitForOutput(interruptAfter, std::chrono::seconds(60))) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        show.sendSignal(SIGINT);
    }
    BinaryRun run;
    show.waitForEnd(std::chrono::seconds(60));
    run.status = show.status();
    run.output = show.output();
    return run;
}

std::string scratchDirectory(bool withData, bool withFastModule)
{
    char pattern[] = "/tmp/orvanth-binary-XXXXXX";
    std::string dir = mkdtemp(pattern);
    if (withData) {
        std::ifstream in(defaultDataDirectory() + "/orvanth.dat", std::ios::binary);
        std::ofstream out(dir + "/orvanth.dat", std::ios::binary);
        out << in.rdbuf();
    }
    if (withFastModule) {
        const std::vector<uint8_t> module = makeFastTestModule();
        std::ofstream out(dir + "/(velkora.xm", std::ios::binary);
        out.write(reinterpret_cast<const char*>(module.data()), static_cast<std::streamsize>(module.size()));
    }
    return dir;
}

TEST(ShowBinary, AnyArgumentAndNoInputIsAUserExit)
{
    const BinaryRun r = runShow(scratchDirectory(true, true), {"whatever"}, "");
    EXPECT_EQ(r.status, 1) << r.output;
    const size_t exitText = r.output.find("MIDAS::User exit!\r\n\n");
    ASSERT_NE(exitText, std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Orvanth", exitText), std::string::npos);  // the credit line
    EXPECT_EQ(r.output.find("Initializing MIDAS"), std::string::npos);
}

TEST(ShowBinary, AMissingModuleIsAFatalSoundError)
{
    const BinaryRun r = runShow(scratchDirectory(true, false), {}, "0\n");
    EXPECT_EQ(r.status, 255) << r.output;
    EXPECT_NE(r.output.find("Loading music\nMIDAS error: (velkora.xm: No such file or directory\n"), std::string::npos)
        << r.output;
    EXPECT_EQ(r.output.find("Vesa"), std::string::npos);
}

TEST(ShowBinary, TheFastModuleRunsToTheEndMarker)
{
    const BinaryRun r = runShow(scratchDirectory(true, true), {}, "0\n");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("Orvanth at "), std::string::npos) << r.output;
}

TEST(ShowBinary, EscEndsTheDefaultSongEarly)
{
    const std::string dir = scratchDirectory(true, false);
    {
        std::ifstream in(defaultDataDirectory() + "/(velkora.xm", std::ios::binary);
        std::ofstream out(dir + "/(velkora.xm", std::ios::binary);
        out << in.rdbuf();
    }
    const auto start = std::chrono::steady_clock::now();
    const BinaryRun r = runShow(dir, {"x"}, "0\n", "Loading music\n");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("Orvanth at "), std::string::npos) << r.output;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

}  // namespace
