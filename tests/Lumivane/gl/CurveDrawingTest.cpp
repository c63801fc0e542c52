// A curve in the 3-D view: its direction arrows read back as pixels from the bundle's pictures, what the tab, the
// class filter, the selected surface and the view options let it draw, and its numbered semi-landmark labels.
#include "PrimitiveDrawingFixture.h"

#include "Landmark/Curve.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>

using namespace PrimitiveDrawingTest;
using SemiLandmarkFixtures::CurveRay;
using SemiLandmarkFixtures::SamePoint;

namespace {

constexpr int32_t kDrawnCurve = 30;
const std::array<float, 4> kCurveLine{220.0f / 255.0f, 70.0f / 255.0f, 20.0f / 255.0f, 0.25f};

// The runs of columns that hold arrow pixels between rows 50 and 120, as (first, last) column.
template <typename Test>
std::vector<std::pair<int, int>> ArrowRuns(const DrawnPixels& pixels, Test test)
{
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < kDrawingWidth; ++x) {
        if (pixels.CountInColumn(x, 50, 120, test) == 0)
            continue;
        if (!runs.empty() && runs.back().second == x - 1)
            runs.back().second = x;
        else
            runs.emplace_back(x, x);
    }
    return runs;
}

// Where an arrow's head is, from the middle of its run: its widest column lies ahead of the middle.
template <typename Test>
int HeadSide(const DrawnPixels& pixels, const std::pair<int, int>& run, Test test)
{
    int widest = run.first, width = 0;
    for (int x = run.first; x <= run.second; ++x) {
        const int w = pixels.CountInColumn(x, 50, 120, test);
        if (w > width)
            widest = x, width = w;
    }
    return 2 * widest > run.first + run.second ? 1 : -1;
}

class CurveDrawing : public PrimitiveDrawing {
protected:
    // A curve of landmarks on surface 1 along y = 40, facing +y, at the x given; its semi-landmarks computed.
    void MakeCurve(const std::vector<float>& xs)
    {
        curve = std::make_unique<Curve>();
        for (float x : xs)
            curve->AppendMark(manager.Add(CurveRay(x, 40, 0, 0, 1, 0), 1));
        curve->SetIdentifier(kDrawnCurve);
        SemiLandmarkFixtures::UpdateAndWait(*curve, manager);
    }
    void Draw() { curve->Render3D(manager, params); }

    std::unique_ptr<Curve> curve;
};

}  // namespace

TEST_F(CurveDrawing, OneArrowPerGapPointsAlongTheCurveAndTurnsWithFlip)
{
    selections.ViewOptions({108});
    struct Case {
        std::vector<float> xs;
        size_t arrows;
    };
    for (const Case& c : {Case{{28, 228}, 1}, Case{{28, 128, 228}, 2}}) {
        SCOPED_TRACE(c.arrows);
        MakeCurve(c.xs);
        DrawnPixels pixels = FramePixels([&] { Draw(); });
        std::vector<std::pair<int, int>> runs = ArrowRuns(pixels, IsCurveArrowPixel);
        ASSERT_EQ(runs.size(), c.arrows);
        // Each spans about 70% of its gap, centred on the gap's middle, and above the curve.
        const float gap = (c.xs.back() - c.xs.front()) / float(c.arrows);
        for (size_t i = 0; i < runs.size(); ++i) {
            const float middle = c.xs.front() + gap * (float(i) + 0.5f);
            EXPECT_NEAR(runs[i].second - runs[i].first, 0.7f * gap * 121.0f / 128.0f, 3.0f);
            EXPECT_NEAR(0.5f * float(runs[i].first + runs[i].second), middle, 3.0f);
            EXPECT_EQ(HeadSide(pixels, runs[i], IsCurveArrowPixel), 1) << "towards the last mark";
            EXPECT_EQ(pixels.CountInColumn(int(middle), 0, 40 + int(0.15f * gap) - 2, IsCurveArrowPixel), 0);
        }

        curve->Flip();
        pixels = FramePixels([&] { Draw(); });
        runs = ArrowRuns(pixels, IsCurveArrowPixel);
        ASSERT_EQ(runs.size(), c.arrows);
        for (const auto& run : runs)
            EXPECT_EQ(HeadSide(pixels, run, IsCurveArrowPixel), -1) << "towards the first mark after a flip";
        curve->Flip();
    }

    // The selected curve's arrows are the selected picture, its others are not drawn.
    selections.Select(SelectionSet_LandmarkManager::LandmarkPrimitive(), kDrawnCurve);
    const DrawnPixels selected = FramePixels([&] { Draw(); });
    EXPECT_EQ(ArrowRuns(selected, IsYellowPixel).size(), 2u);
    EXPECT_TRUE(ArrowRuns(selected, IsCurveArrowPixel).empty());
    // Without the option no arrow at all.
    selections.ViewOptions({});
    EXPECT_TRUE(ArrowRuns(FramePixels([&] { Draw(); }), IsYellowPixel).empty());
}

TEST_F(CurveDrawing, TheTabTheClassAndTheSurfaceDecideWhatIsDrawn)
{
    MakeCurve({28, 128, 228});
    const ViewCase cases[] = {
        {"its surface", 0, 1, 1, {106}, false, true, true, {0, 0, 0, 1}},
        {"its surface, selected", 0, 1, 1, {106}, true, true, true, {1, 1, 0, 1}},
        {"its surface, no semi-landmark option", 0, 1, 1, {}, false, true, false, {}},
        {"another surface", 0, 1, 2, {106}, false, false, false, {}},
        {"another surface, shown faintly", 0, 1, 2, {106, 111}, false, false, true, {0, 0, 0, 0.25f}},
        {"the Landmarks tab with curves chosen", 4, 2, 2, {106}, false, true, true, {0, 0, 0, 1}},
        {"the Landmarks tab with single points chosen", 4, 1, 1, {106, 111}, false, false, false, {}},
        {"the Landmarks tab with patches chosen", 4, 3, 1, {106, 111}, false, false, false, {}},
    };
    for (const ViewCase& c : cases) {
        SCOPED_TRACE(c.what);
        ShowOn(c, kDrawnCurve);
        const std::vector<FeedbackPrimitive> drawn = FrameFeedback([&] { Draw(); });
        EXPECT_EQ(CountLinesOfColor(drawn, kCurveLine) > 0, c.curveLines);
        EXPECT_EQ(CountPolygons(drawn) > 0, c.semis) << "the semi-landmarks' boxes";
        if (c.semis) {
            EXPECT_EQ(CountLinesOfColor(drawn, c.semiLine), 6u) << "one strip through the seven semi-landmarks";
        }
        if (!c.curveLines && !c.semis) {
            EXPECT_TRUE(drawn.empty());
        }
    }
}

TEST_F(CurveDrawing, LabelsNumberTheSemiLandmarksFromTheCurvesStartAndRunBackAfterAFlip)
{
    MakeCurve({28, 128, 228});
    selections.ViewOptions({107});
    selections.Select(SelectionSet_LandmarkManager::LandmarkSize(), 5);
    // Label lines reach two semi-landmark sizes (0.75 radius) out along the normal.
    const float reach = 2.0f * 0.75f * manager.GetLandmarkRadius();
    const std::vector<FeedbackPrimitive> drawn = FrameFeedback([&] { Draw(); });
    ASSERT_EQ(labels.size(), 7u);
    EXPECT_EQ(CountLinesOfColor(drawn, {0, 0, 0, 1}), 7u) << "one line to each label, no strip without 106";
    for (size_t i = 0; i < labels.size(); ++i) {
        EXPECT_EQ(labels[i].text, "C30." + std::to_string(i + 1));
        EXPECT_TRUE(SamePoint(labels[i].anchor, {28.0f + 100.0f * float(i) / 3.0f, 40 + reach, 0}, 1e-3f)) << i;
    }
    EXPECT_FLOAT_EQ(labels[0].format.pointSize, 10.0f);
    EXPECT_EQ(labels[0].format.alignment, 9);
    EXPECT_EQ(labels[0].mode, 3);
    EXPECT_FLOAT_EQ(labels[0].format.textColor.red, 0.0f);

    curve->Flip();
    selections.ViewOptions({107, 3});
    FrameFeedback([&] { Draw(); });
    ASSERT_EQ(labels.size(), 7u);
    EXPECT_EQ(labels[0].text, "C30.1");
    EXPECT_TRUE(SamePoint(labels[0].anchor, {228, 40 + reach, 0}, 1e-3f)) << "numbered from the other end";
    EXPECT_FLOAT_EQ(labels[0].format.textColor.red, 1.0f) << "white on a black background";
    EXPECT_FLOAT_EQ(labels[0].format.backgroundColor.alpha, 0.0f);
}

TEST_F(CurveDrawing, TheArrowPicturesAreLoadedOnce)
{
    EXPECT_EQ(arrows->GetNumberOfImageLoads(), 4);
    for (bool selected : {false, true}) {
        EXPECT_TRUE(arrows->GetCurveArrow(selected).HasData());
        EXPECT_TRUE(arrows->GetPatchArrow(selected).HasData());
    }
    EXPECT_EQ(OrbelleDirectionArrowsSingleton::Get(), arrows);
    arrows->OnCreate();
    EXPECT_EQ(arrows->GetNumberOfImageLoads(), 4) << "renderers that hold their picture load nothing";
}
