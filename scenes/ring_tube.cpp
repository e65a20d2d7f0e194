// ring_tube.cpp - ring-path tube scene.
//
// Every frame restores the whole letterbox band from the picture and draws
// the peach tube over it along the ring path, whose radius breathes with
// this scene's own phase. Turning, the tube reaches almost anywhere in the
// band and a little past its rows, so it is clipped to the band's rows and
// the whole band is restored: nothing of an earlier frame stays on the
// screen. sweepPhase carries on from where the sphere-path tube left it.
#include "scenes/ring_tube.h"

#include "driver/images.h"
#include "render/framebuffer.h"
#include "render/pipeline3d.h"
#include "render/tube.h"

namespace {

Pipeline3D tubePipeline;
float breathPhase = 0.0f;  // degrees, +20 per frame, back to 0 once above 360

}  // namespace

void ringTubeInit()
{
    ringTubeRewind();
}

void ringTubeRelease()
{
    pipelineRelease(tubePipeline);
}

void ringTubeRewind()
{
    pipelineInit(tubePipeline, 0.01f);
    tubePipeline.clip = LetterboxBandClip;
    sweepPhase = 0.0f;
    breathPhase = 0.0f;
}

void ringTubeFrame()
{
    clearDepthBuffer();
    copyPixels(FrameBuffer + 38400, PlainPicture + 38400, 230400);  // rows 60-419
    drawTube(tubePipeline, ringAt, &breathPhase, 255, 155, 115);
    ringTubeAdvance();
}

void ringTubeAdvance()
{
    advanceSweepPhase();
    breathPhase = static_cast<float>(static_cast<double>(breathPhase) + 20.0);
    if (breathPhase > 360.0f)
        breathPhase = 0.0f;
    advanceRotation(tubePipeline, 0.1f, 0.02f, 0.01f);
}
