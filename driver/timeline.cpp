// timeline.cpp - the SceneTimeline.
//
// A fixed table from stretches of the MusicPosition (order * 64 + row) to an
// entry of the scene table and the argument its frame routine is called
// with, searched from the top: the first row whose upper bound is above the
// position owns it. The timeline remembers one thing, the stretch it
// dispatched last, so that a scene is told when one of its stretches is
// entered (its background) rather than finding that out from flags of its
// own. It only reports the end marker: ending the show is the driver's
// business.
#include "driver/timeline.h"

namespace {

constexpr const Scene* ImagePlasma = sceneEntry(SceneId::ImagePlasma);
constexpr const Scene* SphereTube = sceneEntry(SceneId::SphereTube);
constexpr const Scene* FlamePanels = sceneEntry(SceneId::FlamePanels);
constexpr const Scene* Pyramid = sceneEntry(SceneId::Pyramid);
constexpr const Scene* BluePlasma = sceneEntry(SceneId::BluePlasma);
constexpr const Scene* StripScroller = sceneEntry(SceneId::StripScroller);
constexpr const Scene* RingTube = sceneEntry(SceneId::RingTube);
constexpr const Scene* EndPictures = sceneEntry(SceneId::EndPictures);
constexpr const Scene* EndMarker = nullptr;

const TimelineEntry SceneTimeline[] = {
    {192, ImagePlasma, 0},     // orders 0-2
    {256, ImagePlasma, 1},     // order 3
    {320, ImagePlasma, 2},     // order 4
    {384, ImagePlasma, 3},     // order 5
    {448, ImagePlasma, 4},     // order 6
    {512, ImagePlasma, 0},     // order 7
    {640, SphereTube, 0},      // orders 8-9
    {768, FlamePanels, 0},     // orders 10-11
    {1024, Pyramid, 0},        // orders 12-15
    {1280, BluePlasma, 1},     // orders 16-19
    {1344, StripScroller, 1},  // order 20
    {1408, BluePlasma, 2},     // order 21
    {1472, StripScroller, 2},  // order 22
    {1536, BluePlasma, 3},     // order 23
    {1600, StripScroller, 3},  // order 24
    {1856, RingTube, 0},       // orders 25-28
    {1920, EndPictures, 1},    // order 29
    {1984, EndPictures, 2},    // order 30
    {2016, EndPictures, 3},    // order 31, rows 0-31
    {2080, EndMarker, 0},      // order 31 row 32 to order 32 row 31
};

const TimelineEntry* enteredStretch = nullptr;

}  // namespace

const TimelineEntry* timelineEntries(size_t& count)
{
    count = sizeof SceneTimeline / sizeof SceneTimeline[0];
    return SceneTimeline;
}

const TimelineEntry* findTimelineEntry(uint32_t musicPosition)
{
    for (const TimelineEntry& entry : SceneTimeline)
        if (musicPosition < entry.upperBound)
            return &entry;
    return nullptr;
}

TimelineStep dispatchScene(uint32_t musicPosition)
{
    const TimelineEntry* entry = findTimelineEntry(musicPosition);
    if (!entry)
        return TimelineStep::Nothing;  // 2080 and above: nothing at all
    if (entry != enteredStretch) {
        enteredStretch = entry;
        if (entry->scene && entry->scene->enter)
            entry->scene->enter(entry->argument);
    }
    if (!entry->scene)
        return TimelineStep::EndMarker;
    entry->scene->frame(entry->argument);
    return TimelineStep::SceneDrawn;
}

void forgetEnteredStretch()
{
    enteredStretch = nullptr;
}
