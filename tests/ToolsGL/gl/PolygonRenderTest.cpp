#include "../PolygonFixtures.h"

#include "OffscreenGL.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace Tessarin::Tools;
using namespace PolygonTest;

namespace {

using WindowPoint = std::pair<float, float>;
using Segment = std::pair<WindowPoint, WindowPoint>;

class PolygonRender : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Context().MakeCurrent()); }

    // One context for the whole program, never given back: Mesa's software driver loses memory of its drawing
    // stages when a context that drew through them is destroyed, which the leak checker would count against us.
    static GLTest::OffscreenContext& Context()
    {
        static GLTest::OffscreenContext* context = new GLTest::OffscreenContext(64, 64);
        return *context;
    }

    // The line segments one Render drew, in drawing order, read back through GL's feedback mode.
    std::vector<Segment> Record(Polygon& p)
    {
        std::vector<GLfloat> buffer(4096);
        glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_2D, buffer.data());
        glRenderMode(GL_FEEDBACK);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glScalef(0.1f, 0.1f, 0.1f);
        p.Render(nullptr);
        const GLint n = glRenderMode(GL_RENDER);
        std::vector<Segment> segments;
        for (GLint k = 0; k + 4 < n; k += 5) {
            const GLint token = static_cast<GLint>(buffer[k]);
            EXPECT_TRUE(token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) << token;
            segments.push_back({{buffer[k + 1], buffer[k + 2]}, {buffer[k + 3], buffer[k + 4]}});
        }
        return segments;
    }

    // Where a vertex of the polygon lands in the 64 x 64 window.
    static WindowPoint At(Polygon& p, int v)
    {
        Point3D<float> q;
        p.GetVertexPosition(v, q);
        return {32.0f + 3.2f * q.x, 32.0f + 3.2f * q.y};
    }

    static std::vector<Segment> Between(Polygon& p, const std::vector<std::pair<int, int>>& pairs)
    {
        std::vector<Segment> segments;
        for (auto [a, b] : pairs)
            segments.push_back({At(p, a), At(p, b)});
        return segments;
    }
};

}  // namespace

TEST_F(PolygonRender, OnePathOrLoopIsDrawnInWalkingOrder)
{
    // The edges are stored out of walking order; a strip along the outline still visits 0, 1, 2, 3, 0.
    Polygon square;
    Fill(square, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{1, 2}, {0, 1}, {2, 3}, {3, 0}});
    EXPECT_EQ(Record(square), Between(square, {{0, 1}, {1, 2}, {2, 3}, {3, 0}}));
    EXPECT_EQ(square.GetWorkFlags() & Polygon::kAllWork, 0);

    Polygon path;
    Fill(path, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {{0, 1}, {2, 3}, {1, 2}});
    EXPECT_EQ(Record(path), Between(path, {{0, 1}, {1, 2}, {2, 3}}));
}

TEST_F(PolygonRender, SeveralPiecesAreDrawnEdgeByEdge)
{
    Polygon loops;
    TwoLoops(loops);
    EXPECT_EQ(Record(loops), Between(loops, {{0, 1}, {1, 2}, {2, 0}, {3, 4}, {4, 5}, {5, 3}}));
    Polygon star;
    Star(star);
    EXPECT_EQ(Record(star), Between(star, {{0, 1}, {0, 2}, {0, 3}}));
}
