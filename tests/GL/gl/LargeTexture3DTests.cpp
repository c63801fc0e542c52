/*
 * Checks the order in which the bricks of a large volume are drawn, and their upload when a thread
 * without a GL context asks for it. HookRecorder logs the calls around each brick, and the tests
 * compare the log with the expected sequence. The drawing fixture loads a 300 x 300 x 2 volume,
 * which is split into two bricks along x and two along y.
 */
#include "FixedSliceAvatar.h"
#include "GLDrawingFixture.h"
#include "GLObjectTestKit.h"

#include "GL/GLCommonContextSingleton.h"
#include "GL/LargeTexture3D.h"
#include "Tools/NullProgressManager.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace Tessarin;
using GL::LargeTexture3D;
using Tools::Box3D;
using Tools::Point3D;

namespace {

// Records the hooks around each brick, as "begin x" and "end x" of the volume pass and "slice x" of slices.
class HookRecorder : public LargeTexture3D {
public:
    void OnBeginRenderSubTexture(int32_t x, int32_t y, int32_t z, const VolumeRenderParams&) override
    {
        calls.push_back("begin " + Name(x, y, z));
    }
    void OnEndRenderSubTexture(int32_t x, int32_t y, int32_t z, const VolumeRenderParams&) override
    {
        calls.push_back("end " + Name(x, y, z));
    }
    void OnBeginRenderSliceSubTexture(int32_t x, int32_t y, int32_t z, const SliceRenderParams&) override
    {
        calls.push_back("slice " + Name(x, y, z));
    }
    void OnEndRenderSliceSubTexture(int32_t x, int32_t y, int32_t z, const SliceRenderParams&) override
    {
        calls.push_back("sliced " + Name(x, y, z));
    }

    // The indices are joined without a separator, so brick (1, 0, 0) is "100". Names stay
    // unambiguous only while each index has one digit.
    static std::string Name(int32_t x, int32_t y, int32_t z)
    {
        return std::to_string(x) + std::to_string(y) + std::to_string(z);
    }

    std::vector<std::string> calls;
};

class LargeTexture3DDrawing : public GLTest::GLDrawing {
protected:
    void SetUp() override
    {
        // The base begins the context that the tests draw in; this override hides it, so it has to
        // be called here.
        GLDrawing::SetUp();
        Tools::Array3DLarge<unsigned char> volume;
        ASSERT_TRUE(volume.Allocate(300, 300, 2));
        volume.Fill(100);
        ASSERT_TRUE(texture.SetData(volume, GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, 0, 1,
                                    &Tools::NullProgressManager::GetInstance()));
        // The bounds run from the first voxel to the last, so that a position equals a voxel
        // index: 300 voxels span 0 to 299.
        texture.SetBounds(Box3D<float>(0, 0, 0, 299, 299, 1));
    }

    HookRecorder texture;
    // Gives the tests an address to pass as a non-null selection snapshot.
    int snapshot = 0;
};

}  // namespace

TEST_F(LargeTexture3DDrawing, TheVolumePassBindsTheFarthestBrickFirstWithinOneAttributePush)
{
    LargeTexture3D::VolumeRenderParams params;
    params.selectionSnapshot = reinterpret_cast<Workflow::SelectionContextSnapshot*>(&snapshot);
    params.viewRay.origin = Point3D<float>(1000, 10, 0);
    // Compared with the depth after the pass: a push without its pop would leave the stack deeper.
    GLint depthBefore = 0;
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depthBefore);
    texture.Render(params, false);
    // Sorted by the squared distance to the eye: (0, 1) lies farther along y than (0, 0), both farther than x 1.
    EXPECT_EQ(texture.calls, (std::vector<std::string>{"begin 010", "end 010", "begin 000", "end 000", "begin 110",
                                                       "end 110", "begin 100", "end 100"}));
    GLint depthAfter = 0;
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depthAfter);
    EXPECT_EQ(depthAfter, depthBefore);

    texture.calls.clear();
    // Seen from the other side and from y 400, the order turns round: x 1 is now farther than x 0,
    // and y 0 farther than y 1, so 100 comes first and 010 last.
    params.viewRay.origin = Point3D<float>(-1000, 400, 0);
    texture.Render(params, false);
    EXPECT_EQ(texture.calls.front(), "begin 100");
    EXPECT_EQ(texture.calls.back(), "end 010");
}

TEST_F(LargeTexture3DDrawing, SlicesAreDrawnInTableOrderAndOnlyWhereThePlaneCutsTheVolume)
{
    LumivaneTest::FixedSliceAvatar avatar;
    // Depth 0.5 lies between the two voxel layers at 0 and 1. The second origin, at depth 5, lies
    // beyond the bounds, and no hook may run.
    avatar.frame.origin = Point3D<float>(100, 100, 0.5f);
    LargeTexture3D::SliceRenderParams params;
    params.selectionSnapshot = reinterpret_cast<Workflow::SelectionContextSnapshot*>(&snapshot);
    params.avatar = &avatar;
    texture.RenderSlice(params, false);
    // Slices are not sorted by distance: x runs fastest, then y.
    EXPECT_EQ(texture.calls, (std::vector<std::string>{"slice 000", "sliced 000", "slice 100", "sliced 100",
                                                       "slice 010", "sliced 010", "slice 110", "sliced 110"}));
    texture.calls.clear();
    avatar.frame.origin = Point3D<float>(100, 100, 5);
    texture.RenderSlice(params, false);
    EXPECT_TRUE(texture.calls.empty());
}

TEST(LargeTexture3DWithoutContext, TheVolumePassDrawsNothing)
{
    HookRecorder texture;
    // Bricks exist after this call, so the empty log cannot come from a volume that has none.
    ASSERT_TRUE(texture.PrepareSubTextures(Point3D<int>(4, 4, 4), 8));
    LargeTexture3D::VolumeRenderParams params;
    texture.Render(params, false);
    EXPECT_TRUE(texture.calls.empty());
}

TEST(LargeTexture3DUploads, BricksQueuedFromAThreadWithoutAContextAreUploadedByTheWorkerForTheirWindow)
{
    UI::Tessarin_Internal_GLCommonContextSingleton* service = UI::GetGLCommonContextSingleton();
    ASSERT_NE(service, nullptr);
    ASSERT_TRUE(service->IsValid());
    Tools::Array3DLarge<unsigned char> volume;
    ASSERT_TRUE(volume.Allocate(300, 300, 2));
    volume.Fill(100);
    LargeTexture3D texture;
    ASSERT_TRUE(texture.SetData(volume, GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, 0, 1,
                                &Tools::NullProgressManager::GetInstance()));
    GLObjectTest::CountingSurface window;
    // As a load's thread asks, which has no GL context of its own.
    std::thread([&] { texture.RequestUploads(nullptr, 0.5f); }).join();
    // The wait gives the check below its meaning: an upload that had been queued would have run by
    // now.
    GLObjectTest::WaitForObjectWorker();
    EXPECT_FALSE(texture.IsUploaded()) << "nothing is queued for no window";
    std::thread([&] { texture.RequestUploads(&window, 0.5f); }).join();
    GLObjectTest::WaitForObjectWorker();
    EXPECT_TRUE(texture.IsUploaded());
    // A lower bound only, which leaves open whether bricks share a redraw.
    EXPECT_GE(window.redraws.load(), 1) << "the window is asked to draw what arrived";
    // The window is declared after the texture and dies first, so the bricks are unloaded while
    // their user still exists.
    EXPECT_TRUE(texture.Unload());
}
