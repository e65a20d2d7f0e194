// ring_tube.cpp - ring-path tube scene.
//
// The picture fills the letterbox band once; every frame then restores the
// square behind the tube from the same picture pixels and draws the peach
// tube along the ring path, whose radius breathes with this scene's own
// phase. sweepPhase carries on from where the sphere-path tube left it.
#include "scenes/ring_tube.h"

#include "driver/images.h"
#include "render/framebuffer.h"
#include "render/pipeline3d.h"
#include "render/tube.h"

namespace {

Pipeline3D tubePipeline;
float breathPhase = 0.0f;  // degrees, +20 per frame, back to 0 once above 360
bool picturePainted = false;

PathPoint ringAt(float s, const void* breath)
{
    return ringPath(s, sweepPhase, *static_cast<const float*>(breath));
}

}  // namespace

void ringTubeInit()
{
    pipelineInit(tubePipeline, 0.01f);
    sweepPhase = 0.0f;
    breathPhase = 0.0f;
}

void ringTubeRelease()
{
    pipelineRelease(tubePipeline);
}

void ringTubeResetForTests()
{
    picturePainted = false;
}

void ringTubeFrame()
{
    if (!picturePainted) {
        copyPixels(FrameBuffer + 38400, PlainPicture + 38400, 230400);
        picturePainted = true;
    }
    clearDepthBuffer();
    // The tube square, columns 140-479 of rows 70-409.
    const int square = 70 * ScreenWidth + 140;
    copyStrided(FrameBuffer + square, PlainPicture + square, 340, 340, 600, 600);
    drawTube(tubePipeline, ringAt, &breathPhase, 255, 155, 115);
    advanceSweepPhase();
    breathPhase = static_cast<float>(static_cast<double>(breathPhase) + 20.0);
    if (breathPhase > 360.0f)
        breathPhase = 0.0f;
    advanceRotation(tubePipeline, 0.1f, 0.02f, 0.01f);
}
