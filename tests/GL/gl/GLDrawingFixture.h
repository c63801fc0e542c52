#pragma once

#include "GLTestContext.h"

#include <array>
#include <functional>
#include <vector>

namespace GLTest {

// What a drawing emitted, read back in feedback mode: one primitive per token with its window-space vertices.
struct FeedbackPrimitive {
    GLenum kind = 0;  // GL_POINT_TOKEN, GL_LINE_TOKEN (resets included) or GL_POLYGON_TOKEN
    std::vector<std::array<float, 3>> vertices;
};
std::vector<FeedbackPrimitive> Feedback(const std::function<void()>& draw);
size_t CountKind(const std::vector<FeedbackPrimitive>& primitives, GLenum kind);

// A 64 x 64 pbuffer context begun for each test, with identity matrices and a projection of one unit per pixel.
class GLDrawing : public testing::Test {
protected:
    static TestContext& SharedContext();
    void SetUp() override;
    void TearDown() override;
    // A larger viewport than the pbuffer is fine for feedback, which is not clipped to the buffer.
    static void PixelProjection(int width = 64, int height = 64);
    static std::array<GLubyte, 4> PixelAt(int x, int y);
};

}  // namespace GLTest
