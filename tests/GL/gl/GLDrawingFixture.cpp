#include "GLDrawingFixture.h"

namespace GLTest {

// One context for the whole program, never given back: Mesa's software driver loses memory of its drawing
// stages when a context that drew through them is destroyed, which the leak checker would count against us.
// Each test gets it with every attribute and both matrix stacks saved, and gives them back at its end.
TestContext& GLDrawing::SharedContext()
{
    static TestContext* shared = TestContext::OnPBuffer(64, 64).release();
    return *shared;
}

void GLDrawing::SetUp()
{
    ASSERT_TRUE(SharedContext().Begin());
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    PixelProjection();
    glLoadIdentity();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GLDrawing::TearDown()
{
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
    SharedContext().End();
}

void GLDrawing::PixelProjection(int width, int height)
{
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, 0, height, -100, 100);
    glMatrixMode(GL_MODELVIEW);
}

std::array<GLubyte, 4> GLDrawing::PixelAt(int x, int y)
{
    std::array<GLubyte, 4> pixel{};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    return pixel;
}

}  // namespace GLTest
