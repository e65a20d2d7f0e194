// The main loop on the headless platform: keys, the end marker, the song's
// end, a request from the program that runs the show, failures of the
// player and the display, the closing lines and where the texts go.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "driver/demo.h"
#include "driver/texts.h"
#include "platform/headless.h"
#include "support/child_show.h"

namespace {

// Keys are read one per pass, so six queued keys against five passes show that the pass which
// reads Esc is still completed and counted, and that the key behind Esc is left unread.
TEST(Driver, EscEndsAfterThePassAndOnlyLowerCaseDDumps)
{
    const ChildShowResult r = runChildShow([] {
        playPositions({0});
        for (int key : {int('D'), int('d'), int('x'), int('d'), 27, int('d')})
            headless::queueKey(key);
    });
    EXPECT_EQ(r.status, 0) << r.output << r.errors;
    EXPECT_EQ(r.passes, 5);
    // One present for each of the five passes, on top of fifteen made outside the counted passes.
    EXPECT_EQ(r.presents, 15 + 5);
    EXPECT_NE(r.output.find("Orvanth at "), std::string::npos);
    EXPECT_NE(r.output.find(" frames/sec\n"), std::string::npos);
    // A dump is numbered by the pass that read the key: 'd' came second and fourth, giving f2 and
    // f4. 'D' in pass 1 writes nothing, and f6 would mean that the loop had read on after Esc.
    EXPECT_FALSE(fileExists(r.directory + "/f1.dmp"));
    EXPECT_TRUE(fileExists(r.directory + "/f2.dmp"));
    EXPECT_FALSE(fileExists(r.directory + "/f3.dmp"));
    EXPECT_TRUE(fileExists(r.directory + "/f4.dmp"));
    EXPECT_FALSE(fileExists(r.directory + "/f6.dmp"));
}

TEST(Driver, EndMarkerEndsTheShowWithoutAKey)
{
    // 2015 still plays and 2016 ends the show within its own pass, so four passes run and the last
    // 0 is never reached.
    const ChildShowResult r = runChildShow([] { playPositions({0, 700, 2015, 2016, 0}); });
    EXPECT_EQ(r.status, 0) << r.output << r.errors;
    EXPECT_EQ(r.passes, 4);
    // The closing lines come last, in order.
    const size_t rate = r.output.find("Orvanth at ");
    ASSERT_NE(rate, std::string::npos);
    EXPECT_GT(r.output.find("\r\n\n", rate), rate);
}

TEST(Driver, PastTheEndRangeTheShowWaitsForEsc)
{
    // Positions of 2080 and above do not count as the end marker. Three positions serve five
    // passes here, and only the fifth key, Esc, stops the loop.
    const ChildShowResult r = runChildShow([] {
        playPositions({2080, 2100, 5000});
        for (int key : {int('a'), int('b'), int('c'), int('e'), 27})
            headless::queueKey(key);
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.passes, 5);
}

TEST(Driver, ASongThatStopsEarlyEndsTheShow)
{
    const ChildShowResult r = runChildShow([] {
        // This source stands in for playPositions, so it has to count the passes itself. The third
        // call flags the song's end but still returns a valid status, and that pass is counted
        // too: three in all.
        headless::setStatusSource([n = 0](sys::PlayStatus& status) mutable {
            countChildPass();
            status.order = 5;
            if (++n == 3)
                headless::setSongEnded(true);
            return true;
        });
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.passes, 3);
}

TEST(Driver, AFailedPlayStatusIsFatal)
{
    const ChildShowResult r = runChildShow([] {
        headless::setStatusSource([](sys::PlayStatus&) { return false; });
    });
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.output.find("MIDAS error: "), std::string::npos);
    // After a player failure the closing rate line must not appear.
    EXPECT_EQ(r.output.find("Orvanth at "), std::string::npos);
}

TEST(Driver, NoDisplayEndsWithTheVesaMessageAndTheNoDisplayStatus)
{
    const ChildShowResult r = runChildShow([] { headless::setDisplayFails(true); });
    // A missing display has its own exit status, distinct from the 255 of a player failure, and is
    // reported after the music is loaded but before anything is presented.
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.presents, 0);
    EXPECT_NE(r.output.find("Loading music\nVesa VBE initialization error...\r\nNo display could be opened; "
                            "orvanth-render --out show.mp4 renders the show to a video instead\r\n"),
              std::string::npos)
        << r.output;
}

TEST(Driver, StartUpTextsComeInOrder)
{
    const ChildShowResult r = runChildShow([] { playPositions({2016}); });
    ASSERT_EQ(r.status, 0);
    const char* texts[] = {"Orvanth\r\n\n", "\nUse /blergh if soundcard-autodetect doesn't work!",
                           "....................done\r\n", "\n\n",
                           "Initializing MIDAS Digital Audio System\r\n", "Loading music\n", "Orvanth at "};
    size_t at = 0;
    for (const char* text : texts) {
        const size_t found = r.output.find(text, at);
        ASSERT_NE(found, std::string::npos) << text;
        // Searching on from one past the last match enforces the order, yet lets a text begin
        // inside the previous one, as "\n\n" may with the newline that ends the "done" line.
        at = found + 1;
    }
}

// A program that runs the show itself takes the driver's texts, each with
// its kind, and reads why the show ended; its request ends the show after
// the pass under way unless something ended it first.
int passesSeen = 0;
int requestAtPass = 0;  // 0: never

// The brackets keep the bounds of each call visible in the output, so the test can tell separate
// texts from one joined text. showEnding() is read while the closing line is being delivered, so
// the reason must be settled by then.
void taggedText(DriverText kind, const char* text)
{
    const char tag = kind == DriverText::Console ? 'C' : kind == DriverText::Output ? 'O' : 'E';
    std::printf("[%c%s]", tag, text);
    if (kind == DriverText::Output && std::strncmp(text, "Orvanth at ", 11) == 0)
        std::printf("[ending %d]", static_cast<int>(showEnding()));
}

// passesSeen is not reset here, so each show has to start with it at 0.
void takeTextsAndRequestAt(int pass)
{
    setDriverTextSink(taggedText);
    requestAtPass = pass;
    headless::setStatusObserver([](const sys::PlayStatus&) { ++passesSeen; });
    headless::setPresentHook([](const uint16_t*) {
        // The observer has already counted the pass when its frame is presented, so a request at 3
        // falls inside the third pass. Without the test for > 0, a requestAtPass of 0 would match
        // the presents made before the first pass.
        if (passesSeen > 0 && passesSeen == requestAtPass)
            requestShowEnd();
    });
}

TEST(Driver, TheEndingSaysWhatEndedTheShowAndARequestEndsItAfterThePass)
{
    struct Case {
        const char* name;
        std::function<void()> setup;
        int passes;
        ShowEnding ending;
    };
    // The last two cases fix the precedence within one pass: the end marker wins over a request
    // made while presenting, and that request wins over an Esc still waiting in the queue.
    const Case cases[] = {
        {"Esc", [] { takeTextsAndRequestAt(0); playPositions({0}); headless::queueKey(27); }, 1, ShowEnding::Esc},
        {"end marker", [] { takeTextsAndRequestAt(0); playPositions({0, 700, 2016}); }, 3, ShowEnding::EndMarker},
        {"song's end",
         [] {
             takeTextsAndRequestAt(0);
             headless::setStatusSource([n = 0](sys::PlayStatus& status) mutable {
                 countChildPass();
                 status.order = 5;
                 if (++n == 2)
                     headless::setSongEnded(true);
                 return true;
             });
         },
         2, ShowEnding::SongEnded},
        {"request", [] { takeTextsAndRequestAt(3); playPositions({0, 100, 700, 800, 900}); }, 3, ShowEnding::Request},
        {"request in the end marker's pass", [] { takeTextsAndRequestAt(2); playPositions({0, 2016}); }, 2,
         ShowEnding::EndMarker},
        {"request before Esc is read", [] { takeTextsAndRequestAt(1); playPositions({0}); headless::queueKey(27); }, 1,
         ShowEnding::Request},
    };
    for (const Case& c : cases) {
        const ChildShowResult r = runChildShow(c.setup);
        EXPECT_EQ(r.status, 0) << c.name << r.output << r.errors;
        EXPECT_EQ(r.passes, c.passes) << c.name;
        const std::string ending = "[ending " + std::to_string(static_cast<int>(c.ending)) + "]";
        EXPECT_NE(r.output.find(ending), std::string::npos) << c.name << ": " << r.output;
        // Every text went through the sink, tagged with its kind.
        EXPECT_EQ(r.output.find("[C\r\n\n]"), 0u) << c.name;
        // The dots arrive one per call, hence "[C.]" straight after the hint.
        EXPECT_NE(r.output.find("[C\nUse /blergh if soundcard-autodetect doesn't work!][C.]"), std::string::npos)
            << c.name;
        EXPECT_NE(r.output.find("[CInitializing MIDAS Digital Audio System\r\n][OLoading music\n]"),
                  std::string::npos)
            << c.name;
        EXPECT_NE(r.output.find("[OOrvanth at "), std::string::npos) << c.name;
    }
}

// With a sink set, the player's message arrives bare under the error kind; the "MIDAS error: "
// prefix belongs to the output without a sink.
TEST(Driver, ASoundFailureReachesTheSinkAsThePlayersMessage)
{
    const ChildShowResult r = runChildShow([] {
        setDriverTextSink(taggedText);
        headless::setStatusSource([](sys::PlayStatus&) { return false; });
    });
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.output.find("[Eplay status unavailable]"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("MIDAS error"), std::string::npos) << r.output;
}

TEST(FrameRate, DividesPassesBySecondsAndSurvivesZero)
{
    // A zero duration gives a rate of 0 instead of a division by zero.
    EXPECT_EQ(frameRate(100, 0), 0.0);
    // The factor is the float 0.001 widened to double, slightly above 0.001, so the rate is about
    // 999.99995. Four decimals would round that to 1000.0000, which is why the text check below
    // needs a far higher rate.
    EXPECT_DOUBLE_EQ(frameRate(1000, 1000), 1000.0 / (1000.0 * static_cast<double>(0.001f)));
    char line[64];
    // The single-precision 0.001 shows at this rate: not 10000000.0000.
    std::snprintf(line, sizeof line, "Orvanth at %7.4lf frames/sec\n", frameRate(1000000, 100));
    EXPECT_STREQ(line, "Orvanth at 9999999.5250 frames/sec\n");
}

}  // namespace
