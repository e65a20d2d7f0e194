// timeline.cpp - the SceneTimeline.
//
// A fixed table from stretches of the MusicPosition (order * 64 + row) to one
// scene routine and its argument, searched from the top: the first row whose
// upper bound is above the position owns it. The timeline keeps no state;
// scenes remember what they saw last themselves.
#include "driver/timeline.h"

#include "driver/demo.h"
#include "scenes/blue_plasma.h"
#include "scenes/end_pictures.h"
#include "scenes/flame_panels.h"
#include "scenes/image_plasma.h"
#include "scenes/pyramid.h"
#include "scenes/ring_tube.h"
#include "scenes/sphere_tube.h"
#include "scenes/strip_scroller.h"

namespace {

const TimelineEntry SceneTimeline[] = {
    {192, TimelineAction::ImagePlasma, 0, "image plasma"},
    {256, TimelineAction::ImagePlasma, 1, "image plasma"},
    {320, TimelineAction::ImagePlasma, 2, "image plasma"},
    {384, TimelineAction::ImagePlasma, 3, "image plasma"},
    {448, TimelineAction::ImagePlasma, 4, "image plasma"},
    {512, TimelineAction::ImagePlasma, 0, "image plasma"},
    {640, TimelineAction::SphereTube, 0, "sphere tube"},
    {768, TimelineAction::FlamePanels, 0, "flame panels"},
    {1024, TimelineAction::Pyramid, 0, "fractal pyramid"},
    {1280, TimelineAction::BluePlasma, 1, "blue plasma"},
    {1344, TimelineAction::StripScroller, 1, "strip scroller"},
    {1408, TimelineAction::BluePlasma, 2, "blue plasma"},
    {1472, TimelineAction::StripScroller, 2, "strip scroller"},
    {1536, TimelineAction::BluePlasma, 3, "blue plasma"},
    {1600, TimelineAction::StripScroller, 3, "strip scroller"},
    {1856, TimelineAction::RingTube, 0, "ring tube"},
    {1920, TimelineAction::EndPicture, 1, "end pictures"},
    {1984, TimelineAction::EndPicture, 2, "end pictures"},
    {2016, TimelineAction::EndPicture, 3, "end pictures"},
    {2080, TimelineAction::EndMarker, 0, "end"},
};

}  // namespace

const TimelineEntry* findTimelineEntry(uint32_t musicPosition)
{
    for (const TimelineEntry& entry : SceneTimeline)
        if (musicPosition < entry.upperBound)
            return &entry;
    return nullptr;
}

void dispatchScene(uint32_t musicPosition)
{
    const TimelineEntry* entry = findTimelineEntry(musicPosition);
    if (!entry)
        return;  // 2080 and above: nothing at all
    switch (entry->action) {
    case TimelineAction::ImagePlasma: imagePlasmaFrame(entry->argument); break;
    case TimelineAction::SphereTube: sphereTubeFrame(); break;
    case TimelineAction::FlamePanels: flamePanelsFrame(); break;
    case TimelineAction::Pyramid: pyramidFrame(); break;
    case TimelineAction::BluePlasma: bluePlasmaFrame(entry->argument); break;
    case TimelineAction::StripScroller: stripScrollerFrame(entry->argument); break;
    case TimelineAction::RingTube: ringTubeFrame(); break;
    case TimelineAction::EndPicture: endPictureFrame(entry->argument); break;
    case TimelineAction::EndMarker: QuitFlag = 1; break;
    }
}
