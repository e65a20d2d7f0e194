// scene_table.cpp - the scene table.
//
// The blue plasma reads the image plasma's HalfSineTable, so the image
// plasma is set up first; the end pictures' circle tables come last.
#include "driver/scene_table.h"

#include "scenes/blue_plasma.h"
#include "scenes/end_pictures.h"
#include "scenes/flame_panels.h"
#include "scenes/image_plasma.h"
#include "scenes/pyramid.h"
#include "scenes/ring_tube.h"
#include "scenes/sphere_tube.h"
#include "scenes/strip_scroller.h"

const Scene SceneTable[SceneCount] = {
    {"image plasma", imagePlasmaInit, imagePlasmaEnter, imagePlasmaFrame, imagePlasmaAdvance, imagePlasmaRewind,
     imagePlasmaRelease},
    {"flame panels", flamePanelsInit, [](int) { flamePanelsEnter(); }, [](int) { flamePanelsFrame(); }, nullptr,
     flamePanelsRewind, flamePanelsRelease},
    {"sphere tube", sphereTubeInit, [](int) { sphereTubeEnter(); }, [](int) { sphereTubeFrame(); },
     sphereTubeAdvance, sphereTubeRewind, sphereTubeRelease},
    {"fractal pyramid", pyramidInit, [](int) { pyramidEnter(); }, [](int) { pyramidFrame(); }, pyramidAdvance,
     pyramidRewind, pyramidRelease},
    {"ring tube", ringTubeInit, nullptr, [](int) { ringTubeFrame(); }, ringTubeAdvance, ringTubeRewind,
     ringTubeRelease},
    {"blue plasma", bluePlasmaInit, [](int) { bluePlasmaEnter(); }, [](int) { bluePlasmaFrame(); },
     bluePlasmaAdvance, bluePlasmaRewind, bluePlasmaRelease},
    {"strip scroller", nullptr, [](int) { stripScrollerEnter(); }, [](int) { stripScrollerFrame(); }, nullptr,
     stripScrollerRewind, nullptr},
    {"end pictures", circleTablesInit, endPictureEnter, [](int) { endPictureFrame(); }, nullptr, endPicturesRewind,
     nullptr},
};

void rewindScenes()
{
    for (const Scene& scene : SceneTable)
        if (scene.rewind)
            scene.rewind();
}
