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
    {"image plasma", imagePlasmaInit, imagePlasmaFrame, imagePlasmaRelease, imagePlasmaResetForTests},
    {"flame panels", flamePanelsInit, [](int) { flamePanelsFrame(); }, flamePanelsRelease,
     flamePanelsResetForTests},
    {"sphere tube", sphereTubeInit, [](int) { sphereTubeFrame(); }, sphereTubeRelease, sphereTubeResetForTests},
    {"fractal pyramid", pyramidInit, [](int) { pyramidFrame(); }, pyramidRelease, pyramidResetForTests},
    {"ring tube", ringTubeInit, [](int) { ringTubeFrame(); }, ringTubeRelease, ringTubeResetForTests},
    {"blue plasma", bluePlasmaInit, bluePlasmaFrame, bluePlasmaRelease, bluePlasmaResetForTests},
    {"strip scroller", nullptr, stripScrollerFrame, nullptr, stripScrollerResetForTests},
    {"end pictures", circleTablesInit, endPictureFrame, nullptr, endPicturesResetForTests},
};
