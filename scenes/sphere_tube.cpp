// sphere_tube.cpp - sphere-path tube scene with the orbiting circles panel.
//
// The letterbox band is painted white when the stretch is entered; every frame then refills the
// tube window, lays the overlay (a quarter of the circles picture with two
// orbiting clusters of black outlines, a tinted box and the keyed title
// strip) and draws the light-blue tube over all of it. The overlay's picture
// rows sit 60 rows below the screen rows they land on: its copies read the
// pictures with a shift of 60 rows.
#include "scenes/sphere_tube.h"

#include <cmath>

#include "driver/images.h"
#include "render/circle.h"
#include "render/framebuffer.h"
#include "render/pipeline3d.h"
#include "render/show_math.h"
#include "render/tube.h"

namespace {

Pipeline3D tubePipeline;
float orbitAngle1 = 0.0f;  // radians, +2 degrees per frame
float orbitAngle2 = 0.0f;  // radians, -4 degrees per frame, about the first

constexpr float OrbitStep1 = 0.034906499f;
constexpr float OrbitStep2 = 0.069812998f;
constexpr int PictureRowShift = 60;  // picture row y + 60 lands on screen row y

}  // namespace

void sphereTubeInit()
{
    sphereTubeRewind();
}

void sphereTubeRelease()
{
    pipelineRelease(tubePipeline);
}

void sphereTubeRewind()
{
    pipelineInit(tubePipeline, 0.01f);
    tubePipeline.clip = LetterboxBandClip;
    sweepPhase = 0.0f;
    orbitAngle1 = 0.0f;
    orbitAngle2 = 0.0f;
}

void sphereTubeEnter()
{
    fillRect(38400, 640, 360, ColourWhite);
}

void sphereTubeFrame()
{
    clearDepthBuffer();
    fillRect(76985, 250, 240, ColourWhite);  // tube window (185, 120), 250x240
    drawCirclesOverlay();
    drawTube(tubePipeline, sphereAt, nullptr, 140, 191, 255);
    sphereTubeAdvance();
}

void sphereTubeAdvance()
{
    advanceCircleClusters();
    advanceSweepPhase();
    advanceRotation(tubePipeline, 0.1f, 0.02f, 0.01f);
}

void advanceCircleClusters()
{
    orbitAngle1 = static_cast<float>(static_cast<double>(orbitAngle1) + OrbitStep1);
    orbitAngle2 = static_cast<float>(static_cast<double>(orbitAngle2) - OrbitStep2);
}

void drawCirclesOverlay()
{
    copyRect(FrameBuffer, CirclesPicture, 320, 180, 320, 240, PictureRowShift);
    drawCircleClusters();
    blendRectHalf(FrameBuffer, 525, 341, 115, 67, 0x8DFF);
    copyRectKeyed(FrameBuffer, LogoPicture, 378, 351, 239, 55, PictureRowShift);
}

CircleCentres circleClusterCentres(float angle1, float angle2)
{
    // The offsets are differences of the radii 86, 60 and 40; the second
    // centre is worked out from the unrounded first one.
    double sin1, cos1, sin2, cos2;
    showSinCos(static_cast<double>(angle1), sin1, cos1);
    showSinCos(static_cast<double>(angle2), sin2, cos2);
    const double x1 = 518.0 + 26.0 * cos1;
    const double y1 = 388.0 + 26.0 * sin1;
    const float x2 = static_cast<float>(x1 + 20.0 * cos2);
    const float y2 = static_cast<float>(y1 + 20.0 * sin2);
    return CircleCentres{static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2),
                         static_cast<int>(y2)};
}

void drawCircleClusters()
{
    const CircleCentres c = circleClusterCentres(orbitAngle1, orbitAngle2);
    drawCircle(c.x1, c.y1, 15360, 0);
    drawCircle(c.x1, c.y1, 15488, 0);
    drawCircle(c.x1, c.y1, 15616, 0);
    drawCircle(c.x2, c.y2, 10240, 0);
    drawCircle(c.x2, c.y2, 10368, 0);
    drawCircle(c.x2, c.y2, 10496, 0);
}
