#include "GLDrawingFixture.h"

namespace GLTest {

std::vector<FeedbackPrimitive> Feedback(const std::function<void()>& draw)
{
    std::vector<GLfloat> buffer(1 << 18);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    GLint used = glRenderMode(GL_RENDER);
    std::vector<FeedbackPrimitive> primitives;
    auto vertex = [&](GLint& i) {
        std::array<float, 3> v{buffer[size_t(i)], buffer[size_t(i) + 1], buffer[size_t(i) + 2]};
        i += 3;
        return v;
    };
    for (GLint i = 0; i < used;) {
        GLenum token = static_cast<GLenum>(buffer[size_t(i++)]);
        FeedbackPrimitive primitive;
        primitive.kind = token == GL_LINE_RESET_TOKEN ? GL_LINE_TOKEN : token;
        int count = 0;
        if (token == GL_POLYGON_TOKEN)
            count = static_cast<int>(buffer[size_t(i++)]);
        else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN)
            count = 2;
        else if (token == GL_PASS_THROUGH_TOKEN)
            ++i;
        else
            count = 1;
        for (int k = 0; k < count; ++k)
            primitive.vertices.push_back(vertex(i));
        primitives.push_back(std::move(primitive));
    }
    return primitives;
}

size_t CountKind(const std::vector<FeedbackPrimitive>& primitives, GLenum kind)
{
    size_t count = 0;
    for (const FeedbackPrimitive& primitive : primitives)
        count += primitive.kind == kind ? 1 : 0;
    return count;
}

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
