// scene_frames.cpp - the show's set-up and the scenes' frames for the benchmarks.
//
// One benchmark frame per entry of the scene table, named after it in
// camel case ("fractal pyramid" is FractalPyramid). The first call enters
// the scene's first stretch (its background, with that stretch's argument);
// every call then draws one frame with the same argument.
#include "bench/scene_frames.h"

#include <cctype>
#include <string>
#include <utility>

#include "driver/demo.h"
#include "driver/images.h"
#include "driver/scene_table.h"
#include "driver/timeline.h"
#include "platform/platform.h"
#include "scenes/strip_scroller.h"

namespace {

const TimelineEntry* firstStretchOf(const Scene* scene)
{
    size_t count = 0;
    const TimelineEntry* entries = timelineEntries(count);
    for (size_t i = 0; i < count; ++i)
        if (entries[i].scene == scene)
            return &entries[i];
    return nullptr;
}

template <int Index>
void sceneFrame()
{
    const Scene& scene = SceneTable[Index];
    static const TimelineEntry* stretch = firstStretchOf(&scene);
    const int argument = stretch ? stretch->argument : 0;
    static bool entered = false;
    if (!entered) {
        if (scene.enter)
            scene.enter(argument);
        entered = true;
    }
    // The strip stops once it has passed: keep it moving with the full band covered.
    if (Index == static_cast<int>(SceneId::StripScroller) && stripScrollPosition() > 1520)
        stripScrollerSetForTests(0);
    scene.frame(argument);
}

std::string camelCase(const char* name)
{
    std::string out;
    bool upper = true;
    for (const char* c = name; *c; ++c) {
        if (*c == ' ') {
            upper = true;
            continue;
        }
        out += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
        upper = false;
    }
    return out;
}

template <int... Index>
const SceneFrame* makeFrames(std::integer_sequence<int, Index...>)
{
    static const std::string names[] = {camelCase(SceneTable[Index].name)...};
    static const SceneFrame frames[] = {{names[Index].c_str(), sceneFrame<Index>}...};
    return frames;
}

}  // namespace

const SceneFrame* sceneFrames()
{
    static const SceneFrame* const frames = makeFrames(std::make_integer_sequence<int, SceneCount>());
    return frames;
}
const int SceneFrameCount = SceneCount;

bool setUpShow(const char* dataDirectory)
{
    if (!openDisplay())
        return false;
    sys::setDataDirectory(dataDirectory);
    loadImageBank();
    if (!checkImageBank())
        return false;
    initScenes();
    return true;
}
