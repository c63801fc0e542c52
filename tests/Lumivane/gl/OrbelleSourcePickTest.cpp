// The data source's picks and layers with a GL context current, as the views call them inside a frame.
#include "GLFeedback.h"
#include "GLObjectTestKit.h"
#include "GLTestContext.h"
#include "Support/SourceTestWorkflow.h"

#include "Corlune/RenderingCompanion.h"
#include "OrbelleSource/OrbelleSource.h"
#include "GLUI/IGL/PickRecord3D.h"
#include "UI/PickResults.h"
#include "Workflow/SelectionContextSnapshot.h"

#include <gtest/gtest.h>

using Tessarin::Tools::Point3D;
using Tessarin::Tools::Vector3D;

namespace {

class OrbelleSourceInFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Created once and released from its owner, so the tests of this suite share one context
        // that is not destroyed between them.
        static GLTest::TestContext* context = GLTest::TestContext::OnPBuffer(32, 32).release();
        m_context = context;
        ASSERT_TRUE(m_context->Begin());
        GLTest::SetOrthographicView(32, 4, 20);
        // The triangle (0,0,0) (2,2,0) (0,2,2) lies in the plane z = y - x.
        ASSERT_EQ(workflow.OpenSpecimen(source, files.MeshFile("skull.stl", 2, 2, 2)), 0);
        // Without a surface the tests that expect nothing to be picked or drawn would pass for the
        // wrong reason.
        ASSERT_TRUE(source.HasSurface(workflow));
    }
    void TearDown() override { m_context->End(); }

    // The ray starts at z = 10 and runs straight down, so a hit at height z lies at distance 10 -
    // z.
    static Tessarin::UI::PickRecord3D FrameDownwardPick(float x, float y)
    {
        Tessarin::UI::PickRecord3D record;
        record.ray = Tessarin::Tools::Ray3D<float>(Point3D<float>(x, y, 10), Vector3D<float>(0, 0, -1));
        return record;
    }

    GLTest::TestContext* m_context = nullptr;
    LumivaneTest::SourceTestWorkflow workflow;
    OrbelleSource source;
    LumivaneTest::SpecimenFiles files;
};

}  // namespace

TEST_F(OrbelleSourceInFrame, AMainPickHitsTheSurfaceFacingTheViewerOnlyWithLandmarkPointsShown)
{
    Tessarin::UI::PickResults results;
    // Seen from above the triangle covers the half of the square where y > x, so this ray meets it
    // at z = 1.5 - 0.5 = 1, a distance of 9. It is the option alone that keeps the first pick
    // empty.
    source.Pick_Main(workflow, FrameDownwardPick(0.5f, 1.5f), results);
    EXPECT_TRUE(results.GetHits().empty());

    ASSERT_TRUE(workflow.Select(SelectionSet_ViewOptions::ViewOptions(), 105, false).IsTrue());
    source.Pick_Main(workflow, FrameDownwardPick(0.5f, 1.5f), results);
    ASSERT_EQ(results.GetHits().size(), 1u);
    const Tessarin::UI::PickInfo& hit = results.GetHits()[0];
    EXPECT_NEAR(hit.point.z, 1.0f, 1e-5f);
    EXPECT_NEAR(hit.distance, 9.0f, 1e-4f);
    EXPECT_GT(hit.normal.z, 0.0f) << "turned towards the viewer, who looks down -z";
    EXPECT_FALSE(source.IsBusy());

    // The earlier hit has to go first, or the emptiness check below would count it. The next ray
    // has y < x and so passes beside the triangle.
    results.Clear();
    source.Pick_Main(workflow, FrameDownwardPick(1.5f, 0.5f), results);
    EXPECT_TRUE(results.GetHits().empty()) << "beside the triangle";
}

TEST_F(OrbelleSourceInFrame, LayersDrawNothingWithoutAScanOrWhileBusy)
{
    GLObjectTest::CountingSurface window;
    Tessarin::Corlune::RenderingCompanion companion;
    auto drawAll = [&] {
        // Taken anew on each call, because a snapshot kept from the busy case would not show that
        // the scan was deselected since.
        companion.GetSelectionSnapshot() = Tessarin::Workflow::SelectionContextSnapshot(&workflow);
        source.RenderSurface(&window, &companion);
        source.RenderSurfaceSlice(&window, &companion);
        source.RenderSurface(workflow, &window, 0);
        source.Render3D(&companion);
    };
    {
        // The scope ends before the scan is deselected, so each of the two reasons for drawing
        // nothing is tested by itself.
        OrbelleSource::BusyScope busy(source);
        EXPECT_TRUE(LumivaneTest::Feedback(drawAll).empty()) << "busy";
    }
    workflow.SelectScan(-1);
    EXPECT_TRUE(LumivaneTest::Feedback(drawAll).empty()) << "no scan";
    // A layer that gives up early must still pop the attributes it pushed; a depth above 0 would
    // show a push left behind.
    GLint depth = 0;
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 0);
}
