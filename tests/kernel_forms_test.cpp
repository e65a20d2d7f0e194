// Each fast kernel against its plain form: the same random inputs drawn
// through the plain kernels and through every vector form this build and
// processor have (render/simd.h) must leave the very same pixels and depth
// entries. Rectangles and spans of odd sizes at odd places, so that the
// vector loops' tails and the lanes past a span's end are exercised too.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "render/framebuffer.h"
#include "render/simd.h"
#include "scenes/blue_plasma.h"
#include "scenes/flame_panels.h"
#include "scenes/image_plasma.h"
#include "support/frame_fixture.h"

namespace {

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
        draw();
        const std::vector<uint16_t> plainPixels = frame.pixels;
        const std::vector<int16_t> plainDepth = frame.depth;
        for (KernelForm form : fastForms()) {
            SCOPED_TRACE(formName(form));
            prepare(frame);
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
    for (uint16_t& p : picture)
        p = random() % 3 == 0 ? 0xFFFF : static_cast<uint16_t>(random() % 0x10000);
    return picture;
}

TEST_F(KernelForms, FillsKeyedCopiesAndBlendsAgree)
{
    std::mt19937 random(15);
    const std::vector<uint16_t> picture = randomPicture(random, ScreenPixels);
    std::vector<uint16_t> background = randomPicture(random, (FrameBufferLeadRows + ScreenHeight) * ScreenWidth);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        // Widths 0-40 cover every tail length after whole vectors; some up
        // to the full row.
        const int width = round % 5 == 0 ? static_cast<int>(random() % 641) : static_cast<int>(random() % 41);
        const int height = static_cast<int>(random() % 30);
        const int x = static_cast<int>(random() % static_cast<unsigned>(ScreenWidth - width + 1));
        const int y = static_cast<int>(random() % static_cast<unsigned>(ScreenHeight - height + 1));
        const int colour = static_cast<int>(random() % 0x10000);
        const auto prepare = [&](TestFrame& frame) { frame.pixels = background; };
        expectSameThroughEveryForm(prepare, [&] {
            switch (round % 5) {
            case 0: fillRect(y * ScreenWidth + x, width, height, colour); break;
            case 1: fillBounds(x, y, x + width, y + height, colour); break;
            case 2: copyRectKeyed(FrameBuffer, picture.data(), x, y, width, height); break;
            case 3: blendRectHalf(FrameBuffer, x, y, width, height, colour); break;
            case 4:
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
        for (uint8_t& v : values)
            v = static_cast<uint8_t>(round == 0 ? random() % 192 : random() % 256);
        const auto prepare = [](TestFrame& frame) { frame.fill(0x5A5A); };
        expectSameThroughEveryForm(prepare, [&] { imagePlasmaPaint(values.data()); });
        expectSameThroughEveryForm(prepare, [&] { bluePlasmaPaint(values.data()); });
    }
}

TEST_F(KernelForms, FlamePanelsAgree)
{
    std::mt19937 random(640);
    flamePanelsInit();
    uint8_t* risen = flamePanelsRisenField();
    for (int round = 0; round < 4; ++round) {
        for (int k = 0; k < FlameFieldCells; ++k)
            risen[k] = static_cast<uint8_t>(random());
        expectSameThroughEveryForm([](TestFrame& frame) { frame.fill(0x5A5A); },
                                   [] { flamePanelsDrawPanels(); });
    }
}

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
        bool known = !c.known;
        EXPECT_EQ(kernelFormFor(c.setting, c.widest, known), c.expected);
        EXPECT_EQ(known, c.known);
    }
}

TEST(KernelChoice, AFormTheBuildLacksFallsToTheWidestBelowIt)
{
    const KernelForm saved = kernelForm();
    EXPECT_EQ(useKernelForm(KernelForm::Plain), KernelForm::Plain);
    EXPECT_EQ(useKernelForm(KernelForm::Wide), widestKernelForm());
    EXPECT_EQ(kernelForm(), widestKernelForm());
    useKernelForm(saved);
#if ORVANTH_VECTORS
    EXPECT_GE(widestKernelForm(), KernelForm::Vector);
#else
    EXPECT_EQ(widestKernelForm(), KernelForm::Plain);
#endif
}

}  // namespace
