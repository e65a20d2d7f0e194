// The ring-path tube scene: the band restored every frame, the tube drawn
// inside the band's rows with the handed-on sweepPhase and its own
// breathing phase.
#include <gtest/gtest.h>

#include <vector>

#include "driver/images.h"
#include "render/tube.h"
#include "scenes/ring_tube.h"
#include "support/frame_checksum.h"
#include "support/frame_fixture.h"

namespace {

constexpr uint16_t Sentinel = 0x5555;

std::vector<uint16_t> plainPicture()
{
    std::vector<uint16_t> picture(640 * 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            picture[y * 640 + x] = static_cast<uint16_t>(0x0400 + x * 7 + y * 613);
    return picture;
}

// Handed sweepPhase 350, the sweep reaches 360 at frame 10 and starts again
// from 0 at frame 11; the breathing phase reaches 360 at frame 18 and starts
// again at frame 19. The checksums are those of the frames the whole
// show's golden list pins, so a fault in the tube, the pipeline or the
// scene's phases shows here by itself; the sweep's steps are checked against
// their own rule.
TEST(RingTubeScene, FramesAcrossBothPhaseWraps)
{
    const FrameCheckpoint checkpoints[] = {
        {0, 0x3a0e19c8u},  {9, 0xa3317e1du},  {10, 0x091edaceu}, {11, 0x54493b77u},
        {17, 0xf2ee249fu}, {18, 0xcf194f5eu}, {19, 0xa59d97fau}, {20, 0x58903d1eu},
    };
    std::vector<uint16_t> picture = plainPicture();
    PlainPicture = picture.data();
    TestFrame frame(Sentinel);
    ringTubeInit();
    EXPECT_EQ(sweepPhase, 0.0f);
    sweepPhase = 350.0f;  // as the sphere-path tube scene might leave it

    float phase = 350.0f;
    int count = 0;
    expectFrameCheckpoints(checkpoints, [&] {
        ringTubeFrame();
        phase = phase == 360.0f ? 0.0f : phase + 1.0f;
        EXPECT_EQ(sweepPhase, phase) << "frame " << count++;
    });
    EXPECT_EQ(sweepPhase, 10.0f);
    // Rows outside the band are the scene's to leave alone.
    EXPECT_EQ(frame.at(5, 60), picture[60 * 640 + 5]);
    EXPECT_EQ(frame.at(5, 59), Sentinel);
    EXPECT_EQ(frame.at(635, 419), picture[419 * 640 + 635]);
    EXPECT_EQ(frame.at(635, 420), Sentinel);
    ringTubeRelease();
    PlainPicture = nullptr;
}

// Handed sweepPhase 20, the turning tube reaches past the band's rows and
// past the middle of the band from frame 284 on. Whatever the screen held
// before (here: anything but the picture), each frame shows the picture
// across the whole band wherever the tube is not, and nothing of the tube
// outside the band's rows. The same tube drawn without a clip shows that
// it would have reached there.
TEST(RingTubeScene, EachFrameRestoresTheWholeBandAndDrawsOnlyInIt)
{
    std::vector<uint16_t> picture = plainPicture();
    PlainPicture = picture.data();
    TestFrame frame(Sentinel);
    TestFrame unclipped(Sentinel);
    Pipeline3D pipeline;
    pipelineInit(pipeline, 0.01f);
    ringTubeInit();
    sweepPhase = 20.0f;
    int beyondRows = 0, beyondSquare = 0;
    for (int f = 0; f <= 290; ++f) {
        const float phase = sweepPhase;
        frame.use();
        frame.fill(static_cast<uint16_t>(Sentinel + f));
        ringTubeFrame();
        if (f < 280) {
            advanceRotation(pipeline, 0.1f, 0.02f, 0.01f);
            continue;
        }
        SCOPED_TRACE(f);
        for (int y = 0; y < ScreenHeight; ++y) {
            for (int x = 0; x < ScreenWidth; ++x) {
                const bool band = y >= 60 && y <= 419;
                const bool drawn = DepthBuffer[y * ScreenWidth + x] != -1;
                if (!band) {
                    ASSERT_FALSE(drawn) << x << ", " << y;
                    ASSERT_EQ(frame.at(x, y), static_cast<uint16_t>(Sentinel + f)) << x << ", " << y;
                } else if (!drawn) {
                    ASSERT_EQ(frame.at(x, y), picture[y * 640 + x]) << x << ", " << y;
                }
            }
        }

        const float next = sweepPhase;
        unclipped.use();
        clearDepthBuffer();
        float breath = static_cast<float>((f % 19) * 20);
        sweepPhase = phase;
        drawTube(pipeline, ringAt, &breath, 255, 155, 115);
        advanceRotation(pipeline, 0.1f, 0.02f, 0.01f);
        sweepPhase = next;
        for (int y = 0; y < ScreenHeight; ++y)
            for (int x = 0; x < ScreenWidth; ++x)
                if (DepthBuffer[y * ScreenWidth + x] != -1) {
                    beyondRows += y < 60 || y > 419;
                    beyondSquare += x < 140 || x > 479 || y < 70 || y > 409;
                }
    }
    EXPECT_GT(beyondRows, 0);
    EXPECT_GT(beyondSquare, 0);
    ringTubeRelease();
    PlainPicture = nullptr;
}

// The checksums are those of a straightforward tube and pipeline (a
// projection and a division per triangle corner, a division per edge and
// per span, a compare per pixel): the fast ones must reproduce every pixel and every depth of
// 400 frames, handed sweepPhase 200 so that it wraps after frame 160.
TEST(RingTubeScene, FourHundredFramesMatchTheirRecordedChecksums)
{
    const FrameCheckpoint checkpoints[] = {
        {0, 0x06119abbu},   {1, 0x72a825b1u},   {2, 0xacb81baau},   {100, 0x14540be9u},
        {160, 0xa341b954u}, {161, 0xa77260ffu}, {300, 0x701d5016u}, {399, 0x31d274c0u},
    };
    std::vector<uint16_t> picture = plainPicture();
    PlainPicture = picture.data();
    TestFrame frame(Sentinel);
    ringTubeInit();
    sweepPhase = 200.0f;
    expectFrameCheckpoints(checkpoints, ringTubeFrame);
    EXPECT_EQ(sweepPhase, 239.0f);
    ringTubeRelease();
    PlainPicture = nullptr;
}

}  // namespace
