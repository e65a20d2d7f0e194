// timeline.h - the SceneTimeline: which scene draws at which MusicPosition.
#pragma once
#include <cstdint>

enum class TimelineAction {
    ImagePlasma,
    SphereTube,
    FlamePanels,
    Pyramid,
    BluePlasma,
    StripScroller,
    RingTube,
    EndPicture,
    EndMarker,  // sets QuitFlag, draws nothing
};

struct TimelineEntry {
    uint32_t upperBound;  // first MusicPosition past this stretch
    TimelineAction action;
    int argument;
    const char* name;     // for progress displays
};

// The stretch holding a MusicPosition, or null from 2080 on (nothing happens there).
const TimelineEntry* findTimelineEntry(uint32_t musicPosition);
// Calls the one scene of the stretch, or sets QuitFlag at the end marker.
void dispatchScene(uint32_t musicPosition);
