// scene_frames.cpp - the show's set-up and the scenes' frames for the benchmarks.
#include "bench/scene_frames.h"

#include "driver/demo.h"
#include "driver/images.h"
#include "platform/platform.h"
#include "scenes/blue_plasma.h"
#include "scenes/end_pictures.h"
#include "scenes/flame_panels.h"
#include "scenes/image_plasma.h"
#include "scenes/pyramid.h"
#include "scenes/ring_tube.h"
#include "scenes/sphere_tube.h"
#include "scenes/strip_scroller.h"

namespace {

// The strip stops once it has passed: keep it moving with the full band covered.
void stripScrollerMoving()
{
    if (stripScrollPosition() > 1520)
        stripScrollerSetForTests(0, 1);
    stripScrollerFrame(1);
}

}  // namespace

const SceneFrame SceneFrames[] = {
    {"ImagePlasma", [] { imagePlasmaFrame(0); }},
    {"FlamePanels", flamePanelsFrame},
    {"SphereTube", sphereTubeFrame},
    {"Pyramid", pyramidFrame},
    {"BluePlasma", [] { bluePlasmaFrame(1); }},
    {"RingTube", ringTubeFrame},
    {"StripScroller", stripScrollerMoving},
    {"EndPicture", [] { endPictureFrame(1); }},
};
const int SceneFrameCount = sizeof SceneFrames / sizeof SceneFrames[0];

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
