// The product's landmark drawing read back in GL's feedback mode: the markers of ScanLandmarks (cube, halo and
// arrow) and their labels, the overlay chips with their pick regions, and single points in the 3-D view.
#include <GL/glew.h>

#include "../LandmarkSelectionSupport.h"
#include "GLFeedback.h"

#include "Corlune/RenderingCompanion.h"
#include "Corlune/Text/TextureFont.h"
#include "GL/BridgeToWin32/BaseGLContextImp.h"
#include "GL/GLContext.h"
#include "GL/BridgeToWin32/PixelFormatSettings.h"
#include "Landmark/SinglePoint.h"
#include "Platform/Gdi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

using namespace StandIns;
using namespace LandmarkSelectionTest;
using LumivaneTest::Feedback;
using LumivaneTest::FeedbackPrimitive;
using Tessarin::Tools::Ray3D;

namespace {

// One pixel stands for one world unit in this fixture, so the window coordinates that feedback
// returns can be compared directly with world positions. Changing either size alters the
// projection too, since SetUp builds both the viewport and glOrtho from them.
constexpr int kMarkerWidth = 256;
constexpr int kMarkerHeight = 128;

// A library pbuffer context, made once and kept: Mesa loses memory of a context that drew when it goes.
Tessarin::UI::GLContext& MarkerContext()
{
    // The lambda runs on the first call, and later calls return the same pointer. Nothing deletes
    // it, so the context outlives the tests that share it.
    static Tessarin::UI::GLContext* context = [] {
        auto* made = new Tessarin::UI::GLContext;
        Tessarin::UI::PixelFormatSettings settings;
        settings.kind = Tessarin::UI::PixelFormatSettings::PBuffer;
        Tessarin::Tools::Vector2D<int> size(kMarkerWidth, kMarkerHeight);
        HDC screen = GetDC(nullptr);
        made->GetImp()->SetupOpenGL(nullptr, screen, nullptr, settings, size);
        ReleaseDC(nullptr, screen);
        return made;
    }();
    return *context;
}

// Smallest and largest window x and y of the vertices that pass the filter.
template <typename Keep>
std::array<float, 4> ExtentOf(const std::vector<FeedbackPrimitive>& primitives, Keep keep)
{
    // The limits start inverted, so if no vertex passes the filter the width comes out as about
    // -2e9 and a comparison fails instead of matching by chance.
    std::array<float, 4> e{1e9f, 1e9f, -1e9f, -1e9f};
    for (const FeedbackPrimitive& primitive : primitives)
        for (size_t i = 0; i < primitive.vertices.size(); ++i) {
            // The filter gets the primitive and the vertex index, so it can choose by position, as
            // the arrow test does, or by colour, as the halo test does.
            if (!keep(primitive, i))
                continue;
            e[0] = std::min(e[0], primitive.vertices[i][0]);
            e[1] = std::min(e[1], primitive.vertices[i][1]);
            e[2] = std::max(e[2], primitive.vertices[i][0]);
            e[3] = std::max(e[3], primitive.vertices[i][1]);
        }
    return e;
}

// Judges a primitive by the alpha of its first vertex. One without colours is not counted.
size_t CountWithAlpha(const std::vector<FeedbackPrimitive>& primitives, float alpha)
{
    return size_t(std::count_if(primitives.begin(), primitives.end(), [&](const FeedbackPrimitive& p) {
        return !p.colors.empty() && std::fabs(p.colors[0][3] - alpha) < 1e-3f;
    }));
}

// Each test sets selections, draws through Marker or Point3D, and checks the primitives that GL
// hands back instead of pixels. The selections reach the drawing code through a snapshot copied
// into the companion just before each draw.
class MarkerDrawing : public testing::Test {
protected:
    // Landmarks at x = 100, y = 64 in a view of one unit a pixel; the landmark radius is 10.
    static constexpr float kX = 100, kY = 64, kRadius = 10;

    void SetUp() override
    {
        ASSERT_TRUE(MarkerContext().GetImp()->BeginContext());
        glViewport(0, 0, kMarkerWidth, kMarkerHeight);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, kMarkerWidth, 0, kMarkerHeight, -500, 500);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // Feedback reports primitives after lighting and culling. With either left on here, the
        // colours could differ from those set by the drawing code, or faces turned away could be
        // missing from the counts.
        glDisable(GL_LIGHTING);
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        // The size times the manager's factor is the diameter: 2 * 10 = 20 world units, whatever
        // the factor is.
        manager.SetLandmarkSize(2 * kRadius / manager.GetLandmarkSizeFactor());
        params.m_companion = &companion;
        selections.ViewOptions({105});
        selections.Select(SelectionSet_Scan::SelectedSurface(), 1);
    }
    void TearDown() override
    {
        // GL keeps an error until it is read, and the context is shared, so reading it here
        // charges it to the test that caused it. This needs the context to be current still, hence
        // before EndContext.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        companion.Stop();
        MarkerContext().GetImp()->EndContext();
    }

    int32_t Landmark(int surface, const std::string& name = "", int32_t characteristics = 0)
    {
        // The ray points along +x, so an arrow's length reads as an x extent and its thickness as
        // a y extent.
        return AddLandmarkOnSurface(manager, Ray3D<float>({kX, kY, 0}, {2, 0, 0}), surface, name, characteristics);
    }
    std::vector<FeedbackPrimitive> Marker(int32_t landmark)
    {
        // Copied on every call, so a selection or view option changed since the last draw takes
        // effect. GL_3D_COLOR is needed because the tests read a colour for each vertex as well as
        // its position.
        companion.GetSelectionSnapshot() = selections.Snapshot();
        selections.Refresh();
        return Feedback([&] { manager.RenderLandmarkBox(*manager.GetLandmark3D(landmark), params); }, GL_3D_COLOR);
    }
    std::vector<FeedbackPrimitive> Point3D(const SinglePoint& point)
    {
        companion.GetSelectionSnapshot() = selections.Snapshot();
        return Feedback([&] { const_cast<SinglePoint&>(point).Render3D(manager, params); }, GL_3D_COLOR);
    }
    const std::vector<Tessarin::Corlune::TextToken>& Labels() const
    {
        // Labels pile up in the frame across several Marker calls, so a test must index the one it
        // has just added.
        return companion.GetFrameStack().back().labels;
    }

    Selections selections;
    StandInManager manager;
    Tessarin::Corlune::RenderingCompanion companion;
    Tessarin::Corlune::LandmarkRenderParams params;
};

}  // namespace

TEST_F(MarkerDrawing, MarkersFollowTheLandmarkOptionAndTheSelectedSurface)
{
    const int32_t onOne = Landmark(1);
    const int32_t onTwo = Landmark(2);
    // A cube has six faces, so more than six primitives asks for more than a bare box of one
    // polygon a face.
    EXPECT_GT(Marker(onOne).size(), 6u);
    EXPECT_TRUE(Marker(onTwo).empty());
    // Surface 1 stays selected, so it is the tab alone that brings out the marker on surface 2.
    selections.Select(SelectionSet_MainWorkflow::Tab(), 4);
    EXPECT_GT(Marker(onTwo).size(), 6u);
    // Without "Show Landmark Points" no marker at all, whatever the tab.
    selections.ViewOptions({3});
    EXPECT_TRUE(Marker(onOne).empty());
    EXPECT_TRUE(Marker(onTwo).empty());
    // A plain 3-D landmark is never drawn here.
    selections.ViewOptions({105});
    Tessarin::Corlune::Landmark3D plain;
    plain.AssignRay(Ray3D<float>({kX, kY, 0}, {1, 0, 0}));
    const int32_t plainId = manager.AddLandmark(plain);
    // Tab 4 is still selected and showed a marker of another surface above, so the surface filter
    // does not explain the empty result.
    EXPECT_TRUE(Marker(plainId).empty());
}

TEST_F(MarkerDrawing, AReleasedControlPointsArrowIsHalfAsLongAndThick)
{
    const int32_t pinned = Landmark(1, "", ScanLandmark::Pinned);
    const int32_t released = Landmark(1, "", ScanLandmark::Unpinned);
    // The cube reaches half a radius from the centre; the arrow starts a radius out.
    auto arrow = [&](int32_t landmark) {
        // The cube's right side is at x = 105 and the arrow starts at 110, so a limit of 109.99
        // leaves only the arrow, with a little slack for rounding.
        return ExtentOf(Marker(landmark), [](const FeedbackPrimitive& p, size_t i) {
            return p.vertices[i][0] >= kX + kRadius - 0.01f;
        });
    };
    const std::array<float, 4> full = arrow(pinned);
    const std::array<float, 4> half = arrow(released);
    EXPECT_NEAR(full[0], kX + kRadius, 0.01f);
    EXPECT_NEAR(half[0], kX + kRadius, 0.01f);
    // The pinned arrow runs from 110 to 190 and is 10 high; the released one runs from 110 to 150
    // and is 5 high. Both end inside the 256-wide view, so clipping does not shorten them.
    EXPECT_NEAR(full[2] - full[0], 8 * kRadius, 0.01f);
    EXPECT_NEAR(half[2] - half[0], 4 * kRadius, 0.01f);
    EXPECT_NEAR(full[3] - full[1], 2 * 0.5f * kRadius, 0.01f);
    EXPECT_NEAR(half[3] - half[1], 2 * 0.25f * kRadius, 0.01f);
}

TEST_F(MarkerDrawing, TheSelectedLandmarkHasOneYellowHaloOfItsRadiusAndTheFirstFrameDrawsAsTheLaterOnes)
{
    const int32_t id = Landmark(1);
    selections.Select(SelectionSet_LandmarkManager::Landmark(), id);
    // Two draws with nothing changed between them: anything the first one builds or leaves behind
    // in GL state would show as a difference in the vertices.
    const std::vector<FeedbackPrimitive> first = Marker(id);
    const std::vector<FeedbackPrimitive> later = Marker(id);
    ASSERT_EQ(first.size(), later.size());
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(first[i].vertices, later[i].vertices) << i;
    // The halo is told apart by its alpha of 0.5 alone, so another part of the marker drawn with
    // that alpha would be measured with it.
    auto halo = [](const FeedbackPrimitive& p, size_t) { return std::fabs(p.colors[0][3] - 0.5f) < 1e-3f; };
    ASSERT_GT(CountWithAlpha(first, 0.5f), 0u);
    for (const FeedbackPrimitive& p : first) {
        if (halo(p, 0)) {
            EXPECT_GT(p.colors[0][0], p.colors[0][2]);
        }
    }
    const std::array<float, 4> e = ExtentOf(first, halo);
    EXPECT_NEAR(e[2] - e[0], 2 * kRadius, 0.5f);
    EXPECT_NEAR((e[0] + e[2]) / 2, kX, 0.5f);
    selections.Select(SelectionSet_LandmarkManager::Landmark(), -1);
    EXPECT_EQ(CountWithAlpha(Marker(id), 0.5f), 0u);
}

TEST_F(MarkerDrawing, LabelsNameTheLandmarkAsDataInTheBackgroundsContrastColour)
{
    const int32_t unnamed = Landmark(1);
    // The percent signs must come out unchanged; text passed on as a printf format would read them
    // as conversions.
    const int32_t named = Landmark(1, "tip %s %n");
    Marker(unnamed);
    EXPECT_TRUE(Labels().empty());
    selections.Select(SelectionSet_MainWorkflow::Tab(), 4);
    // The anchor expected below still counts with a radius of 10, so this selection must not
    // resize the marker.
    selections.Select(SelectionSet_LandmarkManager::LandmarkSize(), 5);
    Marker(unnamed);
    ASSERT_EQ(Labels().size(), 1u);
    EXPECT_EQ(Labels()[0].text, std::to_string(unnamed));
    EXPECT_FLOAT_EQ(Labels()[0].format.pointSize, 10.0f);
    EXPECT_EQ(Labels()[0].format.alignment, 9);
    EXPECT_EQ(Labels()[0].mode, 3);
    EXPECT_FLOAT_EQ(Labels()[0].format.textColor.red, 0.0f);
    // Anchored past the arrow: the arrow's start and length, then two landmark sizes.
    EXPECT_NEAR(Labels()[0].anchor.x, kX + kRadius * 8 + 2 * 2 * kRadius, 1e-3f);

    selections.Select(SelectionSet_MainWorkflow::Tab(), 0);
    selections.ViewOptions({105, 3});
    Marker(named);
    // The first label is still in the frame, so the new one is at index 1.
    ASSERT_EQ(Labels().size(), 2u);
    EXPECT_EQ(Labels()[1].text, std::to_string(named) + " tip %s %n");
    EXPECT_FLOAT_EQ(Labels()[1].format.textColor.red, 1.0f);
    EXPECT_FLOAT_EQ(Labels()[1].format.backgroundColor.alpha, 0.0f);
}

TEST_F(MarkerDrawing, ChipsRegisterTheirPickRegionsEvenWhenTheirBoxIsEmpty)
{
    const int32_t a = Landmark(1), b = Landmark(1);
    const int32_t curve = manager.AddPrimitive(StandInCurve({a, b}));
    Tessarin::Corlune::TextureFont font;
    auto snapshot = selections.Snapshot();
    // The arguments are x, y, width and height, so this box has no width.
    const Tessarin::Tools::Box2D<float> flat(10, 10, 0, 20);
    const auto drawn = Feedback([&] {
        manager.RenderLandmarkChip(snapshot, companion, "", flat, *manager.GetLandmark(a), font, {});
        manager.RenderPrimitiveChip(snapshot, companion, "", flat, *manager.GetPrimitive(curve), font, {}, true,
                                    {a, b});
    });
    EXPECT_TRUE(drawn.empty());
    const auto& regions = companion.GetPickRegions();
    ASSERT_EQ(regions.size(), 2u);
    EXPECT_EQ(regions[0].flags, 13);
    EXPECT_EQ(regions[0].subgroup, 1);
    ASSERT_EQ(regions[0].requests.size(), 1u);
    EXPECT_EQ(regions[0].requests[0].GetSet(), SelectionSet_LandmarkManager::Landmark());
    EXPECT_EQ(regions[0].requests[0].GetItem(), a);
    EXPECT_EQ(regions[0].requests[0].GetMode(), 1);
    // The curve comes first, then the landmarks of the list in the order given.
    ASSERT_EQ(regions[1].requests.size(), 3u);
    EXPECT_EQ(regions[1].requests[0].GetSet(), SelectionSet_LandmarkManager::LandmarkPrimitive());
    EXPECT_EQ(regions[1].requests[0].GetItem(), curve);
    EXPECT_EQ(regions[1].requests[1].GetItem(), a);
    EXPECT_EQ(regions[1].requests[2].GetItem(), b);

    // A box with room draws its oval.
    const auto oval = Feedback([&] {
        manager.RenderPrimitiveChip(snapshot, companion, "", Tessarin::Tools::Box2D<float>(10, 10, 40, 20),
                                    *manager.GetPrimitive(curve), font, {}, true, {a, b});
    });
    EXPECT_GT(oval.size(), 100u);
    const std::array<float, 4> e = ExtentOf(oval, [](const FeedbackPrimitive&, size_t) { return true; });
    // The oval overhangs each end of the box by 0.096 of its height: 20 * 0.096 = 1.92, so it
    // spans 8.08 to 51.92.
    EXPECT_NEAR(e[0], 10 - 20 * 0.096f, 0.05f);
    EXPECT_NEAR(e[2], 50 + 20 * 0.096f, 0.05f);
}

TEST_F(MarkerDrawing, SinglePointsDrawTheirSphereOnTheirSurfaceFaintElsewhereAndRingedWhenSelected)
{
    const int32_t landmark = Landmark(1);
    SinglePoint point;
    point.SetIdentifier(30);
    // A point without a mark has no position and draws nothing.
    EXPECT_TRUE(Point3D(point).empty());
    point.SetMark(0, landmark);

    const auto plain = Point3D(point);
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(CountWithAlpha(plain, 1.0f), plain.size());
    const std::array<float, 4> e = ExtentOf(plain, [](const FeedbackPrimitive&, size_t) { return true; });
    // Ten slices reach cos(18 degrees) of the radius across.
    EXPECT_NEAR(e[2] - e[0], 2 * kRadius * 0.951f, 0.05f);

    selections.Select(SelectionSet_LandmarkManager::LandmarkPrimitive(), 30);
    const auto selected = Point3D(point);
    // Selection adds a second shape with as many primitives as the sphere, at alpha 0.4 and twice
    // as wide: about 38.04 against 19.02.
    EXPECT_EQ(selected.size(), 2 * plain.size());
    EXPECT_EQ(CountWithAlpha(selected, 0.4f), plain.size());
    const std::array<float, 4> ring = ExtentOf(selected, [](const FeedbackPrimitive&, size_t) { return true; });
    EXPECT_NEAR((ring[2] - ring[0]) / (e[2] - e[0]), 2.0f, 1e-3f);
    selections.Select(SelectionSet_LandmarkManager::LandmarkPrimitive(), -1);

    // On the "Landmarks" tab only while single points are the chosen class.
    selections.Select(SelectionSet_MainWorkflow::Tab(), 4);
    selections.Select(SelectionSet_OrbelleLandmarkManager::PrimitiveClass(), 2);
    EXPECT_TRUE(Point3D(point).empty());
    // Leaving tab 4 lifts the class filter, which would otherwise hide the point in the checks
    // that follow.
    selections.Select(SelectionSet_MainWorkflow::Tab(), 0);

    selections.Select(SelectionSet_Scan::SelectedSurface(), 2);
    EXPECT_TRUE(Point3D(point).empty());
    selections.ViewOptions({105, 111});
    const auto faint = Point3D(point);
    // The point was deselected above; otherwise its ring would add to the primitives drawn here.
    EXPECT_EQ(CountWithAlpha(faint, 0.25f), plain.size());

    // The point still holds the deleted landmark's number, so both render methods must cope with a
    // mark that no longer resolves.
    manager.DeleteLandmark(landmark);
    EXPECT_TRUE(Point3D(point).empty());
    // Render2D is called without the Point3D helper, so the snapshot has to be copied by hand.
    companion.GetSelectionSnapshot() = selections.Snapshot();
    EXPECT_TRUE(Feedback([&] { point.Render2D(manager, params); }).empty());
}
