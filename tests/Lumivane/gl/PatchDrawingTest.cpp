// A patch in the 3-D view: what the tab, the class filter, the selected surface and the view options let it draw,
// its boxes, labels and grid lines with the middle row and column stippled (read back as pixels), and its
// direction arrow from the bundle's pictures.
#include "PrimitiveDrawingFixture.h"

#include "Landmark/Patch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

using namespace PrimitiveDrawingTest;
using SemiLandmarkFixtures::CurveRay;
using SemiLandmarkFixtures::SamePoint;
using Tessarin::Tools::Point3D;
using Tessarin::Tools::Vector3D;

namespace {

constexpr int32_t kDrawnPatch = 7;
const std::array<float, 4> kPatchCurveLine{220.0f / 255.0f, 70.0f / 255.0f, 20.0f / 255.0f, 0.25f};

// The alpha of the first polygon (a semi-landmark's box), -1 without one.
float FirstPolygonAlpha(const std::vector<FeedbackPrimitive>& primitives)
{
    for (const FeedbackPrimitive& p : primitives)
        if (p.kind == GL_POLYGON_TOKEN && !p.colors.empty())
            return p.colors[0][3];
    return -1.0f;
}

class PatchDrawing : public PrimitiveDrawing {
protected:
    // A square of 6 landmark sizes around a landmark on surface 1 facing the viewer, its cells at pixel centres;
    // the grid computed unless asked otherwise.
    void MakePatch(int densityX, int densityY, bool withGrid = true)
    {
        const int32_t centre = manager.Add(CurveRay(128.5f, 80.5f, 0), 1);
        patch.CreateAroundLandmark(centre, manager, &scan);
        patch.SetIdentifier(kDrawnPatch);
        patch.SetDensity(densityX, densityY);
        if (withGrid) {
            SemiLandmarkFixtures::UpdateAndWait(patch, manager);
            return;
        }
        patch.UpdatePointsToCurves(manager);
        patch.ComputeArrowQuad(manager);
    }
    void Draw() { patch.Render3D(manager, params); }
    int Cells() const
    {
        const Patch::Grid grid = patch.GetGrid();
        return grid.GetWidth() * grid.GetHeight();
    }
    // The share of the pixels from one cell to the other that are yellow.
    static float YellowShare(const DrawnPixels& pixels, const Point3D<float>& from, const Point3D<float>& to)
    {
        const int steps = int(std::lround(std::max(std::fabs(to.x - from.x), std::fabs(to.y - from.y))));
        int yellow = 0;
        for (int i = 0; i <= steps; ++i) {
            const Point3D<float> p = from + (to - from) * (float(i) / float(steps));
            yellow += IsYellowPixel(pixels.At(int(std::floor(p.x)), int(std::floor(p.y)))) ? 1 : 0;
        }
        return float(yellow) / float(steps + 1);
    }

    Patch patch;
};

}  // namespace

TEST_F(PatchDrawing, TheViewOptionsChooseBoxesLabelsAndGridLines)
{
    MakePatch(1, 1);
    ASSERT_EQ(Cells(), 25);
    struct Case {
        std::set<int> options;
        size_t boxFaces;
        size_t labels;
        size_t semiLines;
    };
    // A box is six faces, each fed back as two triangles; each label has its line; the grid lines are four segments
    // in each of five rows and five columns. Labels alone draw no boxes.
    const Case cases[] = {{{107}, 0, 25, 25}, {{106}, 300, 0, 40}, {{106, 107}, 300, 25, 65}, {{}, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.options));
        selections.ViewOptions(c.options);
        const std::vector<FeedbackPrimitive> drawn = FrameFeedback([&] { Draw(); });
        EXPECT_EQ(CountPolygons(drawn), c.boxFaces);
        EXPECT_EQ(labels.size(), c.labels);
        EXPECT_EQ(CountLinesOfColor(drawn, {0, 0, 0, 1}), c.semiLines);
        EXPECT_GT(CountLinesOfColor(drawn, kPatchCurveLine), 0u) << "the six curves";
    }
}

TEST_F(PatchDrawing, TheTabTheClassAndTheSurfaceDecideWhatIsDrawn)
{
    MakePatch(1, 1);
    const ViewCase cases[] = {
        {"its surface", 0, 1, 1, {106}, false, true, true, {0, 0, 0, 1}},
        {"its surface, selected", 0, 1, 1, {106}, true, true, true, {1, 1, 0, 1}},
        {"another surface", 0, 1, 2, {106}, false, false, false, {}},
        {"another surface, shown faintly", 0, 1, 2, {106, 111}, false, false, true, {0, 0, 0, 0.25f}},
        {"another surface, selected and faint", 0, 1, 2, {106, 111}, true, false, true, {1, 1, 0, 0.25f}},
        {"the Landmarks tab with patches chosen", 4, 3, 2, {106}, false, true, true, {0, 0, 0, 1}},
        {"the Landmarks tab with single points chosen", 4, 1, 1, {106, 111}, false, false, false, {}},
        {"the Landmarks tab with curves chosen", 4, 2, 1, {106, 111}, false, false, false, {}},
    };
    std::vector<float> boxColor;
    for (const ViewCase& c : cases) {
        SCOPED_TRACE(c.what);
        ShowOn(c, kDrawnPatch);
        const std::vector<FeedbackPrimitive> drawn = FrameFeedback([&] { Draw(); });
        EXPECT_EQ(CountLinesOfColor(drawn, kPatchCurveLine) > 0, c.curveLines);
        EXPECT_EQ(CountPolygons(drawn) > 0, c.semis);
        if (!c.curveLines && !c.semis) {
            EXPECT_TRUE(drawn.empty());
        }
        if (!c.semis)
            continue;
        EXPECT_EQ(CountLinesOfColor(drawn, c.semiLine), 40u);
        EXPECT_NEAR(FirstPolygonAlpha(drawn), c.semiLine[3], 1e-3f) << "the boxes take the semi-landmarks' alpha";
        // The boxes keep the normal landmark colour, selected or not.
        const auto& face = std::find_if(drawn.begin(), drawn.end(), [](const FeedbackPrimitive& p) {
                               return p.kind == GL_POLYGON_TOKEN;
                           })->colors[0];
        if (boxColor.empty())
            boxColor = {face[0], face[1], face[2]};
        EXPECT_NEAR(face[0], boxColor[0], 1e-3f);
        EXPECT_NEAR(face[1], boxColor[1], 1e-3f);
        EXPECT_NEAR(face[2], boxColor[2], 1e-3f);
    }
}

TEST_F(PatchDrawing, TheMiddleRowAndColumnOfTheGridAreStippled)
{
    selections.ViewOptions({106});
    struct Case {
        int densityX, densityY;
        int rows, columns, middleRow, middleColumn;
    };
    for (const Case& c : {Case{3, 2, 9, 13, 4, 6}, Case{1, 1, 5, 5, 2, 2}}) {
        SCOPED_TRACE(c.rows);
        patch = Patch();
        MakePatch(c.densityX, c.densityY);
        const Patch::Grid grid = patch.GetGrid();
        ASSERT_EQ(grid.GetHeight(), c.rows);
        ASSERT_EQ(grid.GetWidth(), c.columns);
        // Yellow lines of the selected patch, drawn over the dark boxes.
        const DrawnPixels pixels =
            FramePixels([&] { patch.RenderSemis(manager, params, Tessarin::Tools::ColorRgba<float>(1, 1, 0, 1)); });
        for (int k = 0; k < c.rows; ++k) {
            const float share = YellowShare(pixels, grid.GetRow(k)[0].origin, grid.GetRow(k)[c.columns - 1].origin);
            if (k == c.middleRow) {
                EXPECT_LT(share, 0.75f) << "row " << k;
            } else {
                EXPECT_GT(share, 0.9f) << "row " << k;
            }
        }
        for (int j = 0; j < c.columns; ++j) {
            const float share = YellowShare(pixels, grid.GetRow(0)[j].origin, grid.GetRow(c.rows - 1)[j].origin);
            if (j == c.middleColumn) {
                EXPECT_LT(share, 0.75f) << "column " << j;
            } else {
                EXPECT_GT(share, 0.9f) << "column " << j;
            }
        }
    }
}

TEST_F(PatchDrawing, LabelsNameRowAndColumnAtTheEndOfTheirNormalLines)
{
    MakePatch(3, 2);
    selections.ViewOptions({107, 3});
    selections.Select(SelectionSet_LandmarkManager::LandmarkSize(), 5);
    FrameFeedback([&] { Draw(); });
    ASSERT_EQ(labels.size(), 117u);
    const Patch::Grid grid = patch.GetGrid();
    const Tessarin::Corlune::TextToken& label = labels[3 * 13 + 12];
    EXPECT_EQ(label.text, "P7.4.13");
    Vector3D<float> normal = grid.GetRow(3)[12].direction;
    normal.Normalize();
    EXPECT_TRUE(SamePoint(label.anchor, grid.GetRow(3)[12].origin + normal * (2.0f * kDrawingLandmarkSize), 1e-3f));
    EXPECT_FLOAT_EQ(label.format.pointSize, 10.0f);
    EXPECT_EQ(label.format.alignment, 9);
    EXPECT_EQ(label.mode, 3);
    EXPECT_FLOAT_EQ(label.format.textColor.green, 1.0f) << "white on a black background";
}

TEST_F(PatchDrawing, APatchWithoutAGridDrawsItsCurvesAndArrowOnly)
{
    MakePatch(1, 1, false);
    ASSERT_EQ(Cells(), 0);
    selections.ViewOptions({106, 107});
    const std::vector<FeedbackPrimitive> drawn = FrameFeedback([&] { Draw(); });
    EXPECT_GT(CountLinesOfColor(drawn, kPatchCurveLine), 0u);
    EXPECT_EQ(CountPolygons(drawn), 0u);
    EXPECT_TRUE(labels.empty());

    // The arrow lies over the patch's arrow corners, the selected picture for the selected patch.
    selections.ViewOptions({108});
    const DrawnPixels plain = FramePixels([&] { Draw(); });
    const int centreColumn = 128;
    EXPECT_GT(plain.CountInColumn(centreColumn, 0, kDrawingHeight - 1, IsPatchArrowPixel), 20);
    selections.Select(SelectionSet_LandmarkManager::LandmarkPrimitive(), kDrawnPatch);
    const DrawnPixels selected = FramePixels([&] { Draw(); });
    EXPECT_EQ(selected.CountInColumn(centreColumn, 0, kDrawingHeight - 1, IsPatchArrowPixel), 0);
    EXPECT_GT(selected.CountInColumn(centreColumn, 0, kDrawingHeight - 1, IsYellowPixel), 20);
    // Off the selected surface and off the tab the arrow is not drawn, even with option 111.
    selections.Select(SelectionSet_Scan::SelectedSurface(), 2);
    selections.ViewOptions({108, 111});
    const DrawnPixels elsewhere = FramePixels([&] { Draw(); });
    EXPECT_EQ(elsewhere.CountInColumn(centreColumn, 0, kDrawingHeight - 1, IsYellowPixel), 0);
}
