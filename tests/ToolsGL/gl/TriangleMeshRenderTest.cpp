/*
 * Draws small meshes through TriangleMesh::Render into a 64 x 64 off-screen frame, then checks
 * pixels, GL object names and mesh flags. Three shared contexts report different GL abilities, so
 * the same mesh goes through buffer objects, client arrays or display lists. A test that draws
 * calls Begin first, which makes a context current and resets the scene; calling ResetScene again
 * starts a new frame and puts the default view and light back. Transparent draws are queued in a
 * RenderingCompanion and appear when its frame ends, sorted from far to near.
 */
#include "GLObjectTestKit.h"
#include "GLTestContext.h"

#include "Corlune/RenderingCompanion.h"
#include "GL/ViewingState.h"
#include "Tools/MemoryFile.h"
#include "ToolsGL/TriangleMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace Tessarin;
using Tools::TriangleMesh;
using Params = TriangleMesh::RenderParams;

namespace {

constexpr int kMeshFrameSize = 64;

// What the context's record offers: everything Mesa has, OpenGL 1.1 without buffer objects, or neither.
enum class Driver { Full, ArraysOnly, ImmediateOnly };

const char* DriverName(Driver driver)
{
    switch (driver) {
    case Driver::Full: return "buffer objects";
    case Driver::ArraysOnly: return "client arrays";
    default: return "immediate mode";
    }
}

// One pbuffer context per driver kind for the whole program, never given back: Mesa's software driver keeps
// memory of a context that drew when it is destroyed, which the leak checker would count against us.
GLTest::TestContext& MeshContext(Driver driver)
{
    // The slots are indexed by the Driver value, so the array size must grow with the enumeration.
    static std::array<GLTest::TestContext*, 3> contexts{};
    GLTest::TestContext*& context = contexts[size_t(driver)];
    if (context == nullptr) {
        // The adjustment has to be in place before the context is created and is taken away right
        // after, so that it does not touch contexts made later. The && can only take an ability
        // away: ArraysOnly loses version_1_5, ImmediateOnly loses both version_1_5 and
        // version_1_1.
        UI::SetGLEWContextAdjustment([driver](UI::GLEWContext& record) {
            record.version_1_5 = record.version_1_5 && driver == Driver::Full;
            record.version_1_1 = record.version_1_1 && driver != Driver::ImmediateOnly;
        });
        context = GLTest::TestContext::OnPBuffer(kMeshFrameSize, kMeshFrameSize).release();
        UI::SetGLEWContextAdjustment(nullptr);
    }
    return *context;
}

using Frame = std::vector<GLubyte>;
using Pixel = std::array<int, 4>;

// x and y in -1..1 map onto the frame; the light shines along -z from the viewer.
void ResetScene()
{
    glViewport(0, 0, kMeshFrameSize, kMeshFrameSize);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Greater z is nearer to the viewer: near -10 and far 10 put the near plane at z = 10, so a
    // surface at z = 0.2 lies in front of one at -0.2.
    glOrtho(-1, 1, -1, 1, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    const GLfloat direction[4] = {0, 0, 1, 0};
    // GL transforms a light position by the modelview matrix current at this call, so the identity
    // must be loaded first. The fourth component 0 makes it a direction instead of a place.
    glLightfv(GL_LIGHT0, GL_POSITION, direction);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    glEnable(GL_NORMALIZE);
    glEnable(GL_DEPTH_TEST);
    // Tests share the contexts, so state that an earlier one switched on, such as the blending in
    // MeshTransparency::Frame, is switched off here.
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_COLOR_MATERIAL);
    glShadeModel(GL_SMOOTH);
}

Frame ReadFrame()
{
    // A row is 64 * 4 = 256 bytes, a multiple of GL's default pack alignment of 4, so rows follow
    // each other without padding and 16384 bytes are enough.
    Frame frame(size_t(kMeshFrameSize * kMeshFrameSize * 4));
    glFinish();
    glReadPixels(0, 0, kMeshFrameSize, kMeshFrameSize, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
    return frame;
}

// The pixel under a scene point of the front view.
Pixel PixelAt(float x, float y)
{
    glFinish();
    // The conversion to int cuts off the fraction: x = -0.45 gives 0.55 * 64 / 2 = 17.6, so column
    // 17. Coordinates must stay below 1, as x = 1 would give column 64, one past the last.
    const GLTest::Rgba p = GLTest::PixelAt(int((x + 1) * kMeshFrameSize / 2), int((y + 1) * kMeshFrameSize / 2));
    return {p[0], p[1], p[2], p[3]};
}

bool IsBlack(const Pixel& p)
{
    return p[0] == 0 && p[1] == 0 && p[2] == 0;
}

// Both frames must have the same size, since the loop takes its length from a.
int LargestDifference(const Frame& a, const Frame& b)
{
    int largest = 0;
    for (size_t k = 0; k < a.size(); ++k)
        largest = std::max(largest, std::abs(int(a[k]) - int(b[k])));
    return largest;
}

// The square -0.5..0.5 in the plane z = 0, facing +z, red, green, blue and white at its corners.
void ColouredSquare(TriangleMesh& mesh)
{
    // The colours below go to vertices 0 to 3, so the mesh must be empty when passed in. Both
    // triangles run counter-clockwise seen from +z and share the diagonal from vertex 0 to vertex
    // 2: triangle 0 is the lower right half, triangle 1 the upper left.
    mesh.AddVertex(-0.5f, -0.5f, 0, false);
    mesh.AddVertex(0.5f, -0.5f, 0, false);
    mesh.AddVertex(0.5f, 0.5f, 0, false);
    mesh.AddVertex(-0.5f, 0.5f, 0, false);
    const Tools::ColorRgba<float> colours[4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}};
    for (int v = 0; v < 4; ++v)
        mesh.SetVertexColor(v, colours[v]);
    mesh.AddTriangle(0, 1, 2, true);
    mesh.AddTriangle(0, 2, 3, true);
}

// Holds the GL object worker inside the upload of a blocker until the hold ends, so that uploads queue behind it.
class WorkerHold {
public:
    explicit WorkerHold(UI::IGL* window)
    {
        // The callback runs inside the blocker's upload: it first tells the constructor that the
        // worker has arrived, then blocks until Release. It must be set before the upload is
        // requested.
        m_blocker.duringUpload = [this] {
            m_inside.Open();
            m_release.Wait();
        };
        m_blocker.MarkUsed(window);
        EXPECT_TRUE(m_blocker.RequestUpload(0, 0.5f, true, nullptr, false));
        // Returning only once the worker is inside the upload makes sure that whatever a test
        // requests next waits behind the blocker.
        m_inside.Wait();
    }
    // Also runs after an explicit Release, so opening the gate and waiting for the worker happen
    // twice then. The wait matters because the callback uses the gates, which are destroyed along
    // with this object.
    ~WorkerHold() { Release(); }
    void Release()
    {
        m_release.Open();
        GLObjectTest::WaitForObjectWorker();
    }

private:
    GLObjectTest::RecordingObject m_blocker{"blocker"};
    GLObjectTest::Gate m_inside;
    GLObjectTest::Gate m_release;
};

class MeshRender : public testing::Test {
protected:
    void TearDown() override { End(); }

    void Begin(Driver driver)
    {
        // Some tests call Begin repeatedly, with the same or another driver, so the previous
        // context is ended first; End does nothing when there is none.
        End();
        m_context = &MeshContext(driver);
        ASSERT_TRUE(m_context->Begin());
        ResetScene();
    }
    void End()
    {
        if (m_context != nullptr)
            m_context->End();
        m_context = nullptr;
    }

    Params Opaque(int32_t colourMode = 1)
    {
        Params params;
        params.window = &window;
        // Uploading inside Render lets a test check buffers and pixels straight after the call; on
        // the worker, which is the default, the outcome of the first frame would depend on timing.
        params.uploadOnWorker = false;
        params.colorMode = colourMode;
        return params;
    }

    // Meshes are locals of the test bodies, so they are destroyed before this surface and before
    // TearDown ends their context.
    GLObjectTest::CountingSurface window;

private:
    GLTest::TestContext* m_context = nullptr;
};

// The tests expect the _MAT names for colour mode 1 and the plain ones otherwise, while GL's shade
// model decides between SMOOTH and FLAT.
const char* const kMeshListNames[] = {"SMOOTH_MAT", "SMOOTH", "FLAT_MAT", "FLAT"};

bool HasAnyList(const TriangleMesh& mesh)
{
    return std::any_of(std::begin(kMeshListNames), std::end(kMeshListNames),
                       [&](const char* name) { return mesh.HasDisplayList(name); });
}

}  // namespace

TEST_F(MeshRender, ParamsNeedAWindowAndTransparentOnesACompanion)
{
    Corlune::RenderingCompanion companion;
    struct Case {
        bool window, companion, transparent, valid;
    };
    // The table amounts to this: a window is required whatever else is set, a companion only when
    // transparent is set. No context is begun, as nothing is drawn.
    const Case cases[] = {{false, true, false, false}, {false, true, true, false}, {true, false, false, true},
                          {true, false, true, false},  {true, true, true, true},   {true, true, false, true}};
    for (const Case& c : cases) {
        Params params;
        params.window = c.window ? &window : nullptr;
        params.companion = c.companion ? &companion : nullptr;
        params.transparent = c.transparent;
        EXPECT_EQ(params.IsValid(), c.valid) << c.window << c.companion << c.transparent;
    }
    Params defaults;
    EXPECT_EQ(defaults.priority, 0.5f);
    EXPECT_TRUE(defaults.uploadOnWorker);
    EXPECT_FALSE(defaults.transparent);
    EXPECT_EQ(defaults.colorMode, 0);
    EXPECT_EQ(defaults.noCache, 0u);
}

TEST_F(MeshRender, ATransparentRecordWithoutCompanionFailsAndLeavesTheAttributeStack)
{
    Begin(Driver::Full);
    TriangleMesh mesh;
    ColouredSquare(mesh);
    // A Render that pushed attributes and then returned early without popping them would leave
    // this depth raised.
    GLint before = -1;
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &before);
    Params params = Opaque();
    params.transparent = true;
    Type::Result result = mesh.Render(params);
    GLint after = -1;
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &after);
    EXPECT_EQ(after, before);
    EXPECT_FALSE(result.IsTrue());
    EXPECT_EQ(result.GetLastCode(), -3);
    EXPECT_NE(result.GetDetails().find(
                  "[TriangleMesh::Render](-3) Invalid rendering paramaters: params.IsValid() returned false."),
              std::string::npos)
        << result.GetDetails();
    EXPECT_TRUE(IsBlack(PixelAt(0, 0)));
    EXPECT_FALSE(mesh.IsUploaded());
}

TEST_F(MeshRender, TheThreeSmoothPathsDrawTheSamePixels)
{
    struct Case {
        Driver driver;
        bool buffers;
        const char* list;
    };
    const Case cases[] = {{Driver::Full, true, nullptr}, {Driver::ArraysOnly, false, nullptr},
                          {Driver::ImmediateOnly, false, "SMOOTH_MAT"}};
    // The buffer object frame becomes the reference; the other two paths may differ from it by 1
    // in a channel, which leaves room for rounding.
    Frame first;
    for (const Case& c : cases) {
        SCOPED_TRACE(DriverName(c.driver));
        Begin(c.driver);
        TriangleMesh mesh;
        ColouredSquare(mesh);
        EXPECT_TRUE(mesh.Render(Opaque()).IsTrue());
        const Frame frame = ReadFrame();
        // The check for 0 comes first, so glIsBuffer is asked only when the mesh has a name to ask
        // about.
        EXPECT_EQ(mesh.GetVertexBuffer() != 0 && glIsBuffer(mesh.GetVertexBuffer()), c.buffers);
        EXPECT_EQ(mesh.GetIndexBuffer() != 0 && glIsBuffer(mesh.GetIndexBuffer()), c.buffers);
        EXPECT_EQ(HasAnyList(mesh), c.list != nullptr);
        if (c.list != nullptr) {
            EXPECT_TRUE(glIsList(mesh.GetDisplayListName(c.list)));
        }
        // Lit vertex colours: red at the red corner, blue at the blue one.
        const Pixel red = PixelAt(-0.45f, -0.45f);
        EXPECT_GT(red[0], 150);
        EXPECT_LT(red[2], 60);
        EXPECT_GT(PixelAt(0.45f, 0.45f)[2], 150);
        if (first.empty())
            first = frame;
        else
            EXPECT_LE(LargestDifference(first, frame), 1);
    }
}

TEST_F(MeshRender, ColourModeOneLetsTheVertexColoursDriveBothFaces)
{
    struct Case {
        int32_t colourMode;
        bool fromBehind;
        bool coloured;
    };
    const Case cases[] = {{1, false, true}, {1, true, true}, {0, false, false}, {2, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.colourMode << (c.fromBehind ? " from behind" : ""));
        Begin(Driver::ImmediateOnly);
        // With one-sided lighting GL would light the square seen from behind with a normal that
        // points away from the light.
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
        if (c.fromBehind) {
            // The half turn comes before the light is set, so GL turns the direction as well: (0,
            // 0, -1) becomes (0, 0, 1) in eye space, and the light still comes from the viewer.
            glRotatef(180, 0, 1, 0);
            const GLfloat direction[4] = {0, 0, -1, 0};
            glLightfv(GL_LIGHT0, GL_POSITION, direction);
        }
        TriangleMesh mesh;
        ColouredSquare(mesh);
        EXPECT_TRUE(mesh.Render(Opaque(c.colourMode)).IsTrue());
        EXPECT_TRUE(mesh.HasDisplayList(c.coloured ? "SMOOTH_MAT" : "SMOOTH"));
        // The red corner (-0.5, -0.5) lands on the right when the square is seen from behind.
        const Pixel p = PixelAt(c.fromBehind ? 0.45f : -0.45f, -0.45f);
        EXPECT_FALSE(IsBlack(p));
        if (c.coloured) {
            EXPECT_GT(p[0], 150);
            EXPECT_LT(p[1], 60);
        } else {
            // In modes 0 and 2 the vertex colours must not show, so the red corner has to come out
            // grey, with its channels at most 2 apart.
            EXPECT_LE(std::abs(p[0] - p[1]), 2);
            EXPECT_LE(std::abs(p[0] - p[2]), 2);
        }
    }
}

TEST_F(MeshRender, FlatShadingDrawsAFlatListOneColourPerFaceEvenWithBuffers)
{
    for (int32_t colourMode : {0, 1}) {
        SCOPED_TRACE(colourMode);
        Begin(Driver::Full);
        // The light comes from the right. The halves have the normals (1, 0, 2) and (-1, 0, 2)
        // divided by sqrt(5), so the right one gets a cosine of 3 / sqrt(10), about 0.95, and the
        // left one 1 / sqrt(10), about 0.32. Light straight from the viewer would strike both at
        // the same angle.
        const GLfloat direction[4] = {1, 0, 1, 0};
        glLightfv(GL_LIGHT0, GL_POSITION, direction);
        // A roof folded along x = 0: its two halves face left and right of the viewer, and the vertex normals
        // along the ridge are their mean.
        TriangleMesh mesh;
        for (const auto& p : {std::array<float, 3>{-0.6f, -0.6f, 0}, {0, -0.6f, 0.3f}, {0, 0.6f, 0.3f},
                              {-0.6f, 0.6f, 0}, {0.6f, -0.6f, 0}, {0.6f, 0.6f, 0}})
            mesh.AddVertex(p[0], p[1], p[2], false);
        mesh.SetColor(Tools::ColorRgba<float>(1, 1, 1, 1));
        for (const auto& t : {std::array<int, 3>{0, 1, 2}, {0, 2, 3}, {1, 4, 5}, {1, 5, 2}})
            mesh.AddTriangle(t[0], t[1], t[2], true);
        // Render follows GL's current shade model: GL_FLAT leads to a flat list and no upload,
        // even though this context offers buffer objects.
        glShadeModel(GL_FLAT);
        EXPECT_TRUE(mesh.Render(Opaque(colourMode)).IsTrue());
        EXPECT_TRUE(mesh.HasDisplayList(colourMode == 1 ? "FLAT_MAT" : "FLAT"));
        EXPECT_EQ(mesh.GetVertexBuffer(), 0u);
        EXPECT_FALSE(mesh.IsUploaded());
        // The samples cover both triangles of the half: (-0.1, 0) lies in triangle 0, while (-0.5,
        // 0) and (-0.3, 0.4) lie in triangle 1. They must match exactly, since the two triangles
        // share a plane and so a face normal.
        const Pixel left = PixelAt(-0.5f, 0);
        EXPECT_EQ(PixelAt(-0.1f, 0), left);
        EXPECT_EQ(PixelAt(-0.3f, 0.4f), left);
        const Pixel right = PixelAt(0.5f, 0);
        EXPECT_EQ(PixelAt(0.1f, 0), right);
        EXPECT_GT(right[0], left[0]);

        // The same roof shaded smoothly changes its colour across each half.
        ResetScene();
        // ResetScene has put back smooth shading and the light from the viewer, so the slanting
        // light has to be set again.
        glLightfv(GL_LIGHT0, GL_POSITION, direction);
        EXPECT_TRUE(mesh.Render(Opaque(colourMode)).IsTrue());
        EXPECT_NE(PixelAt(-0.5f, 0), PixelAt(-0.1f, 0));
    }
}

TEST_F(MeshRender, WithoutCacheEveryDrawIsImmediateAndRecordsNothing)
{
    Begin(Driver::Full);
    TriangleMesh mesh;
    ColouredSquare(mesh);
    Params params = Opaque();
    params.noCache = 1;
    // The second frame shows that the first left nothing behind that a later draw would use.
    for (int frame = 0; frame < 2; ++frame) {
        ResetScene();
        EXPECT_TRUE(mesh.Render(params).IsTrue());
        EXPECT_GT(PixelAt(-0.45f, -0.45f)[0], 150);
        EXPECT_FALSE(HasAnyList(mesh));
        EXPECT_FALSE(mesh.IsUploaded());
        EXPECT_EQ(mesh.GetVertexBuffer(), 0u);
    }
}

TEST_F(MeshRender, AListIsRecordedOnceAndGoesWithEveryEditAndTheUnload)
{
    // An unsaved mesh keeps its modified flag on through its edits; the list must go with each of them too.
    for (bool saved : {true, false}) {
        SCOPED_TRACE(saved ? "saved" : "unsaved");
        Begin(Driver::ImmediateOnly);
        TriangleMesh mesh;
        ColouredSquare(mesh);
        EXPECT_TRUE(mesh.Render(Opaque()).IsTrue());
        const uint32_t list = mesh.GetDisplayListName("SMOOTH_MAT");
        ASSERT_NE(list, 0u);
        ResetScene();
        EXPECT_TRUE(mesh.Render(Opaque()).IsTrue());
        EXPECT_EQ(mesh.GetDisplayListName("SMOOTH_MAT"), list);
        EXPECT_TRUE(glIsList(list));
        EXPECT_GT(PixelAt(-0.45f, -0.45f)[0], 150);

        if (saved) {
            // Writing clears the modified flag but keeps the list, so the edit below meets an
            // unmodified mesh with a live list.
            Tools::MemoryFile file;
            ASSERT_TRUE(file.OpenForReadWrite("mesh"));
            ASSERT_TRUE(mesh.Write(&file));
            ASSERT_FALSE(mesh.IsModified());
            EXPECT_TRUE(glIsList(list));
        }
        mesh.SetVertexColor(0, Tools::ColorRgba<float>(0, 1, 0, 1));
        EXPECT_FALSE(mesh.HasDisplayList("SMOOTH_MAT"));
        // Asked before the next Render, because GL may hand the freed name out again for the new
        // list.
        EXPECT_FALSE(glIsList(list));
        ResetScene();
        EXPECT_TRUE(mesh.Render(Opaque()).IsTrue());
        const Pixel green = PixelAt(-0.45f, -0.45f);
        EXPECT_GT(green[1], 150);
        EXPECT_LT(green[0], 60);

        const uint32_t again = mesh.GetDisplayListName("SMOOTH_MAT");
        ASSERT_NE(again, 0u);
        // An unload takes the display list too, although this mesh has no buffers in this context.
        EXPECT_TRUE(mesh.RequestUnload(false, nullptr, false));
        EXPECT_FALSE(HasAnyList(mesh));
        EXPECT_FALSE(glIsList(again));
    }
}

TEST_F(MeshRender, AnUploadOnTheWorkerShowsInALaterFrame)
{
    Begin(Driver::Full);
    TriangleMesh mesh;
    ColouredSquare(mesh);
    Params params = Opaque();
    params.uploadOnWorker = true;
    {
        WorkerHold hold(&window);
        // With the worker held, Render still returns true but draws nothing: it does not fall back
        // to immediate drawing while the upload waits.
        EXPECT_TRUE(mesh.Render(params).IsTrue());
        EXPECT_TRUE(IsBlack(PixelAt(0, 0)));
        EXPECT_FALSE(mesh.IsUploaded());
        hold.Release();
    }
    // Release has waited for the worker, so the upload is finished here and the checks do not
    // depend on timing.
    EXPECT_TRUE(mesh.IsUploaded());
    EXPECT_GT(window.redraws.load(), 0);
    EXPECT_EQ(mesh.GetFlags() & TriangleMesh::kBuffers, 0u);
    // 4 vertices of 40 bytes and 2 triangles of 12 bytes make 184.
    EXPECT_EQ(mesh.GetVRAMFootprint(), uint32_t(4 * 40 + 2 * 12));
    ResetScene();
    EXPECT_TRUE(mesh.Render(params).IsTrue());
    EXPECT_GT(PixelAt(-0.45f, -0.45f)[0], 150);
    EXPECT_TRUE(glIsBuffer(mesh.GetVertexBuffer()));
    EXPECT_FALSE(HasAnyList(mesh));
}

TEST_F(MeshRender, AnEditOfAnUploadedMeshUploadsAgainAndGivesBackTheOldBuffers)
{
    Begin(Driver::Full);
    TriangleMesh mesh;
    ColouredSquare(mesh);
    EXPECT_TRUE(mesh.Render(Opaque()).IsTrue());
    ASSERT_TRUE(mesh.IsUploaded());
    const uint32_t old[2] = {mesh.GetVertexBuffer(), mesh.GetIndexBuffer()};

    // The upper left half collapses to a point.
    TriangleMesh::Triangle gone;
    gone.corner[0] = gone.corner[1] = gone.corner[2] = 0;
    mesh.SetTriangle(1, gone);
    // SetTriangle sets kBuffers to ask for a new upload; the next Render carries it out, which
    // clears the flag.
    EXPECT_NE(mesh.GetFlags() & TriangleMesh::kBuffers, 0u);
    ResetScene();
    EXPECT_TRUE(mesh.Render(Opaque()).IsTrue());
    EXPECT_EQ(mesh.GetFlags() & TriangleMesh::kBuffers, 0u);
    EXPECT_TRUE(IsBlack(PixelAt(-0.4f, 0.4f)));
    EXPECT_FALSE(IsBlack(PixelAt(0.4f, -0.4f)));
    const uint32_t now[2] = {mesh.GetVertexBuffer(), mesh.GetIndexBuffer()};
    for (uint32_t name : old) {
        // GL may give a freed name out again, so an old name that is in use once more says nothing
        // about the old buffer and is passed over.
        if (name != now[0] && name != now[1]) {
            EXPECT_FALSE(glIsBuffer(name)) << name;
        }
    }

    // Triangles added after the upload leave bit 0x1000 alone; the counts still ask for a new upload.
    mesh.AddVertex(-0.9f, 0.9f, 0, false);
    mesh.AddTriangle(3, 4, 0, true);
    ResetScene();
    EXPECT_TRUE(mesh.Render(Opaque()).IsTrue());
    // This point lies outside the square and inside the new triangle, whose corners are (-0.5,
    // 0.5), (-0.9, 0.9) and (-0.5, -0.5).
    EXPECT_FALSE(IsBlack(PixelAt(-0.7f, 0.6f)));
    // The fifth vertex and the third triangle bring the size to 200 + 36 = 236 bytes, which shows
    // that the whole mesh was uploaded again.
    EXPECT_EQ(mesh.GetVRAMFootprint(), uint32_t(5 * 40 + 3 * 12));
}

TEST_F(MeshRender, AMovedVertexOfAnUploadedMeshIsDrawnWhereItNowIs)
{
    Begin(Driver::Full);
    TriangleMesh mesh;
    ColouredSquare(mesh);
    EXPECT_TRUE(mesh.Render(Opaque()).IsTrue());
    ASSERT_TRUE(mesh.IsUploaded());
    ASSERT_NE(mesh.GetVertexBuffer(), 0u);
    EXPECT_TRUE(IsBlack(PixelAt(0.75f, 0.65f)));

    // The blue corner goes out to (0.95, 0.95), which pulls the lower right triangle over (0.75, 0.65).
    mesh.SetVertexPosition(2, {0.95f, 0.95f, 0});
    EXPECT_NE(mesh.GetFlags() & TriangleMesh::kBuffers, 0u);
    ResetScene();
    EXPECT_TRUE(mesh.Render(Opaque()).IsTrue());
    EXPECT_NE(mesh.GetVertexBuffer(), 0u);
    // At y = 0.65 the stretched triangle runs from x = 0.65 on the diagonal to about 0.86 on its
    // right edge, so 0.75 is now covered.
    EXPECT_FALSE(IsBlack(PixelAt(0.75f, 0.65f)));
    EXPECT_FALSE(IsBlack(PixelAt(0.85f, 0.8f)));
}

TEST_F(MeshRender, AMeshWithoutTrianglesGetsNoBuffersAndDrawsNothing)
{
    Begin(Driver::Full);
    TriangleMesh mesh;
    mesh.AddVertex(0, 0, 0, false);
    mesh.AddVertex(0.5f, 0, 0, false);
    // The upload is requested directly here, so the window that Render would take from its params
    // is given beforehand.
    mesh.MarkUsed(&window);
    // With nothing to index, the upload still counts as done while both buffer names stay 0, and
    // the Render below neither draws nor records a list.
    EXPECT_TRUE(mesh.RequestUpload(mesh.GetBufferFootprint(), 0.5f, false, nullptr, false));
    EXPECT_TRUE(mesh.IsUploaded());
    EXPECT_EQ(mesh.GetFlags() & TriangleMesh::kBuffers, 0u);
    EXPECT_EQ(mesh.GetVertexBuffer(), 0u);
    EXPECT_EQ(mesh.GetIndexBuffer(), 0u);
    EXPECT_TRUE(mesh.Render(Opaque()).IsTrue());
    EXPECT_TRUE(IsBlack(PixelAt(0, 0)));
    EXPECT_FALSE(HasAnyList(mesh));
}

TEST_F(MeshRender, DrawsAndUploadsOnTwoThreadsNeverOverlap)
{
    Begin(Driver::Full);
    TriangleMesh mesh;
    ColouredSquare(mesh);
    EXPECT_TRUE(mesh.Render(Opaque()).IsTrue());
    // Each upload on the worker gives back the buffers and makes new ones while this thread draws from them.
    for (int frame = 0; frame < 40; ++frame) {
        EXPECT_TRUE(mesh.RequestUpload(mesh.GetBufferFootprint(), 0.5f, true, nullptr, false));
        ResetScene();
        // This draw may come before or after the worker's exchange of buffers. Reading a pixel in
        // each round shows that whichever set it met was complete.
        EXPECT_TRUE(mesh.Render(Opaque()).IsTrue());
        ASSERT_GT(PixelAt(-0.45f, -0.45f)[0], 150) << frame;
    }
    // The last upload may still be queued, so the worker has to finish before the mesh goes out of
    // scope.
    GLObjectTest::WaitForObjectWorker();
}

namespace {

// Two translucent triangles over each other, both facing +z: red in front at z = 0.2 (triangle 0) and blue
// behind it at z = -0.2 (triangle 1), so that the index order is the wrong drawing order seen from the front.
void TwoTranslucentLayers(TriangleMesh& mesh)
{
    const float depths[2] = {0.2f, -0.2f};
    const Tools::ColorRgba<float> colours[2] = {{1, 0, 0, 0.5f}, {0, 0, 1, 0.5f}};
    for (int layer = 0; layer < 2; ++layer) {
        // AddVertex returns the index of the new vertex, here 0 and then 3, so the other corners
        // are first + 1 and first + 2.
        const int first = mesh.AddVertex(-0.6f, -0.6f, depths[layer], false);
        mesh.AddVertex(0.6f, -0.6f, depths[layer], false);
        mesh.AddVertex(0, 0.6f, depths[layer], false);
        for (int v = first; v < first + 3; ++v)
            mesh.SetVertexColor(v, colours[layer]);
        mesh.AddTriangle(first, first + 1, first + 2, true);
    }
}

void LookFromBehind()
{
    // This multiplies onto the current modelview matrix, so it must follow ResetScene, which loads
    // the identity. A layer at z = 0.2 then lands at -0.2, behind the other.
    glRotatef(180, 0, 1, 0);
}

// Gives the triangle indices in the order of the sorter's records, farthest first. The records
// stay in place after a draw, so a test can read them once the frame has ended.
std::vector<int32_t> SortedOrder(const TriangleMesh& mesh)
{
    std::vector<int32_t> order;
    for (const TriangleMesh::TriangleLightweight& record : mesh.GetSorter().records)
        order.push_back(record.index);
    return order;
}

class MeshTransparency : public MeshRender {
protected:
    Params Transparent(int32_t colourMode = 1)
    {
        Params params = Opaque(colourMode);
        params.companion = &companion;
        params.transparent = true;
        return params;
    }

    // One frame of the companion around a transparent Render, lit by nothing and blending over black.
    void Frame(TriangleMesh& mesh, const Params& params)
    {
        // The frame is not cleared and the view is left as it is, so a caller sets up both first.
        // With lighting off, the vertex colours are blended unchanged.
        glDisable(GL_LIGHTING);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        companion.BeginRendering(nullptr, nullptr, 1, 1, {}, 1, 1, false);
        EXPECT_TRUE(mesh.Render(params).IsTrue());
        // Render has only queued the two sides; they are drawn in this call, so the mesh must
        // still be alive here.
        companion.EndRendering(nullptr);
    }

    // Lives longer than the meshes of a test, while its tokens point at them, so the tokens must
    // be drawn or dropped before a mesh goes.
    Corlune::RenderingCompanion companion;
};

}  // namespace

TEST_F(MeshTransparency, ARenderQueuesTheFarSideAndTheNearSide)
{
    Begin(Driver::Full);
    TriangleMesh mesh;
    ColouredSquare(mesh);
    companion.BeginRendering(nullptr, nullptr, 1, 1, {}, 1, 1, false);
    EXPECT_TRUE(mesh.Render(Transparent(2)).IsTrue());
    EXPECT_TRUE(IsBlack(PixelAt(0, 0)));
    const std::vector<Corlune::TransparentToken>& tokens = companion.GetTokens();
    ASSERT_EQ(tokens.size(), 2u);
    // The eye sits on the near plane at z = 10; the square's box has half a diagonal of sqrt(0.5).
    const float r = std::sqrt(0.5f);
    EXPECT_EQ(tokens[0].pass, static_cast<Corlune::ITransparentRenderingPass*>(&mesh));
    // Colour mode 2 gives the tens and the side gives the units: 20 is the far side and 21 the
    // near one. In mode 1 the same sides have the keys 10 and 11.
    EXPECT_EQ(tokens[0].index, 20);
    EXPECT_NEAR(tokens[0].anchor.z, -r, 1e-5f);
    EXPECT_EQ(tokens[1].index, 21);
    EXPECT_NEAR(tokens[1].anchor.z, r, 1e-5f);
    EXPECT_NEAR(tokens[0].anchor.x, 0, 1e-6f);
    EXPECT_TRUE(mesh.IsUploaded());
    companion.EndRendering(nullptr);
    EXPECT_TRUE(companion.GetTokens().empty());
    EXPECT_FALSE(IsBlack(PixelAt(0, 0)));
}

TEST_F(MeshTransparency, TheFarSideCullsFrontFacesAndTheNearSideBackFaces)
{
    struct Case {
        int key;
        bool fromBehind;
        bool drawn;
    };
    // The square faces +z. From the front it shows its front face, so key 10 culls it and key 11
    // draws it; from behind the two change places.
    const Case cases[] = {{10, false, false}, {11, false, true}, {10, true, true}, {11, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << (c.fromBehind ? " from behind" : ""));
        Begin(Driver::Full);
        glDisable(GL_LIGHTING);
        if (c.fromBehind)
            LookFromBehind();
        TriangleMesh mesh;
        ColouredSquare(mesh);
        mesh.AddTransparentItems(Transparent());
        // This opaque draw uploads the buffers that the pass needs, and ResetScene then clears its
        // pixels so that they cannot be taken for the pass's own.
        mesh.Render(Opaque()).IsTrue();
        ResetScene();
        glDisable(GL_LIGHTING);
        // ResetScene has loaded the identity again, so the turn is repeated before the view is
        // updated.
        if (c.fromBehind)
            LookFromBehind();
        GL::ViewingState view;
        view.Update();
        mesh.RenderTransparent(nullptr, c.key, &view);
        EXPECT_EQ(!IsBlack(PixelAt(0, 0)), c.drawn);
        // The companion is shared by all the cases, and its tokens must not outlast the mesh of
        // this one.
        companion.FreeMemory();
    }
}

TEST_F(MeshTransparency, OverlappingTrianglesBlendBackToFrontFromEitherSide)
{
    for (Driver driver : {Driver::Full, Driver::ArraysOnly, Driver::ImmediateOnly}) {
        for (bool fromBehind : {false, true}) {
            SCOPED_TRACE(testing::Message() << DriverName(driver) << (fromBehind ? " from behind" : ""));
            Begin(driver);
            if (fromBehind)
                LookFromBehind();
            TriangleMesh mesh;
            TwoTranslucentLayers(mesh);
            Frame(mesh, Transparent());
            // The nearer layer is blended last: half its colour, a quarter of the other's.
            const Pixel p = PixelAt(0, -0.2f);
            const int nearer = fromBehind ? p[2] : p[0];
            const int farther = fromBehind ? p[0] : p[2];
            // From the front, blue is laid over black as about 128; red then adds 128 and halves
            // the blue to 64. In the wrong order the two values would change places.
            EXPECT_NEAR(nearer, 128, 3);
            EXPECT_NEAR(farther, 64, 3);
            EXPECT_EQ(SortedOrder(mesh), (fromBehind ? std::vector<int32_t>{0, 1} : std::vector<int32_t>{1, 0}));
        }
    }
}

TEST_F(MeshTransparency, EachQueuingSortsOnceAndTheOrderStartsAfreshOnlyForANewCount)
{
    Begin(Driver::ArraysOnly);
    // Three layers at z = 0.2, -0.2 and 0, each triangle with a corner 0 of its own.
    TriangleMesh mesh;
    for (float z : {0.2f, -0.2f, 0.0f}) {
        const int first = mesh.AddVertex(-0.6f, -0.6f, z, false);
        mesh.AddVertex(0.6f, -0.6f, z, false);
        mesh.AddVertex(0, 0.6f, z, false);
        mesh.AddTriangle(first, first + 1, first + 2, true);
    }
    Frame(mesh, Transparent());
    // The depth of each triangle's first corner decides: z = -0.2 is triangle 1, 0 is triangle 2
    // and 0.2 is triangle 0.
    EXPECT_EQ(SortedOrder(mesh), (std::vector<int32_t>{1, 2, 0}));

    // Moved to one place, the first corners tie; without a queuing the passes keep the order anyway.
    for (int v : {0, 3, 6})
        mesh.SetVertexPosition(v, Tools::Point3D<float>(-0.6f, -0.6f, 0.5f));
    GL::ViewingState view;
    view.Update();
    mesh.RenderTransparent(nullptr, 11, &view);
    EXPECT_EQ(SortedOrder(mesh), (std::vector<int32_t>{1, 2, 0}));
    // This makes triangle 0 the farthest, so a sort would put it first. The unchanged order shows
    // that RenderTransparent does not sort without a new queuing.
    mesh.SetVertexPosition(0, Tools::Point3D<float>(-0.6f, -0.6f, -0.5f));
    mesh.RenderTransparent(nullptr, 10, &view);
    EXPECT_EQ(SortedOrder(mesh), (std::vector<int32_t>{1, 2, 0}));

    // Queued again, the pass sorts; ties keep the order the last sort left (the sort of so few records is an
    // insertion sort, which keeps equal keys in place).
    mesh.SetVertexPosition(0, Tools::Point3D<float>(-0.6f, -0.6f, 0.5f));
    mesh.SetVertexPosition(6, Tools::Point3D<float>(-0.6f, -0.6f, -0.5f));
    Frame(mesh, Transparent());
    // Triangle 2 is now the farthest, while 1 and 0 tie at z = 0.5 and keep their places from {1,
    // 2, 0}.
    EXPECT_EQ(SortedOrder(mesh), (std::vector<int32_t>{2, 1, 0}));

    // A new triangle count starts from 0..n-1.
    mesh.SetVertexPosition(6, Tools::Point3D<float>(-0.6f, -0.6f, 0.5f));
    mesh.AddTriangle(0, 1, 2, true);
    Frame(mesh, Transparent());
    // All four first corners lie at z = 0.5, so an order carried over from the last sort would
    // still begin with 2, 1, 0.
    EXPECT_EQ(SortedOrder(mesh), (std::vector<int32_t>{0, 1, 2, 3}));
}

TEST_F(MeshTransparency, BeforeItsUploadOnTheWorkerTheMeshDrawsNothing)
{
    Begin(Driver::Full);
    TriangleMesh mesh;
    TwoTranslucentLayers(mesh);
    Params params = Transparent();
    params.uploadOnWorker = true;
    {
        WorkerHold hold(&window);
        // Both sides are queued and their passes run while the upload is still waiting, so the
        // passes must cope with a mesh that has no buffers yet.
        Frame(mesh, params);
        EXPECT_TRUE(IsBlack(PixelAt(0, -0.2f)));
        hold.Release();
    }
    ResetScene();
    Frame(mesh, params);
    EXPECT_FALSE(IsBlack(PixelAt(0, -0.2f)));
}
