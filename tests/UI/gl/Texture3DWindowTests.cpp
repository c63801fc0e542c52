/*
 * Fills a small volume with one grey value, draws a slice of it through a window's scene callback,
 * and pumps messages until a capture of that window shows the grey.
 */
#include "GLWindowFixture.h"

#include "FixedSliceAvatar.h"
#include "GL/Texture3D.h"
#include "Tools/Image2DRgba.h"

#include <gtest/gtest.h>

using namespace UIGLTest;
using Tessarin::GL::Texture3D;

namespace {

TEST_F(GLWindowTest, AVolumeUploadedByTheWorkerDrawsInAWindow)
{
    Tessarin::Tools::Array3DLarge<unsigned char> volume;
    ASSERT_TRUE(volume.Allocate(2, 2, 2));
    volume.Fill(90);
    Texture3D texture(8);
    ASSERT_TRUE(texture.SetData(volume, Box3D<int>(0, 0, 0, 2, 2, 2), GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE,
                                1, -1, nullptr));
    // Covers the whole -1..1 range of the projection below in x and y, so the slice also reaches
    // the corner pixel checked at the end.
    texture.SetBounds(Box3D<float>(-1, -1, -1, 2, 2, 2));
    LumivaneTest::FixedSliceAvatar avatar;  // the plane z = 0
    int snapshotStandIn = 0;
    Texture3D::SliceRenderParams params;
    params.avatar = &avatar;
    params.selectionSnapshot = reinterpret_cast<Tessarin::Workflow::SelectionContextSnapshot*>(&snapshotStandIn);

    Counting3D window;
    // Black, so a non-zero red at the centre means that the slice was drawn.
    window.clear[0] = window.clear[1] = window.clear[2] = 0.0f;
    window.scene = [&] {
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glOrtho(-1, 1, -1, 1, -2, 2);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        glDisable(GL_LIGHTING);
        glColor3f(1, 1, 1);
        int handle = 0;
        texture.Bind(&window, &handle, 0, 0.5f, true);
        texture.RenderSliceOutline(params);
        texture.Unbind(&handle);
        // A pop acts on the current mode's stack: modelview first, then projection.
        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
    };
    ASSERT_TRUE(MakeGLChild(window, 0, 0, 8, 8));
    // The first frame queued the upload; the worker's redraw of the users brings the textured one.
    // A frame that began before the upload ended still draws without the texture; nothing but the worker's
    // redraw draws again.
    ASSERT_TRUE(LumivaneTest::PumpMessagesUntil([&] { return texture.IsUploaded(); }));
    Tessarin::Tools::Image2DRgba image;
    EXPECT_TRUE(LumivaneTest::PumpMessagesUntil([&] {
        Settle();
        window.CaptureImage(image);
        // The width test comes first, so no pixel is read from a capture of another width.
        return image.GetWidth() == 8 && image.GetRow(4)[4].red != 0;
    }));
    ASSERT_EQ(image.GetWidth(), 8);
    EXPECT_NEAR(image.GetRow(4)[4].red, 90, 1);
    // Luminance gives red, green and blue the same value.
    EXPECT_NEAR(image.GetRow(0)[7].blue, 90, 1);
    // Destroyed before the texture is freed, because the scene binds that texture.
    window.Destroy();
    texture.FreeMemory();
}

}  // namespace
