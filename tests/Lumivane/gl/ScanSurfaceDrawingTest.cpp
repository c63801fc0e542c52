// Drawing a scan's selected surface: nothing without a selection, its colour with the alpha of the opacity
// option, and the intersection polylines of a slice plane in red.
#include "GLFeedback.h"
#include "GLObjectTestKit.h"
#include "GLTestContext.h"

#include "Corlune/RenderingCompanion.h"
#include "Scan/Scan.h"
#include "Identifiers/ViewOptionsIdentifiers.h"
#include "Workflow/SelectionContext.h"

#include <gtest/gtest.h>

using Tessarin::Tools::TriangleMesh;

namespace {

// The square -0.5..0.5 in the plane z = 0.
TriangleMesh* DrawnSquare()
{
    // The caller gets a raw pointer to a heap mesh; the fixture passes it on into a surface's mesh
    // list.
    auto* mesh = new TriangleMesh();
    const int a = mesh->AddVertex(-0.5f, -0.5f, 0, false);
    const int b = mesh->AddVertex(0.5f, -0.5f, 0, false);
    const int c = mesh->AddVertex(0.5f, 0.5f, 0, false);
    const int d = mesh->AddVertex(-0.5f, 0.5f, 0, false);
    // Both triangles share the diagonal a-c and run counterclockwise seen from +z, so drawing the
    // square yields exactly two polygons. The selection test relies on that number.
    mesh->AddTriangle(a, b, c, false);
    mesh->AddTriangle(a, c, d, false);
    mesh->PerformWork(TriangleMesh::kAllWork, nullptr);
    return mesh;
}

// Opens the scan's protected intersection store, so a test can plant a polyline for one plane
// without cutting a mesh. The reference is writable and its index must be a valid plane.
class DrawnScan : public Scan {
public:
    IntersectionBuffer& Shown(int plane) { return m_sliceIntersections[size_t(plane)][0]; }
};

class ScanSurfaceDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Built by the first test that runs and released from its owner, so one context serves
        // every test of the fixture and is not deleted between them.
        static GLTest::TestContext* context = GLTest::TestContext::OnPBuffer(32, 32).release();
        m_context = context;
        ASSERT_TRUE(m_context->Begin());
        GLTest::SetOrthographicView(32, 1, 10);
        // The selection sets have to exist before a test can select a surface or an opacity in
        // them.
        Scan::CreateSelectionSets(selection, Tessarin::Type::CallerID());
        selection.CreateSelectionSet(SelectionSet_ViewOptions::Opacity(), true, 0, true, true).IsTrue();
        // A surface at iso value 300 with the id 4; the tests select it by that id.
        Scan::Surface surface(300, 4);
        surface.meshes.push_back(DrawnSquare());
        // The components are scaled to 0..1 on the way to GL: 255 becomes the diffuse red of 1 and
        // 51 / 255 the blue of 0.2 checked below.
        surface.color = Scan::MakeColor(255, 0, 51);
        scan.AddSurface(surface);
        params.window = &window;
        params.companion = &companion;
        params.uploadOnWorker = false;
        params.noCache = 1;
    }
    void TearDown() override { m_context->End(); }

    // Takes the frame's snapshot of the selection, as the view does before it draws.
    void Snapshot() { companion.GetSelectionSnapshot() = Tessarin::Workflow::SelectionContextSnapshot(&selection); }

    GLTest::TestContext* m_context = nullptr;
    GLObjectTest::CountingSurface window;
    Tessarin::Corlune::RenderingCompanion companion;
    Tessarin::Workflow::SelectionContext selection;
    DrawnScan scan;
    TriangleMesh::RenderParams params;
};

}  // namespace

TEST_F(ScanSurfaceDrawing, OnlyTheSelectedSurfaceIsDrawn)
{
    selection.UnSelectAll(SelectionSet_Scan::SelectedSurface()).IsTrue();
    // Drawing reads the companion's copy of the selection, so every change needs a new snapshot
    // before it shows in a draw.
    Snapshot();
    EXPECT_TRUE(LumivaneTest::Feedback([&] { scan.RenderSurface3D(params); }).empty());
    selection.Select(SelectionSet_Scan::SelectedSurface(), 4, false).IsTrue();
    Snapshot();
    const auto drawn = LumivaneTest::Feedback([&] { scan.RenderSurface3D(params); });
    EXPECT_EQ(LumivaneTest::CountKind(drawn, GL_POLYGON_TOKEN), 2u);
}

TEST_F(ScanSurfaceDrawing, TheOpacityOptionSetsTheMaterialAlpha)
{
    selection.Select(SelectionSet_Scan::SelectedSurface(), 4, false).IsTrue();
    // Options 0 to 3 give an alpha of 1 - 0.25 * option, so 2 gives 0.5. Option 0 also clears the
    // transparent flag, while 7 draws opaque and leaves the flag set.
    const struct {
        int opacity;
        float alpha;
        bool transparentAfter;
    } cases[] = {{0, 1.0f, false}, {1, 0.75f, true}, {2, 0.5f, true}, {3, 0.25f, true}, {7, 1.0f, true}};
    for (const auto& c : cases) {
        selection.Select(SelectionSet_ViewOptions::Opacity(), c.opacity, false).IsTrue();
        Snapshot();
        // Set again in each round because the draw writes to it: option 0 leaves it false, and the
        // next round's option would then not be read.
        params.transparent = true;
        companion.BeginRendering(nullptr, nullptr, 1, 1, {}, 1, 1, false);
        scan.RenderSurface3D(params);
        companion.EndRendering(nullptr);
        GLfloat diffuse[4] = {};
        // The draw leaves its material in the context, so the values can be read back from GL
        // after it has finished.
        glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
        EXPECT_FLOAT_EQ(diffuse[3], c.alpha) << c.opacity;
        EXPECT_FLOAT_EQ(diffuse[0], 1.0f);
        EXPECT_NEAR(diffuse[2], 0.2f, 1e-6f);
        EXPECT_EQ(params.transparent, c.transparentAfter) << c.opacity;
    }
    // Without the transparent flag the option is not read.
    params.transparent = false;
    scan.RenderSurface3D(params);
    GLfloat diffuse[4] = {};
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    EXPECT_FLOAT_EQ(diffuse[3], 1.0f);
}

TEST_F(ScanSurfaceDrawing, IntersectionPolylinesAreDrawnInRedForPlanesZeroToTwo)
{
    auto polygon = std::make_unique<Tessarin::Tools::Polygon>();
    // One horizontal edge of length 1 through the middle of the view.
    polygon->AddEdge(polygon->AddVertex(-0.5f, 0, 0, false), polygon->AddVertex(0.5f, 0, 0, false));
    scan.Shown(1).push_back(std::move(polygon));
    // Switched on beforehand so that the check at the end can tell a restored state from one the
    // drawing left off.
    glEnable(GL_DEPTH_TEST);
    // Planes 0 and 2 are valid but hold no polyline, and -1 and 3 lie outside the range; all four
    // must draw nothing although plane 1 is filled.
    for (int slice : {-1, 0, 2, 3})
        EXPECT_TRUE(LumivaneTest::Feedback([&] { scan.RenderSurface(&window, slice); }).empty()) << slice;
    // The GL_3D_COLOR format makes each feedback vertex carry its colour, which the red check
    // needs.
    const auto drawn = LumivaneTest::Feedback([&] { scan.RenderSurface(&window, 1); }, GL_3D_COLOR);
    ASSERT_FALSE(drawn.empty());
    ASSERT_FALSE(drawn.front().colors.empty());
    EXPECT_FLOAT_EQ(drawn.front().colors[0][0], 1.0f);
    EXPECT_FLOAT_EQ(drawn.front().colors[0][1], 0.0f);
    GLboolean depthTest = GL_FALSE;
    glGetBooleanv(GL_DEPTH_TEST, &depthTest);
    EXPECT_EQ(depthTest, GL_TRUE) << "the attributes come back";
}
