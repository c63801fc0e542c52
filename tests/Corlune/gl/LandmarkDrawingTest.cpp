/*
 * Checks what a landmark manager draws, and in what order, by running its 2D, 3D and slice passes
 * in a shared pbuffer context and looking at the traces they leave. Those traces come from four
 * sources: GL feedback gives exact vertices and colours, the frame read back gives pixels, an
 * update log shows the order of primitive calls, and a list of discs shows the marker passes. The
 * fixture makes the context current and resets the view before a test body, and checks for GL
 * errors after it. Tests that read the log let pending updates finish and clear it before they
 * draw, so that it holds only what the drawing caused.
 */
#include <GL/glew.h>

#include "../LandmarkManagerTestSupport.h"
#include "Corlune/Landmark/LandmarkManager2D.h"
#include "Corlune/RenderingCompanion.h"
#include "GLFeedback.h"
#include "LabelPixels.h"
#include "Tools/Matrix4x4.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace CorluneTest;
using CorluneGLTest::kTextHeight;
using CorluneGLTest::kTextWidth;
using LumivaneTest::Feedback;
using LumivaneTest::FeedbackPrimitive;
using Tessarin::Tools::ColorRgba;
using Tessarin::Tools::Point3D;
using Tessarin::Tools::Ray3D;
using Tessarin::Tools::Vector3D;

namespace {

// A primitive that logs its drawing calls into the update log, visible or not.
class DrawnPrimitive : public CountingPrimitive {
public:
    DrawnPrimitive(std::vector<int> marks, std::shared_ptr<UpdateLog> log, bool visible = true)
        : CountingPrimitive(std::move(marks), std::move(log)), m_visible(visible)
    {
    }
    // Copies the whole object, m_visible included, so a clone keeps this type and still logs its
    // drawing calls.
    std::unique_ptr<LandmarkPrimitive> Clone() const override { return std::make_unique<DrawnPrimitive>(*this); }
    // Fixed at construction; the selection state is ignored, so a test decides visibility without
    // setting up a selection.
    bool IsVisible(Tessarin::Workflow::SelectionContextState&) const override { return m_visible; }
    void Render2D(LandmarkManager&, const LandmarkRenderParams&) override { Log().Add("draw2D " + Id()); }
    void Render3D(LandmarkManager&, const LandmarkRenderParams& params) override
    {
        // The option goes into the entry so that a test can see the pass's last argument arrive:
        // an option of 7 gives "draw3D 1 option 7".
        Log().Add("draw3D " + Id() + " option " + std::to_string(params.m_option));
        // State a pass must not leak.
        glEnable(GL_CULL_FACE);
    }
    bool RenderOnSlice(LandmarkManager&, const LandmarkRenderParams&, const Ray3D<float>& plane, float) override
    {
        // std::to_string writes six decimals, so a unit normal along z reads "1.000000", and one
        // passed on at length 2 would read "2.000000".
        Log().Add("slice " + Id() + " normal z " + std::to_string(plane.direction.z));
        return true;
    }

private:
    std::string Id() const { return std::to_string(GetIdentifier()); }
    bool m_visible;
};

// A manager that declines one primitive and records the passes of the slice markers.
template <typename Base>
class DrawingManager : public RecordingManager<Base> {
public:
    bool ShouldRenderPrimitive(const LandmarkPrimitive& primitive,
                               Tessarin::Workflow::SelectionContextSnapshot&) override
    {
        // Neither the base class nor the snapshot is asked, so every primitive is wanted except
        // the one whose identifier a test has stored.
        return primitive.GetIdentifier() != declined;
    }
    bool GetStateColor(const Landmark& landmark, Tessarin::Workflow::SelectionContextSnapshot& snapshot, int state,
                       ColorRgba<float>& color) override
    {
        // Returns before the base is asked and leaves color untouched, which lets a test take the
        // colour away from a single state and see which marker passes remain.
        if (state == withoutColor)
            return false;
        return Base::GetStateColor(landmark, snapshot, state, color);
    }
    void RenderLandmarkDisc(LandmarkManager& manager, const Landmark3D& landmark, const LandmarkRenderParams& params,
                            ColorRgba<float>& color, float size, const Ray3D<float>& plane, bool selectedPass,
                            const Vector3D<float>& scale) override
    {
        // Recording replaces drawing: nothing reaches GL while it is on. The colour is copied as
        // it stands at the call, so a caller that reuses one variable for several passes still
        // leaves distinct entries.
        if (recordDiscs) {
            discs.push_back({landmark.GetIdentifier(), color, size, selectedPass});
            return;
        }
        Base::RenderLandmarkDisc(manager, landmark, params, color, size, plane, selectedPass, scale);
    }

    struct Disc {
        int32_t landmark;
        ColorRgba<float> color;
        float size;
        bool selected;
    };
    int32_t declined = -1;
    int withoutColor = -1;
    bool recordDiscs = false;
    std::vector<Disc> discs;
};

using Manager3D = DrawingManager<LandmarkManager3D>;

class LandmarkDrawing : public testing::Test {
protected:
    void SetUp() override
    {
        // A failed assertion here makes gtest skip the test body, so no drawing is tried without a
        // current context. TearDown still runs.
        ASSERT_TRUE(CorluneGLTest::TextContext().GetImp()->BeginContext());
        CorluneGLTest::SetPixelView();
    }
    void TearDown() override
    {
        // glGetError needs a current context, so this must come before EndContext. An error raised
        // anywhere in the test surfaces here.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        companion.Stop();
        CorluneGLTest::TextContext().GetImp()->EndContext();
    }

    // The state each pass must leave as it found it.
    struct GLFlags {
        bool lighting, blend, depth, cull;
        GLint shade;
        std::array<float, 4> color;
        // Compares every member, the colour floats exactly. That works because a colour that was
        // properly put back reads as the same values.
        bool operator==(const GLFlags&) const = default;
    };
    // Needs the context to be current. Take one snapshot right before a pass and one right after
    // it; any state set on purpose must be set before the first.
    static GLFlags Flags()
    {
        GLFlags flags{glIsEnabled(GL_LIGHTING) == GL_TRUE, glIsEnabled(GL_BLEND) == GL_TRUE,
                      glIsEnabled(GL_DEPTH_TEST) == GL_TRUE, glIsEnabled(GL_CULL_FACE) == GL_TRUE, 0, {}};
        glGetIntegerv(GL_SHADE_MODEL, &flags.shade);
        glGetFloatv(GL_CURRENT_COLOR, flags.color.data());
        return flags;
    }

    // The smallest and largest window x and y of the primitives' vertices.
    static std::array<float, 4> Extent(const std::vector<FeedbackPrimitive>& primitives)
    {
        // The result is min x, min y, max x, max y. The start values lie far outside any window,
        // so the first vertex replaces all four; an empty list returns them as they are, with the
        // minimum above the maximum.
        std::array<float, 4> e{1e9f, 1e9f, -1e9f, -1e9f};
        for (const FeedbackPrimitive& primitive : primitives)
            for (const auto& v : primitive.vertices) {
                e[0] = std::min(e[0], v[0]);
                e[1] = std::min(e[1], v[1]);
                e[2] = std::max(e[2], v[0]);
                e[3] = std::max(e[3], v[1]);
            }
        return e;
    }

    static float Alpha(const FeedbackPrimitive& primitive) { return primitive.colors.at(0)[3]; }

    Tessarin::Corlune::RenderingCompanion companion;
};

// One marker disc's feedback split into its rings: polygons grouped by their colour, in the order drawn.
struct Ring {
    std::array<float, 4> color;
    // The largest distance of any of the ring's vertices from the centre; the inner edge is not
    // kept.
    float outer = 0.0f;
};

std::vector<Ring> Rings(const std::vector<FeedbackPrimitive>& primitives, float cx, float cy)
{
    std::vector<Ring> rings;
    for (const FeedbackPrimitive& primitive : primitives) {
        // Skips the lines of a marker's cross, which would otherwise stretch the outer radius.
        if (primitive.kind != GL_POLYGON_TOKEN)
            continue;
        // A change of colour from one polygon to the next starts a ring, alpha included. Only the
        // first vertex's colour is looked at, so this relies on polygons of a single colour, and
        // neighbouring rings of equal colour would count as one.
        if (rings.empty() || rings.back().color != primitive.colors[0])
            rings.push_back({primitive.colors[0], 0.0f});
        for (const auto& v : primitive.vertices)
            rings.back().outer = std::max(rings.back().outer, std::hypot(v[0] - cx, v[1] - cy));
    }
    return rings;
}

}  // namespace

TEST_F(LandmarkDrawing, Render3DDrawsACubeOfHalfTheSizeAtEachTransformedLandmark)
{
    Manager3D manager;
    // Size 16: cubes of edge 8.
    manager.SetLandmarkSize(16.0f / manager.GetLandmarkSizeFactor());
    AddPoint(manager, 40, 60, 0);
    // Sits at the origin and is moved to (150, 60) by its transform alone, so a pass that ignored
    // the transform would draw it at the left edge.
    const int32_t moved = AddPoint(manager, 0, 0, 0);
    Landmark3D missing(false, true);
    missing.AssignRay(Ray3D<float>(Point3D<float>(200, 60, 0), Vector3D<float>(0, 0, 1)));
    manager.AddLandmark(missing);
    Tessarin::Math::Matrix4x4<float> shift(nullptr);
    shift.Translate(Point3D<float>(150, 60, 0));
    manager.SetTransform3D(moved, shift);
    manager.SetUseTransforms(true);

    // Differs from GL's initial white, so a pass that reset the colour instead of restoring it
    // would fail the comparison of flags.
    glColor4f(1, 0, 0, 1);
    const GLFlags before = Flags();
    const std::vector<FeedbackPrimitive> emitted = Feedback([&] { manager.Render3D(&companion, {}, 0); });
    EXPECT_EQ(Flags(), before);
    std::vector<FeedbackPrimitive> left, right;
    // The cubes end at x = 44 and begin at x = 146, so 100 parts them cleanly. The missing
    // landmark at x = 200 would land on the right and raise that count above 12.
    for (const FeedbackPrimitive& primitive : emitted)
        (primitive.vertices.at(0)[0] < 100 ? left : right).push_back(primitive);
    EXPECT_EQ(left.size(), 12u) << "six quad faces, two triangles each";
    EXPECT_EQ(right.size(), 12u) << "the missing landmark is not drawn";
    const std::array<float, 4> l = Extent(left), r = Extent(right);
    // Half of the edge of 8 on either side of the centre: 40 - 4 = 36 to 44 in x, and 60 - 4 = 56
    // to 64 in y.
    EXPECT_NEAR(l[0], 36, 1e-3f);
    EXPECT_NEAR(l[2], 44, 1e-3f);
    EXPECT_NEAR(l[1], 56, 1e-3f);
    EXPECT_NEAR(l[3], 64, 1e-3f);
    EXPECT_NEAR(r[0], 146, 1e-3f) << "the display transform applies";
    EXPECT_NEAR(r[2], 154, 1e-3f);

    // Feedback mode rasterises nothing, so the pass is drawn once more to leave pixels.
    manager.Render3D(&companion, {}, 0);
    const CorluneGLTest::Frame frame = CorluneGLTest::Frame::Read();
    // Frame rows count from the top.
    EXPECT_TRUE(frame.Lit(40, kTextHeight - 60));
    // Height 60 becomes frame row 128 - 60 = 68, which Lit reads from GL row 128 - 1 - 68 = 59,
    // inside the cube's rows 56 to 63.
    EXPECT_TRUE(frame.Lit(150, kTextHeight - 60));
    EXPECT_FALSE(frame.Lit(200, kTextHeight - 60));
    // Counts the whole frame, so the 128 pixels of the two square faces also rule out anything
    // drawn elsewhere.
    EXPECT_EQ(frame.Count(), 2 * 8 * 8);
}

TEST_F(LandmarkDrawing, PrimitivesDrawOnlyWhenVisibleAndWanted)
{
    Manager3D manager;
    const int32_t a = AddPoint(manager, 10, 10, 0);
    const int32_t b = AddPoint(manager, 20, 10, 0);
    const int32_t c = AddPoint(manager, 30, 10, 0);
    manager.AddPrimitive(DrawnPrimitive({a}, manager.log));
    manager.AddPrimitive(DrawnPrimitive({b}, manager.log, false));
    // The identifier is known only once the primitive has been added, so it is declined afterwards
    // and before any drawing.
    manager.declined = manager.AddPrimitive(DrawnPrimitive({c}, manager.log));
    Settle(manager);
    manager.log->Clear();
    const GLFlags before = Flags();
    manager.Render3D(&companion, {}, 7);
    // SetPixelView turned face culling off and the primitive's Render3D turns it on, so equal
    // flags mean the manager undid it.
    EXPECT_EQ(Flags(), before) << "the primitive's state is undone";
    EXPECT_EQ(manager.log->Calls(), (std::vector<std::string>{"draw3D 1 option 7"}));
}

TEST_F(LandmarkDrawing, Render2DAppliesAPendingBatchFirstAndRender3DDoesNot)
{
    Manager3D manager;
    const int32_t a = AddPoint(manager, 10, 10, 0);
    manager.AddPrimitive(DrawnPrimitive({a}, manager.log));
    Settle(manager);
    // A batch armed far ahead, so only the drawing itself can run it.
    manager.Process(a, -1);
    manager.Start(60000, false);
    manager.log->Clear();
    const int ticks = manager.ticks.load();
    manager.Render3D(&companion, {}, 0);
    // No "3D 1" entry before the drawing: the 3D pass used the primitive as it was and left the
    // batch armed.
    EXPECT_EQ(manager.log->Calls(), (std::vector<std::string>{"draw3D 1 option 0"}));
    EXPECT_TRUE(manager.IsRunning());
    manager.log->Clear();
    manager.Render2D(&companion, {}, 0);
    // The update entry precedes the drawing entry, so the primitive is already up to date when it
    // is drawn.
    EXPECT_EQ(manager.log->Calls(), (std::vector<std::string>{"3D 1", "draw2D 1"}));
    EXPECT_FALSE(manager.IsRunning());
    EXPECT_EQ(manager.ticks.load(), ticks + 1) << "the batch ran on the drawing thread";
}

TEST_F(LandmarkDrawing, Render2DDoesNotWaitForABatchUnderWayOnTheTimerThread)
{
    Manager3D manager;
    const int32_t a = AddPoint(manager, 10, 10, 0);
    manager.AddPrimitive(DrawnPrimitive({a}, manager.log));
    Settle(manager);
    // The first batch holds the timer thread until the drawing is over, as one waiting for a lock the drawing
    // thread holds would; it gives up after a while, so a drawing that waited for it shows as a timeout.
    std::atomic<bool> entered{false}, released{false}, timedOut{false};
    const std::thread::id drawingThread = std::this_thread::get_id();
    manager.onTick = [&] {
        // The drawing thread must pass straight through, or it would hold up its own batch. It is
        // tested first so that it never sets entered; after that, exchange lets only the first
        // batch on another thread go on to wait.
        if (std::this_thread::get_id() == drawingThread || entered.exchange(true))
            return;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!released && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        timedOut = !released;
    };
    manager.Process(a, -1);
    // Without this wait the second Process could join the first batch instead of arming one behind
    // it.
    ASSERT_TRUE(WaitFor([&] { return entered.load(); }));
    manager.Process(a, -1);
    ASSERT_TRUE(manager.IsRunning()) << "the next batch is armed behind the one under way";
    manager.log->Clear();
    manager.Render2D(&companion, {}, 0);
    // Both entries are there while the timer thread is still held, so the drawing thread ran the
    // second batch itself.
    EXPECT_EQ(manager.log->Calls(), (std::vector<std::string>{"3D 1", "draw2D 1"}));
    released = true;
    // Lets the held batch end before timedOut is read, and before the locals that onTick refers to
    // go out of scope.
    Settle(manager);
    EXPECT_FALSE(timedOut.load());
}

TEST_F(LandmarkDrawing, Render2DDrawsAPointAtEachTransformedLandmark)
{
    DrawingManager<Tessarin::Corlune::LandmarkManager2D> manager;
    Landmark2D first, second, missing(false, true);
    first.AssignRay(Tessarin::Tools::Ray2D<float>({12, 34}, {1, 0}));
    second.AssignRay(Tessarin::Tools::Ray2D<float>({56, 78}, {1, 0}));
    missing.AssignRay(Tessarin::Tools::Ray2D<float>({90, 90}, {1, 0}));
    manager.AddLandmark(first);
    const int32_t moved = manager.AddLandmark(second);
    manager.AddLandmark(missing);
    Tessarin::Math::Matrix3x3<float> shift;
    for (int i = 0; i < 3; ++i)
        shift.GetElement(i, i) = 1.0f;
    // Row 0, column 2 is the x translation, so the second landmark moves from x = 56 to 156.
    shift.GetElement(0, 2) = 100.0f;
    manager.SetTransform2D(moved, shift);
    manager.SetUseTransforms(true);
    // Unlike the colour the points are drawn in, so leaving that one behind would show in the
    // flags.
    glColor4f(0.2f, 0.4f, 0.6f, 1.0f);
    const GLFlags before = Flags();
    const std::vector<FeedbackPrimitive> emitted =
        Feedback([&] { manager.Render2D(&companion, {}, 0); }, GL_3D_COLOR);
    EXPECT_EQ(Flags(), before);
    ASSERT_EQ(emitted.size(), 2u);
    EXPECT_EQ(emitted[0].kind, GLenum(GL_POINT_TOKEN));
    // The tolerance accepts a window position anywhere within pixel 12, from its edge to its far
    // side, so the test does not depend on where in the pixel the point is put.
    EXPECT_NEAR(emitted[0].vertices[0][0], 12.5f, 0.5f);
    EXPECT_NEAR(emitted[0].vertices[0][1], 34.5f, 0.5f);
    EXPECT_NEAR(emitted[1].vertices[0][0], 156.5f, 0.5f);
    EXPECT_EQ(emitted[1].colors[0], (std::array<float, 4>{0, 0, 0, 0.5f}));
}

TEST_F(LandmarkDrawing, RenderSliceAsksEveryPrimitiveThenMarksTheNearLandmarksThroughTheDepth)
{
    Manager3D manager;
    manager.SetLandmarkSize(4.0f / manager.GetLandmarkSizeFactor());
    const int32_t near = AddPoint(manager, 128, 64, 1);
    const int32_t far = AddPoint(manager, 40, 64, 50);
    // One primitive is invisible and the other declined, the two reasons that keep a primitive out
    // of the 3D pass; the slice pass must call both.
    manager.AddPrimitive(DrawnPrimitive({near}, manager.log, false));
    manager.declined = manager.AddPrimitive(DrawnPrimitive({far}, manager.log));
    Settle(manager);
    manager.log->Clear();
    // Depth cleared to the near plane: with the depth test on nothing would pass.
    glClearDepth(0);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    // Taken after the depth test is switched on, so the pass has to turn it back on as well as
    // off.
    const GLFlags before = Flags();
    // The normal has length 2 so that the log can show whether it was normalised.
    const Ray3D<float> plane(Point3D<float>(0, 0, 0), Vector3D<float>(0, 0, 2));
    manager.RenderSlice(&companion, plane, manager.GetLandmarkRadius(), {}, 3);
    EXPECT_EQ(Flags(), before);
    EXPECT_EQ(manager.log->Calls(),
              (std::vector<std::string>{"slice 1 normal z 1.000000", "slice 2 normal z 1.000000"}))
        << "every primitive, visible or not, with the normal normalised";
    const CorluneGLTest::Frame frame = CorluneGLTest::Frame::Read();
    EXPECT_TRUE(frame.Lit(128, 64)) << "the near landmark's marker";
    EXPECT_FALSE(frame.Lit(40, 64)) << "the far landmark is left out";
    glClearDepth(1);
}

TEST_F(LandmarkDrawing, TheBaseMarksALandmarkInThreePassesTheLastSelected)
{
    Manager3D manager;
    manager.recordDiscs = true;
    const int32_t id = AddPoint(manager, 128, 64, 0);
    const Ray3D<float> plane(Point3D<float>(0, 0, 0), Vector3D<float>(0, 0, 1));
    manager.RenderSlice(&companion, plane, 1.0f, {}, 3);
    ASSERT_EQ(manager.discs.size(), 3u);
    // Yellow, red and white in the order drawn, with one shared alpha.
    const ColorRgba<float> expected[3] = {{1, 1, 0, 0.75f}, {1, 0, 0, 0.75f}, {1, 1, 1, 0.75f}};
    for (size_t pass = 0; pass < 3; ++pass) {
        EXPECT_EQ(manager.discs[pass].landmark, id);
        EXPECT_EQ(manager.discs[pass].color, expected[pass]) << pass;
        EXPECT_FLOAT_EQ(manager.discs[pass].size, manager.GetLandmarkSize());
        EXPECT_EQ(manager.discs[pass].selected, pass == 2) << pass;
    }
    struct Case {
        int withoutColor;
        std::vector<bool> selected;
    };
    // Without a colour for state 2 one unselected disc drops out and the last is still selected;
    // without one for state 1 all three remain but none is selected.
    for (const Case& c : {Case{2, {false, true}}, Case{1, {false, false, false}}}) {
        manager.discs.clear();
        manager.withoutColor = c.withoutColor;
        manager.RenderSlice(&companion, plane, 1.0f, {}, 3);
        std::vector<bool> selected;
        for (const auto& disc : manager.discs)
            selected.push_back(disc.selected);
        EXPECT_EQ(selected, c.selected) << "without a colour for state " << c.withoutColor;
    }
}

TEST_F(LandmarkDrawing, TheSelectedMarkerIsAGreyDiscAColourDiscAndACross)
{
    Manager3D manager;
    const int32_t id = AddPoint(manager, 128, 64, 0);
    const Landmark3D& landmark = *manager.GetLandmark3D(id);
    LandmarkRenderParams params;
    params.m_companion = &companion;
    // An alpha of 0.6 tells this disc from the grey one, which keeps its own 0.75.
    ColorRgba<float> color(0, 1, 0, 0.6f);
    const Ray3D<float> plane(Point3D<float>(0, 0, 0), Vector3D<float>(0, 0, 1));
    const std::vector<FeedbackPrimitive> emitted = Feedback(
        [&] { manager.RenderLandmarkDisc(manager, landmark, params, color, 10.0f, plane, true, {1, 1, 1}); },
        GL_3D_COLOR);
    const std::vector<Ring> discs = Rings(emitted, 128, 64);
    ASSERT_EQ(discs.size(), 2u);
    EXPECT_EQ(discs[0].color, (std::array<float, 4>{0.5f, 0.5f, 0.5f, 0.75f}));
    // One and a half times the size of 10. Being drawn first, the grey disc shows as a rim 5 wide
    // around the coloured one.
    EXPECT_NEAR(discs[0].outer, 15.0f, 1e-3f);
    EXPECT_EQ(discs[1].color, (std::array<float, 4>{0, 1, 0, 0.6f}));
    EXPECT_NEAR(discs[1].outer, 10.0f, 1e-3f);
    std::vector<FeedbackPrimitive> lines;
    for (const FeedbackPrimitive& primitive : emitted)
        if (primitive.kind == GL_LINE_TOKEN)
            lines.push_back(primitive);
    ASSERT_EQ(lines.size(), 2u);
    const std::array<float, 4> cross = Extent(lines);
    // The arms reach twice the size from the centre: 128 - 20 = 108 to 148 across, and 64 - 20 =
    // 44 to 84 up.
    EXPECT_NEAR(cross[0], 108, 1e-3f);
    EXPECT_NEAR(cross[2], 148, 1e-3f);
    EXPECT_NEAR(cross[1], 44, 1e-3f);
    EXPECT_NEAR(cross[3], 84, 1e-3f);
}

TEST_F(LandmarkDrawing, TheHaloFadesRingByRingAndWithTheMarkersSizeOnScreen)
{
    Manager3D manager;
    const int32_t id = AddPoint(manager, 0, 0, 0);
    const Landmark3D& landmark = *manager.GetLandmark3D(id);
    const Ray3D<float> plane(Point3D<float>(0, 0, 0), Vector3D<float>(0, 0, 1));
    // A unit a pixel around the landmark and wide enough for the outermost ring of size 1 (radius 14): feedback
    // is clipped to the view, not to the buffer.
    glViewport(0, 0, 512, 512);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-256, 256, -256, 256, -500, 500);
    glMatrixMode(GL_MODELVIEW);
    // Draws the unselected marker at size 1 and splits it into rings around (256, 256), where this
    // view puts the origin.
    auto rings = [&](int spacing, const Vector3D<float>& scale) {
        LandmarkRenderParams params;
        params.m_companion = &companion;
        params.m_option = spacing;
        ColorRgba<float> color(0.8f, 0.2f, 0.1f, 0.75f);
        return Rings(Feedback([&] { manager.RenderLandmarkDisc(manager, landmark, params, color, 1.0f, plane, false,
                                                               scale); },
                              GL_3D_COLOR),
                     256, 256);
    };
    struct Case {
        int spacing;
        size_t rings;
    };
    // Ring numbers k run from 2 to 11. A spacing of 3 gives 2, 5, 8 and 11, four rings; a spacing
    // of 0 is taken as a step of 1 and gives all ten.
    for (const Case& c : {Case{3, 4}, Case{0, 10}}) {
        SCOPED_TRACE(c.spacing);
        // Rings alternate colours, so consecutive rings never merge.
        const std::vector<Ring> drawn = rings(c.spacing, {1, 1, 1});
        ASSERT_EQ(drawn.size(), c.rings);
        // The doubled size 2 spans 2 sqrt 2 pixels on screen.
        const float t = std::sqrt(8.0f) / 20.0f;
        // Blends from the full alpha towards a tenth of it as the marker grows on screen. Here t
        // is about 0.141, so the first ring has about 0.655.
        float alpha = 0.75f * (1 - t) + 0.75f * 0.1f * t;
        const int step = std::max(1, c.spacing);
        for (size_t i = 0; i < drawn.size(); ++i) {
            // With spacing 3 the third ring has k = 2 + 2 * 3 = 8: even, so in the marker's
            // colour, with its outer edge at 11.
            const int k = 2 + int(i) * step;
            const std::array<float, 4> expected = k % 2 == 0 ? std::array<float, 4>{0.8f, 0.2f, 0.1f, alpha}
                                                             : std::array<float, 4>{0.2f, 0.2f, 0.2f, alpha};
            for (size_t channel = 0; channel < 4; ++channel)
                EXPECT_NEAR(drawn[i].color[channel], expected[channel], 2e-3f) << "ring k = " << k;
            // From 2 + k to 2 + (k + 1): the band is half the doubled size.
            EXPECT_NEAR(drawn[i].outer, float(k + 3), 1e-2f) << "ring k = " << k;
            // Fades per ring drawn, not per k, so with a spacing of 3 the second ring (k = 5) has
            // about 0.622, a single step down.
            alpha *= 0.95f;
        }
    }
    // The marker's radius is divided by the scale, so the outermost ring shrinks from 14 to 7.
    EXPECT_NEAR(rings(3, {2, 2, 2}).back().outer, 14.0f / 2, 1e-2f) << "seven marker sizes out, scaled";
    EXPECT_NEAR(rings(3, {0, 2, 2}).back().outer, 14.0f, 1e-2f) << "a zero component is not applied";
}
