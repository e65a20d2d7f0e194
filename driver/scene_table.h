// scene_table.h - every scene of the show as one entry of a table.
//
// An entry names a scene and holds its routines: the set-up, run once at
// start-up after the ImageBank is loaded; the frame routine, which the
// SceneTimeline calls with its stretch's argument (a scene that takes none
// ignores it); the release, run once after the display has closed; and the
// test reset, which puts the scene's own state back to how it is at program
// start so that a test or a benchmark can run the scene's frames whatever
// ran before. The set-ups and the releases run in the table's order; an
// entry without a set-up has nothing to build, one without a release
// nothing to free (the end pictures' circle tables are static and stay).
#pragma once

struct Scene {
    const char* name;
    void (*init)();  // null: nothing to build
    void (*frame)(int argument);
    void (*release)();  // null: nothing to free
    void (*resetForTests)();
};

// The entries, in the order of the set-ups and the releases.
enum class SceneId : int {
    ImagePlasma,
    FlamePanels,
    SphereTube,
    Pyramid,
    RingTube,
    BluePlasma,
    StripScroller,
    EndPictures,
    Count
};
constexpr int SceneCount = static_cast<int>(SceneId::Count);

extern const Scene SceneTable[SceneCount];

constexpr const Scene* sceneEntry(SceneId id)
{
    return &SceneTable[static_cast<int>(id)];
}
