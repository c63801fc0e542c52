/*
 * Checks the window range and the render parameter records without rendering anything.
 * WindowWidthLevel clamps what it is given. The volume and slice records are then tested for when
 * they count as complete, and a slice record for what its copy carries along.
 */
#include "Medical/Dicom/DicomSection.h"
#include "Medical/Viewing/WindowWidthLevel.h"

#include <gtest/gtest.h>

using Tessarin::Medical::DicomSection;
using Tessarin::Medical::WindowWidthLevel;

// Gives the selection requests below a real identifier,
// SelectionSet_DicomSectionParamsTest::Landmark().
TESSARIN_SELECTION_SET(DicomSectionParamsTest, Landmark)

TEST(WindowWidthLevel, StartsAtTheFullRangeAndClampsWhatItIsGiven)
{
    const WindowWidthLevel fresh;
    EXPECT_EQ(fresh.GetWidth(), 2048);
    EXPECT_EQ(fresh.GetLevel(), 0);
    struct Case {
        int32_t width, level;
        int16_t expectedWidth, expectedLevel;
    };
    // Width is held to 10..8192 and level to -6144..6144, ends included. Clamping has to come
    // before the narrowing to 16 bits: 70000 cut to int16_t would be 4464, a level that looks
    // valid, instead of 6144.
    const Case cases[] = {{400, -200, 400, -200}, {9, 6145, 10, 6144},          {8193, -6145, 8192, -6144},
                          {-70000, 70000, 10, 6144}, {10, -6144, 10, -6144}, {8192, 6144, 8192, 6144}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " " << c.level);
        WindowWidthLevel window;
        window.Set(c.width, c.level);
        EXPECT_EQ(window.GetWidth(), c.expectedWidth);
        EXPECT_EQ(window.GetLevel(), c.expectedLevel);
    }
}

TEST(DicomSectionParams, NeedTheCompanionOnTopOfTheRendererRules)
{
    // Only its address is used, to make pointers that are not null. Nothing may dereference them,
    // so these records can be asked about validity but never rendered.
    static int anything;
    auto filled = [](auto record) {
        record.selectionSnapshot = reinterpret_cast<Tessarin::Workflow::SelectionContextSnapshot*>(&anything);
        record.window = reinterpret_cast<Tessarin::UI::IGL*>(&anything);
        record.companion = reinterpret_cast<Tessarin::Corlune::RenderingCompanion*>(&anything);
        return record;
    };
    DicomSection::VolumeRenderParams volume = filled(DicomSection::VolumeRenderParams());
    EXPECT_TRUE(volume.CanRender());
    // Two textures can't share one unit, so this alone spoils a record that was complete a line
    // earlier.
    volume.colorTableTextureUnit = volume.volumeTextureUnit;
    EXPECT_FALSE(volume.IsValid());
    volume = filled(DicomSection::VolumeRenderParams());
    volume.companion = nullptr;
    EXPECT_FALSE(volume.IsValid());
    EXPECT_FALSE(DicomSection::VolumeRenderParams().IsValid());

    DicomSection::SliceRenderParams slice = filled(DicomSection::SliceRenderParams());
    EXPECT_FALSE(slice.IsValid());  // no avatar
    EXPECT_FALSE(DicomSection::SliceRenderParams().CanRender());
    EXPECT_TRUE(slice.drawLandmarks);
    EXPECT_EQ(slice.windowWidthLevel, WindowWidthLevel());
}

TEST(DicomSectionParams, ACopyKeepsTheWindowAndTheRequests)
{
    DicomSection::SliceRenderParams record;
    record.windowWidthLevel.Set(350, 40);
    record.drawLandmarks = false;
    record.selectionRequests.emplace_back(SelectionSet_DicomSectionParamsTest::Landmark(), 7, 9);
    record.selectionRequests.emplace_back(SelectionSet_DicomSectionParamsTest::Landmark(), 3, 1);
    record.floatUniforms = {{"fLevel", 0.25f}};
    const DicomSection::SliceRenderParams copy = record;
    // Emptying the original after the copy shows that the copy holds its own list, with both
    // requests still in order.
    record.selectionRequests.clear();
    EXPECT_EQ(copy.windowWidthLevel.GetWidth(), 350);
    EXPECT_EQ(copy.windowWidthLevel.GetLevel(), 40);
    EXPECT_FALSE(copy.drawLandmarks);
    ASSERT_EQ(copy.selectionRequests.size(), 2u);
    EXPECT_EQ(copy.selectionRequests[0].GetItem(), 7);
    EXPECT_EQ(copy.selectionRequests[0].GetMode(), 9);
    EXPECT_EQ(copy.selectionRequests[1].GetItem(), 3);
    EXPECT_EQ(copy.floatUniforms.size(), 1u);
}
