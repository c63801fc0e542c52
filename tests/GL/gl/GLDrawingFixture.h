#pragma once

#include "GLFeedback.h"
#include "GLTestContext.h"

#include <array>
#include <functional>
#include <vector>

namespace GLTest {

using LumivaneTest::CountKind;
using LumivaneTest::Feedback;
using LumivaneTest::FeedbackPrimitive;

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
