// A DICOM section drawn through its own programs: pixels read back from a pbuffer.
#include "../../Corlune/gl/InsightDrawing.h"
#include "../HoldGate.h"
#include "FixedSliceAvatar.h"

#include "Medical/Dicom/DicomSection.h"
#include "Tools/ProgressManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

using namespace Tessarin;
using Medical::DicomSection;
using Tools::Box3D;
using Tools::Point3D;

namespace {

using SectionPixel = std::array<GLubyte, 4>;

// Pixels of the 64 x 64 frame: x 20 lies in the first brick, x 60 in the second; y 8 in the rows of 2048, y 56
// in those at or below 0.
constexpr int kFirstBrickX = 20;
// The view spreads 299 units over 64 pixels, so the centre of pixel 60 lies at 60.5 / 64 * 299 =
// 282.6, past voxel 255, while that of pixel 20 lies at 95.8.
constexpr int kSecondBrickX = 60;
constexpr int kBrightY = 8;
// Pixel 56 looks at y = 56.5 / 64 * 3 = 2.65, between row 2 (0) and row 3 (-3000). Interpolation
// gives about -1945 there, below the window's lower end.
constexpr int kDarkY = 56;

// Holds the first step of an upload until released, so that another thread sees the section busy.
class HeldUpload : public Tools::ProgressManager, public MedicalTest::HoldGate {
public:
    HeldUpload() : ProgressManager(4, false, 1000) {}
    void OnStatusText(const std::vector<std::string>&) override { HoldOnce(); }
    bool SetPosition(int32_t) override { return true; }
};

// A 16-bit section of 300 x 4 x 4 voxels, two bricks along x (the second from voxel 255): rows 0 and 1 hold 2048,
// row 2 holds 0 and row 3 -3000. Its voxel centres lie on whole world units and the view shows x 0..299 and
// y 0..3. The colour table runs from red (entry 0) to blue, opaque, unless a test makes its first entry clear.
class SectionDrawing : public InsightTest::InsightDrawing {
protected:
    void SetUp() override
    {
        InsightDrawing::SetUp();
        // The box measures from first to last voxel centre: 300 voxels have 299 gaps, hence a size
        // of 299 and a spacing of 1.
        ASSERT_TRUE(section.Allocate(Box3D<float>(0, 0, 0, 299, 3, 3), Point3D<int>(300, 4, 4)));
        const short rows[4] = {2048, 2048, 0, -3000};
        for (int z = 0; z < 4; ++z)
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 300; ++x)
                    section.GetVoxels().GetSlice(z).GetRow(y)[x] = rows[y];
        // The upload comes after the fill, so that the texture holds the rows written above.
        ASSERT_TRUE(section.AllocateTexture(0, 8192, nullptr));
        UseColourTable(true);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 299, 0, 3, -1000, 1000);
        glMatrixMode(GL_MODELVIEW);

        // Every z slice holds the same rows, so a plane halfway between slices 1 and 2 still shows
        // the plain row values.
        avatar.frame.origin = Point3D<float>(0, 0, 1.5f);
        slice.avatar = &avatar;
        slice.window = &window;
        // The records must carry a snapshot and a companion, which the section's own drawing does not read.
        slice.selectionSnapshot = reinterpret_cast<Workflow::SelectionContextSnapshot*>(&standIn);
        slice.companion = reinterpret_cast<Corlune::RenderingCompanion*>(&standIn);
        volume.window = &window;
        volume.selectionSnapshot = slice.selectionSnapshot;
        volume.companion = slice.companion;
        volume.viewRay = Tools::Ray3D<float>(Point3D<float>(150, 1.5f, 1000), Tools::Vector3D<float>(0, 0, -1));
    }
    void TearDown() override
    {
        // Programs can be deleted only while a GL context that holds them is current, so they go
        // before the base class tears down.
        section.GetInsight()->DestroyPrograms(&window);
        InsightDrawing::TearDown();
    }

    // Without opacity points the function keeps its default opacity. The test of clear entries
    // relies on that being 0 at the first entry and close to 1 at the last.
    void UseColourTable(bool opaque)
    {
        Corlune::TransferFunction1D function;
        function.SetNumberOfColors(2);
        function.SetColors({{1, 0, 0}, {0, 0, 1}});
        if (opaque)
            function.SetOpacityPoints({{0.0f, 1.0f}, {1.0f, 1.0f}});
        ASSERT_TRUE(section.SetTransferFunction(function));
    }
    // Draws one frame over a cleared one and reads a pixel. A section that skips drawing while
    // busy still returns true here, and the pixel then keeps the clear colour of (0, 0, 0, 0).
    SectionPixel Slice(int x, int y)
    {
        glClear(GL_COLOR_BUFFER_BIT);
        EXPECT_TRUE(section.RenderSlice(slice));
        return PixelAt(x, y);
    }
    SectionPixel Volume(bool dynamic, int x, int y)
    {
        glClear(GL_COLOR_BUFFER_BIT);
        volume.dynamicGradient = dynamic;
        EXPECT_TRUE(section.RenderVolume(volume));
        return PixelAt(x, y);
    }

    DicomSection section;
    LumivaneTest::FixedSliceAvatar avatar;
    DicomSection::SliceRenderParams slice;
    DicomSection::VolumeRenderParams volume;
    // Only its address is used, as a non-null value for the snapshot and companion pointers.
    // Nothing may read through them.
    int standIn = 0;
};

// The colour table's texels run from red to blue: the first is (255, 0, 0), the last (1, 0, 254).
void ExpectLastEntry(const SectionPixel& pixel, const char* where)
{
    // Both limits leave one colour level of slack for rounding.
    EXPECT_LE(pixel[0], 2) << where;
    EXPECT_GE(pixel[2], 253) << where;
}

void ExpectFirstEntry(const SectionPixel& pixel, const char* where)
{
    EXPECT_GE(pixel[0], 254) << where;
    EXPECT_LE(pixel[2], 1) << where;
}

}  // namespace

// Vertex texts 0 to 2 pair with fragment texts 3 to 5. Each pair replaces the sources of the one
// volume program, which is then rebuilt, and a failure prints the fragment text.
TEST_F(SectionDrawing, TheSectionProgramsCompileAndLink)
{
    DicomSection::SectionInsight& insight = *section.GetInsight();
    for (int fragment : {3, 4, 5}) {
        std::string vertex, text;
        ASSERT_TRUE(insight.GetShaderProgram(fragment - 3, vertex).IsTrue());
        ASSERT_TRUE(insight.GetShaderProgram(fragment, text).IsTrue());
        insight.SetVolumeShaderSources(vertex, text);
        insight.BuildVolumeProgram(&window);
        EXPECT_TRUE(insight.GetVolumeProgram().GetFragmentShader().IsCompiled(&window)) << text;
        // Starting from 0 makes a status query that writes nothing count as a failed link.
        GLint linked = 0;
        insight.GetVolumeProgram().GetProgram().GetParameter(&window, GL_LINK_STATUS, &linked);
        EXPECT_EQ(linked, 1) << text;
    }
}

TEST_F(SectionDrawing, AtWidth2048AndLevel0TheWindowSpansZeroTo2048InBothBricks)
{
    // The colours expected below follow from these default values: 2048 / 2048 = 1 picks the last
    // entry, and values at or below 0 pick the first.
    ASSERT_EQ(slice.windowWidthLevel.GetWidth(), 2048);
    ASSERT_EQ(slice.windowWidthLevel.GetLevel(), 0);
    for (int x : {kFirstBrickX, kSecondBrickX}) {
        ExpectLastEntry(Slice(x, kBrightY), "slice, 2048");
        ExpectFirstEntry(Slice(x, kDarkY), "slice, at or below 0");
        EXPECT_EQ(Slice(x, kBrightY)[3], 255) << "the opacity multiplier";
        for (bool dynamic : {false, true}) {
            const SectionPixel bright = Volume(dynamic, x, kBrightY);
            EXPECT_EQ(bright[3], 255);
            // Only the drawing without dynamic gradient shows the table's colour unchanged;
            // lighting scales the other, so just a lower bound holds for it.
            if (!dynamic)
                ExpectLastEntry(bright, "volume, 2048");
            else
                EXPECT_GE(bright[2], 127) << "lit: at least the ambient half of blue";
            EXPECT_EQ(Volume(dynamic, x, kDarkY)[3], 255) << "an opaque first entry is drawn";
        }
    }
    // The insight keeps the window divided by 32767, the largest short, so a width of 2048 becomes
    // about 0.0625.
    EXPECT_FLOAT_EQ(section.GetInsight()->GetWindowWidth(), 2048.0f / 32767.0f);
    EXPECT_FLOAT_EQ(section.GetInsight()->GetWindowLevel(), 0.0f);

    // Width 4096 puts 2048 in the middle of the table.
    slice.windowWidthLevel.Set(4096, 0);
    EXPECT_NEAR(Slice(kFirstBrickX, kBrightY)[2], 127, 3);
}

// Dark pixels fall on the first entry, whose opacity is 0 here. The volume programs leave the
// cleared frame untouched, whereas the slice program still draws the entry's red and takes alpha
// from the multiplier alone: 0.5 * 255 = 127.5.
TEST_F(SectionDrawing, AClearEntryIsDiscardedByTheVolumeProgramsAndDrawnByTheSliceProgram)
{
    UseColourTable(false);
    for (bool dynamic : {false, true}) {
        EXPECT_EQ(Volume(dynamic, kFirstBrickX, kDarkY), (SectionPixel{0, 0, 0, 0})) << dynamic;
        // (255 / 256)^3 is about 0.988, or 252 of 255, so the limit of 250 leaves a little slack.
        EXPECT_GE(Volume(dynamic, kFirstBrickX, kBrightY)[3], 250) << "(255 / 256)^3, " << dynamic;
    }
    slice.opacityMultiplier = 0.5f;
    const SectionPixel clear = Slice(kSecondBrickX, kDarkY);
    ExpectFirstEntry(clear, "slice, clear entry");
    EXPECT_NEAR(clear[3], 128, 1);
}

TEST_F(SectionDrawing, WhileAnotherThreadUploadsNothingIsDrawnAndThePlaneIsRefused)
{
    Tools::Ray3D<float> plane;
    Type::Result cut = section.GetSlicePlane(slice, plane);
    ASSERT_TRUE(cut.IsTrue()) << cut.GetDetails();
    // This is the middle of the 299 x 3 x 3 box, and its z is also that of the avatar's origin.
    EXPECT_EQ(plane.origin, Point3D<float>(149.5f, 1.5f, 1.5f));
    EXPECT_EQ(plane.direction, Tools::Vector3D<float>(0, 0, 1));

    HeldUpload held;
    // From here until the join only EXPECT checks are used: an ASSERT would return early and
    // destroy a joinable thread, which ends the process.
    std::thread worker([&] { EXPECT_TRUE(section.AllocateTexture(0, 8192, &held)); });
    held.WaitUntilHeld();
    EXPECT_TRUE(section.IsBusyDontRender());
    // An unusual origin makes it visible if a refused call writes to its output.
    Tools::Ray3D<float> untouched(Point3D<float>(7, 7, 7), Tools::Vector3D<float>(1, 0, 0));
    Type::Result refused = section.GetSlicePlane(slice, untouched);
    EXPECT_FALSE(refused.IsTrue());
    EXPECT_EQ(refused.GetLastCode(), -2);
    EXPECT_NE(refused.GetDetails().find("IsBusyDontRender() returned true"), std::string::npos);
    EXPECT_NE(refused.GetDetails().find("DicomSection"), std::string::npos);
    EXPECT_EQ(untouched.origin, Point3D<float>(7, 7, 7));
    EXPECT_EQ(Slice(kFirstBrickX, kBrightY), (SectionPixel{0, 0, 0, 0}));
    EXPECT_EQ(Volume(false, kFirstBrickX, kBrightY), (SectionPixel{0, 0, 0, 0}));
    EXPECT_FALSE(section.IsTextureAllocated());
    EXPECT_EQ(section.GetTextureSize(), Point3D<int>(0, 0, 0));
    // Freeing in the middle of an upload reports success, and the section can still be drawn once
    // the worker has finished.
    EXPECT_TRUE(section.FreeTexture());
    // The worker waits in the held status call, so joining before this release would never return.
    held.Release();
    worker.join();

    EXPECT_FALSE(section.IsBusyDontRender());
    ExpectLastEntry(Slice(kFirstBrickX, kBrightY), "after the upload");
}

TEST_F(SectionDrawing, AnUploadBesideRendersShowsEachFrameWholeOrNotAtAll)
{
    std::atomic<bool> done{false};
    std::thread worker([&] {
        // Repeated uploads give the renders below many chances to meet a section that is half
        // replaced.
        for (int i = 0; i < 20; ++i)
            EXPECT_TRUE(section.AllocateTexture(0, 8192, nullptr));
        done = true;
    });
    int frames = 0;
    // At least five frames are drawn even if the worker finishes first.
    while (!done.load() || frames < 5) {
        const SectionPixel pixel = Slice(kSecondBrickX, kBrightY);
        // Alpha 0 means the frame was skipped. Any other pixel must show the finished colour,
        // never something in between.
        if (pixel[3] != 0)
            ExpectLastEntry(pixel, "a frame beside an upload");
        Volume(true, kFirstBrickX, kBrightY);
        ++frames;
    }
    worker.join();
    ExpectLastEntry(Slice(kSecondBrickX, kBrightY), "after the uploads");
}
