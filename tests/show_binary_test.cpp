// The real orvanth binary, headless: SDL's dummy video and audio drivers,
// the silent device (taken at once without a terminal, chosen at the sound
// dialogue on one), the tiny fast module, and where the program looks for
// its data: a build tree's data/ beside the program from any folder, and,
// for a copy of the program outside the build tree, every place named when
// a file is in none.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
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

// Runs the program (build/orvanth unless another is named) in dir with the
// given arguments and standard input, and ORVANTH_DATA set to orvanthData
// when that is given (else unset). When interruptAfter is not empty, SIGINT
// is sent a moment after that text appears on the output (SDL turns it into
// a quit request, like closing the window).
BinaryRun runShow(const std::string& dir, const std::vector<std::string>& args, const std::string& input,
                  const std::string& interruptAfter = std::string(), const char* orvanthData = nullptr,
                  const std::string& program = showBinary())
{
    ChildProcess show(program, args, dir, input,
                      {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}, {"ORVANTH_DATA", orvanthData}});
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

TEST(ShowBinary, WithoutATerminalOrAnArgumentTheSilentDeviceIsTakenWithoutAsking)
{
    // Standard input is a pipe here, as it is (or /dev/null) for a show
    // started from a desktop menu; SDL's dummy sound driver finds no card.
    const BinaryRun r = runShow(scratchDirectory(true, true), {}, "");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("no terminal to ask on: the music plays on the silent device, without sound\n"
                            "Initializing MIDAS Digital Audio System"),
              std::string::npos)
        << r.output;
    EXPECT_EQ(r.output.find("Sound output:"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Orvanth at "), std::string::npos) << r.output;
}

TEST(ShowBinary, OnATerminalTheDialogueStillAsks)
{
    // script(1) gives the show a terminal of its own and types the input on it.
    if (std::system("command -v script > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "no script(1) to give the show a terminal";
    ChildProcess show("script", {"-qec", showBinary(), "/dev/null"}, scratchDirectory(true, true), "0\n",
                      {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}, {"ORVANTH_DATA", nullptr}});
    ASSERT_TRUE(show.waitForEnd(std::chrono::seconds(60)));
    EXPECT_EQ(show.status(), 0) << show.output();
    EXPECT_NE(show.output().find("Sound output:"), std::string::npos) << show.output();
    EXPECT_EQ(show.output().find("no terminal to ask on"), std::string::npos) << show.output();
    EXPECT_NE(show.output().find("Orvanth at "), std::string::npos) << show.output();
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

// --help and --version are answered at once, without the banner's two
// seconds or the sound dialogue; any other argument, one that looks like an
// option too, still asks for the sound device (no input: a user exit).
TEST(ShowBinary, HelpAndVersionAreAnsweredAndOtherArgumentsStillAsk)
{
    const struct {
        const char* argument;
        int status;
        std::vector<std::string> parts;  // on the output, in this order
        bool whole;                      // the parts are the whole output
    } cases[] = {
        {"--version", 0, {"orvanth " ORVANTH_VERSION "\n"}, true},
        {"--help",
         0,
         {"orvanth " ORVANTH_VERSION ": ", "Usage: orvanth ", "Keys:\n  Esc ", "\n  d ", "Environment:\n",
          "  ORVANTH_DATA ", "  ORVANTH_CPU ", "auto", "baseline", "scalar", "Exit status:\n  0 ", "\n  1 ",
          "\n  2 ", "\n  3 ", "\n  255 ", "orvanth-render --out show.mp4"},
         false},
        {"--helpful", 1, {"Use /blergh", "MIDAS::User exit!\r\n\n"}, false},
        {"-h", 1, {"Use /blergh", "MIDAS::User exit!\r\n\n"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        const auto start = std::chrono::steady_clock::now();
        const BinaryRun r = runShow(scratchDirectory(true, true), {c.argument}, "");
        EXPECT_EQ(r.status, c.status) << r.output;
        size_t at = 0;
        for (const std::string& part : c.parts) {
            const size_t found = r.output.find(part, at);
            EXPECT_NE(found, std::string::npos) << part << " after " << at << " in:\n" << r.output;
            if (found != std::string::npos)
                at = found + part.size();
        }
        if (c.whole) {
            EXPECT_EQ(r.output, c.parts[0]);
        }
        if (c.status == 0) {
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
            EXPECT_EQ(r.output.find("Use /blergh"), std::string::npos) << r.output;
            EXPECT_EQ(r.output.find("Sound output:"), std::string::npos) << r.output;
        }
    }
}

// A copy of build/orvanth in PREFIX/bin of a scratch folder, made once and
// removed when the tests end: no data/ beside it and no installed data in
// PREFIX/share/orvanth, so that a file is found only where a test puts it.
const std::string& programOutsideTheBuild()
{
    static const struct Copy {
        std::filesystem::path prefix = scratchDirectory(false, false);
        std::string program = (prefix / "bin/orvanth").string();
        Copy()
        {
            std::filesystem::create_directory(prefix / "bin");
            std::filesystem::copy_file(showBinary(), program);
        }
        ~Copy()
        {
            std::error_code ignored;
            std::filesystem::remove_all(prefix, ignored);
        }
    } copy;
    return copy.program;
}

// Beside programOutsideTheBuild: data/ beside it and its installed data.
std::string besideTheCopy()
{
    return (std::filesystem::path(programOutsideTheBuild()).parent_path() / "data").string();
}

std::string installedDataOfTheCopy()
{
    return (std::filesystem::path(programOutsideTheBuild()).parent_path().parent_path() / "share/orvanth").string();
}

TEST(ShowBinary, AMissingModuleIsAFatalSoundErrorNamingEveryPlace)
{
    const std::string dir = scratchDirectory(true, false);
    const BinaryRun r = runShow(dir, {}, "", std::string(), nullptr, programOutsideTheBuild());
    EXPECT_EQ(r.status, 255) << r.output;
    EXPECT_NE(r.output.find("Loading music\nMIDAS error: (velkora.xm: not found in " + dir + " (the current folder), " +
                            besideTheCopy() + " (beside the program) or " + installedDataOfTheCopy() +
                            " (the installed data)\n"),
              std::string::npos)
        << r.output;
    EXPECT_EQ(r.output.find("Vesa"), std::string::npos);
}

// The build writes the default data into build/data, beside build/orvanth
// and build/orvanth-render: both find it from any folder, the project's
// root, the build folder or one outside the tree, the renderer without
// --data. The show is stopped once it plays; the renderer renders a tenth
// of a second of the song.
TEST(ShowBinary, TheBuildTreesProgramsFindItsDataFromAnyFolder)
{
    struct Case {
        const char* what;
        std::string program;
        std::string folder;
        std::vector<std::string> args;
        const char* expected;  // on the output
    };
    const std::string elsewhere = scratchDirectory(false, false);
    std::vector<Case> cases = {
        {"the show, from the project's root", showBinary(), ORVANTH_SOURCE_DIR, {"x"}, "Orvanth at "},
        {"the show, from the build folder", showBinary(), ORVANTH_BINARY_DIR, {"x"}, "Orvanth at "},
        {"the show, from another folder", showBinary(), elsewhere, {"x"}, "Orvanth at "},
    };
#ifdef ORVANTH_RENDER_TOOL
    cases.push_back({"the renderer, from the project's root", ORVANTH_RENDER_TOOL, ORVANTH_SOURCE_DIR,
                     {"--bench", "--end", "0.1", "--quiet"}, "passes 6 "});
    cases.push_back({"the renderer, from another folder", ORVANTH_RENDER_TOOL, elsewhere,
                     {"--bench", "--end", "0.1", "--quiet"}, "passes 6 "});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool show = c.program == showBinary();
        const BinaryRun r = runShow(c.folder, c.args, show ? "0\n" : "", show ? "Loading music\n" : "", nullptr,
                                    c.program);
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_NE(r.output.find(c.expected), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("can't open"), std::string::npos) << r.output;
    }
}

TEST(ShowBinary, EachFileComesFromTheCurrentFolderFirstThenFromOrvanthData)
{
    const std::vector<uint8_t> fast = makeFastTestModule();
    const std::string notAModule = "Extended Module: this is a letter, not a song.\n";
    struct Case {
        const char* what;
        const char* here;       // the module in the current folder (null: none)
        const char* elsewhere;  // the module in ORVANTH_DATA's folder
        int status;
        const char* message;    // "@" stands for the current folder, "%" for ORVANTH_DATA's, "&" for the rest
    };
    const Case cases[] = {
        {"only in ORVANTH_DATA", nullptr, "fast", 0, "Orvanth at "},
        {"in both: the current folder's", "letter", "fast", 255,
         "MIDAS error: (velkora.xm in @ (the current folder): cut short: the file ends after 47 bytes, inside its "
         "header\n"},
        {"only in ORVANTH_DATA, damaged", nullptr, "letter", 255,
         "MIDAS error: (velkora.xm in % (ORVANTH_DATA): cut short: the file ends after 47 bytes, inside its header\n"},
        {"in neither", nullptr, nullptr, 255,
         "MIDAS error: (velkora.xm: not found in @ (the current folder), % (ORVANTH_DATA), &\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = scratchDirectory(true, false);
        const std::string other = scratchDirectory(false, false);
        auto put = [&](const std::string& folder, const char* which) {
            if (!which)
                return;
            std::ofstream out(folder + "/(velkora.xm", std::ios::binary);
            if (std::string(which) == "fast")
                out.write(reinterpret_cast<const char*>(fast.data()), static_cast<std::streamsize>(fast.size()));
            else
                out << notAModule;
        };
        put(dir, c.here);
        put(other, c.elsewhere);
        std::string message = c.message;
        for (size_t at; (at = message.find('@')) != std::string::npos;)
            message.replace(at, 1, dir);
        for (size_t at; (at = message.find('%')) != std::string::npos;)
            message.replace(at, 1, other);
        for (size_t at; (at = message.find('&')) != std::string::npos;)
            message.replace(at, 1, besideTheCopy() + " (beside the program) or " + installedDataOfTheCopy() +
                                       " (the installed data)");
        const BinaryRun r = runShow(dir, {}, "", std::string(), other.c_str(), programOutsideTheBuild());
        EXPECT_EQ(r.status, c.status) << r.output;
        EXPECT_NE(r.output.find(message), std::string::npos) << r.output;
    }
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
