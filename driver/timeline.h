// timeline.h - the SceneTimeline: which scene draws at which MusicPosition.
#pragma once
#include <cstdint>

#include "driver/scene_table.h"

struct TimelineEntry {
    uint32_t upperBound;  // first MusicPosition past this stretch
    const Scene* scene;   // null: the end marker, which sets QuitFlag and draws nothing
    int argument;
};

// The stretch holding a MusicPosition, or null from 2080 on (nothing happens there).
const TimelineEntry* findTimelineEntry(uint32_t musicPosition);
// Calls the frame routine of the stretch's scene, or sets QuitFlag at the end marker.
void dispatchScene(uint32_t musicPosition);
