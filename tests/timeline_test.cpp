// The SceneTimeline: which stretch owns which MusicPosition.
#include <gtest/gtest.h>

#include "driver/demo.h"
#include "driver/timeline.h"

namespace {

struct TimelineCase {
    uint32_t position;
    TimelineAction action;
    int argument;
};

TEST(Timeline, BoundariesSelectTheirStretch)
{
    const TimelineCase cases[] = {
        {0, TimelineAction::ImagePlasma, 0},     {191, TimelineAction::ImagePlasma, 0},
        {192, TimelineAction::ImagePlasma, 1},   {255, TimelineAction::ImagePlasma, 1},
        {256, TimelineAction::ImagePlasma, 2},   {320, TimelineAction::ImagePlasma, 3},
        {384, TimelineAction::ImagePlasma, 4},   {447, TimelineAction::ImagePlasma, 4},
        {448, TimelineAction::ImagePlasma, 0},   {511, TimelineAction::ImagePlasma, 0},
        {512, TimelineAction::SphereTube, 0},    {639, TimelineAction::SphereTube, 0},
        {640, TimelineAction::FlamePanels, 0},   {767, TimelineAction::FlamePanels, 0},
        {768, TimelineAction::Pyramid, 0},       {1023, TimelineAction::Pyramid, 0},
        {1024, TimelineAction::BluePlasma, 1},   {1279, TimelineAction::BluePlasma, 1},
        {1280, TimelineAction::StripScroller, 1}, {1343, TimelineAction::StripScroller, 1},
        {1344, TimelineAction::BluePlasma, 2},   {1408, TimelineAction::StripScroller, 2},
        {1472, TimelineAction::BluePlasma, 3},   {1536, TimelineAction::StripScroller, 3},
        {1599, TimelineAction::StripScroller, 3}, {1600, TimelineAction::RingTube, 0},
        {1855, TimelineAction::RingTube, 0},     {1856, TimelineAction::EndPicture, 1},
        {1920, TimelineAction::EndPicture, 2},   {1984, TimelineAction::EndPicture, 3},
        {2015, TimelineAction::EndPicture, 3},   {2016, TimelineAction::EndMarker, 0},
        {2079, TimelineAction::EndMarker, 0},
    };
    for (const TimelineCase& c : cases) {
        const TimelineEntry* entry = findTimelineEntry(c.position);
        ASSERT_NE(entry, nullptr) << c.position;
        EXPECT_EQ(entry->action, c.action) << c.position;
        if (c.action == TimelineAction::ImagePlasma || c.action == TimelineAction::BluePlasma ||
            c.action == TimelineAction::StripScroller || c.action == TimelineAction::EndPicture) {
            EXPECT_EQ(entry->argument, c.argument) << c.position;
        }
    }
}

TEST(Timeline, NothingFrom2080On)
{
    for (uint32_t position : {2080u, 2081u, 4095u, 0xFFFFFFFFu})
        EXPECT_EQ(findTimelineEntry(position), nullptr) << position;
}

TEST(Timeline, EndRangeSetsQuitFlagAndBeyondLeavesIt)
{
    QuitFlag = 0;
    dispatchScene(2080);
    EXPECT_EQ(QuitFlag, 0);
    dispatchScene(2016);
    EXPECT_EQ(QuitFlag, 1);
    QuitFlag = 0;
    dispatchScene(2079);
    EXPECT_EQ(QuitFlag, 1);
    QuitFlag = 0;
}

}  // namespace
