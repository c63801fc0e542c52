/*
 * Checks the line and shape functions by what they leave behind: GL state, pixels read back from
 * the buffer, or primitives captured in feedback mode. The fixture's projection of one unit per
 * pixel lets drawing coordinates be compared with pixels directly. Several of the functions leave
 * state changed on purpose of their contract, so the tests set switches before a call to see its
 * effect and turn them off before drawing again.
 */
#include "GLDrawingFixture.h"

#include "GL/GLLines.h"
#include "GL/GLShapes.h"
#include "GL/GLStateDump.h"

#include <set>

using namespace Tessarin;
using GLTest::Feedback;
using GLTest::GLDrawing;

namespace {

using P = Tools::Point3D<float>;
using V = Tools::Vector2D<float>;
using Color = Tools::ColorRgba<float>;
using Rect = Tools::Box2D<float>;

// White with alpha 0, which the drawing functions take as no colour: the part that would use it is
// left out.
const Color kNone(1, 1, 1, 0);
const Color kWhite(1, 1, 1, 1);

std::vector<GL::GLParameterRecord> Dump()
{
    std::vector<GL::GLParameterRecord> records;
    GL::DumpGLState(records);
    return records;
}

// The names of the parameters that differ between two dumps.
std::vector<std::string> Changed(const std::vector<GL::GLParameterRecord>& before,
                                 const std::vector<GL::GLParameterRecord>& after)
{
    std::vector<GL::GLParameterRecord> first, second;
    GL::DiffGLStates(before, after, first, second);
    std::vector<std::string> names;
    for (const auto& record : first)
        names.push_back(record.name);
    return names;
}

GLint GetInteger(GLenum name)
{
    // A failed query writes nothing, so -1 shows that the name was not accepted.
    GLint value = -1;
    glGetIntegerv(name, &value);
    return value;
}

int LitPixelsInRow(int y, int from, int to)
{
    // Four bytes a pixel, with the end column excluded. Only red is tested below, so the count
    // suits white lines but would miss pure green or blue ones.
    std::vector<GLubyte> row(size_t(to - from) * 4);
    glReadPixels(from, y, to - from, 1, GL_RGBA, GL_UNSIGNED_BYTE, row.data());
    int lit = 0;
    for (size_t i = 0; i < row.size(); i += 4)
        lit += row[i] > 0 ? 1 : 0;
    return lit;
}

}  // namespace

TEST_F(GLDrawing, LinesWithoutColourChangeNoState)
{
    const std::vector<GL::GLParameterRecord> before = Dump();
    GL::DrawLine(P(1, 1, 0), P(30, 30, 0), kNone, 3, 0x0F0F, 2);
    // The second colour has an alpha of 1e-6 and still counts as none.
    GL::DrawGradientLine(P(1, 1, 0), P(30, 30, 0), kNone, Color(0, 0, 0, 1e-6f), 3, 0xFFFF, 1);
    GL::DrawLine2D(V(1, 1), V(30, 30), kNone, 3, 0xFFFF, 1);
    GL::DrawPolyline(std::vector<P>{P(1, 1, 0), P(5, 5, 0)}, kNone, 2, 0xFFFF);
    // The colours are visible here, but a single point makes no line, so this call too must leave
    // the state alone.
    GL::DrawLitPolyline({GL::LitPolylinePoint{P(1, 1, 0), kWhite}}, kWhite, 2, 1, 0xFFFF);
    EXPECT_TRUE(Changed(before, Dump()).empty());

    const GLint stackDepth = GetInteger(GL_MODELVIEW_STACK_DEPTH);
    GL::DrawLine2D(V(1, 1), V(30, 30), kWhite, 0.01f, 0xFFFF, 1);
    // A line that is drawn leaves lighting off, blending on and its width and depth range set; the
    // matrix stack is back at its former depth.
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLfloat width = 0, range[2] = {};
    glGetFloatv(GL_LINE_WIDTH, &width);
    glGetFloatv(GL_DEPTH_RANGE, range);
    EXPECT_FLOAT_EQ(width, 0.1f) << "widths never go below 0.1";
    EXPECT_FLOAT_EQ(range[1], 0.99999f);
    EXPECT_EQ(GetInteger(GL_MODELVIEW_STACK_DEPTH), stackDepth);
}

TEST_F(GLDrawing, LinesTakeTheirStipplePatternPolylinesOnlyADashSwitch)
{
    struct Case {
        bool polyline;
        uint16_t value;
        GLint pattern;
    };
    // A line takes the pattern it is given. A polyline given 0x0001 or 0xF0F0 draws with 0x00FF in
    // both cases. With 0xFFFF neither sets a pattern, so the marker set below is still there.
    for (Case c : {Case{false, 0x0F0F, 0x0F0F}, Case{false, 0xFFFF, 0x1234}, Case{true, 0xFFFF, 0x1234},
                   Case{true, 0x0001, 0x00FF}, Case{true, 0xF0F0, 0x00FF}}) {
        SCOPED_TRACE(c.value);
        // A marker: finding 0x1234 with repeat 3 after the call proves that the stipple was not
        // touched.
        glLineStipple(3, 0x1234);
        glClear(GL_COLOR_BUFFER_BIT);
        if (c.polyline)
            GL::DrawPolyline2D(std::vector<V>{V(0, 20), V(32, 20), V(64, 20)}, kWhite, 1, c.value);
        else
            GL::DrawLine2D(V(0, 20), V(64, 20), kWhite, 1, c.value, 5);
        glFinish();
        EXPECT_EQ(GetInteger(GL_LINE_STIPPLE_PATTERN), c.pattern);
        EXPECT_EQ(GetInteger(GL_LINE_STIPPLE_REPEAT), c.pattern == 0x1234 ? 3 : 1) << "the factor applied is 1";
        EXPECT_FALSE(glIsEnabled(GL_LINE_STIPPLE));
        // At repeat 1 each bit covers one pixel, and 0x0F0F and 0x00FF have 8 of 16 bits set, so
        // 64 pixels show 32 lit. Applying the 5 passed to DrawLine2D would light 40 with 0x0F0F.
        const int lit = LitPixelsInRow(20, 0, 64);
        if (c.pattern == 0x1234)
            EXPECT_EQ(lit, 64) << "solid";
        else
            EXPECT_EQ(lit, 32) << "half of every 16 pixels";
    }
}

TEST_F(GLDrawing, HaloLinesDrawTheUnderlayBehindAndTheOverlayInFront)
{
    std::vector<GLTest::FeedbackPrimitive> both = Feedback(
        [] { GL::DrawHaloLine2D(V(2, 2), V(40, 2), Color(0, 0, 0, 0.5f), kWhite, 3, 1, 0xFFFF, 1); });
    EXPECT_EQ(GLTest::CountKind(both, GL_LINE_TOKEN), 2u);
    // Primitives arrive in drawing order, so the first is the underlay and the second the overlay.
    // The size is asserted because both are indexed below.
    ASSERT_EQ(both.size(), 2u);
    EXPECT_FLOAT_EQ(both[0].vertices[0][0], 2.25f) << "a quarter pixel in";
    // Window depth grows away from the viewer, so the larger value is the one behind.
    EXPECT_GT(both[0].vertices[0][2], both[1].vertices[0][2]) << "the underlay lies behind";
    std::vector<GLTest::FeedbackPrimitive> overlayOnly =
        Feedback([] { GL::DrawLine3D(P(2, 2, 0), P(40, 2, 0), kNone, kWhite, 3, 1, 0xFFFF, 1); });
    EXPECT_EQ(overlayOnly.size(), 1u);
    EXPECT_FALSE(glIsEnabled(GL_LINE_SMOOTH));
    std::vector<GLTest::FeedbackPrimitive> strip = Feedback([] {
        GL::DrawHaloPolyline(std::vector<Tools::Ray3D<float>>{Tools::Ray3D<float>(P(1, 1, 0), {}),
                                                              Tools::Ray3D<float>(P(9, 1, 0), {}),
                                                              Tools::Ray3D<float>(P(9, 9, 0), {})},
                             kWhite, kWhite, 3, 1, 0x00FF);
    });
    EXPECT_EQ(strip.size(), 4u) << "two segments in each pass";
}

TEST_F(GLDrawing, LitPolylinesLightEachPointTowardsTheViewer)
{
    // Points away from the viewer into the scene, so a normal that faces the viewer has a dot
    // product with it of zero or less.
    const Tools::Vector3D<float> view(0, 0, -1);
    std::vector<GL::LitPolylinePoint> points = {{P(10, 10, 0), Color(1, 0, 0, 1)},
                                                {P(20, 20, 0), Color(0, 1, 0, 1)},
                                                {P(30, 10, 0), Color(0, 0, 1, 1)}};
    std::vector<GLTest::FeedbackPrimitive> emitted =
        Feedback([&] { GL::DrawLitPolyline(points, Color(0, 0, 0, 0.5f), 3, 1, 0xFFFF, &view); });
    EXPECT_EQ(emitted.size(), 4u) << "the underlay strip and the lit strip";
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING)) << "lighting stays on";
    EXPECT_FALSE(glIsEnabled(GL_LINE_SMOOTH));
    GLfloat normal[3] = {};
    // GL keeps the last normal it was given as the current one, so this reads the normal of the
    // final point.
    glGetFloatv(GL_CURRENT_NORMAL, normal);
    // The last point takes its neighbour's normal, which lies in the plane of the tangent and the view direction
    // and points back at the viewer.
    EXPECT_LE(normal[0] * view.x + normal[1] * view.y + normal[2] * view.z, 0.0f);
    // DrawLitPolyline leaves lighting on, so the test turns it off itself.
    glDisable(GL_LIGHTING);
}

TEST_F(GLDrawing, OutlineRectangleGoesThroughTheInsetCornersAQuarterPixelIn)
{
    // The rectangle reaches x 110 and y 70. In the default 64 x 64 projection it would be clipped,
    // and feedback reports only what is left after clipping.
    PixelProjection(256, 256);
    std::vector<GLTest::FeedbackPrimitive> emitted =
        Feedback([] { GL::OutlineRectangle(Rect(10, 20, 100, 50), kWhite, 1, 0xFFFF, 1); });
    // The rectangle is x, y, width and height, so its far corner is (110, 70). The near corner
    // moves in by 0.25 and the far one by 0.125, to (109.875, 69.875).
    const std::vector<std::array<float, 2>> corners = {
        {10.25f, 20.25f}, {10.25f, 69.875f}, {109.875f, 69.875f}, {109.875f, 20.25f}};
    // Gives the index of the matching corner or -1. Exact comparison works because the expected
    // values are multiples of 1/8, which a float holds exactly.
    auto corner = [&](const std::array<float, 3>& v) {
        for (size_t i = 0; i < corners.size(); ++i)
            if (v[0] == corners[i][0] && v[1] == corners[i][1])
                return int(i);
        return -1;
    };
    ASSERT_EQ(GLTest::CountKind(emitted, GL_LINE_TOKEN), 4u);
    std::set<int> seen;
    for (const auto& line : emitted) {
        const int from = corner(line.vertices[0]), to = corner(line.vertices[1]);
        ASSERT_GE(from, 0);
        ASSERT_GE(to, 0);
        // The corners are listed in order round the rectangle, so the ends of an edge differ by 1
        // or 3 and those of a diagonal by 2. Adding 4 keeps the operand positive: from 0 to 3
        // gives 1, which is odd.
        EXPECT_EQ((from - to + 4) % 2, 1) << "an edge of the rectangle, not a diagonal";
        seen.insert(from);
    }
    EXPECT_EQ(seen.size(), 4u);
    // GL returns two values for this query, the front and the back mode, so the array needs room
    // for both.
    GLint mode[2] = {};
    glGetIntegerv(GL_POLYGON_MODE, mode);
    EXPECT_EQ(mode[0], GL_FILL) << "restored";
}

TEST_F(GLDrawing, RectanglesTestTheirColoursStrictlyOrWithTheTolerance)
{
    struct Case {
        const char* what;
        std::function<void()> draw;
        bool fills;
    };
    const Rect r(4, 4, 20, 10);
    // The plain rectangle leaves out its fill at alpha 0 but draws it at 1e-7. The rounded one has
    // a tolerance: 1e-6 still counts as none, 1e-4 is drawn.
    const Case cases[] = {
        {"fill alpha 0", [&] { GL::DrawRectangle(r, kNone, Color(1, 0, 0, 0), 1, 0xFFFF, 1); }, false},
        {"fill alpha 1e-7", [&] { GL::DrawRectangle(r, kNone, Color(1, 0, 0, 1e-7f), 1, 0xFFFF, 1); }, true},
        {"rounded fill 1e-6", [&] { GL::DrawRoundedRectangle(r, Color(1, 0, 0, 1e-6f), kNone); }, false},
        {"rounded fill 1e-4", [&] { GL::DrawRoundedRectangle(r, Color(1, 0, 0, 1e-4f), kNone); }, true},
        {"bevel", [&] { GL::DrawBevelRectangle(r, kWhite, kWhite, Color(0, 0, 1, 1), 0); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(GLTest::CountKind(Feedback(c.draw), GL_POLYGON_TOKEN) > 0, c.fills);
    }
    std::vector<GLTest::FeedbackPrimitive> framed =
        Feedback([&] { GL::DrawRoundedRectangle(r, kNone, kWhite); });
    EXPECT_EQ(GLTest::CountKind(framed, GL_LINE_TOKEN), 8u);
    EXPECT_EQ(GLTest::CountKind(framed, GL_POINT_TOKEN), 4u);
    std::vector<GLTest::FeedbackPrimitive> bevel =
        Feedback([&] { GL::DrawBevelRectangle(r, kWhite, kWhite, Color(0, 0, 1, 1), 2); });
    EXPECT_EQ(GLTest::CountKind(bevel, GL_LINE_TOKEN), 4u);
}

TEST_F(GLDrawing, FilledRectanglesColourTheirPixels)
{
    glEnable(GL_DEPTH_TEST);
    GL::FillRectangle(Rect(8, 8, 16, 16), Color(1, 0, 0, 1));
    glFinish();
    // The rectangle covers 8 to 24 on both axes, so (15, 15) lies inside and (30, 30) outside.
    EXPECT_EQ(PixelAt(15, 15)[0], 255);
    EXPECT_EQ(PixelAt(30, 30)[0], 0);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST)) << "the depth state comes back";
    glDisable(GL_DEPTH_TEST);
}

TEST_F(GLDrawing, ClipToRectangleKeepsItsInside)
{
    GL::ClipToRectangle(Rect(10, 10, 20, 20));
    // Asks for the whole buffer, but the clip planes are still on and cut it to 10 to 30 on both
    // axes.
    GL::FillRectangle(Rect(0, 0, 64, 64), kWhite);
    glFinish();
    EXPECT_EQ(PixelAt(20, 20)[0], 255);
    EXPECT_EQ(PixelAt(5, 20)[0], 0);
    EXPECT_EQ(PixelAt(20, 40)[0], 0);
    // One plane for each side. They stay enabled after the call, so whoever clips has to turn them
    // off or they would cut later drawing as well.
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(glIsEnabled(GL_CLIP_PLANE0 + GLenum(i)));
        glDisable(GL_CLIP_PLANE0 + GLenum(i));
    }
}

// A radius spans viewport / (2 x half extent) pixels; the circle gets about 4 pi^2 segments per pixel of radius.
TEST_F(GLDrawing, CircleSegmentsFollowTheProjectedSizeWithinBounds)
{
    struct Case {
        int viewport;
        double halfExtent;
        float radius;
        float modelScale;
        size_t segments;
    };
    // With viewport 64 and half extent 2 the radius spans 64 / 4 = 16 pixels, and 16 x 39.48 gives
    // 632 segments. At 16384 it spans 4096 pixels and the count is held at 1024; at 1 / 40 of a
    // pixel it is raised to 8. A radius or a model scale of 0 draws nothing at all.
    for (Case c : {Case{64, 2, 1, 1, 632}, Case{16384, 2, 1, 1, 1024}, Case{1, 20, 1, 1, 8}, Case{64, 2, 0, 1, 0},
                   Case{64, 2, 1, 0, 0}}) {
        SCOPED_TRACE(c.viewport);
        glViewport(0, 0, c.viewport, c.viewport);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-c.halfExtent, c.halfExtent, -c.halfExtent, c.halfExtent, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glScalef(c.modelScale, c.modelScale, 1);
        std::vector<GLTest::FeedbackPrimitive> emitted =
            Feedback([&] { GL::DrawCircle(P(0, 0, 0), c.radius, kWhite, 1, 0xFFFF, 1); });
        // A circle is outlined with lines, and feedback reports each segment as one primitive.
        EXPECT_EQ(emitted.size(), c.segments);
    }
}

TEST_F(GLDrawing, EllipsesSkipEmptyRectangles)
{
    glEnable(GL_DEPTH_TEST);
    // The width is 0, so nothing is drawn although both colours are visible.
    EXPECT_TRUE(Feedback([] { GL::DrawEllipse(Rect(10, 10, 0, 20), kWhite, kWhite, 2, 0xFFFF, 1); }).empty());
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    glDisable(GL_DEPTH_TEST);
    GL::DrawEllipse(Rect(10, 10, 40, 20), Color(1, 0, 0, 1), Color(0, 1, 0, 1), 2, 0xFFFF, 1);
    glFinish();
    // The rectangle spans x 10 to 50 and y 10 to 30, with its centre at (30, 20). At (12, 12) the
    // ellipse equation gives 0.9^2 + 0.8^2 = 1.45, more than 1, so that pixel lies outside.
    EXPECT_EQ(PixelAt(30, 20)[0], 255) << "the fill at the centre";
    EXPECT_EQ(PixelAt(12, 12)[0], 0) << "the corner is outside";
    // The depth test was off before this ellipse, so it is the drawing that turned it on.
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    glDisable(GL_DEPTH_TEST);
    std::vector<GLTest::FeedbackPrimitive> dashed =
        Feedback([] { GL::DrawEllipse(Rect(10, 10, 40, 20), kNone, kWhite, 2, 0x0F0F, 1); });
    EXPECT_GT(GLTest::CountKind(dashed, GL_LINE_TOKEN), 0u) << "a stippled ring is a circle";
}
