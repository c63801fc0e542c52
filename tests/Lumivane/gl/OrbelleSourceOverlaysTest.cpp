// The overlays the views draw through the data source: the logo, the bottom status line and the histogram
// panel, in a pbuffer of window pixels (y downwards) over a grey frame.
#include "GLTestContext.h"
#include "Support/SampleBundle.h"
#include "Support/SourceTestWorkflow.h"

#include "OrbelleSource/OrbelleSource.h"
#include "GLUI/IGL/IGLWindow.h"

#include <gtest/gtest.h>

#include <algorithm>

using Tessarin::Tools::Box2D;

namespace {

constexpr int kOverlayWidth = 400;
constexpr int kOverlayHeight = 48;
constexpr int kOptionBlackBackground = 3;

// A view without a platform window whose mouse lies where the test puts it.
class OverlayView : public Tessarin::UI::IGLWindow {
public:
    bool GetLastMousePosition(Point& out) override
    {
        out = mouse;
        return true;
    }
    Point mouse{-100, -100};
};

// The pixels a drawing changed on the grey frame: how many, their box in window pixels, and whether all of them
// turned lighter or all darker.
struct Ink {
    int count = 0;
    int left = kOverlayWidth, top = kOverlayHeight, right = -1, bottom = -1;
    bool lighter = true;
    bool darker = true;
};

class OrbelleSourceOverlays : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(application.opened);
        static GLTest::TestContext* context = GLTest::TestContext::OnPBuffer(kOverlayWidth, kOverlayHeight).release();
        m_context = context;
        ASSERT_TRUE(m_context->Begin());
        GLTest::SetWindowPixelView(kOverlayWidth, kOverlayHeight);
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    void TearDown() override
    {
        glDisable(GL_BLEND);
        m_context->End();
    }

    Ink Drawn(const std::function<void()>& draw)
    {
        glClear(GL_COLOR_BUFFER_BIT);
        draw();
        glFinish();
        std::vector<unsigned char> pixels(size_t(kOverlayWidth) * kOverlayHeight * 4);
        glReadPixels(0, 0, kOverlayWidth, kOverlayHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        Ink ink;
        for (int row = 0; row < kOverlayHeight; ++row)
            for (int x = 0; x < kOverlayWidth; ++x) {
                const unsigned char* pixel = &pixels[(size_t(row) * kOverlayWidth + size_t(x)) * 4];
                if (std::abs(pixel[0] - 128) <= 1 && pixel[0] == pixel[1] && pixel[1] == pixel[2])
                    continue;
                const int y = kOverlayHeight - 1 - row;
                ++ink.count;
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
                ink.lighter = ink.lighter && pixel[0] > 128 && pixel[1] > 128 && pixel[2] > 128;
                ink.darker = ink.darker && pixel[0] < 128 && pixel[1] < 128 && pixel[2] < 128;
            }
        return ink;
    }
    // At least the count of pixels, all white on a black background and all black otherwise.
    static bool IsContrastInk(const Ink& ink, bool black, int count)
    {
        return ink.count >= count && (black ? ink.lighter && !ink.darker : ink.darker && !ink.lighter);
    }
    void SetBlackBackground(bool black)
    {
        if (black)
            ASSERT_TRUE(workflow.Select(SelectionSet_ViewOptions::ViewOptions(), kOptionBlackBackground, false).IsTrue());
        else
            workflow.UnSelect(SelectionSet_ViewOptions::ViewOptions(), kOptionBlackBackground).IsTrue();
    }

    // The logos and the delete icon are read from the bundle when the source is made.
    LumivaneTest::SampleBundleApplication application;
    GLTest::TestContext* m_context = nullptr;
    LumivaneTest::SpecimenFiles files;
    LumivaneTest::SourceTestWorkflow workflow;
    OrbelleSource source;
    OverlayView view;
};

}  // namespace

TEST_F(OrbelleSourceOverlays, TheLogoIsWhiteOnABlackBackgroundAndBlackOtherwiseWithOrWithoutAScan)
{
    const Box2D<float> box(20, 8, 130, 36);
    auto logo = [&] { source.RenderLogo(&workflow, &view, box); };
    for (bool black : {false, true}) {
        SetBlackBackground(black);
        const Ink ink = Drawn(logo);
        ASSERT_TRUE(IsContrastInk(ink, black, 500)) << black;
        // The logo's visible pixels lie 3 to 109 across and 3 to 28 down its 120 x 32 picture, whose texels are
        // filtered into their neighbours.
        EXPECT_NEAR(ink.left, 20 + 3, 2);
        EXPECT_NEAR(ink.right, 20 + 109, 2);
        EXPECT_NEAR(ink.top, 8 + 3, 2);
        EXPECT_NEAR(ink.bottom, 8 + 28, 2);
    }
    OrbelleSource::BusyScope busy(source);
    EXPECT_GT(Drawn(logo).count, 500) << "drawn while busy";
}

TEST_F(OrbelleSourceOverlays, TheBottomLineStartsBesideTheRectanglesOriginInTheBackgroundsContrastColour)
{
    const Box2D<float> box(10, 20, 380, 14);
    auto line = [&] { source.RenderBottomLine(&workflow, &view, box); };
    EXPECT_EQ(Drawn(line).count, 0) << "no scan";

    ASSERT_EQ(workflow.OpenSpecimen(source, files.MeshFile("skull.stl", 2, 2, 2)), 0);
    for (bool black : {false, true}) {
        SetBlackBackground(black);
        const Ink ink = Drawn(line);
        ASSERT_TRUE(IsContrastInk(ink, black, 100)) << black;
        // The line begins with a blank, then the quoted name; its top is one pixel below the origin.
        EXPECT_GE(ink.left, 10 + 5 + 1);
        EXPECT_LE(ink.left, 10 + 5 + 5);
        EXPECT_GE(ink.top, 20 + 1);
        EXPECT_LE(ink.top, 20 + 1 + 4);
        EXPECT_GT(ink.right - ink.left, 200) << "the whole line";
    }
}

TEST_F(OrbelleSourceOverlays, TheHistogramPanelOffersToDeleteOnlyOneOfSeveralSurfaces)
{
    const Box2D<float> box(300, 2, 40, 44);
    ASSERT_TRUE(workflow.Select(SelectionSet_ViewOptions::ViewOptions(), 103, false).IsTrue());
    auto hoverAtDeleteIcon = [&](int32_t selected) {
        EXPECT_TRUE(workflow.Select(SelectionSet_Scan::SelectedSurface(), selected, false).IsTrue() ||
                    workflow.GetSelection(SelectionSet_Scan::SelectedSurface()) == selected);
        // The icon sits at the right end of the selected surface's marker.
        float markerY = -1.0f;
        workflow.WithSelectedScan(source, [&](Scan& scan) {
            for (const auto& marker : scan.LayOutHistogramPanel(workflow, nullptr, box).markers)
                if (marker.selected)
                    markerY = marker.y;
        });
        EXPECT_GE(markerY, 0.0f);
        view.mouse = {int(box.GetMaxX()) - 6, int(markerY) - 6};
        Drawn([&] { source.RenderHistogram(&workflow, &view, box); });
        return source.IsHoveringOverDeleteIsoSurface(&workflow);
    };

    ASSERT_EQ(workflow.OpenSpecimen(source, files.DicomSeries(3)), 0);
    int32_t first = -1, second = -1;
    workflow.WithSelectedScan(source, [&](Scan& scan) {
        ASSERT_EQ(scan.GetNumberOfSurfaces(), 1);
        first = scan.GetSurfaces().begin()->first;
    });
    EXPECT_FALSE(hoverAtDeleteIcon(first)) << "a single surface has no delete icon";
    workflow.WithSelectedScan(source, [&](Scan& scan) {
        second = scan.ExtractIsoSurfaces(800, &workflow, Tessarin::Tools::NullProgressManager::GetInstance(),
                                         nullptr);
    });
    ASSERT_NE(second, -1);
    EXPECT_TRUE(hoverAtDeleteIcon(second));

    // A scan without a volume has no panel.
    ASSERT_EQ(workflow.OpenSpecimen(source, files.MeshFile("skull.stl", 2, 2, 2)), 1);
    view.mouse = {int(box.GetX()) + 20, int(box.GetY()) + 20};
    EXPECT_EQ(Drawn([&] { source.RenderHistogram(&workflow, &view, box); }).count, 0);
    EXPECT_FALSE(source.IsHoveringOverDeleteIsoSurface(&workflow));
}
