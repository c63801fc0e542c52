#include "Tools/Matrix4x4.h"
#include "Tools/Matrix4x4OpenGL.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <gtest/gtest.h>

namespace {

// A desktop GL context on Mesa without any surface, current on the test's thread for the test's length.
class OpenGLMatrix : public testing::Test {
protected:
    void SetUp() override
    {
        m_display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (m_display == EGL_NO_DISPLAY)
            m_display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
        ASSERT_NE(m_display, EGL_NO_DISPLAY);
        ASSERT_TRUE(eglInitialize(m_display, nullptr, nullptr));
        ASSERT_TRUE(eglBindAPI(EGL_OPENGL_API));
        const EGLint attributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_NONE};
        EGLConfig config = nullptr;
        EGLint found = 0;
        ASSERT_TRUE(eglChooseConfig(m_display, attributes, &config, 1, &found));
        ASSERT_EQ(found, 1);
        m_context = eglCreateContext(m_display, config, EGL_NO_CONTEXT, nullptr);
        ASSERT_NE(m_context, EGL_NO_CONTEXT);
        ASSERT_TRUE(eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context));
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }

    void TearDown() override
    {
        if (m_context != EGL_NO_CONTEXT) {
            eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            eglDestroyContext(m_display, m_context);
        }
        if (m_display != EGL_NO_DISPLAY)
            eglTerminate(m_display);
    }

    static void ReadModelView(double values[16]) { glGetDoublev(GL_MODELVIEW_MATRIX, values); }

    EGLDisplay m_display = EGL_NO_DISPLAY;
    EGLContext m_context = EGL_NO_CONTEXT;
};

}  // namespace

using namespace Tessarin::Math;

TEST_F(OpenGLMatrix, HandsItsValuesOverInOpenGLOrder)
{
    float values[16];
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
    Matrix4x4<float>(Matrix<float>(3, 3)).MultiplyOpenGLMatrix();
    double after[16];
    ReadModelView(after);
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(after[k], before[k]) << k;
}
