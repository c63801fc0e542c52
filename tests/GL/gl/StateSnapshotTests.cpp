/*
 * Captures parts of the GL state, changes them and checks what Apply puts back. The mask given to
 * Capture decides which groups a snapshot holds, and Apply touches those groups alone. Two of the
 * groups are not plain copies: clip planes are kept in object coordinates, and the material comes
 * back with its ambient and emission derived rather than restored. Each test switches off what it
 * enabled, so that the state does not leak into the next one.
 */
#include "GLDrawingFixture.h"

#include "GL/GLMaterials.h"
#include "GL/GLStateDump.h"
#include "GL/StateSnapshot.h"

using namespace Tessarin;
using GLTest::GLDrawing;

namespace {

// GL stores a clip plane in eye coordinates, already transformed by the inverse of the modelview
// matrix at glClipPlane, so this differs from the equation that was passed in.
std::array<double, 4> EyePlane(GLenum plane)
{
    std::array<double, 4> equation{};
    glGetClipPlane(plane, equation.data());
    return equation;
}

std::array<float, 4> FrontMaterial(GLenum parameter)
{
    std::array<float, 4> value{};
    glGetMaterialfv(GL_FRONT, parameter, value.data());
    return value;
}

}  // namespace

TEST_F(GLDrawing, ASnapshotOfNothingPutsNothingBack)
{
    GL::StateSnapshot snapshot;
    snapshot.Capture(0);
    glEnable(GL_LIGHTING);
    glColor4f(0.1f, 0.2f, 0.3f, 0.4f);
    std::vector<GL::GLParameterRecord> before, after, first, second;
    // Dumped after the changes, so anything Apply wrote back from the time of the capture would
    // show up as a difference.
    GL::DumpGLState(before);
    snapshot.Apply();
    GL::DumpGLState(after);
    GL::DiffGLStates(before, after, first, second);
    EXPECT_TRUE(first.empty());
    EXPECT_TRUE(snapshot.GetClipPlanes().empty());
    glDisable(GL_LIGHTING);
}

TEST_F(GLDrawing, AClipPlaneComesBackAtTheSameScenePlace)
{
    // Moves the object space away from the eye space. The plane x = 1 then lies at x = 6 if the
    // modelview was the identity, and GL holds (1, 0, 0, -6), so storing the wrong space is
    // noticed.
    glTranslatef(5, 0, 0);
    const double plane[4] = {1, 0, 0, -1};
    glClipPlane(GL_CLIP_PLANE2, plane);
    glEnable(GL_CLIP_PLANE2);
    const std::array<double, 4> eye = EyePlane(GL_CLIP_PLANE2);

    GL::StateSnapshot snapshot;
    snapshot.Capture(GL::StateSnapshot::ClipPlanes);
    GLint planes = 0;
    glGetIntegerv(GL_MAX_CLIP_PLANES, &planes);
    ASSERT_EQ(snapshot.GetClipPlanes().size(), static_cast<size_t>(planes));
    // The records are indexed by plane number, with an entry for each plane the driver supports,
    // enabled or not.
    const GL::StateSnapshot::ClipPlane& record = snapshot.GetClipPlanes()[2];
    EXPECT_TRUE(record.enabled);
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(record.equation[k], plane[k], 1e-12) << "object coordinates of the capture's modelview";
    EXPECT_FALSE(snapshot.GetClipPlanes()[0].enabled);

    glDisable(GL_CLIP_PLANE2);
    const double elsewhere[4] = {0, 1, 0, 7};
    glClipPlane(GL_CLIP_PLANE2, elsewhere);
    // Plane 0 was off at the capture, so Apply has to switch it off and not merely enable the
    // recorded ones.
    glEnable(GL_CLIP_PLANE0);
    snapshot.Apply();
    EXPECT_TRUE(glIsEnabled(GL_CLIP_PLANE2));
    EXPECT_FALSE(glIsEnabled(GL_CLIP_PLANE0));
    // The modelview is still that of the capture, so the object equation transforms back to the
    // same eye plane, within rounding.
    const std::array<double, 4> back = EyePlane(GL_CLIP_PLANE2);
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(back[k], eye[k], 1e-9) << k;
    glDisable(GL_CLIP_PLANE2);
}

TEST_F(GLDrawing, TheFullMaskRestoresSwitchesColourAndMaterial)
{
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    GL::SetMaterial(0.2f, 0.4f, 0.6f, 0.8f, 0.3f, 40.0f);
    // Ambient and emission are set to values unlike the diffuse colour, which makes it visible
    // below that Apply does not bring them back.
    const float ambient[4] = {0.9f, 0.1f, 0.1f, 1};
    const float emission[4] = {0.5f, 0.5f, 0.5f, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission);
    glColor4f(0.25f, 0.5f, 0.75f, 1.0f);
    const std::array<float, 4> diffuse = FrontMaterial(GL_DIFFUSE);

    GL::StateSnapshot snapshot;
    snapshot.Capture(GL::StateSnapshot::All);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    // With this switch on, glColor also writes the material, by default its ambient and diffuse
    // colours. The black colour that follows therefore destroys the material as well as the
    // current colour.
    glEnable(GL_COLOR_MATERIAL);
    glColor4f(0, 0, 0, 0);
    snapshot.Apply();

    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
    EXPECT_EQ(FrontMaterial(GL_DIFFUSE), diffuse) << "the diffuse colour comes back exactly";
    EXPECT_EQ(FrontMaterial(GL_AMBIENT), diffuse) << "ambient becomes the diffuse colour";
    EXPECT_EQ(FrontMaterial(GL_EMISSION), (std::array<float, 4>{0, 0, 0, 1}));
    EXPECT_FLOAT_EQ(FrontMaterial(GL_SPECULAR)[0], 0.3f);
    EXPECT_FLOAT_EQ(FrontMaterial(GL_SHININESS)[0], 40.0f);
    GLfloat color[4] = {};
    glGetFloatv(GL_CURRENT_COLOR, color);
    EXPECT_FLOAT_EQ(color[1], 0.5f);

    // A switch that was on comes back on.
    glEnable(GL_COLOR_MATERIAL);
    // The same snapshot is used again with a narrower mask. Blending, captured as off in the first
    // round, must now stay on.
    snapshot.Capture(GL::StateSnapshot::ColorMaterial);
    glDisable(GL_COLOR_MATERIAL);
    glEnable(GL_BLEND);
    snapshot.Apply();
    EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
    EXPECT_TRUE(glIsEnabled(GL_BLEND)) << "only the captured groups are applied";
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
}
