// GLEW must come before any other GL header.
#include "OffscreenGL.h"

#include "Tools/Matrix4x4.h"
#include "Tools/Matrix4x4OpenGL.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A small off-screen GL context, current on the test's thread for the test's length.
class OpenGLMatrix : public testing::Test {
protected:
    void SetUp() override
    {
        m_offscreen = std::make_unique<GLTest::OffscreenContext>(16, 16);
        // A failed ASSERT returns from SetUp, and GoogleTest then skips the test body but still
        // runs TearDown, so no GL call is made without a current context.
        ASSERT_TRUE(m_offscreen->MakeCurrent());
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }

    void TearDown() override { m_offscreen.reset(); }

    static void ReadModelView(double values[16]) { glGetDoublev(GL_MODELVIEW_MATRIX, values); }

    std::unique_ptr<GLTest::OffscreenContext> m_offscreen;
};

}  // namespace

using namespace Tessarin::Math;

TEST_F(OpenGLMatrix, HandsItsValuesOverInOpenGLOrder)
{
    float values[16];
    // Sixteen different values make a transposed hand-over visible: with rows and columns
    // exchanged, elements 1 and 4 would come back swapped. The product starts from SetUp's
    // identity, so it is the matrix itself.
    for (int k = 0; k < 16; ++k)
        values[k] = float(k);
    Matrix4x4<float>(values).MultiplyOpenGLMatrix();
    double back[16];
    ReadModelView(back);
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(back[k], k) << k;
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(OpenGLMatrix, PostMultipliesTheCurrentMatrixAsOurProductDoes)
{
    glTranslated(1, 2, 3);
    glRotated(30, 0, 0, 1);
    Identity4x4<float> ours;
    ours.Translate({1, 2, 3});
    // glRotated takes degrees and RotateAboutAxis radians: 30 degrees are about 0.5236. Both sides
    // translate first and rotate second; another order gives another product.
    ours.RotateAboutAxis({0, 0, 1}, 30.0f * 3.14159265f / 180.0f);

    Identity4x4<float> m;
    m.RotateX(0.4f);
    m.Translate({-2, 5, 0.5f});
    m.MultiplyOpenGLMatrix();
    double expected[16];
    ASSERT_TRUE((ours * m).GetOpenGLMatrix(expected));
    double actual[16];
    ReadModelView(actual);
    for (int k = 0; k < 16; ++k)
        EXPECT_NEAR(actual[k], expected[k], 1e-5) << k;
}

TEST_F(OpenGLMatrix, AMatrixThatIsNotFourByFourIsIgnored)
{
    glTranslated(1, 2, 3);
    double before[16];
    ReadModelView(before);
    // The 3 x 3 matrix has too few values for OpenGL, so the translation made above must come back
    // exactly.
    Matrix4x4<float>(Matrix<float>(3, 3)).MultiplyOpenGLMatrix();
    double after[16];
    ReadModelView(after);
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(after[k], before[k]) << k;
}
