// The scene table on the default data: each entry's set-up and test reset
// put its scene back where the show starts it, so that the frames of its
// stretches come out the same every time they are run from there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/demo.h"
#include "driver/images.h"
#include "driver/scene_table.h"
#include "driver/timeline.h"
#include "platform/platform.h"
#include "render/framebuffer.h"
#include "support/frame_checksum.h"

namespace {

// The arguments of the scene's stretches, in the order of the show.
std::vector<int> argumentsOf(const Scene* scene)
{
    std::vector<int> arguments;
    for (uint32_t position = 0; const TimelineEntry* entry = findTimelineEntry(position);
         position = entry->upperBound)
        if (entry->scene == scene)
            arguments.push_back(entry->argument);
    return arguments;
}

// A few frames of every stretch of the scene, each entered first, after its
// set-up and its rewind, on a screen that holds the same leftovers each time; one CRC of
// every frame and every depth entry.
uint32_t runFromTheStart(const Scene& scene)
{
    if (scene.init)
        scene.init();
    if (scene.rewind)
        scene.rewind();
    for (int i = 0; i < ScreenPixels; ++i) {
        FrameBuffer[i] = static_cast<uint16_t>(i * 37 + i / 640);
        DepthBuffer[i] = static_cast<int16_t>(i % 613);
    }
    forgetDepthBufferContents();
    uint32_t crc = 0;
    for (const int argument : argumentsOf(&scene)) {
        if (scene.enter)
            scene.enter(argument);
        for (int frame = 0; frame < 12; ++frame) {
            scene.frame(argument);
            crc = foldFrameAndDepth(crc);
        }
    }
    return crc;
}

TEST(SceneTable, EachSceneRunsTheSameFramesAfterItsSetUpAndRewind)
{
    sys::setDataDirectory((std::string(ORVANTH_BINARY_DIR) + "/data").c_str());
    ASSERT_TRUE(openDisplay());
    loadImageBank();
    ASSERT_TRUE(checkImageBank());
    initScenes();
    // Each run starts from whatever the runs before it left: the scenes in
    // the table's order, then once more the other way round.
    uint32_t first[SceneCount];
    for (int i = 0; i < SceneCount; ++i) {
        ASSERT_FALSE(argumentsOf(&SceneTable[i]).empty()) << SceneTable[i].name;
        first[i] = runFromTheStart(SceneTable[i]);
    }
    for (int i = SceneCount - 1; i >= 0; --i)
        EXPECT_EQ(runFromTheStart(SceneTable[i]), first[i]) << SceneTable[i].name;
    releaseScenes();
    releaseImageBank();
    closeDisplay();
    sys::setDataDirectory(nullptr);
}

}  // namespace
