// passes_fuzz.cpp - libFuzzer target: any schedule of song positions.
//
// The show starts up once, as the driver does, with the default data on
// the headless platform. Each input is then a list of MusicPositions, two
// bytes each (little-endian), and every one of them is a pass of the main
// loop: the timeline draws its frame and the frame is presented. Inputs
// follow each other without a new start-up, so a scene meets its next
// input in whatever state the last one left it, backwards jumps, repeated
// first frames and skipped stretches included. No pass may read or write
// outside the FrameBuffer, the DepthBuffer, the pictures or the tables.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "driver/demo.h"
#include "driver/images.h"
#include "driver/timeline.h"
#include "platform/headless.h"

namespace {

// demoMain's start-up from the player to the scene tables, without the
// console texts and the two-second hint.
void startShow()
{
    headless::setConsoleStream(nullptr);
    headless::setStandardOutputStream(nullptr);
    sys::musicStartup();
    if (!sys::musicInit())
        std::abort();
    MusicModule = sys::musicLoadModule(SongFileName);
    if (!MusicModule || !openDisplay() || !sys::musicPlayModule(MusicModule, 0))
        std::abort();
    loadImageBank();
    if (!checkImageBank()) {
        std::fprintf(stderr, "passes_fuzz: the default data in %s is not usable\n", ORVANTH_FUZZ_DATA_DIR);
        std::abort();
    }
    initScenes();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    sys::setDataDirectory(ORVANTH_FUZZ_DATA_DIR);
    startShow();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (size_t i = 0; i + 1 < size; i += 2) {
        const uint32_t position = static_cast<uint32_t>(data[i]) | static_cast<uint32_t>(data[i + 1]) << 8;
        // At the end marker the driver would end the show; here the next
        // pass simply follows.
        dispatchScene(position);
        sys::displayPresent();
    }
    return 0;
}
