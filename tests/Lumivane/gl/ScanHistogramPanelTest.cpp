// Drawing the histogram panel: what it records of the mouse for the commands that read it, the hover item it
// publishes and the delete icon it draws beside the selected marker.
#include "GLTestContext.h"

#include "Corlune/Volume/Insight2D.h"
#include "Scan/Scan.h"
#include "GLUI/IGL/IGLWindow.h"
#include "Identifiers/ViewOptionsIdentifiers.h"
#include "Workflow/SelectionContext.h"

#include <gtest/gtest.h>

using Tessarin::Tools::Box2D;

namespace {

class HistogramView : public Tessarin::UI::IGLWindow {
public:
    bool GetLastMousePosition(Point& out) override
    {
        out = mouse;
        return true;
    }
    Point mouse{0, 0};
};

class CountingIcon : public Tessarin::Corlune::Insight2D {
public:
    void Render(Tessarin::UI::IGL*, float alphaFactor, int, float, bool) override
    {
        ++drawn;
        lastAlpha = alphaFactor;
    }
    int drawn = 0;
    float lastAlpha = 0.0f;
};

class ObservedScan : public Scan {
public:
    ObservedScan()
    {
        const short values[2] = {0, 1000};
        m_histogram.Initialize(0, 1000, 256);
        m_histogram.Fill(values, 2, Tessarin::Math::Histogram::ClampLow | Tessarin::Math::Histogram::ClampHigh);
    }
    void AddIso(int32_t id, int32_t iso) { AddSurface(Surface(iso, id)); }
    // Four bins over 0..1000 holding 3, 0, 0 and 1 values: a mean of 1, so the lowest bar is cut at the panel's
    // width and the highest reaches half of it.
    void UseFourBins()
    {
        const short values[4] = {0, 0, 0, 1000};
        m_histogram.FreeMemory();
        m_histogram.Initialize(0, 1000, 4);
        m_histogram.Fill(values, 4, Tessarin::Math::Histogram::ClampLow | Tessarin::Math::Histogram::ClampHigh);
    }
};

// The panel x 100..140, y 50..250 of a 200 x 300 pixel view: a value v lies at y = 250 - 0.2 v.
class HistogramPanelDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        static GLTest::TestContext* context = GLTest::TestContext::OnPBuffer(200, 300).release();
        m_context = context;
        ASSERT_TRUE(m_context->Begin());
        GLTest::SetWindowPixelView(200, 300);
        selection.CreateSelectionSet(SelectionSet_Scan::SelectedSurface(), true, -1, true, true).IsTrue();
        selection.CreateSelectionSet(SelectionSet_ViewOptions::ViewOptions(), false, -1, true, true).IsTrue();
        selection.Select(SelectionSet_ViewOptions::ViewOptions(), 103, false).IsTrue();
        scan.AddIso(1, 300);
        scan.AddIso(3, 800);
    }
    void TearDown() override { m_context->End(); }

    void DrawWithMouseAt(int x, int y)
    {
        view.mouse = {x, y};
        scan.RenderHistogram(selection, &view, box, &icon);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    // The red of the pixel at the window point (y downwards), over a white clear.
    int RedAt(int x, int y)
    {
        unsigned char rgba[4] = {};
        glReadPixels(x, 300 - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return rgba[0];
    }
    int Hovered()
    {
        for (int id : {1, 3})
            if (selection.IsHovering(SelectionSet_Scan::SelectedSurface(), id).IsTrue())
                return id;
        return -1;
    }

    GLTest::TestContext* m_context = nullptr;
    HistogramView view;
    CountingIcon icon;
    Tessarin::Workflow::SelectionContext selection;
    ObservedScan scan;
    const Box2D<float> box{100, 50, 40, 200};
};

}  // namespace

TEST_F(HistogramPanelDrawing, TheCueAndTheHoveredMarkerAreRecordedForTheCommands)
{
    DrawWithMouseAt(120, 150);
    EXPECT_TRUE(scan.IsHoveringOverNewIsoSurface());
    EXPECT_FLOAT_EQ(scan.GetIsoHoverValue(), 500.0f);
    EXPECT_EQ(Hovered(), -1);

    DrawWithMouseAt(120, 191);
    EXPECT_FALSE(scan.IsHoveringOverNewIsoSurface());
    EXPECT_EQ(Hovered(), 1);

    DrawWithMouseAt(120, 160);
    EXPECT_EQ(Hovered(), -1);
}

TEST_F(HistogramPanelDrawing, TheSelectedMarkerOfSeveralDrawsItsDeleteIcon)
{
    DrawWithMouseAt(130, 80);
    EXPECT_EQ(icon.drawn, 0);
    selection.Select(SelectionSet_Scan::SelectedSurface(), 3, false).IsTrue();
    DrawWithMouseAt(130, 80);
    EXPECT_EQ(icon.drawn, 1);
    EXPECT_FLOAT_EQ(icon.lastAlpha, 1.75f);
    EXPECT_TRUE(scan.IsHoveringOverDeleteIsoSurface());
    EXPECT_FALSE(scan.IsHoveringOverNewIsoSurface());

    DrawWithMouseAt(120, 150);
    EXPECT_FALSE(scan.IsHoveringOverDeleteIsoSurface());
}

TEST_F(HistogramPanelDrawing, WithoutTheSurfaceOptionNothingIsRecordedAndTheHoverItemStays)
{
    DrawWithMouseAt(120, 191);
    ASSERT_EQ(Hovered(), 1);
    selection.Select(SelectionSet_Scan::SelectedSurface(), 3, false).IsTrue();
    selection.UnSelect(SelectionSet_ViewOptions::ViewOptions(), 103).IsTrue();
    DrawWithMouseAt(130, 80);
    EXPECT_FALSE(scan.IsHoveringOverDeleteIsoSurface());
    EXPECT_FALSE(scan.IsHoveringOverNewIsoSurface());
    EXPECT_EQ(icon.drawn, 0);
    EXPECT_EQ(Hovered(), 1);
}

TEST_F(HistogramPanelDrawing, BarsGrowLeftwardsFromTheRightEdgeCutAtTwiceTheMean)
{
    scan.UseFourBins();
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    selection.UnSelect(SelectionSet_ViewOptions::ViewOptions(), 103).IsTrue();
    DrawWithMouseAt(0, 0);
    glFinish();
    // The lowest bin's bar (y 200..250) spans the panel; the highest (y 50..100) only its right half. The points
    // lie between the scale's lines and beside its labels; the faint title may darken any of them a little.
    const int paper = RedAt(170, 225);
    const int background = RedAt(105, 82);
    EXPECT_LT(background, paper);
    EXPECT_LT(RedAt(135, 225), background - 10);
    EXPECT_LT(RedAt(135, 82), background - 10);
    EXPECT_NEAR(RedAt(135, 225), RedAt(135, 82), 10) << paper << " " << background;
}
