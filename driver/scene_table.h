// scene_table.h - every scene of the show as one entry of a table.
//
// An entry names a scene and holds all its routines: the set-up, run once
// at start-up after the ImageBank is loaded; the entry routine, which the
// SceneTimeline calls when a stretch of the scene begins (the background,
// chosen by the stretch's argument); the frame routine, called for every
// pass of the stretch with the same argument (a scene that takes none
// ignores it); the advance, what one frame changes besides the pixels; the
// rewind, which puts the scene's state back to how it stands at the show's
// start; and the release, run once after the display has closed. The
// set-ups and the releases run in the table's order.
//
// A scene with an advance draws every frame afresh over the background its
// entry painted: any pass of its stretches can be rebuilt from the entry and
// the advances of the passes before it (driver/rebuild.h). Without one, a
// frame builds on the pixels or the fields the frame before left.
#pragma once

struct Scene {
    const char* name;
    void (*init)();               // null: nothing to build
    void (*enter)(int argument);  // null: nothing to paint when a stretch begins
    void (*frame)(int argument);
    void (*advance)();  // null: each frame builds on the one before
    void (*rewind)();   // null: no state of its own
    void (*release)();  // null: nothing to free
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

// Every scene back to the show's start.
void rewindScenes();
