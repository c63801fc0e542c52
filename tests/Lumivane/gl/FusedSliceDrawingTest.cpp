// The fused scan's slices drawn through its sections' own renderer: pixels read back from a pbuffer.
#include "../../Corlune/gl/InsightDrawing.h"
#include "FixedSliceAvatar.h"

#include "Scan/QuillomereDicomSection.h"

#include <gtest/gtest.h>

using namespace Tessarin;
using Medical::DicomSection;
using Tools::Box3D;
using Tools::Point3D;

namespace {

// A 4 x 4 x 4 section of one scan whose voxels are all stored as 0.6 (the signed value 0.2 of 32767), drawn as
// one slice over the whole frame through a white, opaque colour table.
class FusedSliceDrawing : public InsightTest::InsightDrawing {
protected:
    void SetUp() override
    {
        InsightDrawing::SetUp();
        section.reset(scan.CreateSection());
        ASSERT_TRUE(section->Allocate(Box3D<float>(0, 0, 0, 3, 3, 3), Point3D<int>(4, 4, 4)));
        section->GetVoxels().Fill(short(std::lround(0.2 * 32767.0)));
        ASSERT_TRUE(section->AllocateTexture(0, 8192, nullptr));
        Corlune::TransferFunction1D function;
        function.SetNumberOfColors(2);
        function.SetColors({{1, 1, 1}, {1, 1, 1}});
        function.SetOpacityPoints({{0.0f, 1.0f}, {1.0f, 1.0f}});
        ASSERT_TRUE(section->SetTransferFunction(function));
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 3, 0, 3, -1000, 1000);
        glMatrixMode(GL_MODELVIEW);

        avatar.frame.origin = Point3D<float>(0, 0, 1.5f);
        slice.avatar = &avatar;
        slice.window = &window;
        slice.selectionSnapshot = reinterpret_cast<Workflow::SelectionContextSnapshot*>(&standIn);
        slice.companion = reinterpret_cast<Corlune::RenderingCompanion*>(&standIn);
        slice.opacityMultiplier = 0.8f;
    }
    void TearDown() override
    {
        section->GetInsight()->DestroyPrograms(&window);
        section.reset();
        InsightDrawing::TearDown();
    }
    int AlphaOfSlice()
    {
        // The program is chosen when it is built: a palette change takes effect with a fresh one.
        section->GetInsight()->DestroyPrograms(&window);
        glClear(GL_COLOR_BUFFER_BIT);
        // Width 0.5 and level 0 in the renderer's own range, wider than a DICOM window can ask for.
        DicomSection::SectionInsight* insight = section->GetInsight();
        insight->SetWindowWidthLevel(0.5f, 0.0f);
        insight->Render(slice, false);
        return PixelAt(32, 32)[3];
    }

    Scan scan;
    std::unique_ptr<DicomSection> section;
    LumivaneTest::FixedSliceAvatar avatar;
    DicomSection::SliceRenderParams slice;
    int standIn = 0;
};

}  // namespace

TEST_F(FusedSliceDrawing, TheFusedScansOpacityFollowsTheWindowedValue)
{
    scan.SetPaletteType(3);
    EXPECT_NEAR(AlphaOfSlice(), 0.32 * 255, 2.0) << "s = 0.2 / 0.5 = 0.4, times 0.8";
    scan.SetPaletteType(1);
    EXPECT_NEAR(AlphaOfSlice(), 0.8 * 255, 2.0) << "the section's own program: the multiplier alone";
}
