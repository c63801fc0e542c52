// The primitive overlay list of the data source, read through the pick regions its boxes register with the view's
// companion, and the hover text box beside an entry.
#include "GLTestContext.h"
#include "Support/SampleBundle.h"
#include "Support/SourceTestWorkflow.h"

#include "Landmark/Curve.h"
#include "Landmark/Patch.h"
#include "Landmark/ScanLandmark.h"
#include "Landmark/SinglePoint.h"
#include "OrbelleSource.h"
#include "TextLines.h"

#include "Corlune/LandmarkIdentifiers.h"
#include "Corlune/RenderingCompanionManager.h"
#include "UI/IGLWindow.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

using Tessarin::Tools::Box2D;
using Tessarin::Tools::Vector2D;

namespace {

constexpr int kListPixels = 200;

// A view of any client size without a platform window.
class ListView : public Tessarin::UI::IGLWindow {
public:
    Rectangle GetClientRectangle() override { return client; }
    Rectangle client{0, 0, 800, 600};
};

class PrimitiveOverlayList : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(application.opened);
        static GLTest::TestContext* context = GLTest::TestContext::OnPBuffer(kListPixels, kListPixels).release();
        m_context = context;
        ASSERT_TRUE(m_context->Begin());
        GLTest::SetWindowPixelView(kListPixels, kListPixels);
        ASSERT_EQ(workflow.OpenSpecimen(source, files.MeshFile("skull.stl", 2, 2, 2)), 0);
        workflow.WithSelectedScan(source, [&](Scan& scan) { manager = scan.GetOrbelleLandmarkManager(); });
        ASSERT_NE(manager, nullptr);
        view.SetWorkflow(&workflow);
    }
    void TearDown() override
    {
        view.SetWorkflow(nullptr);
        m_context->End();
    }

    int32_t Landmark(const std::string& name = "", bool missing = false)
    {
        ScanLandmark landmark;
        if (!name.empty())
            landmark.SetName(name);
        landmark.SetMissing(missing);
        return manager->AddLandmark(landmark);
    }
    int32_t Point(const std::string& name = "", bool missing = false)
    {
        SinglePoint point;
        point.SetMark(0, Landmark(name, missing));
        return manager->AddPrimitive(point);
    }
    int32_t MakeCurve(bool missing)
    {
        Curve curve;
        curve.AppendMark(Landmark());
        curve.AppendMark(Landmark("", missing));
        return manager->AddPrimitive(curve);
    }
    int32_t MakePatch() { return manager->AddPrimitive(Patch()); }

    // The boxes of one frame of the list in a view of the size, in drawing order.
    std::vector<Box2D<float>> Boxes(int width, int height)
    {
        view.client = Tessarin::UI::IWindow::Rectangle(0, 0, width, height);
        glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        std::vector<Box2D<float>> boxes;
        Tessarin::Corlune::RenderingCompanionManager frame(&view);
        // The companion keeps the regions of earlier passes until the window frees them.
        const auto& regions = view.GetRenderingCompanion().GetPickRegions();
        const size_t earlier = regions.size();
        source.RenderOverlayPrimitives3D(&view, view.GetRenderingCompanion());
        for (const auto& region : std::vector(regions.begin() + long(earlier), regions.end()))
            if (!region.requests.empty() &&
                region.requests[0].GetSet() == SelectionSet_LandmarkManager::LandmarkPrimitive())
                boxes.push_back(region.rectangle);
        glFinish();
        return boxes;
    }
    static void ExpectBox(const Box2D<float>& box, float x, float y, float width, float height)
    {
        EXPECT_NEAR(box.GetX(), x, 1e-3f);
        EXPECT_NEAR(box.GetY(), y, 1e-3f);
        EXPECT_NEAR(box.GetWidth(), width, 1e-3f);
        EXPECT_NEAR(box.GetHeight(), height, 1e-3f);
    }
    // The pixels of the dark hover box from the column on, and the leftmost of them.
    std::pair<int, int> HoverBoxPixels(int fromX = 0)
    {
        std::vector<unsigned char> pixels(size_t(kListPixels) * kListPixels * 4);
        glReadPixels(0, 0, kListPixels, kListPixels, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        int count = 0, left = kListPixels;
        for (int row = 0; row < kListPixels; ++row)
            for (int x = fromX; x < kListPixels; ++x) {
                const unsigned char* p = &pixels[(size_t(row) * kListPixels + size_t(x)) * 4];
                if (std::abs(p[0] - 64) <= 2 && p[0] == p[1] && p[1] == p[2]) {
                    ++count;
                    left = std::min(left, x);
                }
            }
        return {count, left};
    }

    LumivaneTest::SampleBundleApplication application;
    GLTest::TestContext* m_context = nullptr;
    LumivaneTest::SpecimenFiles files;
    LumivaneTest::SourceTestWorkflow workflow;
    OrbelleSource source;
    OrbelleLandmarkManager* manager = nullptr;
    ListView view;
};

}  // namespace

TEST_F(PrimitiveOverlayList, GroupsFillColumnsFromTheTopLeftWithWiderPatches)
{
    for (int i = 0; i < 3; ++i)
        Point();
    MakeCurve(false);
    MakeCurve(false);
    MakePatch();
    const std::vector<Box2D<float>> boxes = Boxes(800, 600);
    ASSERT_EQ(boxes.size(), 6u);
    // Size 18, a step of 27: the single points, then the curves in the next column, then the patches.
    ExpectBox(boxes[0], 5, 5, 18, 18);
    ExpectBox(boxes[1], 5, 32, 18, 18);
    ExpectBox(boxes[2], 5, 59, 18, 18);
    ExpectBox(boxes[3], 32, 5, 18, 18);
    ExpectBox(boxes[4], 32, 32, 18, 18);
    ExpectBox(boxes[5], 59, 5, 27, 18);

    const std::vector<Box2D<float>> small = Boxes(100, 100);
    ExpectBox(small[0], 5, 5, 3, 3);
    const std::vector<Box2D<float>> large = Boxes(1000, 1000);
    ExpectBox(large[0], 5, 5, 30, 30);
}

TEST_F(PrimitiveOverlayList, WithoutCurvesThePatchesTakeTheNextColumn)
{
    for (int i = 0; i < 3; ++i)
        Point();
    MakePatch();
    const std::vector<Box2D<float>> boxes = Boxes(800, 600);
    ASSERT_EQ(boxes.size(), 4u);
    ExpectBox(boxes[3], 32, 5, 27, 18);
}

TEST_F(PrimitiveOverlayList, AColumnWrapsBeforeItsBoxesPassTheHeightLessFive)
{
    for (int i = 0; i < 21; ++i)
        Point();
    // Size 3 and a step of 4.5 in a view 100 high: the 20th box ends at 93.5 + 0.5, the 21st would reach 98.
    const std::vector<Box2D<float>> boxes = Boxes(1000, 100);
    ASSERT_EQ(boxes.size(), 21u);
    ExpectBox(boxes[19], 5, 5 + 19 * 4.5f, 3, 3);
    ExpectBox(boxes[20], 9.5f, 5, 3, 3);
}

TEST_F(PrimitiveOverlayList, NothingWhileBusyOrInAViewWithoutRoom)
{
    Point();
    {
        OrbelleSource::BusyScope busy(source);
        EXPECT_TRUE(Boxes(800, 600).empty());
    }
    EXPECT_TRUE(Boxes(0, 600).empty());
    EXPECT_EQ(Boxes(800, 600).size(), 1u);
}

TEST(PrimitiveOverlayListSizes, TheTypeShrinksForLongerIdsAndStaysWithinEightAndEighteenPoints)
{
    EXPECT_FLOAT_EQ(OrbelleSource::GetOverlayBasePointSize(18), 12);
    EXPECT_FLOAT_EQ(OrbelleSource::GetOverlayBasePointSize(3), 8);
    EXPECT_FLOAT_EQ(OrbelleSource::GetOverlayBasePointSize(30), 18);
    const struct {
        int32_t id;
        float share;
    } labels[] = {{7, 1.0f}, {9, 1.0f}, {10, 0.8f}, {42, 0.8f}, {99, 0.8f}, {100, 0.6f}, {123, 0.6f}, {999, 0.6f},
                  {1000, 0.4f}, {1234, 0.4f}};
    for (const auto& label : labels)
        EXPECT_FLOAT_EQ(OrbelleSource::GetOverlayLabelPointSize(label.id, 10), 10 * label.share) << label.id;
}

TEST_F(PrimitiveOverlayList, AHoveredCurveWithAMissingLandmarkShowsItsTextBoxToTheRight)
{
    Point();
    const int32_t curve = MakeCurve(true);
    workflow.SelectHover(SelectionSet_LandmarkManager::LandmarkPrimitive(), curve).IsTrue();
    const std::vector<Box2D<float>> boxes = Boxes(800, 600);
    ASSERT_EQ(boxes.size(), 2u);
    // Right of the entries (whose state colours may be as dark).
    const auto [count, left] = HoverBoxPixels(int(boxes[1].GetMaxX()) + 2);
    EXPECT_GT(count, 50) << "the box of \"Missing Data\"";
    // The anchor is half a box right of the entry; the frame starts 5 pixels before the text.
    EXPECT_NEAR(left, boxes[1].GetX() + 1.5f * boxes[1].GetWidth() - 5, 2);
}

TEST_F(PrimitiveOverlayList, AHoveredSinglePointWithoutNameOrMissingFlagShowsNoTextBox)
{
    const int32_t point = Point();
    workflow.SelectHover(SelectionSet_LandmarkManager::LandmarkPrimitive(), point).IsTrue();
    Boxes(800, 600);
    EXPECT_EQ(HoverBoxPixels().first, 0);
}

TEST(TextListBoxPlacement, TheBoxIsCentredOnTheAnchorAndKeptInsideTheRegion)
{
    const Box2D<float> region(5, 5, 795, 595);
    const struct {
        float anchorY;
        bool right;
        float x, y;
    } cases[] = {
        {300, true, 100, 290},      // centred: two lines of 10
        {300, false, 60, 290},      // ending at the anchor
        {8, true, 100, 10},         // would start above the region: 5 below its top
        {595, true, 100, 600 - 20 - 5},  // would reach the far edge: ends 5 before it
    };
    for (const auto& c : cases) {
        const Box2D<float> box = TextLines::PlaceTextBox(40, 10, 2, Vector2D<float>(100, c.anchorY), region, c.right);
        EXPECT_FLOAT_EQ(box.GetX(), c.x) << c.anchorY;
        EXPECT_FLOAT_EQ(box.GetY(), c.y) << c.anchorY;
        EXPECT_FLOAT_EQ(box.GetHeight(), 20);
    }
}
