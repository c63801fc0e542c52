// The live cloud drawn into a pbuffer and read back in GL's feedback mode.
#include "GL/GLStateDump.h"
#include "VR/LiveCloud.h"

#include "../KinectFixtures.h"
#include "GLFeedback.h"
#include "OffscreenGL.h"
#include "TempFolder.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

using namespace Tessarin::VR;
using Tessarin::Tools::Box3D;
using Tessarin::Tools::Point3D;
using LumivaneTest::KinectColour;
using LumivaneTest::KinectDepth;

namespace {

// A 200 x 200 view of x and y from -100 to 100 and of depths from 0 to 20000 mm: a point (x, y, -d) lands at
// window (x + 100, y + 100, d / 20000).
class LiveCloudDrawing : public testing::Test {
protected:
    // The context must be current before the first GL call. With near 0 and far 20000 the
    // projection turns eye z -1000 into window depth 0.05. A frame filled with depth 0 draws no
    // points, so each test sees only the pixels it sets itself.
    void SetUp() override
    {
        ASSERT_TRUE(context.MakeCurrent());
        glViewport(0, 0, 200, 200);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-100, 100, -100, 100, 0, 20000);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        ASSERT_TRUE(colour.Allocate(640, 480));
        ASSERT_TRUE(depth.Allocate(640, 480));
        depth.Fill(0);
        colour.Fill({10, 20, 30});
    }
    // Lets go of the context on this thread before the fixture's members, the context among them,
    // are destroyed.
    void TearDown() override { wglMakeCurrent(nullptr, nullptr); }

    // Clips at 300 to 10000 and hands the drawing's box back through the parameter. GL_3D_COLOR
    // makes feedback report x, y, z and the colour of each vertex, which the position and colour
    // checks need.
    std::vector<LumivaneTest::FeedbackPrimitive> Draw(Box3D<float>& box, const Point3D<float>& scale)
    {
        return LumivaneTest::Feedback([&] { box = DrawLiveCloud(colour, depth, 300, 10000, scale); },
                                      GL_3D_COLOR);
    }

    GLTest::OffscreenContext context{200, 200};
    KinectColour colour;
    KinectDepth depth;
};

}  // namespace

TEST_F(LiveCloudDrawing, PointsLieAtMinusXYMinusDepthFromTheFixedCentre)
{
    // Column 320 and row 240 are the centre, so this point has x and y 0 and lands at window (100,
    // 100, 0.05).
    depth.GetRow(240)[320] = 1000;
    depth.GetRow(240)[322] = 12000;  // outside the clip: x = 2 / 320 x 12000 / 10, drawn at -7.5
    depth.GetRow(240)[400] = 1000;   // fx 0.25: x = 0.25 x 1000 / 10, drawn at -25
    depth.GetRow(300)[320] = 2000;   // fy 0.25: y = 0.25 x 2000 / -20 = -25
    colour.GetRow(240)[400] = {255, 0, 128};
    Box3D<float> box;
    const auto points = Draw(box, Point3D<float>(10, -20, 0));
    // Points come back row by row, left to right: index 1 is the one outside the clip and index 2
    // the coloured one at column 400.
    ASSERT_EQ(points.size(), 4u);
    const std::array<float, 3> expected[] = {{100, 100, 0.05f}, {92.5f, 100, 0.6f}, {75, 100, 0.05f},
                                             {100, 75, 0.1f}};
    // Window x and y are in pixels but depth runs from 0 to 1, hence the finer tolerance: 1e-4 of
    // 20000 is 2 mm.
    for (size_t i = 0; i < points.size(); ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(points[i].vertices[0][size_t(k)], expected[i][size_t(k)], k == 2 ? 1e-4f : 0.01f) << i;
    // A point outside the clip is still drawn, but in grey at a quarter alpha; one inside keeps
    // its own colour at full alpha.
    const std::array<float, 4> grey{0.5f, 0.5f, 0.5f, 0.25f};
    const std::array<float, 4> pink{1.0f, 0.0f, 128.0f / 255.0f, 1.0f};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(points[1].colors[0][size_t(k)], grey[size_t(k)], 1e-3f);
        EXPECT_NEAR(points[2].colors[0][size_t(k)], pink[size_t(k)], 1e-3f);
    }
    // Covers the three points inside the clip: x and y from -25 to 0, z from -2000 to -1000. The
    // grey point would have pulled z down to -12000.
    EXPECT_EQ(box.position, Point3D<float>(-25, -25, -2000));
    EXPECT_EQ(box.size, Point3D<float>(25, 25, 1000)) << "the grey point does not grow the box";
}

TEST_F(LiveCloudDrawing, AnEmptyFrameDrawsNothingAndLeavesTheStateAsItWas)
{
    // Starts with values other than zero, so the test can tell a box that was reset from one left
    // untouched.
    Box3D<float> box(1, 2, 3, 4, 5, 6);
    EXPECT_TRUE(Draw(box, Point3D<float>(10, -20, 0)).empty());
    EXPECT_EQ(box.size, Point3D<float>());
    EXPECT_EQ(box.position, Point3D<float>());
    std::vector<Tessarin::GL::GLParameterRecord> before, after, beforeDiff, afterDiff;
    Tessarin::GL::DumpGLState(before);
    // The state is compared around a full frame, so the drawing code really runs between the two
    // dumps. The name in the message is read only if the check fails, when the list has a front.
    depth.Fill(5000);
    DrawLiveCloud(colour, depth, 300, 10000, Point3D<float>(10, -20, 0));
    Tessarin::GL::DumpGLState(after);
    Tessarin::GL::DiffGLStates(before, after, beforeDiff, afterDiff);
    EXPECT_TRUE(afterDiff.empty()) << afterDiff.front().name;
}

TEST_F(LiveCloudDrawing, UnknownIntrinsicsOrAFrameOfAnotherSizeDrawWithinTheArrays)
{
    depth.Fill(1000);
    Box3D<float> box;
    // The scale divides the x coordinate, so a factor of 0 gives no usable position and nothing is
    // drawn, although each pixel has a depth.
    EXPECT_TRUE(Draw(box, Point3D<float>(0, -20, 0)).empty());
    KinectDepth small;
    ASSERT_TRUE(small.Allocate(320, 240));
    small.Fill(1000);
    // The large factors keep the points within one unit of the centre, so none is lost at the edge
    // of the view and the count equals the number of depth pixels, though the colour frame is
    // larger.
    const auto points = LumivaneTest::Feedback(
        [&] { box = DrawLiveCloud(colour, small, 300, 10000, Point3D<float>(1000, -1000, 0)); });
    EXPECT_EQ(points.size(), size_t(320 * 240));
}

TEST_F(LiveCloudDrawing, TheSensorDrawsItsRecordingAndTakesThatFramesBoxAsItsBounds)
{
    LumivaneTest::TempFolder folder;
    ASSERT_TRUE(LumivaneTest::PatternRecording(640, 480, 640, 480, 2).Write(folder.File("cloud.oni")));
    std::unique_ptr<KinectSensor> sensor;
    {
        // The recording stands in as the source only within this block, so the wait for the
        // connection has to end before the block does.
        LumivaneTest::KinectSource source(folder.File("cloud.oni"));
        sensor.reset(CreateKinectSensor(1, nullptr));
        ASSERT_TRUE(LumivaneTest::WaitUntil([&] { return !sensor->IsConnecting(); }));
    }
    ASSERT_FALSE(sensor->IsConnectionFailed());
    for (int32_t y = 0; y < 480; ++y)
        for (int32_t x = 0; x < 640; ++x) {
            // Rebuilds the recorded frame in the fixture's arrays. Drawn with the sensor's own
            // scale factors it gives the expected box, and since both go through the same drawing
            // the boxes are compared exactly.
            depth.GetRow(y)[x] = LumivaneTest::PatternDepth(x, y);
            colour.GetRow(y)[x] = LumivaneTest::PatternColour(x, y);
        }
    Box3D<float> expected;
    Draw(expected, sensor->GetScaleFactors());
    // Keeps two empty boxes from passing as equal.
    ASSERT_GT(expected.size.x, 0.0f);
    sensor->RenderLive();
    const Box3D<float> bounds = sensor->GetDataBounds();
    EXPECT_EQ(bounds.position, expected.position);
    EXPECT_EQ(bounds.size, expected.size);
}
