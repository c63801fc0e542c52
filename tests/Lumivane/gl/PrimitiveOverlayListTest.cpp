// The primitive overlay list of the data source, read through the pick regions its boxes register with the view's
// companion, and the hover text box beside an entry.
#include "GLTestContext.h"
#include "Support/SampleBundle.h"
#include "Support/SourceTestWorkflow.h"

#include "Landmark/Curve.h"
#include "Landmark/Patch.h"
#include "Landmark/ScanLandmark.h"
#include "Landmark/SinglePoint.h"
#include "OrbelleSource/OrbelleSource.h"
#include "OrbelleSource/TextLines.h"

#include "Corlune/Landmark/AnglePrimitive.h"
#include "Corlune/Landmark/LandmarkIdentifiers.h"
#include "Corlune/Landmark/LengthPrimitive.h"
#include "Corlune/Landmark/PlanePrimitive.h"
#include "Corlune/RenderingCompanionManager.h"
#include "GLUI/IGL/IGLWindow.h"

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
    int32_t MakeCurve(bool missing, const std::string& name = "")
    {
        Curve curve;
        if (!name.empty())
            curve.UpdateAnnotation(name);
        curve.AppendMark(Landmark());
        curve.AppendMark(Landmark("", missing));
        return manager->AddPrimitive(curve);
    }
    int32_t MakePatch() { return manager->AddPrimitive(Patch()); }

    // The boxes of one frame of the list in a view of the size, in drawing order.
    // With a list, the primitive each box names.
    std::vector<Box2D<float>> Boxes(int width, int height, std::vector<int32_t>* primitives = nullptr)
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
                region.requests[0].GetSet() == SelectionSet_LandmarkManager::LandmarkPrimitive()) {
                boxes.push_back(region.rectangle);
                if (primitives != nullptr)
                    primitives->push_back(region.requests[0].GetItem());
            }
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
    // The pixels of the dark hover box from the column on, the leftmost of them and the rows they are in.
    struct HoverBox {
        int count = 0;
        int left = kListPixels;
        int rows = 0;
    };
    HoverBox HoverBoxPixels(int fromX = 0)
    {
        std::vector<unsigned char> pixels(size_t(kListPixels) * kListPixels * 4);
        glReadPixels(0, 0, kListPixels, kListPixels, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        HoverBox box;
        for (int row = 0; row < kListPixels; ++row) {
            const int before = box.count;
            for (int x = fromX; x < kListPixels; ++x) {
                const unsigned char* p = &pixels[(size_t(row) * kListPixels + size_t(x)) * 4];
                if (std::abs(p[0] - 64) <= 2 && p[0] == p[1] && p[1] == p[2]) {
                    ++box.count;
                    box.left = std::min(box.left, x);
                }
            }
            box.rows += box.count > before ? 1 : 0;
        }
        return box;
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

TEST_F(PrimitiveOverlayList, LengthsAnglesAndPlanesGetNoEntries)
{
    const int32_t point = Point();
    Tessarin::Corlune::LengthPrimitive length;
    length.SetMarks(Landmark(), Landmark());
    Tessarin::Corlune::AnglePrimitive angle;
    angle.SetMarks(Landmark(), Landmark(), Landmark(), Landmark());
    Tessarin::Corlune::PlanePrimitive plane;
    for (int i = 0; i < 3; ++i)
        plane.AppendMark(Landmark());
    // Between the point and the curve, so that an entry for any of them would push the curve's box down.
    for (const Tessarin::Corlune::LandmarkPrimitive* primitive :
         std::initializer_list<const Tessarin::Corlune::LandmarkPrimitive*>{&length, &angle, &plane})
        ASSERT_GE(manager->AddPrimitive(*primitive), 0);
    const int32_t curve = MakeCurve(false);
    ASSERT_EQ(manager->GetNumberOfPrimitives(), 5u);

    std::vector<int32_t> named;
    const std::vector<Box2D<float>> boxes = Boxes(800, 600, &named);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(named, (std::vector<int32_t>{point, curve}));
    ExpectBox(boxes[0], 5, 5, 18, 18);
    ExpectBox(boxes[1], 32, 5, 18, 18);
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

TEST_F(PrimitiveOverlayList, AHoveredCurveShowsItsNameAndMissingDataToTheRightOfItsBox)
{
    // The box's height tells how many lines it holds: its name, then "Missing Data".
    const struct {
        const char* name;
        bool missing;
        int lines;
    } cases[] = {{"Brow ridge", true, 2}, {"", true, 1}, {"Brow ridge", false, 1}, {"", false, 0}};
    int oneLine = 0, twoLines = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.missing ? " missing" : ""));
        manager->Clear();
        Point();
        const int32_t curve = MakeCurve(c.missing, c.name);
        workflow.SelectHover(SelectionSet_LandmarkManager::LandmarkPrimitive(), curve).IsTrue();
        const std::vector<Box2D<float>> boxes = Boxes(800, 600);
        ASSERT_EQ(boxes.size(), 2u);
        // Right of the entries (whose state colours may be as dark).
        const HoverBox box = HoverBoxPixels(int(boxes[1].GetMaxX()) + 2);
        if (c.lines == 0) {
            EXPECT_EQ(box.count, 0);
            continue;
        }
        EXPECT_GT(box.count, 50);
        // The anchor is half a box right of the entry; the frame starts 5 pixels before the text.
        EXPECT_NEAR(box.left, boxes[1].GetX() + 1.5f * boxes[1].GetWidth() - 5, 2);
        (c.lines == 2 ? twoLines : oneLine) = std::max(c.lines == 2 ? twoLines : oneLine, box.rows);
    }
    EXPECT_GT(twoLines, oneLine + 5) << "a second line";
}

TEST_F(PrimitiveOverlayList, AHoveredSinglePointWithoutNameOrMissingFlagShowsNoTextBox)
{
    const int32_t point = Point();
    workflow.SelectHover(SelectionSet_LandmarkManager::LandmarkPrimitive(), point).IsTrue();
    Boxes(800, 600);
    EXPECT_EQ(HoverBoxPixels().count, 0);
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
