// Each fast kernel against its plain form: the same random inputs drawn
// through the plain kernels and through every vector form this build and
// processor have (render/simd.h) must leave the very same pixels and depth
// entries. Rectangles and spans of odd sizes at odd places, so that the
// vector loops' tails and the lanes past a span's end are exercised too.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "render/framebuffer.h"
#include "render/pipeline3d.h"
#include "render/simd.h"
#include "scenes/blue_plasma.h"
#include "scenes/flame_panels.h"
#include "scenes/image_plasma.h"
#include "support/environment.h"
#include "support/frame_fixture.h"

namespace {

// Draws the same input first with the plain kernels, keeps the pixels and depth entries, then
// draws it again with each fast form and asks for equal buffers. The inputs are made before the
// comparison starts, so the runs of one round differ in nothing but the kernel form. That form is
// state shared by the whole program, set with useKernelForm, which is why the fixture and two of
// the later tests save it and put it back. The KernelChoice tests at the end draw nothing: they
// check how a setting and the widest form at hand lead to the form chosen.
const char* formName(KernelForm form)
{
    switch (form) {
    case KernelForm::Plain: return "plain";
    case KernelForm::Vector: return "vector";
    case KernelForm::Wide: return "wide";
    }
    return "?";
}

// The vector forms this build has on this processor.
std::vector<KernelForm> fastForms()
{
    std::vector<KernelForm> forms;
    // Rests on the order Plain < Vector < Wide of the enumerators: a widest form of Vector lists
    // Vector alone, and Plain leaves the list empty, on which SetUp skips the test.
    for (KernelForm form : {KernelForm::Vector, KernelForm::Wide})
        if (form <= widestKernelForm())
            forms.push_back(form);
    return forms;
}

// Every test leaves the form that draws as it found it.
class KernelForms : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Taken before the skip, because GoogleTest runs TearDown for a test skipped in SetUp too,
        // and TearDown hands this value back.
        saved = kernelForm();
        if (fastForms().empty())
            GTEST_SKIP() << "this build has only the plain kernels";
    }
    void TearDown() override { useKernelForm(saved); }

    // Runs draw on a frame and depth buffer prepared by prepare, once with
    // the plain kernels and once with each fast form, and compares.
    void expectSameThroughEveryForm(const std::function<void(TestFrame&)>& prepare,
                                    const std::function<void()>& draw)
    {
        TestFrame frame;
        prepare(frame);
        useKernelForm(KernelForm::Plain);
        // The draw function runs once here and once more for each fast form, so it must do the
        // same work each time. A random number drawn inside it would give every form another
        // input.
        draw();
        // Copies, since the next prepare writes over the frame's own buffers.
        const std::vector<uint16_t> plainPixels = frame.pixels;
        const std::vector<int16_t> plainDepth = frame.depth;
        for (KernelForm form : fastForms()) {
            SCOPED_TRACE(formName(form));
            // The one frame serves all forms. Whatever prepare doesn't reset still holds the last
            // form's output, which could hide a pixel that this form failed to write.
            prepare(frame);
            // useKernelForm returns the form it really set. If it fell back to a narrower one, the
            // comparison would pass without having run the form named in the trace.
            ASSERT_EQ(useKernelForm(form), form);
            draw();
            EXPECT_TRUE(frame.pixels == plainPixels);
            EXPECT_TRUE(frame.depth == plainDepth);
        }
    }

    KernelForm saved = KernelForm::Plain;
};

// Pictures with a good share of the transparent key.
std::vector<uint16_t> randomPicture(std::mt19937& random, int pixels)
{
    std::vector<uint16_t> picture(static_cast<size_t>(pixels));
    // About one pixel in three is the key 0xFFFF. The others take any 16-bit value, so the key can
    // turn up among them as well.
    for (uint16_t& p : picture)
        p = random() % 3 == 0 ? 0xFFFF : static_cast<uint16_t>(random() % 0x10000);
    return picture;
}

TEST_F(KernelForms, FillsKeyedCopiesAndBlendsAgree)
{
    // A fixed seed gives mt19937 the same sequence on every run, so the round number in a
    // failure's trace is enough to find its rectangle again.
    std::mt19937 random(15);
    const std::vector<uint16_t> picture = randomPicture(random, ScreenPixels);
    std::vector<uint16_t> background = randomPicture(random, ScreenPixels);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        // Widths 0-40 cover every tail length after whole vectors; some up
        // to the full row.
        const int width = round % 5 == 0 ? static_cast<int>(random() % 641) : static_cast<int>(random() % 41);
        const int height = static_cast<int>(random() % 30);
        // The range is what the width leaves free, so the rectangle ends inside the row. At the
        // full width the modulus is 1 and x is 0; without the + 1 it would be a division by zero.
        // The next line does the same for y and the height.
        const int x = static_cast<int>(random() % static_cast<unsigned>(ScreenWidth - width + 1));
        const int y = static_cast<int>(random() % static_cast<unsigned>(ScreenHeight - height + 1));
        const int colour = static_cast<int>(random() % 0x10000);
        const auto prepare = [&](TestFrame& frame) { frame.pixels = background; };
        expectSameThroughEveryForm(prepare, [&] {
            // The 200 rounds give each of the five calls 40 turns. Case 0 falls on the same rounds
            // that may draw a width above 40, so the long rows go to fillRect alone.
            switch (round % 5) {
            case 0: fillRect(y * ScreenWidth + x, width, height, colour); break;
            // Takes the far edges in place of a size. They can equal ScreenWidth and ScreenHeight,
            // and a width of 0 makes the left and right edge the same.
            case 1: fillBounds(x, y, x + width, y + height, colour); break;
            case 2: copyRectKeyed(FrameBuffer, picture.data(), x, y, width, height, 0); break;
            case 3: blendRectHalf(FrameBuffer, x, y, width, height, colour); break;
            case 4:
                // The last two arguments are the bytes from the end of one row's part to the start
                // of the next, at two bytes a pixel: a width of 40 in a row of 640 leaves 600
                // pixels, hence 1200.
                copyStridedKeyed(FrameBuffer + y * ScreenWidth + x, picture.data() + x, width, height,
                                 2 * (ScreenWidth - width), 2 * (ScreenWidth - width));
                break;
            }
        });
    }
}

TEST_F(KernelForms, PlasmaPaintersAgree)
{
    std::mt19937 random(1024);
    std::vector<uint8_t> values(320 * 200);
    for (int round = 0; round < 4; ++round) {
        // Round 0 keeps the values below 192; the three later rounds use the whole byte range.
        for (uint8_t& v : values)
            v = static_cast<uint8_t>(round == 0 ? random() % 192 : random() % 256);
        // A known fill under the painters, so that a pixel one form paints and another leaves out
        // shows up as a difference.
        const auto prepare = [](TestFrame& frame) { frame.fill(0x5A5A); };
        expectSameThroughEveryForm(prepare, [&] { imagePlasmaPaint(values.data()); });
        expectSameThroughEveryForm(prepare, [&] { bluePlasmaPaint(values.data()); });
    }
}

TEST_F(KernelForms, FlamePanelsAgree)
{
    std::mt19937 random(640);
    flamePanelsInit();
    // Points into the scene's own field. The draw below takes no argument, so the bytes written
    // here are how the random input reaches it, and each form reads the same ones.
    uint8_t* risen = flamePanelsRisenField();
    for (int round = 0; round < 4; ++round) {
        for (int k = 0; k < FlameFieldCells; ++k)
            risen[k] = static_cast<uint8_t>(random());
        expectSameThroughEveryForm([](TestFrame& frame) { frame.fill(0x5A5A); },
                                   [] { flamePanelsDrawPanels(); });
    }
}

// A vertex on the screen and in front of the viewer (depth above 2), often
// within a pixel of another one, so that spans of a single pixel, empty
// rows and the parts a degenerate triangle steps outside the vector domain
// all turn up.
ScreenVertex randomVertex(std::mt19937& random, const ScreenVertex* near)
{
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    ScreenVertex v;
    if (near && random() % 3 == 0) {
        // Moves at most half a pixel each way, then clamps so that the column is at most 639 and
        // the row below at most 478: 639.9 moved by 0.4 gives 640.3 and is cut to 639.99.
        v.x = std::min(639.99f, std::max(0.0f, near->x + unit(random) - 0.5f));
        v.y = std::min(478.99f, std::max(0.0f, near->y + unit(random) - 0.5f));
    } else {
        v.x = unit(random) * 639.99f;
        v.y = unit(random) * 478.99f;
    }
    v.depth = 2.01f + unit(random) * (random() % 2 ? 10.0f : 400.0f);
    return v;
}

TEST_F(KernelForms, RandomTrianglesAgree)
{
    std::mt19937 random(749);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        struct Triangle {
            ScreenVertex p[3];
            int r, g, b;
        };
        // The whole list is made before anything is drawn, so that every form gets the same 150
        // triangles in the same order.
        std::vector<Triangle> triangles;
        for (int t = 0; t < 150; ++t) {
            Triangle tri;
            tri.p[0] = randomVertex(random, nullptr);
            // Small triangles most of the time, as the scenes draw them.
            if (t % 4 != 0) {
                for (int k = 1; k < 3; ++k) {
                    tri.p[k] = tri.p[0];
                    // Up to 20 pixels to either side of the first corner: a draw of 0.75 moves it
                    // by 0.25 * 40 = 10.
                    tri.p[k].x = std::min(639.99f, std::max(0.0f, tri.p[0].x + (unit(random) - 0.5f) * 40));
                    tri.p[k].y = std::min(478.99f, std::max(0.0f, tri.p[0].y + (unit(random) - 0.5f) * 40));
                    tri.p[k].depth = tri.p[0].depth + unit(random) * 2;
                }
            } else {
                // The corners are chained, the third near the second and not the first, so one
                // very short side can go with two long ones.
                tri.p[1] = randomVertex(random, &tri.p[0]);
                tri.p[2] = randomVertex(random, &tri.p[1]);
            }
            tri.r = static_cast<int>(random() % 256);
            tri.g = static_cast<int>(random() % 256);
            tri.b = static_cast<int>(random() % 256);
            triangles.push_back(tri);
        }
        // The parity of the round also picks the clip below: 0.01 goes with the whole screen,
        // 0.033333335 with a rectangle.
        const float shadeScale = round % 2 ? 0.01f : 0.033333335f;
        const auto prepare = [&](TestFrame& frame) {
            frame.fill(0x1234);
            clearDepthBuffer();
        };
        // Every other round inside a clip rectangle, which cuts rows and
        // the ends of spans.
        ClipRect clip = WholeScreenClip;
        if (round % 2 == 0) {
            // The largest values are 299 + 338 = 637 for right and 199 + 278 = 477 for bottom,
            // both on the screen. A draw of 0 makes two opposite edges equal.
            clip.left = static_cast<int32_t>(random() % 300);
            clip.right = clip.left + static_cast<int32_t>(random() % 339);
            clip.top = static_cast<int32_t>(random() % 200);
            clip.bottom = clip.top + static_cast<int32_t>(random() % 279);
        }
        expectSameThroughEveryForm(prepare, [&] {
            // Set up anew in each run, so that nothing one form's triangles leave in it can reach
            // the next.
            Pipeline3D pipeline;
            pipelineInit(pipeline, shadeScale);
            pipeline.clip = clip;
            // Either winding: half of them face away and are culled.
            for (const Triangle& tri : triangles) {
                drawTriangle(pipeline, tri.p[0], tri.p[1], tri.p[2], tri.r, tri.g, tri.b);
                drawTriangle(pipeline, tri.p[0], tri.p[2], tri.p[1], tri.r, tri.g, tri.b);
            }
        });
    }
}

// Projects one set of points with every form, then draws a mesh from the plain result. The mesh
// part thus has the same input for each form, even where a vector projection went wrong.
TEST_F(KernelForms, ProjectionAndMeshesAgree)
{
    std::mt19937 random(768);
    std::uniform_real_distribution<float> coordinate(-40.0f, 40.0f);
    const KernelForm plain = KernelForm::Plain;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        Pipeline3D pipeline;
        pipelineInit(pipeline, 0.01f);
        for (int k = 0; k < round; ++k)
            advanceRotation(pipeline, 0.1f, 0.076f, 0.023f);
        // An odd count, so that the two-lane loop has a last vertex alone.
        const int count = 101 + 2 * round;
        std::vector<float> xyz(static_cast<size_t>(3 * count));
        for (float& c : xyz)
            c = coordinate(random);
        std::vector<uint16_t[3]> corners(static_cast<size_t>(4 * count));
        for (auto& corner : corners)
            for (uint16_t& index : corner)
                index = static_cast<uint16_t>(random() % static_cast<unsigned>(count));

        std::vector<ProjectedVertex> expected(static_cast<size_t>(count));
        // Needed in every round, because the one before ends with a fast form still in force.
        useKernelForm(plain);
        projectVertices(pipeline, xyz.data(), count, 200.0f, 100.0f, expected.data());
        for (KernelForm form : fastForms()) {
            SCOPED_TRACE(formName(form));
            useKernelForm(form);
            std::vector<ProjectedVertex> both(static_cast<size_t>(count));
            projectVertices(pipeline, xyz.data(), count, 200.0f, 100.0f, both.data());
            // Compares bits and not values, so -0.0 and 0.0 count as different.
            EXPECT_EQ(std::memcmp(both.data(), expected.data(), both.size() * sizeof(ProjectedVertex)), 0);
            for (int i = 0; i < count; ++i) {
                // Starts uninitialised and is compared whole, so projectVertex has to write every
                // byte of it. Its result must match the plain batch whichever form is set.
                ProjectedVertex one;
                projectVertex(pipeline, xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2], 200.0f, 100.0f, one);
                EXPECT_EQ(std::memcmp(&one, &expected[static_cast<size_t>(i)], sizeof one), 0) << i;
            }
        }
        const auto prepare = [](TestFrame& frame) {
            frame.fill(0x4321);
            clearDepthBuffer();
        };
        if (round % 2)
            pipeline.clip = ClipRect{300, 200, 340, 260};
        expectSameThroughEveryForm(prepare, [&] {
            drawProjectedTriangles(pipeline, expected.data(), corners.data(), static_cast<int>(corners.size()), 255,
                                   155, 115);
        });
    }
}

// "baseline" is a ceiling, the lesser of Vector and the widest form: Wide gives Vector, Plain
// stays Plain. An unknown word gives the widest form with known false, and case counts, so
// "Baseline" is unknown.
TEST(KernelChoice, SettingsOfOrvanthCpu)
{
    struct Case {
        const char* setting;
        KernelForm widest;
        KernelForm expected;
        bool known;
    };
    const Case cases[] = {
        {nullptr, KernelForm::Wide, KernelForm::Wide, true},
        {"", KernelForm::Vector, KernelForm::Vector, true},
        {"auto", KernelForm::Wide, KernelForm::Wide, true},
        {"baseline", KernelForm::Wide, KernelForm::Vector, true},
        {"baseline", KernelForm::Vector, KernelForm::Vector, true},
        {"baseline", KernelForm::Plain, KernelForm::Plain, true},
        {"scalar", KernelForm::Wide, KernelForm::Plain, true},
        {"avx512", KernelForm::Wide, KernelForm::Wide, false},
        {"Baseline", KernelForm::Vector, KernelForm::Vector, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "(unset)");
        // Starts as the opposite of what is expected, so the check below fails if kernelFormFor
        // leaves it unwritten.
        bool known = !c.known;
        EXPECT_EQ(kernelFormFor(c.setting, c.widest, known), c.expected);
        EXPECT_EQ(known, c.known);
    }
}

TEST(KernelChoice, AnUnknownSettingIsSaidOnStandardErrorThenTheProcessorChooses)
{
    const KernelForm saved = kernelForm();
    const char* before = std::getenv("ORVANTH_CPU");
    // A copy, since changing the variable may invalidate the text getenv points to. From here on
    // the pointer itself just tells whether the variable was set.
    const std::string previous = before ? before : "";
    const auto restore = [&] {
        if (before)
            setEnvironment("ORVANTH_CPU", previous.c_str());
        else
            unsetEnvironment("ORVANTH_CPU");
        useKernelForm(saved);
    };
    setEnvironment("ORVANTH_CPU", "sse9");
    testing::internal::CaptureStderr();
    const KernelForm chosen = chooseKernelForm();
    const std::string said = testing::internal::GetCapturedStderr();
    restore();
    EXPECT_EQ(chosen, widestKernelForm());
    EXPECT_NE(said.find("ORVANTH_CPU=sse9 is not a known setting"), std::string::npos) << said;

    setEnvironment("ORVANTH_CPU", "scalar");
    testing::internal::CaptureStderr();
    EXPECT_EQ(chooseKernelForm(), KernelForm::Plain);
    // A known setting must be taken without a word on standard error.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    restore();
}

// Asking for Wide where Vector is the widest sets and returns Vector, and kernelForm must then
// report the same.
TEST(KernelChoice, AFormTheBuildLacksFallsToTheWidestBelowIt)
{
    const KernelForm saved = kernelForm();
    EXPECT_EQ(useKernelForm(KernelForm::Plain), KernelForm::Plain);
    EXPECT_EQ(useKernelForm(KernelForm::Wide), widestKernelForm());
    EXPECT_EQ(kernelForm(), widestKernelForm());
    useKernelForm(saved);
#if ORVANTH_VECTORS
    // A build with vectors has at least Vector on any processor it runs on; one without has Plain
    // alone, and the KernelForms tests skip themselves.
    EXPECT_GE(widestKernelForm(), KernelForm::Vector);
#else
    EXPECT_EQ(widestKernelForm(), KernelForm::Plain);
#endif
}

}  // namespace
