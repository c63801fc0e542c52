#pragma once

// What the curve and patch drawing tests share: a pbuffer of one unit a pixel looking down -z, frames of the
// rendering companion begun on a window of their own, the selections the drawing reads, a scan without surface
// with its landmark manager, the direction arrows loaded from the program's own bundle, and the drawn pixels.
#include <GL/glew.h>

#include "../LandmarkSelectionSupport.h"
#include "../SemiLandmarkFixtures.h"
#include "../Support/SampleBundle.h"
#include "GLFeedback.h"
#include "GLTestContext.h"
#include "TempFolder.h"

#include "App/IApp.h"
#include "Corlune/Landmark/LandmarkRenderParams.h"
#include "Corlune/RenderingCompanion.h"
#include "Corlune/TextToken.h"
#include "Landmark/OrbelleDirectionArrowsSingleton.h"
#include "Tools/FilePath.h"
#include "Tools/Process.h"
#include "GLUI/IGL/IGLWindow.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace PrimitiveDrawingTest {

using LumivaneTest::FeedbackPrimitive;

constexpr int kDrawingWidth = 256;
constexpr int kDrawingHeight = 160;
// Landmark size 16, radius 8: semi-landmark boxes of a curve 3 units across, of a patch 6.
constexpr float kDrawingLandmarkSize = 16.0f;

// A pbuffer context made once and kept: Mesa loses memory of a context that drew when it goes.
inline GLTest::TestContext& DrawingContext()
{
    static GLTest::TestContext* context = GLTest::TestContext::OnPBuffer(kDrawingWidth, kDrawingHeight).release();
    return *context;
}

// The four arrow pictures, loaded once from the sample bundle packed as the program's bundle is packed.
inline OrbelleDirectionArrowsSingleton* LoadedArrows()
{
    static OrbelleDirectionArrowsSingleton* arrows = [] {
        LumivaneTest::SampleBundleApplication application;
        EXPECT_TRUE(application.opened);
        return OrbelleDirectionArrowsSingleton::Get();
    }();
    return arrows;
}

// The GL interface a frame is drawn through.
class DrawingWindow : public Tessarin::UI::IGLWindow {
public:
    void GetRegion(Tessarin::Tools::Box3D<float>& out) override { out = Tessarin::Tools::Box3D<float>(); }
};

// The colour buffer as read back, bottom row first.
struct DrawnPixels {
    static DrawnPixels Read()
    {
        DrawnPixels pixels;
        pixels.rgba.resize(size_t(kDrawingWidth) * kDrawingHeight * 4);
        glReadPixels(0, 0, kDrawingWidth, kDrawingHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.rgba.data());
        return pixels;
    }
    std::array<int, 4> At(int x, int y) const
    {
        const size_t i = (size_t(y) * kDrawingWidth + size_t(x)) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
    }
    // The pixels of column x between rows y0 and y1 (both included) that pass the test.
    template <typename Test>
    int CountInColumn(int x, int y0, int y1, Test test) const
    {
        int count = 0;
        for (int y = y0; y <= y1; ++y)
            count += test(At(x, y)) ? 1 : 0;
        return count;
    }
    template <typename Test>
    int CountInRow(int y, int x0, int x1, Test test) const
    {
        int count = 0;
        for (int x = x0; x <= x1; ++x)
            count += test(At(x, y)) ? 1 : 0;
        return count;
    }

    std::vector<GLubyte> rgba;
};

// The pictures' colours: the curve arrow orange-red, the patch arrow blue, the selected ones yellow.
inline bool IsCurveArrowPixel(const std::array<int, 4>& p)
{
    return p[0] > 90 && 2 * p[1] < p[0] && p[2] < 70;
}
inline bool IsPatchArrowPixel(const std::array<int, 4>& p)
{
    return p[2] > 90 && p[0] < 70;
}
inline bool IsYellowPixel(const std::array<int, 4>& p)
{
    return p[0] > 120 && p[1] > 100 && p[2] < 70;
}

// One case of the drawing rules: the selections, and whether the primitive then draws its curve lines and its
// semi-landmarks, with the colour of the line through them.
struct ViewCase {
    const char* what;
    int tab;
    int primitiveClass;
    int surface;
    std::set<int> options;
    bool selected;
    bool curveLines;
    bool semis;
    std::array<float, 4> semiLine;
};

class PrimitiveDrawing : public testing::Test {
protected:
    void SetUp() override
    {
        arrows = LoadedArrows();
        ASSERT_NE(arrows, nullptr);
        ASSERT_TRUE(DrawingContext().Begin());
        glViewport(0, 0, kDrawingWidth, kDrawingHeight);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, kDrawingWidth, 0, kDrawingHeight, -500, 500);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_LIGHTING);
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        manager.SetLandmarkSize(kDrawingLandmarkSize / manager.GetLandmarkSizeFactor());
        params.m_companion = &companion;
        selections.Select(SelectionSet_Scan::SelectedSurface(), 1);
    }
    void TearDown() override
    {
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        companion.Stop();
        DrawingContext().End();
    }

    // One frame of the companion on the selections of the moment; the labels handed over are kept. The labels are
    // drawn at the frame's end, outside the drawing.
    void Frame(const std::function<void()>& draw)
    {
        companion.GetSelectionSnapshot() = selections.Snapshot();
        companion.FreeMemory();
        companion.BeginRendering(&window, nullptr, 1, 1, {}, 1, 1, false);
        draw();
        labels = companion.GetFrameStack().back().labels;
        companion.EndRendering(&window);
    }
    // The selections of the case, the primitive of that identifier selected when the case says so.
    void ShowOn(const ViewCase& c, int32_t primitive)
    {
        selections.Select(SelectionSet_MainWorkflow::Tab(), c.tab);
        selections.Select(SelectionSet_OrbelleLandmarkManager::PrimitiveClass(), c.primitiveClass);
        selections.Select(SelectionSet_Scan::SelectedSurface(), c.surface);
        selections.Select(SelectionSet_LandmarkManager::LandmarkPrimitive(), c.selected ? primitive : -1);
        selections.ViewOptions(c.options);
    }
    std::vector<FeedbackPrimitive> FrameFeedback(const std::function<void()>& draw)
    {
        std::vector<FeedbackPrimitive> emitted;
        Frame([&] { emitted = LumivaneTest::Feedback(draw, GL_3D_COLOR); });
        return emitted;
    }
    DrawnPixels FramePixels(const std::function<void()>& draw)
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        Frame(draw);
        return DrawnPixels::Read();
    }

    OrbelleDirectionArrowsSingleton* arrows = nullptr;
    LandmarkSelectionTest::Selections selections;
    SemiLandmarkFixtures::CurveScan scan;
    SemiLandmarkFixtures::CurveManager manager{&scan};
    DrawingWindow window;
    Tessarin::Corlune::RenderingCompanion companion;
    Tessarin::Corlune::LandmarkRenderParams params;
    std::vector<Tessarin::Corlune::TextToken> labels;
};

// Line segments of the colour (within 0.01 in each channel, alpha included).
inline size_t CountLinesOfColor(const std::vector<FeedbackPrimitive>& primitives, const std::array<float, 4>& rgba)
{
    size_t count = 0;
    for (const FeedbackPrimitive& p : primitives) {
        if (p.kind != GL_LINE_TOKEN || p.colors.empty())
            continue;
        bool same = true;
        for (size_t c = 0; c < 4; ++c)
            same = same && std::fabs(p.colors[0][c] - rgba[c]) < 0.01f;
        count += same ? 1 : 0;
    }
    return count;
}

inline size_t CountPolygons(const std::vector<FeedbackPrimitive>& primitives)
{
    return LumivaneTest::CountKind(primitives, GL_POLYGON_TOKEN);
}

}  // namespace PrimitiveDrawingTest
