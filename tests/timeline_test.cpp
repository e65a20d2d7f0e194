// The SceneTimeline: which stretch owns which MusicPosition.
#include <gtest/gtest.h>

#include "driver/demo.h"
#include "driver/timeline.h"

namespace {

// Checks the timeline at the edges of its stretches, where an off-by-one would show. A table pairs
// positions with the scene name and argument expected from findTimelineEntry(), and
// dispatchScene() is then tried in the end range and past it. Three outcomes are kept apart: an
// entry with a scene, an entry whose scene is null (the end marker, 2016 to 2079), and no entry
// from 2080 on.
struct TimelineCase {
    uint32_t position;
    const char* scene;  // null: the end marker
    int argument;
};

TEST(Timeline, BoundariesSelectTheirStretch)
{
    // Neighbouring positions pin down a change: 191 still has argument 0 and 192 already has 1.
    // The same scene can return with an earlier argument, as at 448.
    const TimelineCase cases[] = {
        {0, "image plasma", 0},      {191, "image plasma", 0},    {192, "image plasma", 1},
        {255, "image plasma", 1},    {256, "image plasma", 2},    {320, "image plasma", 3},
        {384, "image plasma", 4},    {447, "image plasma", 4},    {448, "image plasma", 0},
        {511, "image plasma", 0},    {512, "sphere tube", 0},     {639, "sphere tube", 0},
        {640, "flame panels", 0},    {767, "flame panels", 0},    {768, "fractal pyramid", 0},
        {1023, "fractal pyramid", 0}, {1024, "blue plasma", 1},   {1279, "blue plasma", 1},
        {1280, "strip scroller", 1}, {1343, "strip scroller", 1}, {1344, "blue plasma", 2},
        {1408, "strip scroller", 2}, {1472, "blue plasma", 3},    {1536, "strip scroller", 3},
        {1599, "strip scroller", 3}, {1600, "ring tube", 0},      {1855, "ring tube", 0},
        {1856, "end pictures", 1},   {1920, "end pictures", 2},   {1984, "end pictures", 3},
        {2015, "end pictures", 3},   {2016, nullptr, 0},          {2079, nullptr, 0},
    };
    for (const TimelineCase& c : cases) {
        const TimelineEntry* entry = findTimelineEntry(c.position);
        ASSERT_NE(entry, nullptr) << c.position;
        // The end marker has no scene to read a name from, so the row ends here and its argument
        // is not compared.
        if (!c.scene) {
            EXPECT_EQ(entry->scene, nullptr) << c.position;
            continue;
        }
        ASSERT_NE(entry->scene, nullptr) << c.position;
        EXPECT_STREQ(entry->scene->name, c.scene) << c.position;
        EXPECT_EQ(entry->argument, c.argument) << c.position;
    }
}

TEST(Timeline, NothingFrom2080On)
{
    // 2080 is the first position past the marker; 0xFFFFFFFF is the largest a uint32_t holds.
    for (uint32_t position : {2080u, 2081u, 4095u, 0xFFFFFFFFu})
        EXPECT_EQ(findTimelineEntry(position), nullptr) << position;
}

// The timeline reports the end range and does nothing beyond it; ending the
// show is the driver's (QuitFlag is left alone here).
TEST(Timeline, EndRangeIsReportedAndBeyondNothingHappens)
{
    // QuitFlag is a global, so it is cleared first to give the last check a known start.
    QuitFlag = 0;
    EXPECT_EQ(dispatchScene(2080), TimelineStep::Nothing);
    EXPECT_EQ(dispatchScene(0xFFFFFFFFu), TimelineStep::Nothing);
    EXPECT_EQ(dispatchScene(2016), TimelineStep::EndMarker);
    EXPECT_EQ(dispatchScene(2079), TimelineStep::EndMarker);
    EXPECT_EQ(QuitFlag, 0);
}

}  // namespace
