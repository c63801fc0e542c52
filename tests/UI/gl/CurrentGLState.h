#pragma once

#include <GL/glew.h>

#include "OffscreenGL.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace UIGLTest {

// One context for the whole suite, current on the test thread, with both matrices reset for each test.
class CurrentGLState : public testing::Test {
protected:
    using Matrix = std::array<double, 16>;

    static void SetUpTestSuite() { s_context = std::make_unique<GLTest::OffscreenContext>(8, 8); }
    static void TearDownTestSuite() { s_context.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(s_context->MakeCurrent());
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }

    static Matrix Read(GLenum which)
    {
        Matrix m{};
        glGetDoublev(which, m.data());
        return m;
    }

    static inline std::unique_ptr<GLTest::OffscreenContext> s_context;
};

}  // namespace UIGLTest
