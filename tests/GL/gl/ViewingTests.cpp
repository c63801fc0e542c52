/*
 * Checks how viewing snapshots capture the current GL matrices and viewport, restore them,
 * compare, and turn window points into scene points and pick rays. The tests set the state through
 * plain GL calls, take it over with Update or SetFrom, and query the snapshot. Later GL changes
 * reach a snapshot only through another such call, so Update has to follow the calls that set up
 * the view.
 */
#include "GLDrawingFixture.h"

#include "GL/ViewingState.h"

#include <GL/glu.h>

using namespace Tessarin;
using GLTest::GLDrawing;

namespace {

using P = Tools::Point3D<float>;

void ExpectNear(const P& actual, const P& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace

using GLViewing = GLDrawing;

TEST_F(GLViewing, SnapshotsTheMatricesInBothFormsAndComparesBytewise)
{
    double values[16];
    // Gives each element its own value, so that a transposed copy shows. GL stores matrices by
    // column, so row 2, column 1 is element 2 + 4 * 1 = 6, which holds 7.
    for (int k = 0; k < 16; ++k)
        values[k] = k + 1;
    glLoadMatrixd(values);
    // Odd sizes give a centre with a half: 101 / 2 is 50.5, which integer division would cut to
    // 50.
    glViewport(0, 0, 101, 51);
    GL::ViewingMatrices snapshot;
    snapshot.Update();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(snapshot.GetModelview().GetValue(i, j), values[i + 4 * j]) << i << "," << j;
    EXPECT_EQ(snapshot.GetModelviewArray()[6], 7.0);
    EXPECT_EQ(snapshot.GetViewport()[2], 101);
    EXPECT_FLOAT_EQ(snapshot.GetViewportCenter().x, 50.5f);
    EXPECT_FLOAT_EQ(snapshot.GetViewportCenter().y, 25.5f);

    GL::ViewingMatrices fresh;
    EXPECT_EQ(fresh.GetViewportCenter().x, 0.0f);
    EXPECT_EQ(fresh.GetModelview().GetValue(2, 2), 1.0);
    EXPECT_NE(fresh, snapshot);
    GL::ViewingMatrices copy(snapshot);
    EXPECT_EQ(copy, snapshot);

    // Two states that differ only in their model transform are the same view.
    Math::Matrix4x4<double> turn(nullptr);
    turn.Translate(P(1, 2, 3));
    GL::ViewingState plain, moved;
    plain.SetFrom(snapshot, Math::Matrix4x4<double>(nullptr));
    moved.SetFrom(snapshot, turn);
    // Equality leaves the model transform out, although the combined modelview differs, as the
    // next check shows.
    EXPECT_EQ(plain, moved);
    EXPECT_NE(plain.GetModelview(), moved.GetModelview());
    // The transform stands on the right of the product, so it acts on a point before the view
    // does.
    EXPECT_EQ(moved.GetModelview(), snapshot.GetModelview() * turn);
    moved.SetFrom(snapshot, turn);
    EXPECT_EQ(moved.GetModelview(), snapshot.GetModelview() * turn) << "the transform is not applied twice";
    EXPECT_EQ(moved.GetBaseModelview(), snapshot.GetModelview());
}

TEST_F(GLViewing, ApplyLoadsBothMatricesAndKeepsTheMatrixMode)
{
    glTranslatef(3, 4, 5);
    glMatrixMode(GL_PROJECTION);
    glOrtho(-2, 2, -2, 2, -2, 2);
    GL::ViewingMatrices saved;
    saved.Update();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // A third mode, neither of the two whose matrices Apply loads, so that a mode left behind by
    // Apply would be noticed.
    glMatrixMode(GL_TEXTURE);
    saved.Apply();
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_TEXTURE);
    GL::ViewingMatrices now;
    now.Update();
    EXPECT_EQ(now, saved);
    glMatrixMode(GL_MODELVIEW);
}

TEST_F(GLViewing, ViewFrameOfAPerspectiveLooksIntoTheSceneWithYDownTheScreen)
{
    glViewport(0, 0, 100, 100);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45, 1, 0.1, 100);
    glMatrixMode(GL_MODELVIEW);
    GL::ViewingState state;
    state.Update();
    const Tools::Frame3D<float>& frame = state.GetViewFrame();
    // The frame starts on the near plane, 0.1 in front of the eye, which looks along negative z.
    ExpectNear(frame.origin, P(0, 0, -0.1f));
    ExpectNear(frame.zAxis, P(0, 0, -1));
    ExpectNear(frame.yAxis, P(0, -1, 0));
    ExpectNear(frame.xAxis, P(-1, 0, 0));
    EXPECT_EQ(state.GetViewportWidth(), 100);

    // Projection and unprojection are each other's inverse.
    P window, back;
    state.Project(P(0.2f, -0.3f, -5), window);
    state.Unproject(window, back);
    // A looser tolerance, as the point goes through two projections and is narrowed to float.
    ExpectNear(back, P(0.2f, -0.3f, -5), 1e-3f);
    Tools::Ray3D<float> ray;
    state.GetPickRay(Tools::Vector2D<float>(50, 50), ray);
    ExpectNear(ray.direction, P(0, 0, -1));
    ExpectNear(state.UnprojectToRay(Tools::Vector2D<float>(50, 50)), P(0, 0, -1));
    ExpectNear(state.GetScreenDownDirection(Tools::Vector2D<float>(50, 50)), P(0, -1, 0));

    glViewport(0, 0, 0, 100);
    state.Update();
    EXPECT_EQ(state.GetViewFrame(), Tools::Frame3D<float>()) << "no viewport, no frame";
    // The non-zero corner shows that the width is the viewport's size of 300 and not its right
    // edge at 310.
    glViewport(10, 20, 300, 200);
    state.Update();
    EXPECT_EQ(state.GetViewportWidth(), 300);
    EXPECT_EQ(state.GetViewportHeight(), 200);
}

TEST_F(GLViewing, APickRayThroughAWholePointIsTheStatesRayThroughIt)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(40.0, 1.5, 0.5, 50.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(1, 2, 9, 0, 0, 0, 0, 1, 0);
    glViewport(0, 0, 90, 60);
    GL::ViewingState state;
    state.Update();
    // The last point lies outside the 90 by 60 viewport, so neither function may clamp. The
    // comparison is exact: both have to compute the ray the same way.
    for (const Tools::Vector2D<int>& point : {Tools::Vector2D<int>(0, 0), Tools::Vector2D<int>(45, 30),
                                             Tools::Vector2D<int>(89, 7), Tools::Vector2D<int>(-20, 80)}) {
        Tools::Ray3D<float> ours;
        Tools::Ray3D<float> state2;
        GL::GetPickRay(state, point.x, point.y, ours);
        state.GetPickRay(Tools::Vector2D<float>(float(point.x), float(point.y)), state2);
        EXPECT_EQ(ours.origin, state2.origin) << point.x << "," << point.y;
        EXPECT_EQ(ours.direction, state2.direction) << point.x << "," << point.y;
    }
}

// Near and far points a thousandth apart far from the origin meet once narrowed to float; a direction shorter than
// the tolerance stays as it is too.
TEST_F(GLViewing, PickDirectionsTooShortToNormaliseStayAsTheyAre)
{
    struct Case {
        double depthScale;
        double shift;
        float expectedZ;
    };
    // In the first case near and far lie at 1e8 - 0.001 and 1e8 + 0.001. Floats of that size are 8
    // apart, so both become 1e8 and the direction is 0. In the second they lie at -1e-10 and
    // 1e-10, which leaves 2e-10; a normalised direction would have length 1.
    for (Case c : {Case{1e3, 1e8, 0.0f}, Case{1e10, 0, 2e-10f}}) {
        SCOPED_TRACE(c.depthScale);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glScaled(1, 1, c.depthScale);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslated(0, 0, -c.shift);
        GL::ViewingMatrices snapshot;
        snapshot.Update();
        Tools::Ray3D<float> ray;
        snapshot.GetPickRay(Tools::Vector2D<float>(32, 32), ray);
        EXPECT_EQ(ray.direction.x, 0.0f);
        EXPECT_EQ(ray.direction.y, 0.0f);
        EXPECT_NEAR(ray.direction.z, c.expectedZ, 1e-12f);
    }
}

TEST_F(GLViewing, AFailedUnprojectionGivesTheWindowCoordinates)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // A zero depth scale makes the matrix singular, so there is no inverse to unproject with.
    glScaled(1, 1, 0);
    glMatrixMode(GL_MODELVIEW);
    GL::ViewingState state;
    state.Update();
    P scene;
    state.Unproject(P(12, 34, 0.5f), scene);
    EXPECT_EQ(scene, P(12, 34, 0.5f));
    // The near variant falls back the same way, with 0 as the window depth.
    EXPECT_EQ(state.UnprojectNear(Tools::Vector2D<float>(7, 8)), P(7, 8, 0));
}
