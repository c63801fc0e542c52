#pragma once

// What a drawing emitted, read back in GL's feedback mode. Needs a GL context current.

#include <GL/glew.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace LumivaneTest {

// One primitive per token with its window-space vertices and, in GL_3D_COLOR mode, their RGBA colours.
struct FeedbackPrimitive {
    GLenum kind = 0;  // GL_POINT_TOKEN, GL_LINE_TOKEN (resets included) or GL_POLYGON_TOKEN
    std::vector<std::array<float, 3>> vertices;
    std::vector<std::array<float, 4>> colors;
};

// Runs the drawing in feedback mode (GL_3D or GL_3D_COLOR) and parses what it emitted.
inline std::vector<FeedbackPrimitive> Feedback(const std::function<void()>& draw, GLenum type = GL_3D)
{
    // Only what the drawing emitted is read, so the buffer is left as it comes: clearing its 16 MB cost more than
    // most of the drawings it records, the sanitizer build most of all.
    constexpr GLsizei kBufferFloats = 1 << 22;
    const std::unique_ptr<GLfloat[]> buffer = std::make_unique_for_overwrite<GLfloat[]>(kBufferFloats);
    glFeedbackBuffer(kBufferFloats, type, buffer.get());
    glRenderMode(GL_FEEDBACK);
    draw();
    const GLint used = glRenderMode(GL_RENDER);
    const bool withColor = type == GL_3D_COLOR;
    std::vector<FeedbackPrimitive> primitives;
    auto vertex = [&](GLint& i, FeedbackPrimitive& primitive) {
        primitive.vertices.push_back({buffer[size_t(i)], buffer[size_t(i) + 1], buffer[size_t(i) + 2]});
        i += 3;
        if (withColor) {
            primitive.colors.push_back(
                {buffer[size_t(i)], buffer[size_t(i) + 1], buffer[size_t(i) + 2], buffer[size_t(i) + 3]});
            i += 4;
        }
    };
    for (GLint i = 0; i < used;) {
        const GLenum token = static_cast<GLenum>(buffer[size_t(i++)]);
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
            vertex(i, primitive);
        primitives.push_back(std::move(primitive));
    }
    return primitives;
}

inline size_t CountKind(const std::vector<FeedbackPrimitive>& primitives, GLenum kind)
{
    size_t count = 0;
    for (const FeedbackPrimitive& primitive : primitives)
        count += primitive.kind == kind ? 1 : 0;
    return count;
}

}  // namespace LumivaneTest
