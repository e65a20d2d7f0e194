// check_main.cpp - orvanth-check, the page's check mode.
//
// Runs the show's own driver, in the page, on the check machine
// (platform/web_check.cpp): the display is the page's canvas as in the show,
// the music is a list of song positions, one per pass. It writes what
// `orvanth-render --positions FILE --crc` writes: "PASS POSITION CRC" for
// every pass, then "quit N" when the timeline's end range ended the run, or
// "end N" when the list ran out first. A second argument "hold" keeps the
// last frame on the canvas until the page lets the program finish.
//   orvanth-check FILE [hold]
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "driver/demo.h"
#include "platform/platform.h"
#include "platform/web_check.h"
#include "tools/checksums/checksum_run.h"
#include "tools/checksums/frame_crc.h"

namespace {

std::vector<uint32_t> positions;
size_t passes = 0;  // passes begun
uint32_t passPosition = 0;
bool hold = false;

void onPresent(const uint16_t* frame)
{
    if (passes == 0)
        return;  // the loading screen
    std::fputs(passLine(passes, passPosition, frameCrc(frame)).c_str(), stdout);
    if (passes >= positions.size())
        requestShowEnd();  // the loop ends after this pass (unless it ends already)
    if (showEnding() != ShowEnding::None) {
        std::fputs(endLine(showEnding() == ShowEnding::EndMarker, passes).c_str(), stdout);
        if (hold)
            webcheck::holdAfterPresent();
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: orvanth-check FILE [hold]\n");
        return 1;
    }
    hold = argc > 2 && std::strcmp(argv[2], "hold") == 0;
    // The page puts the list beside the data files.
    std::vector<uint8_t> bytes;
    std::string error;
    if (!sys::readDataFile(argv[1], bytes, &error)) {
        std::fprintf(stderr, "orvanth-check: cannot read %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    const std::string text(bytes.begin(), bytes.end());
    if (!parsePositions(text, positions, error) || positions.empty()) {
        std::fprintf(stderr, "orvanth-check: %s: %s\n", argv[1], error.empty() ? "no positions in the file" : error.c_str());
        return 1;
    }
    webcheck::setStatusSource([](sys::PlayStatus& status) {
        if (passes >= positions.size())
            return false;
        passPosition = positions[passes++];
        status.order = passPosition / 64;
        status.row = passPosition % 64;
        return true;
    });
    webcheck::setPresentHook(onPresent);
    // The last frame reaches the canvas: it is the one a held run shows.
    webcheck::setShowTest(
        [] { return passes > 0 && (showEnding() != ShowEnding::None || passes >= positions.size()); });
    char* driverArgs[] = {argv[0], nullptr};
    return demoMain(1, driverArgs);
}
