/*
 * Draws with the GL helpers for materials, solids, boxes, arrows, rulers and dimensions, and
 * checks what comes out. Results are seen in three ways: GL state read back, primitives captured
 * by Feedback, and pixels. Labels are read from the RenderingCompanion that was passed to the
 * drawing call. The fixture starts each test with an identity modelview and a projection of one
 * unit per pixel, so captured x and y equal model coordinates unless a test sets its own view.
 * Tests share one context, whose attributes and matrices the fixture saves and restores around
 * each.
 */
#include "GLDrawingFixture.h"

#include "Corlune/RenderingCompanion.h"
#include "GL/GLMaterials.h"
#include "GL/GLMeasurement.h"
#include "GL/GLSolids.h"
#include "GL/GLWrappers.h"
#include "GL/ViewingState.h"

#include <GL/glu.h>

using namespace Tessarin;
using GLTest::Feedback;
using GLTest::GLDrawing;

namespace {

using P = Tools::Point3D<float>;
using Color = Tools::ColorRgba<float>;

// Reads the front face only. A parameter with one value, such as GL_SHININESS, fills element 0 and
// leaves the others at zero.
std::array<float, 4> Material(GLenum parameter)
{
    std::array<float, 4> value{};
    glGetMaterialfv(GL_FRONT, parameter, value.data());
    return value;
}

// Back from window to model coordinates under the current matrices.
P ToModel(const std::array<float, 3>& window)
{
    // The matrices and viewport are read at this moment, so they must still be the ones the
    // primitives were drawn with.
    GL::ViewingState state;
    state.Update();
    P model;
    state.Unproject(P(window[0], window[1], window[2]), model);
    return model;
}

// The driver hands quads back as two triangles each; the quad's corners are the boundary of the pair walked
// from the first vertex emitted, whichever diagonal the driver split it along.
std::vector<P> QuadCorners(const std::vector<GLTest::FeedbackPrimitive>& triangles)
{
    std::vector<P> corners;
    // Triangles are taken in pairs, one pair per quad; an odd one at the end is ignored.
    for (size_t t = 0; t + 1 < triangles.size(); t += 2) {
        // Both triangles wind the same way, so their common diagonal occurs once in each direction
        // and cancels. Corners 0 1 2 3 split into 0-1-2 and 0-2-3 give six edges; 2-0 and 0-2 drop
        // out, leaving 0-1, 1-2, 2-3 and 3-0.
        std::vector<std::pair<P, P>> edges;
        for (size_t k = t; k < t + 2; ++k) {
            const auto& v = triangles[k].vertices;
            for (size_t i = 0; i < v.size(); ++i)
                edges.emplace_back(ToModel(v[i]), ToModel(v[(i + 1) % v.size()]));
        }
        std::vector<std::pair<P, P>> boundary;
        for (const auto& e : edges) {
            // A corner common to both triangles has the same window coordinates in each and is
            // unprojected the same way, so plain equality can match it.
            bool shared = std::any_of(edges.begin(), edges.end(),
                                      [&](const auto& o) { return o.first == e.second && o.second == e.first; });
            if (!shared)
                boundary.push_back(e);
        }
        P at = ToModel(triangles[t].vertices[0]);
        for (size_t n = 0; n < boundary.size(); ++n) {
            corners.push_back(at);
            auto next = std::find_if(boundary.begin(), boundary.end(), [&](const auto& e) { return e.first == at; });
            // A broken outline ends the walk early, which leaves too few corners and shows up in
            // the caller's count.
            if (next == boundary.end())
                break;
            at = next->second;
        }
    }
    return corners;
}

// Aims from the eye at the centre of the unit cube with z up, so the eye must not lie straight
// above or below that centre. Replaces both matrices and leaves GL_MODELVIEW current.
void LookAtCubeCorner(const P& eye)
{
    glViewport(0, 0, 64, 64);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(40, 1, 0.5, 50);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(eye.x, eye.y, eye.z, 0.5, 0.5, 0.5, 0, 0, 1);
}

}  // namespace

TEST_F(GLDrawing, MaterialsAreClampedAndSetForBothFaces)
{
    // Out-of-range input on purpose: 1.5 must become 1, -0.5 and the specular -1 must become 0,
    // and shininess 200 must stop at 128, the largest GL accepts.
    GL::SetMaterial(0.2f, 1.5f, -0.5f, 0.75f, -1.0f, 200.0f);
    EXPECT_EQ(Material(GL_DIFFUSE), (std::array<float, 4>{0.2f, 1.0f, 0.0f, 0.75f}));
    EXPECT_EQ(Material(GL_AMBIENT), Material(GL_DIFFUSE));
    EXPECT_EQ(Material(GL_SPECULAR), (std::array<float, 4>{0, 0, 0, 1}));
    EXPECT_EQ(Material(GL_EMISSION), (std::array<float, 4>{0, 0, 0, 1}));
    EXPECT_EQ(Material(GL_SHININESS)[0], 128.0f);
    // GL's initial diffuse green is 0.8, so 1.0 on the back face proves that it was set as well.
    float back[4] = {};
    glGetMaterialfv(GL_BACK, GL_DIFFUSE, back);
    EXPECT_EQ(back[1], 1.0f);

    // Bytes are scaled by 255: 51 gives 0.2 and 102 gives 0.4.
    GL::SetMaterial(Tools::ColorRgba<unsigned char>(255, 0, 51, 102), 0.5f, 10.0f);
    EXPECT_EQ(Material(GL_DIFFUSE), (std::array<float, 4>{1.0f, 0.0f, 0.2f, 0.4f}));
    EXPECT_EQ(Material(GL_SPECULAR)[0], 0.5f);
    GL::SetMaterial(Tools::ColorRgb<unsigned char>(0, 255, 0), 1.0f, 0.0f, 0.0f);
    EXPECT_EQ(Material(GL_DIFFUSE)[1], 1.0f);
}

TEST_F(GLDrawing, MultMatrixTakesOnlyFourByFourMatrices)
{
    // A 3x3 matrix must be ignored, leaving the fixture's identity in place.
    GL::MultMatrix(Math::Matrix4x4<double>(Math::Matrix<double>(3, 3, nullptr)));
    GL::ViewingMatrices after;
    after.Update();
    EXPECT_EQ(after.GetModelview(), Math::Matrix4x4<double>(nullptr));

    Math::Matrix4x4<double> shift(nullptr);
    shift.Translate(Tools::Point3D<double>(1, 2, 3));
    GL::MultMatrix(shift);
    after.Update();
    EXPECT_EQ(after.GetModelview(), shift);
}

TEST_F(GLDrawing, RotateToDirectionTurnsXOntoTheDirection)
{
    // For (-1, 0, 0) the cross product with x is zero and names no rotation axis, so it is a case
    // of its own. (1, 1, 1) is not of unit length; its expected components are about 0.577 after
    // normalizing.
    for (P direction : {P(0, 0, 1), P(0, 1, 0), P(-1, 0, 0), P(1, 1, 1)}) {
        // Without this reset each rotation would be multiplied onto the one before.
        glLoadIdentity();
        GL::RotateToDirection(direction);
        GL::ViewingMatrices turned;
        turned.Update();
        P x = Math::Matrix4x4<double>(turned.GetModelview()).TransformDirection(Tools::Point3D<double>(1, 0, 0));
        direction.Normalize();
        EXPECT_NEAR(x.x, direction.x, 1e-5f);
        EXPECT_NEAR(x.y, direction.y, 1e-5f);
        EXPECT_NEAR(x.z, direction.z, 1e-5f);
    }
}

TEST_F(GLDrawing, UnitCubeEmitsItsFaceTableInOrderAndLeavesFlatShading)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The volume leaves a margin around the unit cube, so nothing is clipped and the captured
    // faces keep their true corners.
    glOrtho(-1, 2, -1, 2, -3, 3);
    glMatrixMode(GL_MODELVIEW);
    // Four corners per face, in the order z = 0, z = 1, x = 0, x = 1, y = 0, y = 1. The order
    // within a face matters too, as it fixes the winding.
    const float table[24][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {0, 1, 1}, {1, 1, 1}, {1, 0, 1},
                                {0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}, {1, 0, 0}, {1, 0, 1}, {1, 1, 1}, {1, 1, 0},
                                {0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}};
    std::vector<GLTest::FeedbackPrimitive> emitted = Feedback([] { GL::DrawUnitCube(1); });
    // Six quads arrive as 12 triangles and give 24 corners. This must run before the matrices
    // change.
    std::vector<P> vertices = QuadCorners(emitted);
    ASSERT_EQ(vertices.size(), 24u);
    for (size_t i = 0; i < 24; ++i) {
        EXPECT_NEAR(vertices[i].x, table[i][0], 1e-4f) << i;
        EXPECT_NEAR(vertices[i].y, table[i][1], 1e-4f) << i;
        EXPECT_NEAR(vertices[i].z, table[i][2], 1e-4f) << i;
    }
    GLint shade = 0;
    glGetIntegerv(GL_SHADE_MODEL, &shade);
    EXPECT_EQ(shade, GL_FLAT);
    glShadeModel(GL_SMOOTH);
}

TEST_F(GLDrawing, BoxesRestoreTheMatrix)
{
    // The box starts at x = 10 and is 8 wide, so it must span 10 to 18 in window x.
    std::vector<GLTest::FeedbackPrimitive> emitted =
        Feedback([] { GL::DrawBox3D(Tools::Box3D<float>(10, 20, 0, 8, 6, 0.5f), 1); });
    ASSERT_FALSE(emitted.empty());
    float minX = 1e9f, maxX = -1e9f;
    for (const auto& primitive : emitted)
        for (const auto& v : primitive.vertices) {
            minX = std::min(minX, v[0]);
            maxX = std::max(maxX, v[0]);
        }
    EXPECT_NEAR(minX, 10.0f, 1e-3f);
    EXPECT_NEAR(maxX, 18.0f, 1e-3f);
    GL::ViewingMatrices after;
    after.Update();
    EXPECT_EQ(after.GetModelview(), Math::Matrix4x4<double>(nullptr));
}

// Seen face-on, the far wall's outline is what is left of a box whose fill is transparent.
TEST_F(GLDrawing, RenderBox3DWithoutFillDrawsTheWireFrameAtTwiceTheWidth)
{
    // Covers 16 to 48 in x and y, which puts its left edge on column 16, inside the range scanned
    // below.
    const Tools::Box3D<float> box(16, 16, -0.5f, 32, 32, 0.5f);
    std::vector<GLTest::FeedbackPrimitive> wire =
        Feedback([&] { GL::RenderBox3D(box, Color(1, 0, 0, 0), Color(0, 1, 0, 1), 2.0f, true); });
    EXPECT_EQ(GLTest::CountKind(wire, GL_POLYGON_TOKEN), 0u);
    EXPECT_GT(GLTest::CountKind(wire, GL_LINE_TOKEN), 0u);
    std::vector<GLTest::FeedbackPrimitive> filled =
        Feedback([&] { GL::RenderBox3D(box, Color(1, 0, 0, 1), Color(0, 1, 0, 1), 2.0f, true); });
    EXPECT_GT(GLTest::CountKind(filled, GL_POLYGON_TOKEN), 0u);

    // Feedback mode produces no pixels, so the box is drawn once more in normal rendering.
    GL::RenderBox3D(box, Color(1, 0, 0, 0), Color(0, 1, 0, 1), 2.0f, true);
    glFinish();
    // Counts the fully green pixels on row 32 across the left edge; a width of 2 must come out 4
    // pixels thick.
    int thickness = 0;
    for (int x = 8; x < 24; ++x)
        thickness += PixelAt(x, 32)[1] == 255 ? 1 : 0;
    EXPECT_EQ(thickness, 4);
    EXPECT_EQ(PixelAt(32, 32)[1], 0) << "the inside stays open";
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 1.0f) << "all attributes come back";
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
}

TEST_F(GLDrawing, ArrowsAndAxesRestoreWhatTheySave)
{
    glDisable(GL_LIGHTING);
    // Starts at x = 10 and is 40 long, so the tip must reach x = 50. Three parts of at least four
    // primitives each give the minimum of 12.
    std::vector<GLTest::FeedbackPrimitive> arrow =
        Feedback([] { GL::DrawArrow(Tools::Ray3D<float>(P(10, 32, 0), Tools::Vector3D<float>(40, 0, 0)), 4); });
    EXPECT_GE(arrow.size(), 12u) << "four quarters of shaft side, head back and head face";
    float tip = 0;
    for (const auto& primitive : arrow)
        for (const auto& v : primitive.vertices)
            tip = std::max(tip, v[0]);
    EXPECT_NEAR(tip, 50.0f, 1e-3f);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));

    GL::DrawFrameAxes(Tools::Frame3D<float>(), 0.1f, 10, Color(1, 0, 0, 1), Color(0, 1, 0, 1), Color(0, 0, 1, 1),
                      Color(1, 1, 1, 1));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    GL::ViewingMatrices after;
    after.Update();
    EXPECT_EQ(after.GetModelview(), Math::Matrix4x4<double>(nullptr));
}

TEST_F(GLDrawing, SpheresAndDisksLeaveTheirDocumentedState)
{
    GL::DrawSphere(P(32, 32, 0), 10);
    // The sphere leaves lighting on, so a caller that needs it off has to switch it off again, as
    // the next line does.
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    glDisable(GL_LIGHTING);
    Color marker(1, 1, 0, 1);
    std::vector<GLTest::FeedbackPrimitive> solid = Feedback(
        [&] { GL::DrawDiskMarker(Tools::Ray3D<float>(P(32, 32, 0), Tools::Vector3D<float>(0, 0, 1)), marker, 5, true); });
    // The marker's colour is passed by reference and comes back changed: alpha was 1 before the
    // call.
    EXPECT_EQ(marker.alpha, 0.5f);
    EXPECT_EQ(GLTest::CountKind(solid, GL_LINE_TOKEN), 2u) << "the cross";
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    // Blending is switched off so that finding it on afterwards can only be due to DrawDisk.
    glDisable(GL_BLEND);
    GL::DrawDisk(Tools::Ray3D<float>(P(32, 32, 0), Tools::Vector3D<float>(0, 0, 1)), Color(1, 0, 0, 1), 2, 4);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GL::ViewingMatrices after;
    after.Update();
    EXPECT_EQ(after.GetModelview(), Math::Matrix4x4<double>(nullptr));
}

TEST_F(GLDrawing, RulerLabelsTheLengthInTheDisplayUnitAndMovesItsEnds)
{
    Corlune::RenderingCompanion companion;
    // Both ends are changed by the call: they move 4 along +y, away from the third point at y =
    // -10. The length of 25 mm reads as 2.5 cm.
    P a(0, 0, 0), b(25, 0, 0);
    GL::DrawRuler(a, b, P(12.5f, -10, 0), companion, Tools::LengthUnit::Millimeters,
                  Tools::LengthUnit::Centimeters, 4);
    EXPECT_EQ(a, P(0, 4, 0));
    EXPECT_EQ(b, P(25, 4, 0));
    const std::vector<Corlune::TextToken>& labels = companion.GetFrameStack().back().labels;
    const std::vector<Corlune::TransparentToken>& tokens = companion.GetTokens();
    ASSERT_EQ(labels.size(), 1u);
    ASSERT_EQ(tokens.size(), 1u);
    const Corlune::TextToken& label = labels[0];
    EXPECT_EQ(label.text, "2.5 cm");
    EXPECT_EQ(label.format.alignment, 14);
    EXPECT_EQ(label.mode, 3);
    // The anchor is the midpoint of the moved ends, and the direction is a minus b at full length,
    // not normalized.
    EXPECT_EQ(label.anchor, P(12.5f, 4, 0));
    EXPECT_EQ(label.direction, P(-25, 0, 0));
    EXPECT_EQ(tokens[0].anchor, label.anchor);
    EXPECT_EQ(tokens[0].state.GetFlags(), GL::StateSnapshot::All);
    EXPECT_EQ(tokens[0].viewing.GetViewportWidth(), 64);
}

// Along the diagonal the nearest and farthest corners are 6 and 0; each axis gets the first edge that avoids both.
TEST_F(GLDrawing, BoxDimensionsLabelOneEdgePerAxisAwayFromTheNearestAndFarthestCorners)
{
    LookAtCubeCorner(P(4, 4, 4));
    Corlune::RenderingCompanion companion;
    glEnable(GL_LIGHTING);
    GL::DrawBoxDimensions(companion, Tools::LengthUnit::Millimeters, Tools::LengthUnit::Millimeters,
                          Tools::Box3D<float>(0, 0, 0, 1, 1, 1), Color(1, 1, 1, 1), 1.0f);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    const std::vector<Corlune::TextToken>& labels = companion.GetFrameStack().back().labels;
    ASSERT_EQ(labels.size(), 3u);
    ASSERT_EQ(companion.GetTokens().size(), 3u);
    const P center(0.5f, 0.5f, 0.5f);
    // Corners 0, 1, 2, 4 and 5 are (0,0,0), (1,0,0), (1,1,0), (0,0,1) and (1,0,1). The edges run
    // along x, z and y, which is the order of the labels.
    const P midpoints[3] = {P(0.5f, 0, 1), P(1, 0, 0.5f), P(1, 0.5f, 0)};  // edges (4,5), (1,5), (1,2)
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        P away = midpoints[i] - center;
        away.Normalize();
        // A label sits 0.1 beyond its edge's midpoint, on the line from the box centre: (0.5, 0,
        // 1) gives about (0.5, -0.071, 1.071).
        const P anchor = midpoints[i] + away * 0.1f;
        EXPECT_NEAR(labels[i].anchor.x, anchor.x, 1e-5f);
        EXPECT_NEAR(labels[i].anchor.y, anchor.y, 1e-5f);
        EXPECT_NEAR(labels[i].anchor.z, anchor.z, 1e-5f);
        EXPECT_EQ(labels[i].text, "1.0 mm");
    }
    // Only the axis is checked; a label may run either way along its edge.
    EXPECT_NEAR(std::abs(labels[0].direction.x), 1.0f, 1e-5f);
    EXPECT_NEAR(std::abs(labels[1].direction.z), 1.0f, 1e-5f);
    EXPECT_NEAR(std::abs(labels[2].direction.y), 1.0f, 1e-5f);
    EXPECT_FALSE(companion.GetTokens()[0].state.GetClipPlanes().empty());
}
