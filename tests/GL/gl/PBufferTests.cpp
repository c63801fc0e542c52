/*
 * Drives real pbuffers through the size request, the creation hooks, frame drawing and the
 * read-back of pixels. ClearingPBuffer overrides the hooks, so a test sets its colour, calls
 * Create or RequestRedraw, and then compares the hook counters and the image from ReadImage.
 * Create draws the first frame itself, a later colour shows after the next redraw, and Destroy
 * returns the object to a state from which Create works again. BarePBuffer has no implementation
 * behind the interface and exercises the error paths.
 */
#include <GL/glew.h>

#include "GL/BridgeToWin32/BaseGLContextImp.h"
#include "GL/BridgeToWin32/GLPBufferImp.h"
#include "Tools/Image2DRgba.h"
#include "TraceRecorder.h"
#include "GLUI/IGL/IGLPBuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tessarin;

namespace {

// A pbuffer that clears to its colour in every frame and counts the hooks it is called in.
class ClearingPBuffer : public UI::GLPBuffer {
public:
    void ResetContext(bool) override {}
    void SetProjection(double aspect) override
    {
        ++projections;
        // The base class still sets up the view; without this call the override would count but
        // leave the projection unset.
        UI::GLPBuffer::SetProjection(aspect);
    }
    void OnCreateContext() override { ++creations; }
    void OnDestroyContext() override { ++destructions; }
    void OnRender() override
    {
        ++frames;
        glClearColor(colour[0], colour[1], colour[2], colour[3]);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    void OnRenderOverlay() override
    {
        // The overlay works in pixels from the top, y downwards (its origin lies one row above the top row).
        if (!markTopLeft)
            return;
        glColor4f(0, 1, 0, 1);
        glBegin(GL_QUADS);
        glVertex2f(0, 0);
        glVertex2f(1, 0);
        glVertex2f(1, 1);
        glVertex2f(0, 1);
        glEnd();
    }

    // Alpha is half on purpose for the read-back: ReadImage is expected to give 255 whatever alpha
    // the frame was cleared with.
    float colour[4] = {1, 0, 0, 0.5f};
    bool markTopLeft = false;
    int projections = 0;
    int creations = 0;
    int destructions = 0;
    int frames = 0;
};

// A pbuffer interface without implementation.
class BarePBuffer : public UI::IGLPBuffer {
public:
    void ResetContext(bool) override {}
};

// Picks a pixel format with the default settings and asks WGL for that format's pbuffer limits.
// The array starts at zero, so a query that writes nothing fails the caller's ASSERT_GT instead of
// comparing garbage.
Tools::Vector2D<int> LargestPBuffer()
{
    std::vector<int> attributes = UI::BaseGLContextImp::PBufferAttributes(UI::PixelFormatSettings());
    int format = 0;
    UINT count = 0;
    wglChoosePixelFormatARB(nullptr, attributes.data(), nullptr, 1, &format, &count);
    const int queries[2] = {WGL_MAX_PBUFFER_WIDTH_ARB, WGL_MAX_PBUFFER_HEIGHT_ARB};
    int largest[2] = {};
    wglGetPixelFormatAttribivARB(nullptr, format, 0, 2, queries, largest);
    return Tools::Vector2D<int>(largest[0], largest[1]);
}

TEST(PBuffer, MinusOneAsksForTheLargestAndAWidthBeyondItFails)
{
    const Tools::Vector2D<int> largest = LargestPBuffer();
    ASSERT_GT(largest.x, 1);
    ClearingPBuffer pbuffer;
    EXPECT_FALSE(pbuffer.IsValid());
    // The size is an in-out argument: -1 goes in, and Create writes back the size it really got.
    Tools::Vector2D<int> size(-1, -1);
    ASSERT_TRUE(pbuffer.Create(size));
    EXPECT_EQ(size, largest);
    ASSERT_NE(pbuffer.GetSize(), nullptr);
    EXPECT_EQ(*pbuffer.GetSize(), largest);
    pbuffer.Destroy();

    ClearingPBuffer tooWide;
    // One pixel beyond the limit in width with a small height, so the width alone is what makes
    // Create fail.
    Tools::Vector2D<int> wide(largest.x + 1, 4);
    EXPECT_FALSE(tooWide.Create(wide));
    EXPECT_FALSE(tooWide.IsValid());
    Tools::Image2DRgba image;
    tooWide.ReadImage(image);
    EXPECT_EQ(image.GetWidth(), 0) << "nothing is read without a rendering context";
    EXPECT_EQ(tooWide.frames, 0);
}

TEST(PBuffer, CreationRunsTheHooksDrawsAFrameAndReadsBackOpaqueTopDownPixels)
{
    ClearingPBuffer pbuffer;
    Tools::Vector2D<int> size(2, 2);
    ASSERT_TRUE(pbuffer.Create(size));
    EXPECT_TRUE(pbuffer.IsValid());
    EXPECT_EQ(pbuffer.creations, 1);
    EXPECT_EQ(pbuffer.projections, 1);
    EXPECT_EQ(pbuffer.frames, 1) << "creation draws one frame";

    Tools::Image2DRgba image;
    pbuffer.ReadImage(image);
    ASSERT_EQ(image.GetWidth(), 2);
    ASSERT_EQ(image.GetHeight(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(image[y][x], Tools::Image2DRgba::Pixel(255, 0, 0, 255)) << x << "," << y;

    ClearingPBuffer tall;
    Tools::Vector2D<int> tallSize(3, 4);
    // Blue instead of red, so the green marker and the background differ in two channels.
    tall.colour[0] = 0;
    tall.colour[2] = 1;
    tall.markTopLeft = true;
    ASSERT_TRUE(tall.Create(tallSize));
    tall.ReadImage(image);
    // The marker is expected in row 1 of 4. An image read upside down would have it in row 2, and
    // this pixel would be blue.
    EXPECT_EQ(image[1][0], Tools::Image2DRgba::Pixel(0, 255, 0, 255)) << "row 0 is the top";
    EXPECT_EQ(image[3][0], Tools::Image2DRgba::Pixel(0, 0, 255, 255));
    EXPECT_EQ(image[1][1], Tools::Image2DRgba::Pixel(0, 0, 255, 255));

    // Changing the colour draws nothing by itself; red plus green gives yellow after the redraw.
    pbuffer.colour[1] = 1;
    pbuffer.RequestRedraw();
    EXPECT_EQ(pbuffer.frames, 2);
    pbuffer.ReadImage(image);
    EXPECT_EQ(image[1][1], Tools::Image2DRgba::Pixel(255, 255, 0, 255));

    pbuffer.Destroy();
    EXPECT_EQ(pbuffer.destructions, 1);
    EXPECT_FALSE(pbuffer.IsValid());
    // With no context left the request is ignored, so the count stays at 2.
    pbuffer.RequestRedraw();
    EXPECT_EQ(pbuffer.frames, 2);
    ASSERT_TRUE(pbuffer.Create(size)) << "a destroyed pbuffer can be made again";
    EXPECT_EQ(pbuffer.creations, 2);
}

TEST(PBuffer, ARegionChangeRebuildsTheViewAndTheSameRegionDoesNothing)
{
    ClearingPBuffer pbuffer;
    Tools::Box3D<float> region;
    pbuffer.GetRegion(region);
    EXPECT_EQ(region, Tools::Box3D<float>(-1, -1, -1, 2, 2, 2));
    Tools::Vector2D<int> size(8, 4);
    ASSERT_TRUE(pbuffer.Create(size));
    ASSERT_EQ(pbuffer.projections, 1);

    // The last value is about four float steps above 2, so this passes only if regions are
    // compared with a tolerance.
    pbuffer.SetRegion(Tools::Box3D<float>(-1, -1, -1, 2, 2, 2.000001f));
    EXPECT_EQ(pbuffer.projections, 1);
    const Tools::Box3D<float> other(0, 0, 0, 10, 10, 10);
    pbuffer.SetRegion(other);
    EXPECT_EQ(pbuffer.projections, 2);
    pbuffer.GetRegion(region);
    EXPECT_EQ(region, other);
    // One component alone differs, 20 instead of 10, and that is enough for a rebuild.
    pbuffer.SetRegion(Tools::Box3D<float>(0, 0, 0, 10, 10, 20));
    EXPECT_EQ(pbuffer.projections, 3) << "rebuilt again though a view was set";
}

TEST(PBuffer, TheBridgeIsCheckedOnEveryForwarder)
{
    LumivaneTest::TraceRecorder traces;
    EXPECT_EQ(UI::IGLPBuffer::GetCheckedBridge(nullptr, __FILE__, __LINE__), nullptr);
    // The object exists but has no bridge, so each forwarder must trace the error and answer
    // false, null or nothing instead of calling through a null pointer.
    BarePBuffer bare;
    Tools::Vector2D<int> size(2, 2);
    EXPECT_FALSE(bare.Create(size));
    EXPECT_FALSE(bare.IsValid());
    EXPECT_EQ(bare.GetSize(), nullptr);
    Tools::Image2DRgba image;
    bare.ReadImage(image);
    bare.RequestRedraw();
    bare.Destroy();
    // The lines are joined because the test asks whether both messages occur, not how often or in
    // which order.
    std::string all;
    for (const std::string& line : traces.Lines())
        all += line;
    EXPECT_NE(all.find("[IGLPBuffer::](-4) Invalid calling object"), std::string::npos) << all;
    EXPECT_NE(all.find("[IGLPBuffer::](-4) Invalid bridge pointer"), std::string::npos) << all;
    EXPECT_EQ(image.GetWidth(), 0);
}

}  // namespace
