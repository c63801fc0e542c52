/*
 * Draws the preview surface into an offscreen context and checks the result by counting lit pixels
 * and by reading the labels handed to a recording companion. The first test sets the press field
 * by hand and looks at a single surface and its label. The second draws in a loop while press
 * threads replace the surface, then checks that nothing is left to draw. Rendering happens between
 * Begin and End of the shared context, on the test's own thread.
 */
#include "../RondelFixtures.h"
#include "GLObjectTestKit.h"
#include "GLTestContext.h"

#include "Corlune/RenderingCompanion.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

using namespace RondelTest;
using namespace Tessarin;

namespace {

constexpr int kRondelFrame = 64;

// Keeps the labels handed to it instead of drawing them.
class RecordingCompanion : public Corlune::RenderingCompanion {
public:
    void AddTransparentItem(const Corlune::TextToken& label) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        labels.push_back(label);
    }
    std::mutex mutex;
    std::vector<Corlune::TextToken> labels;
};

// One pbuffer context for the program, never given back (Mesa keeps memory of a context that drew).
GLTest::TestContext& RondelContext()
{
    // Created on the first call and then reused. release() gives up the owning pointer, so no
    // destructor runs at exit.
    static GLTest::TestContext* context = GLTest::TestContext::OnPBuffer(kRondelFrame, kRondelFrame).release();
    return *context;
}

// The 24-voxel volume seen whole along -z, lit from the viewer.
void LookAtTheVolume()
{
    glViewport(0, 0, kRondelFrame, kRondelFrame);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // A voxel is about 64 / 23 = 2.8 pixels wide. The view is the identity, so the volume's
    // positive z lies behind the eye, and the negative near value keeps it from being clipped.
    glOrtho(0, 23, 0, 23, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_DEPTH_TEST);
}

// Counts pixels with any red, green or blue, which works because the frame is cleared to black.
// Pixels of four bytes leave no padding between rows, so the buffer can be walked straight
// through.
int LitPixels()
{
    std::vector<GLubyte> frame(size_t(kRondelFrame) * kRondelFrame * 4);
    glReadPixels(0, 0, kRondelFrame, kRondelFrame, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
    int lit = 0;
    for (size_t i = 0; i < frame.size(); i += 4)
        lit += frame[i] + frame[i + 1] + frame[i + 2] > 0 ? 1 : 0;
    return lit;
}

Array3DLarge<short> Uniform()
{
    return MakeVolume(24, 24, 24, [](int, int, int) { return short(100); });
}

}  // namespace

TEST(RondelRender, DrawsThePreviewAndItsVolumeLabel)
{
    GLTest::TestContext& context = RondelContext();
    ASSERT_TRUE(context.Begin());
    TestRondel rondel;
    const Array3DLarge<short> volume = Uniform();
    PrepareWhole(rondel, volume);
    rondel.SelectFinestLevel();
    for (int z = 8; z < 16; ++z)
        for (int y = 8; y < 16; ++y)
            for (int x = 8; x < 16; ++x)
                At(rondel.Current().press, x, y, z) = 1.0f;
    rondel.Current().regionMin = Point3D<int>(8, 8, 8);
    rondel.Current().regionMax = Point3D<int>(15, 15, 15);
    ASSERT_TRUE(rondel.ExtractSurface(0.5f));
    // Overwrites the extracted volume to make the text predictable: 1234.5 / 1000 = 1.2345, shown
    // with two decimals.
    rondel.surfaceVolume = 1234.5f;

    GLObjectTest::CountingSurface window;
    RecordingCompanion companion;
    LookAtTheVolume();
    rondel.Render(&window, companion);
    // The cube is 8 voxels wide, about 22 pixels, so roughly 500 pixels should be lit.
    EXPECT_GT(LitPixels(), 100) << "the preview surface is drawn";
    ASSERT_EQ(companion.labels.size(), 1u);
    const Corlune::TextToken& label = companion.labels[0];
    EXPECT_EQ(label.text, "1.23 cc");
    EXPECT_EQ(label.format.pointSize, 24.0f);
    EXPECT_EQ(label.format.alignment, 2);
    EXPECT_EQ(label.mode, 4);
    EXPECT_EQ(label.direction, Vector3D<float>(0, -1, 0));
    Box3D<float> bounds;
    TriangleMesh mesh;
    rondel.CopyRenderMesh(mesh);
    mesh.GetBoundingBox(bounds);
    // The label hangs below the box by half its shortest side: a box with sides of 8 puts it 4
    // under the lowest y.
    const float radius = 0.5f * std::min(bounds.size.x, std::min(bounds.size.y, bounds.size.z));
    EXPECT_EQ(label.anchor, Point3D<float>(bounds.GetCenter().x, bounds.position.y - radius, bounds.GetCenter().z));

    // The companion keeps the first label, so a count that is still 1 means that this Render added
    // none.
    rondel.surfaceVolume = 0.000001f;
    rondel.Render(&window, companion);
    EXPECT_EQ(companion.labels.size(), 1u) << "no label for a volume of zero";
    context.End();
}

TEST(RondelRender, DrawsWhileThePressThreadsReplaceThePreview)
{
    GLTest::TestContext& context = RondelContext();
    ASSERT_TRUE(context.Begin());
    const Point3D<int> centre(12, 12, 12);
    // The press threads wait for the first frame, so that a frame is drawn while they work however the machine
    // schedules them.
    std::atomic<bool> drawn{false};
    const std::thread::id drawing = std::this_thread::get_id();
    TestRondel rondel([&](const Rondel::PressStatistics& s) {
        // Only other threads wait. The drawing thread would be waiting for a frame that it alone
        // can draw.
        if (std::this_thread::get_id() != drawing)
            LumivaneTest::WaitUntil([&] { return drawn.load(); });
        // A radius of 4 accepts 257 voxels, enough for many refreshes at an interval of 20.
        return (s.position - centre).LengthSquared() <= 16;
    });
    const Array3DLarge<short> volume = Uniform();
    PrepareWhole(rondel, volume);
    rondel.SelectFinestLevel();
    rondel.refreshInterval = 20;
    GLObjectTest::CountingSurface window;
    RecordingCompanion companion;
    ASSERT_TRUE(rondel.GetPressThread().Start(nullptr).IsTrue());
    ASSERT_TRUE(rondel.AddSeed(centre, true, 0));
    int frames = 0;
    // The press threads are held until drawn is set, so the growth cannot end before the first
    // pass and at least one frame is drawn.
    while (!rondel.GetPressThread().IsSet()) {
        LookAtTheVolume();
        rondel.Render(&window, companion);
        ++frames;
        drawn = true;
    }
    EXPECT_GT(frames, 0);
    EXPECT_GT(rondel.GetPressCount(), 200);
    // Clears the last frame of the loop, so a lit pixel could only come from the Render that
    // follows.
    LookAtTheVolume();
    rondel.Render(&window, companion);
    EXPECT_EQ(LitPixels(), 0) << "the preview is emptied when the growth ends";
    context.End();
}
