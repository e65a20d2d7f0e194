// timeline.h - the SceneTimeline: which scene draws at which MusicPosition.
#pragma once
#include <cstddef>
#include <cstdint>

#include "driver/scene_table.h"

struct TimelineEntry {
    uint32_t upperBound;  // first MusicPosition past this stretch
    const Scene* scene;   // null: the end marker, which draws nothing and ends the show
    int argument;
};

// The stretch holding a MusicPosition, or null from 2080 on (nothing happens there).
const TimelineEntry* findTimelineEntry(uint32_t musicPosition);
// The whole table, in the order it is searched (the end marker last).
const TimelineEntry* timelineEntries(size_t& count);
// What the timeline did in a pass, for the driver to act on: the stretch's
// scene drew the frame, the end marker was reached (the driver ends the
// show), or nothing happened (2080 and above).
enum class TimelineStep { SceneDrawn, EndMarker, Nothing };
// Calls the frame routine of the stretch's scene (first its entry routine
// when the stretch is not the one dispatched last), and says what it did.
TimelineStep dispatchScene(uint32_t musicPosition);
// The next dispatch enters its stretch whatever ran before (after a seek,
// or for a scene run on its own by a test).
void forgetEnteredStretch();
