/*
 * Renders point, ball, line, length, angle and plane primitives in a pixel view and compares what
 * reaches GL with coordinates worked out by hand. Geometry is mostly caught in GL feedback mode,
 * which returns transformed vertices instead of drawing; where pixels matter, the primitive is
 * rendered normally and the frame is read back. Labels are not drawn: the companion set in the
 * render params collects them in a list. That list grows with each render, so it is cleared
 * between renders that must be told apart. Lengths and angles take their values from an update,
 * which therefore comes before the render.
 */
#include <GL/glew.h>

#include "../LandmarkManagerTestSupport.h"
#include "Corlune/Landmark/AnglePrimitive.h"
#include "Corlune/Landmark/BallPrimitive.h"
#include "Corlune/Landmark/LandmarkManager2D.h"
#include "Corlune/Landmark/LengthPrimitive.h"
#include "Corlune/Landmark/LinePrimitive.h"
#include "Corlune/Landmark/PlanePrimitive.h"
#include "Corlune/RenderingCompanion.h"
#include "Corlune/Text/TextureFont.h"
#include "GLFeedback.h"
#include "LabelPixels.h"
#include "Workflow/SelectionContextSnapshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace CorluneTest;
using CorluneGLTest::kTextHeight;
using CorluneGLTest::kTextWidth;
using LumivaneTest::Feedback;
using LumivaneTest::FeedbackPrimitive;
using Tessarin::Tools::Point3D;
using Tessarin::Tools::Ray3D;
using Tessarin::Tools::Vector3D;

namespace {

constexpr float kDrawPi = 3.14159265358979f;

// Keeps the labels handed over instead of queueing them.
class TokenCompanion : public Tessarin::Corlune::RenderingCompanion {
public:
    // Primitives reach this override through params.m_companion, so text, format and anchor of a
    // label can be checked without drawing a glyph. Both lists get one entry per call and share
    // their index.
    void AddTransparentItem(const TextToken& label) override
    {
        tokens.push_back(label);
        depthTested.push_back(glIsEnabled(GL_DEPTH_TEST) == GL_TRUE);
    }
    std::vector<TextToken> tokens;
    // Whether the depth test was on at each hand-over: the label is drawn in the state of that moment.
    std::vector<bool> depthTested;
};

// Window x/y of every vertex of the kind.
std::vector<std::array<float, 3>> VerticesOf(const std::vector<FeedbackPrimitive>& primitives, GLenum kind)
{
    // The order of emission is kept; the dimension test relies on it when it addresses line
    // vertices by index.
    std::vector<std::array<float, 3>> vertices;
    for (const FeedbackPrimitive& primitive : primitives)
        if (primitive.kind == kind)
            vertices.insert(vertices.end(), primitive.vertices.begin(), primitive.vertices.end());
    return vertices;
}

// The nearest and farthest vertex distance from a window point.
std::pair<float, float> RadialSpan(const std::vector<std::array<float, 3>>& vertices, float cx, float cy)
{
    // The span starts inside out. Without vertices it stays {1e9, -1e9}, so a render that emitted
    // nothing fails the comparisons of its callers instead of passing as radius 0.
    std::pair<float, float> span{1e9f, -1e9f};
    for (const auto& v : vertices) {
        // Only x and y count. The depth in v[2] is left out, so a sphere is measured by its
        // outline in the window.
        const float d = std::hypot(v[0] - cx, v[1] - cy);
        span.first = std::min(span.first, d);
        span.second = std::max(span.second, d);
    }
    return span;
}

// The direction may be zero: the landmark then gives a dimension line no side to go to, which one
// of the tests below needs.
int32_t AddRay3D(LandmarkManager& manager, Point3D<float> origin, Vector3D<float> direction)
{
    Landmark3D landmark(false, false);
    landmark.AssignRay(Ray3D<float>(origin, direction));
    return manager.AddLandmark(landmark);
}

int32_t AddRay2D(LandmarkManager& manager, Tessarin::Tools::Vector2D<float> origin,
                 Tessarin::Tools::Vector2D<float> direction)
{
    Landmark2D landmark(false, false);
    landmark.AssignRay(Tessarin::Tools::Ray2D<float>(origin, direction));
    return manager.AddLandmark(landmark);
}

// The pixel view, the viewer on the +z side.
class PrimitiveDrawing : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no test draws without a
        // context.
        ASSERT_TRUE(CorluneGLTest::TextContext().GetImp()->BeginContext());
        CorluneGLTest::SetPixelView();
        params.m_companion = &companion;
    }
    void TearDown() override
    {
        // The error flag belongs to the current context, so it is read before EndContext. GL keeps
        // an error until it is asked for, so one raised anywhere in the test body shows up here.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        companion.Stop();
        CorluneGLTest::TextContext().GetImp()->EndContext();
    }

    TokenCompanion companion;
    LandmarkRenderParams params;
};

}  // namespace

TEST_F(PrimitiveDrawing, APointsSphereFollowsTheLandmarkSizeAndABallsItsRadius)
{
    TestManager manager;
    manager.SetLandmarkSize(20.0f / manager.GetLandmarkSizeFactor());
    const int32_t id = AddPoint(manager, 128, 64, 0);
    SinglePointPrimitive point;
    point.SetMark(0, id);
    SinglePointTheme theme = point.GetTheme();
    // The multiplier scales the manager's landmark radius, hence the expected GetLandmarkRadius()
    // times 3. The ball marks the same landmark but has a radius of its own, 14 when no theme is
    // set, which the landmark size does not change.
    theme.sizeMultiplier = 3.0f;
    point.SetTheme(theme);
    BallPrimitive ball;
    ball.SetMark(0, id);
    struct Case {
        LandmarkPrimitive* primitive;
        float radius;
        size_t polygons;
    };
    // At least one polygon for each of slices x stacks.
    const Case cases[] = {{&point, manager.GetLandmarkRadius() * 3.0f, 10 * 10}, {&ball, 14.0f, 100 * 100}};
    for (const Case& c : cases) {
        // Saving and restoring the attributes keeps state set while rendering the point from
        // reaching the ball.
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        const auto emitted = Feedback([&] { c.primitive->Render3D(manager, params); });
        glPopAttrib();
        // The sphere's axis is z: its equator is its outline in the view.
        const auto span = RadialSpan(VerticesOf(emitted, GL_POLYGON_TOKEN), 128, 64);
        // Only the far end of the span is compared. Seen along its axis a sphere has vertices all
        // the way in to the centre, so the near end says nothing about the radius.
        EXPECT_NEAR(span.second, c.radius, 0.01f) << c.primitive->GetClassID().GetName();
        EXPECT_GE(LumivaneTest::CountKind(emitted, GL_POLYGON_TOKEN), c.polygons);
    }
    EXPECT_EQ(SinglePointPrimitive().GetClassID().GetName(), "ClassID_SinglePointPrimitive");
}

TEST_F(PrimitiveDrawing, ABallCutByASliceShowsARingAndItsDiameterBeside)
{
    TestManager manager;
    const int32_t id = AddPoint(manager, 128, 64, 0);
    BallPrimitive ball;
    ball.SetMark(0, id);
    // 8.4 above the centre: the ring's radius is 14 sin(acos(0.6)) = 11.2, its foot right above the centre.
    const Ray3D<float> plane(Point3D<float>(138, 64, 8.4f), Vector3D<float>(0, 0, 1));
    bool drawn = false;
    // Feedback mode yields vertices but no pixels, so the ball is rendered once more below for the
    // frame. Each of the two renders hands over a label, which is why two tokens are expected.
    const auto emitted = Feedback([&] { drawn = ball.RenderOnSlice(manager, params, plane, 1.0f); });
    EXPECT_TRUE(drawn);
    const auto span = RadialSpan(VerticesOf(emitted, GL_POLYGON_TOKEN), 128, 64);
    // Half a unit to either side of 11.2 gives 10.7 and 11.7. The plane's origin is 10 off the
    // centre in x, yet the ring is centred on 128, 64: only the distance along the normal decides
    // the cut.
    EXPECT_NEAR(span.first, 10.7f, 0.01f);
    EXPECT_NEAR(span.second, 11.7f, 0.01f);
    ball.RenderOnSlice(manager, params, plane, 1.0f);
    const CorluneGLTest::Frame frame = CorluneGLTest::Frame::Read();
    // A pixel takes four bytes in rows of kTextWidth; the + 2 picks blue out of RGBA.
    auto blue = [&](int x, int y) { return frame.rgba[(size_t(y) * kTextWidth + size_t(x)) * 4 + 2]; };
    // Pixel 139 has its centre at 139.5, which is 11.5 from the ball's centre and so within 10.7
    // to 11.7. Its mirror image is pixel 116 with centre 116.5, not 117. Pixel 141 is 13.5 away:
    // outside the ring, though still within the ball's radius of 14.
    EXPECT_NEAR(blue(128 + 11, 64), 170, 2) << "the ring in the ball's colour";
    EXPECT_EQ(blue(116, 64), blue(128 + 11, 64));
    EXPECT_EQ(blue(128, 64 + 11), blue(128 + 11, 64));
    EXPECT_EQ(blue(128, 64), 0) << "inside the ring";
    EXPECT_EQ(blue(128 + 13, 64), 0) << "outside it";
    ASSERT_EQ(companion.tokens.size(), 2u);
    const TextToken& label = companion.tokens[0];
    // 28.0 is the diameter of the ball, twice 14, not that of the ring. The literal is in two
    // parts because a hex escape takes in all hex digits that follow, so it would swallow the 2
    // and the 8.
    EXPECT_EQ(label.text, "\xF8" "28.0 mm");
    EXPECT_EQ(label.format.pointSize, 24.0f);
    EXPECT_EQ(label.format.alignment, 15);
    EXPECT_EQ(label.mode, 4);
    EXPECT_EQ(label.direction, Vector3D<float>(0, -1, 0));
    // Beside the ball along the view's horizontal by its radius and a tenth, 2 towards the viewer along the
    // normal.
    EXPECT_NEAR(std::fabs(label.anchor.x - 128), 14.1f, 1e-4f);
    EXPECT_NEAR(label.anchor.y, 64, 1e-4f);
    // The 2 counts from the landmark at z 0, not from the slice at 8.4.
    EXPECT_NEAR(label.anchor.z, 2, 1e-4f);

    struct Miss {
        Ray3D<float> plane;
        const char* why;
    };
    // 14.5 is just past the radius of 14. The second plane passes through z 1, well within the
    // ball, so only its zero normal can make it miss.
    const Miss misses[] = {{Ray3D<float>(Point3D<float>(0, 0, 14.5f), Vector3D<float>(0, 0, 1)), "beyond the ball"},
                           {Ray3D<float>(Point3D<float>(0, 0, 1), Vector3D<float>(0, 0, 0)), "no normal"}};
    for (const Miss& miss : misses) {
        companion.tokens.clear();
        const auto nothing = Feedback([&] { drawn = ball.RenderOnSlice(manager, params, miss.plane, 1.0f); });
        EXPECT_FALSE(drawn) << miss.why;
        EXPECT_TRUE(nothing.empty()) << miss.why;
        EXPECT_TRUE(companion.tokens.empty()) << miss.why;
    }
}

TEST_F(PrimitiveDrawing, NearTheRimTheRingBecomesADisk)
{
    TestManager manager;
    const int32_t id = AddPoint(manager, 128, 64, 0);
    BallPrimitive ball;
    ball.SetMark(0, id);
    // 13.998 of 14: the ring's radius is about 0.24, so its inner edge would be negative.
    const Ray3D<float> plane(Point3D<float>(128, 64, 13.998f), Vector3D<float>(0, 0, 1));
    const auto emitted = Feedback([&] { ball.RenderOnSlice(manager, params, plane, 1.0f); });
    const auto span = RadialSpan(VerticesOf(emitted, GL_POLYGON_TOKEN), 128, 64);
    // The ring's radius is sqrt(14 * 14 - 13.998 * 13.998), about 0.237. Taking off 0.5 would give
    // -0.263, so the inner edge is held at 0, while the outer edge still lies at 0.737.
    EXPECT_NEAR(span.first, 0.0f, 0.01f);
    EXPECT_NEAR(span.second, 14.0f * std::sin(std::acos(13.998f / 14.0f)) + 0.5f, 0.01f);
}

TEST_F(PrimitiveDrawing, ALineReachesBeyondBothEnds)
{
    TestManager manager;
    LinePrimitive line;
    line.SetMark(0, AddPoint(manager, 100, 64, 0));
    line.SetMark(1, AddPoint(manager, 140, 64, 0));
    LineTheme theme;
    theme.fixedExtension = 5.0f;
    theme.fractionalExtension = 0.25f;
    theme.colors[0] = Tessarin::Tools::ColorRgba<float>(1, 0, 0, 1);
    line.SetTheme(theme);
    // GL_3D_COLOR adds a colour to each vertex, which the last check of this test reads.
    const auto emitted = Feedback([&] { line.Render3D(manager, params); }, GL_3D_COLOR);
    const auto lines = VerticesOf(emitted, GL_LINE_TOKEN);
    ASSERT_EQ(lines.size(), 2u);
    // Each end moves out by 5 plus a quarter of the length of 40, together 15: 100 becomes 85 and
    // 140 becomes 155. Taking min and max leaves open which end is emitted first.
    EXPECT_NEAR(std::min(lines[0][0], lines[1][0]), 85.0f, 0.01f);
    EXPECT_NEAR(std::max(lines[0][0], lines[1][0]), 155.0f, 0.01f);
    EXPECT_EQ(emitted[0].colors[0], (std::array<float, 4>{1, 0, 0, 1}));
}

TEST_F(PrimitiveDrawing, A2DDimensionBreaksForItsLabelAcrossItsDirection)
{
    struct Case {
        Tessarin::Tools::Vector2D<float> a, b, directionA, directionB;
        bool horizontal;
        float offset;
        const char* what;
    };
    // The extension lines run 5 to 25 off the landmarks, the dimension line at 20; cancelling directions leave
    // both on the landmarks.
    const Case cases[] = {
        {{60, 40}, {200, 40}, {0, 1}, {0, 1}, true, 20, "horizontal"},
        {{60, 10}, {60, 120}, {1, 0}, {1, 0}, false, 20, "vertical"},
        {{60, 40}, {200, 40}, {0, 1}, {0, -1}, true, 0, "cancelling"},
    };
    for (const Case& c : cases) {
        RecordingManager<Tessarin::Corlune::LandmarkManager2D> manager;
        LengthPrimitive length;
        // C++ leaves open which of the two calls runs first, so the ids may be given out in either
        // order, but each still goes to its own mark.
        length.SetMarks(AddRay2D(manager, c.a, c.directionA), AddRay2D(manager, c.b, c.directionB));
        length.Update2D(manager, nullptr);
        companion.tokens.clear();
        const auto emitted = Feedback([&] { length.Render2D(manager, params); });
        ASSERT_EQ(companion.tokens.size(), 1u) << c.what;
        const TextToken& label = companion.tokens[0];
        EXPECT_EQ(label.text, length.GetAnnotationString());
        EXPECT_EQ(label.mode, 0);
        const auto extent = TextureFont::MeasureText(label.style, label.text, label.format.pointSize, 1.0f);
        ASSERT_GT(extent.x, 0.0f);
        // The label is not turned with the line: a horizontal line breaks for the text's width, a
        // vertical one for its height, with 1 to spare on each side.
        const float gap = (c.horizontal ? extent.x : extent.y) / 2.0f + 1.0f;
        const auto lines = VerticesOf(emitted, GL_LINE_TOKEN);
        ASSERT_EQ(lines.size(), 8u) << c.what;
        // Two extension lines, then the dimension line in two pieces, from PA to the gap and from it to PB.
        const int across = c.horizontal ? 1 : 0;
        // The dimension is shifted in the across coordinate and runs in the along coordinate. In
        // the vertical case across is x: from base 60 the extension line goes from 65 to 85 and
        // the dimension line stands at 80, broken around y 65, the middle of 10 and 120.
        const int along = 1 - across;
        const float base = c.horizontal ? c.a.y : c.a.x;
        const float middle = c.horizontal ? (c.a.x + c.b.x) / 2.0f : (c.a.y + c.b.y) / 2.0f;
        // Vertices come in pairs: 0 to 3 are the extension lines, 4 and 5 the piece before the
        // gap, 6 and 7 the piece after it.
        EXPECT_NEAR(lines[0][size_t(across)], base + (c.offset > 0 ? 5 : 0), 0.01f) << c.what;
        EXPECT_NEAR(lines[1][size_t(across)], base + (c.offset > 0 ? 25 : 0), 0.01f) << c.what;
        EXPECT_NEAR(lines[4][size_t(across)], base + c.offset, 0.01f) << c.what;
        EXPECT_NEAR(lines[5][size_t(along)], middle - gap, 0.01f) << c.what;
        EXPECT_NEAR(lines[6][size_t(along)], middle + gap, 0.01f) << c.what;
    }
}

TEST_F(PrimitiveDrawing, A3DDimensionWithoutDirectionsStandsAwayFromTheRenderBoxCentre)
{
    TestManager manager;
    LengthPrimitive length;
    // Zero directions name no side for the dimension line, so the render box has to decide it.
    length.SetMarks(AddRay3D(manager, {100, 64, 0}, {0, 0, 0}), AddRay3D(manager, {160, 64, 0}, {0, 0, 0}));
    length.Update3D(manager, nullptr);
    for (const float centreY : {0.0f, 128.0f}) {
        params.m_renderBox = Tessarin::Tools::Box3D<float>(Point3D<float>(0, centreY, -10), Point3D<float>(256, 0, 20));
        companion.tokens.clear();
        const auto emitted = Feedback([&] { length.Render3D(manager, params); });
        const auto lines = VerticesOf(emitted, GL_LINE_TOKEN);
        ASSERT_FALSE(lines.empty());
        // With the centre at y 0 the lines must lie above 64, with the centre at 128 below it; the
        // factor turns both into one comparison. As that is strict, the extension lines may not
        // begin on the landmarks either.
        const float side = centreY < 64 ? 1.0f : -1.0f;
        for (const auto& v : lines)
            EXPECT_GT((v[1] - 64) * side, 0.0f) << "centre at y " << centreY;
        ASSERT_EQ(companion.tokens.size(), 1u);
        EXPECT_EQ(companion.tokens[0].mode, 4);
        EXPECT_GT((companion.tokens[0].anchor.y - 64) * side, 0.0f);
    }
}

// The scene's text scale follows the region, not the zoom: the labels of lengths and angles are scaled so that a
// point of their format spans a window pixel at their place, whatever the zoom, and the dimension line breaks for
// the label's width as drawn.
TEST_F(PrimitiveDrawing, LengthAndAngleLabelsKeepTheirSizeOnScreenAtEveryZoom)
{
    TestManager manager;
    LengthPrimitive length;
    length.SetMarks(AddRay3D(manager, {40, 0, 0}, {0, 1, 0}), AddRay3D(manager, {90, 0, 0}, {0, 1, 0}));
    length.Update3D(manager, nullptr);
    AnglePrimitive angle;
    angle.SetMarks(AddPoint(manager, 40, 10, 0), AddPoint(manager, 20, 10, 0), AddPoint(manager, 20, 10, 0),
                   AddPoint(manager, 20, 30, 0));
    Tessarin::Workflow::SelectionContextState state;
    angle.Update3D(manager, &state);
    // Read once, outside the loop, because the zoom does not change it. The label's own transform
    // has to make up for the zoom.
    const float textScale = companion.GetTextScale();
    // A point of the format is to span one window pixel, so the width measured at scale 1 is also
    // the drawn width in pixels at both zooms.
    const float labelWidth = TextureFont::MeasureText(length.GetTheme().fontStyle, length.GetAnnotationString(),
                                                      length.GetTheme().textFormats[0].pointSize, 1.0f)
                                 .x;
    for (const float zoom : {1.5f, 3.0f}) {
        SCOPED_TRACE(zoom);
        // Starting from the identity keeps the zooms apart; otherwise the second pass would run at
        // 1.5 * 3 = 4.5.
        glLoadIdentity();
        glScalef(zoom, zoom, zoom);
        companion.tokens.clear();
        // Only the length is captured. The angle is rendered outside the capture, so its lines
        // cannot be taken for ends of the dimension line, but its label still arrives.
        const auto emitted = Feedback([&] { length.Render3D(manager, params); });
        angle.Render3D(manager, params);
        ASSERT_EQ(companion.tokens.size(), 2u);
        // From zoom 1.5 to 3 the scale in the transform has to halve for the product to stay 1.
        for (const TextToken& label : companion.tokens)
            EXPECT_NEAR(label.transform.GetValue(0, 0) * textScale * zoom, 1.0, 1e-3) << label.text;
        // The dimension line's inner ends, the line vertices nearest its middle in window pixels, stand off the
        // middle by half the label's drawn width and twice the landmark size.
        const float middle = 65 * zoom;
        float nearest = 1e9f;
        for (const auto& v : VerticesOf(emitted, GL_LINE_TOKEN))
            nearest = std::min(nearest, std::fabs(v[0] - middle));
        // The label's width is in pixels already, while the landmark size is in scene units and
        // has to be multiplied by the zoom. The middle of 40 and 90 is 65, which is 97.5 in the
        // window at zoom 1.5 and 195 at zoom 3.
        EXPECT_NEAR(nearest, labelWidth / 2 + 2 * manager.GetLandmarkSize() * zoom, 0.5f);
    }
    glLoadIdentity();
}

TEST_F(PrimitiveDrawing, AnAnglesArcFollowsItsSizeAndWhereItsLinesMeet)
{
    struct Case {
        Point3D<float> a, b, c, d;
        // Expected numbers of points: arc for the single wide arc, narrow for each of the two
        // narrow ones. The kind that does not apply is 0.
        size_t arc, narrow;
        // Where the arc is centred: one point for a wide arc, each narrow arc about its own line's vertex.
        Point3D<float> centre1, centre2;
        const char* what;
    };
    const float cos20 = std::cos(kDrawPi / 9), sin20 = std::sin(kDrawPi / 9);
    const float cos8 = std::cos(8 * kDrawPi / 180), sin8 = std::sin(8 * kDrawPi / 180);
    // The crossing lines meet at 128, 64, which is none of the landmarks. At 20 degrees there is
    // still one arc; at 8 degrees and for parallel lines there are two, centred on the second and
    // the third mark. Parallel lines have no meeting point, so only there do the two centres
    // differ: 100, 64 and 90, 80.
    const Case cases[] = {
        {{140, 64, 0}, {100, 64, 0}, {128, 40, 0}, {128, 100, 0}, 20, 0, {128, 64, 0}, {128, 64, 0}, "crossing"},
        {{100 + 40 * cos20, 64 + 40 * sin20, 0}, {100, 64, 0}, {100, 64, 0}, {140, 64, 0}, 5, 0, {100, 64, 0},
         {100, 64, 0}, "20 degrees"},
        {{100 + 40 * cos8, 64 + 40 * sin8, 0}, {100, 64, 0}, {100, 64, 0}, {140, 64, 0}, 0, 10, {100, 64, 0},
         {100, 64, 0}, "8 degrees"},
        {{140, 64, 0}, {100, 64, 0}, {90, 80, 0}, {150, 80, 0}, 0, 10, {100, 64, 0}, {90, 80, 0}, "parallel"},
    };
    Tessarin::Workflow::SelectionContextState state;
    for (const Case& c : cases) {
        TestManager manager;
        AnglePrimitive angle;
        angle.SetMarks(AddPoint(manager, c.a.x, c.a.y, c.a.z), AddPoint(manager, c.b.x, c.b.y, c.b.z),
                       AddPoint(manager, c.c.x, c.c.y, c.c.z), AddPoint(manager, c.d.x, c.d.y, c.d.z));
        angle.Update3D(manager, &state);
        companion.tokens.clear();
        const auto emitted = Feedback([&] { angle.Render3D(manager, params); });
        const auto geometry = angle.GetGeometry();
        EXPECT_EQ(geometry.wide, c.arc > 0) << c.what;
        EXPECT_EQ(geometry.arc.size(), c.arc) << c.what;
        EXPECT_EQ(geometry.narrowArc1.size(), c.narrow) << c.what;
        EXPECT_EQ(geometry.narrowArc2.size(), c.narrow) << c.what;
        // Comparing the distances with the first one shows that the points lie on a circle about
        // the given centre, without fixing its radius. For an empty arc the loops below do not
        // run, so element 0 is not asked for.
        auto distances = [](const std::vector<Point3D<float>>& points, const Point3D<float>& centre) {
            std::vector<float> d;
            for (const auto& p : points)
                d.push_back(Tessarin::Tools::Distance(p, centre));
            return d;
        };
        for (float d : distances(geometry.arc, c.centre1))
            EXPECT_NEAR(d, distances(geometry.arc, c.centre1)[0], 1e-3f) << c.what;
        for (float d : distances(geometry.narrowArc1, c.centre1))
            EXPECT_NEAR(d, distances(geometry.narrowArc1, c.centre1)[0], 1e-3f) << c.what;
        for (float d : distances(geometry.narrowArc2, c.centre2))
            EXPECT_NEAR(d, distances(geometry.narrowArc2, c.centre2)[0], 1e-3f) << c.what;
        // An arc of n points has n - 1 segments, each drawn twice: 20 points need 38 lines, two
        // narrow arcs of 10 points need 2 * 2 * 9 = 36. The bound is a lower one, which leaves
        // room for further lines of the angle.
        EXPECT_GE(LumivaneTest::CountKind(emitted, GL_LINE_TOKEN), 2 * (c.arc > 0 ? c.arc - 1 : 2 * (c.narrow - 1)))
            << c.what << ": every segment over its halo";
        ASSERT_EQ(companion.tokens.size(), 1u) << c.what;
        EXPECT_EQ(companion.tokens[0].text, angle.GetAnnotationString());
        EXPECT_EQ(companion.tokens[0].format.alignment, 9);
        EXPECT_EQ(companion.tokens[0].mode, 3);
    }
}

TEST_F(PrimitiveDrawing, ARightAngleIsLabelledInDegrees)
{
    TestManager manager;
    AnglePrimitive angle;
    angle.SetMarks(AddPoint(manager, 140, 64, 0), AddPoint(manager, 100, 64, 0), AddPoint(manager, 100, 64, 0),
                   AddPoint(manager, 100, 120, 0));
    // Rendering without an update is allowed and shows the initial value. The number is padded to
    // five characters, so 0.0 gets two leading blanks and 90.0 gets one.
    angle.Render3D(manager, params);
    ASSERT_EQ(companion.tokens.size(), 1u);
    EXPECT_EQ(companion.tokens[0].text, "  0.0 deg") << "before any update the angle is 0";
    Tessarin::Workflow::SelectionContextState state;
    angle.Update3D(manager, &state);
    angle.Render3D(manager, params);
    // The label of the first render is still at the front of the list, hence back().
    EXPECT_EQ(companion.tokens.back().text, " 90.0 deg");
    // The arc runs from line 2 (h = 0) to line 1; both lines end beyond it, so no tick.
    const auto geometry = angle.GetGeometry();
    EXPECT_FALSE(geometry.tick1Shown);
    EXPECT_FALSE(geometry.tick2Shown);
    EXPECT_NEAR(geometry.arc.front().x, 100, 1e-3f);
    EXPECT_NEAR(geometry.arc.back().y, 64, 1e-3f);
}

// Between landmarks on a curved surface the angle's lines run through the specimen: the arc behind the surface is
// still drawn, faint, and the label is handed over to be drawn over the surface; what is in front draws as before.
TEST_F(PrimitiveDrawing, AnAngleBehindTheSurfaceIsDrawnThroughItAndItsLabelOverIt)
{
    TestManager manager;
    AnglePrimitive angle;
    angle.SetMarks(AddPoint(manager, 140, 64, 0), AddPoint(manager, 100, 64, 0), AddPoint(manager, 100, 64, 0),
                   AddPoint(manager, 100, 120, 0));
    Tessarin::Workflow::SelectionContextState state;
    angle.Update3D(manager, &state);
    const auto drawn = [&](bool behindTheSurface) {
        CorluneGLTest::SetPixelView();
        // GL writes depth only while the depth test is on, so it has to be enabled before the quad
        // is drawn. Otherwise the quad would leave no surface for the angle to be behind.
        glEnable(GL_DEPTH_TEST);
        if (behindTheSurface) {
            // Only the depth of a surface nearer the viewer than the angle.
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
            const int corners[4][2] = {{0, 0}, {kTextWidth, 0}, {kTextWidth, kTextHeight}, {0, kTextHeight}};
            glBegin(GL_QUADS);
            for (const auto& corner : corners)
                glVertex3f(float(corner[0]), float(corner[1]), 100.0f);
            glEnd();
            // Colour is written again from here on. Had the quad written colour, its alpha would
            // enter the maximum below; with the mask left in place the arc would leave no pixels.
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        }
        companion.tokens.clear();
        companion.depthTested.clear();
        angle.Render3D(manager, params);
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST)) << "the depth test is given back";
        glDisable(GL_DEPTH_TEST);
        const CorluneGLTest::Frame frame = CorluneGLTest::Frame::Read();
        // The most opaque pixel drawn.
        int strongest = 0;
        // Alpha is the fourth byte of a pixel, so the walk starts at 3 and steps by 4.
        for (size_t i = 3; i < frame.rgba.size(); i += 4)
            strongest = std::max(strongest, int(frame.rgba[i]));
        return strongest;
    };
    const int inFront = drawn(false);
    const int behind = drawn(true);
    EXPECT_GT(behind, 0) << "the arc behind the surface is drawn";
    EXPECT_LT(behind, inFront) << "faint";
    // Each run clears the list, so entry 0 belongs to the last run, the one behind the surface.
    // Swapping the two runs would check the wrong label.
    ASSERT_EQ(companion.depthTested.size(), 1u);
    EXPECT_FALSE(companion.depthTested[0]) << "the label is drawn over the surface";
}

TEST_F(PrimitiveDrawing, APlaneShowsItsDiskOnlyWhenSelectedAndAlwaysItsRings)
{
    TestManager manager;
    LandmarkSelection selection(manager);
    PlanePrimitive plane;
    for (const Point3D<float>& p : {Point3D<float>(100, 40, 0), Point3D<float>(160, 40, 0), Point3D<float>(100, 90, 0)})
        plane.AppendMark(AddPoint(manager, p.x, p.y, p.z));
    // The primitive is fetched back by the id given here, because the selection below refers to it
    // by the same id.
    const int32_t id = manager.AddPrimitive(plane);
    Settle(manager);
    LandmarkPrimitive* filed = manager.GetPrimitive(id);
    for (const bool selected : {false, true}) {
        selection.context.Select(SelectionSet_LandmarkManager::LandmarkPrimitive(), selected ? id : -1, false).IsTrue();
        // The snapshot is set again after each Select, so the companion carries the selection of
        // the current pass.
        companion.GetSelectionSnapshot() = Tessarin::Workflow::SelectionContextSnapshot(&selection.context);
        const auto emitted = Feedback([&] { filed->Render3D(manager, params); }, GL_3D_COLOR);
        // Neighbouring polygons of equal alpha are folded into one entry, so a disk or ring made
        // of many polygons counts once and the order of drawing is kept. The test for empty comes
        // first because back() needs an element.
        std::vector<float> alphas;
        for (const FeedbackPrimitive& primitive : emitted)
            if (primitive.kind == GL_POLYGON_TOKEN && (alphas.empty() || alphas.back() != primitive.colors[0][3]))
                alphas.push_back(primitive.colors[0][3]);
        // Selecting adds one entry at the front, the disk at 0.5. The three rings follow in both
        // passes with falling alpha.
        const std::vector<float> expected =
            selected ? std::vector<float>{0.5f, 0.309f, 0.191f, 0.118f} : std::vector<float>{0.309f, 0.191f, 0.118f};
        ASSERT_EQ(alphas.size(), expected.size()) << selected;
        for (size_t i = 0; i < alphas.size(); ++i)
            EXPECT_NEAR(alphas[i], expected[i], 1e-3f) << selected << " " << i;
    }
    // All three marks lie in this plane, z 0. The primitive returns true although it emits
    // nothing, whereas the ball above returns false when it has nothing to draw.
    const auto slice = Feedback([&] {
        EXPECT_TRUE(filed->RenderOnSlice(manager, params, Ray3D<float>({0, 0, 0}, {0, 0, 1}), 1.0f));
    });
    EXPECT_TRUE(slice.empty());
}
