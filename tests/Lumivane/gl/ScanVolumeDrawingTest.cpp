// A scan's volume drawing hooks: the palette each draws in, and how a fused slice hands the second scan the
// blend, the transform and the planes in that scan's own space.
#include "GLTestContext.h"
#include "Support/SourceTestWorkflow.h"

#include "Corlune/RenderingCompanion.h"
#include "OrbelleSource/OrbelleSource.h"
#include "Scan/QuillomereDicomSection.h"
#include "Tools/WriterLock.h"
#include "Workflow/SelectionContextSnapshot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Tessarin::Medical::DicomSection;
using Tessarin::Tools::Point3D;

namespace {

// What one section saw when it was asked to draw.
struct SectionDraw {
    // The scan's name and the kind of draw, such as "atlas slice", so one string tells who drew
    // and how.
    std::string what;
    int32_t palette = 0;
    float opacity = 0.0f;
    bool depthTest = false;
    // The translation of the model-view matrix.
    Point3D<float> shift;
    // The crossing point of the planes the section was handed.
    Point3D<float> planes;
};

// Declared ahead because the section keeps a reference to its scan while the scan creates the
// section. The section's bodies follow once both classes are complete.
class LoggedScan;

// Notes its draws in its scan's log instead of drawing.
class LoggedSection : public Scan::QuillomereDicomSection {
public:
    explicit LoggedSection(LoggedScan& scan);
    bool RenderSlice(const SliceRenderParams& params) override;
    bool RenderVolume(const VolumeRenderParams& params) override;

private:
    SectionDraw Seen(const std::string& what, const Tessarin::GL::ISliceAvatar3D* avatar);
    LoggedScan& m_scan;
};

// A scan holding one LoggedSection. Scans given the same log write into it in turn, so the order
// of the entries is the order of the draws across scans.
class LoggedScan : public Scan {
public:
    LoggedScan(const std::string& name, std::vector<SectionDraw>& log) : name(name), log(log)
    {
        // By the time the constructor's body runs the object is already a LoggedScan, so this
        // virtual call reaches the override below and returns a LoggedSection.
        DicomSection* section = CreateSection();
        // Two voxels a side over a unit box; their contents do not matter, since the section only
        // logs.
        EXPECT_TRUE(section->Allocate(Tessarin::Tools::Box3D<float>(0, 0, 0, 1, 1, 1), Point3D<int>(2, 2, 2)));
        // The list is changed under its write lock, which is held until the constructor ends.
        Tessarin::Tools::WriterLock lock(&GetSectionList(), "test");
        AdoptSection(section);
        GetSectionList().push_back(section);
    }
    DicomSection* CreateSection() override { return new LoggedSection(*this); }

    std::string name;
    std::vector<SectionDraw>& log;
};

LoggedSection::LoggedSection(LoggedScan& scan) : QuillomereDicomSection(&scan, false), m_scan(scan) {}

// Reads the palette and the GL state at the moment of the draw. The log therefore keeps what a
// fused draw set up for this section even when it is undone before the call returns.
SectionDraw LoggedSection::Seen(const std::string& what, const Tessarin::GL::ISliceAvatar3D* avatar)
{
    SectionDraw draw;
    draw.what = m_scan.name + " " + what;
    draw.palette = m_scan.GetPaletteType();
    draw.depthTest = glIsEnabled(GL_DEPTH_TEST) == GL_TRUE;
    GLfloat modelview[16] = {};
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    // GL matrices are stored by column, so elements 12 to 14 are the translation.
    draw.shift = Point3D<float>(modelview[12], modelview[13], modelview[14]);
    Tessarin::Tools::Frame3D<float> frame;
    Point3D<float> step;
    // GetAvatarFrame is not const, hence the cast. Without an avatar, as in a volume draw, the
    // planes keep their initial value.
    if (avatar != nullptr && const_cast<Tessarin::GL::ISliceAvatar3D*>(avatar)->GetAvatarFrame(frame, step))
        draw.planes = frame.origin;
    return draw;
}

bool LoggedSection::RenderSlice(const SliceRenderParams& params)
{
    SectionDraw draw = Seen("slice", params.avatar);
    // The opacity comes from the parameters rather than from GL, so it is filled in here; a volume
    // entry keeps 0.
    draw.opacity = params.opacityMultiplier;
    m_scan.log.push_back(draw);
    return true;
}

bool LoggedSection::RenderVolume(const VolumeRenderParams&)
{
    m_scan.log.push_back(Seen("volume", nullptr));
    return true;
}

// The data source's slicing behaviour, its planes crossing at the centre of an open specimen, and the records a
// view hands its scan.
class ScanVolumeDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        static GLTest::TestContext* context = GLTest::TestContext::OnPBuffer(8, 8).release();
        m_context = context;
        ASSERT_TRUE(m_context->Begin());
        glMatrixMode(GL_MODELVIEW);
        // From an identity matrix the logged shift is exactly what the scan's own drawing adds.
        glLoadIdentity();
        // On before each test, so that a draw made with the depth test off stands out in the log.
        glEnable(GL_DEPTH_TEST);
        ASSERT_EQ(workflow.OpenSpecimen(source, files.DicomSeries(3)), 0);
        source.AttachWindows(&workflow, &views[0], &views[1], &views[2], &views[3]);
        source.AttachAvatars();
        // A snapshot is a copy, so it is taken after the specimen is open; both parameter records
        // then point to it.
        snapshot = Tessarin::Workflow::SelectionContextSnapshot(&workflow);
        slice.selectionSnapshot = &snapshot;
        slice.companion = &companion;
        slice.avatar = &slicing();
        slice.drawLandmarks = false;
        // Different from 1 and from the blend of 0.3 used below, so the log shows which of the
        // three a draw received.
        slice.opacityMultiplier = 0.8f;
        volume.selectionSnapshot = &snapshot;
        volume.companion = &companion;
        volume.drawLandmarks = false;
    }
    void TearDown() override
    {
        glDisable(GL_DEPTH_TEST);
        m_context->End();
    }
    MultiSlicingBehavior& slicing() { return source.GetSlicingBehavior(); }

    GLTest::TestContext* m_context = nullptr;
    LumivaneTest::SpecimenFiles files;
    LumivaneTest::SourceTestWorkflow workflow;
    LumivaneTest::StubView views[4];
    OrbelleSource source;
    Tessarin::Workflow::SelectionContextSnapshot snapshot;
    Tessarin::Corlune::RenderingCompanion companion;
    DicomSection::SliceRenderParams slice;
    DicomSection::VolumeRenderParams volume;
    // Declared before the two scans because they keep a reference to it; members are destroyed in
    // reverse order, so the log outlives them.
    std::vector<SectionDraw> log;
    LoggedScan atlas{"atlas", log};
    LoggedScan fused{"fused", log};
    // Where the planes cross: the centre of the 4 x 4 x 3 specimen.
    const Point3D<float> crossing{-9.25f, -19.25f, 1.0f};
};

}  // namespace

TEST_F(ScanVolumeDrawing, AFusedSliceDrawsTheAtlasThenTheFusedScanInItsOwnSpace)
{
    Tessarin::Math::Identity4x4<float> transform;
    // A shift without a turn: the fused scan is drawn moved by (2, 0, 5), and its planes move the
    // opposite way, from (-9.25, -19.25, 1) to (-11.25, -19.25, -4). Both together cut it at the
    // same place on the screen.
    transform.Translate(Point3D<float>(2.0f, 0.0f, 5.0f));
    atlas.RenderVolumeSliceFused(slice, &fused, transform, slicing(), 0.3f);

    ASSERT_EQ(log.size(), 2u);
    const SectionDraw& first = log[0];
    EXPECT_EQ(first.what, "atlas slice");
    EXPECT_EQ(first.palette, 2);
    EXPECT_FLOAT_EQ(first.opacity, 1.0f) << "the atlas is opaque whatever the view asked";
    EXPECT_TRUE(first.depthTest);
    EXPECT_EQ(first.shift, Point3D<float>(0, 0, 0));
    EXPECT_EQ(first.planes, crossing);

    const SectionDraw& second = log[1];
    EXPECT_EQ(second.what, "fused slice");
    EXPECT_EQ(second.palette, 3);
    EXPECT_FLOAT_EQ(second.opacity, 0.3f);
    // The second scan is drawn without the depth test, so the atlas slice in the same plane cannot
    // hide it.
    EXPECT_FALSE(second.depthTest);
    EXPECT_EQ(second.shift, Point3D<float>(2, 0, 5)) << "drawn where the transform places it";
    EXPECT_EQ(second.planes, crossing - Point3D<float>(2, 0, 5)) << "cut by the planes in its own space";

    // Afterwards the state, the matrix and the planes are as before.
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    GLfloat modelview[16] = {};
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    EXPECT_EQ(modelview[12], 0.0f);
    EXPECT_EQ(modelview[14], 0.0f);
    // A depth of 0 means that each attribute push during the fused draw was matched by a pop.
    GLint depth = -1;
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 0);
    Tessarin::Tools::Frame3D<float> frame;
    Point3D<float> step;
    ASSERT_TRUE(slicing().GetAvatarFrame(frame, step));
    EXPECT_EQ(frame.origin, crossing);
    EXPECT_FLOAT_EQ(slice.opacityMultiplier, 0.8f) << "the caller's record is not changed";
}

TEST_F(ScanVolumeDrawing, WithoutAFusedScanOnlyTheAtlasIsDrawn)
{
    atlas.RenderVolumeSliceFused(slice, nullptr, Tessarin::Math::Identity4x4<float>(), slicing(), 0.3f);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].what, "atlas slice");
    // The atlas keeps palette 2 of a fused draw, not the 1 of plain drawing, even with no second
    // scan.
    EXPECT_EQ(log[0].palette, 2);
}

TEST_F(ScanVolumeDrawing, PlainDrawingIsGreyAndAFusedVolumeDrawsBothScansInTheirPalettes)
{
    // Palettes other than 1 are set before the plain draws, so the 1 in the log can only come from
    // the draw itself.
    atlas.SetPaletteType(2);
    atlas.RenderVolumeSlice(slice);
    atlas.SetPaletteType(3);
    atlas.RenderVolume(volume);
    atlas.RenderVolumeFused(volume, &fused, Tessarin::Math::Identity4x4<float>());
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].what, "atlas slice");
    EXPECT_EQ(log[0].palette, 1);
    // A plain slice passes the view's opacity on, unlike the atlas of a fused slice, which is
    // drawn at 1.
    EXPECT_FLOAT_EQ(log[0].opacity, 0.8f);
    EXPECT_EQ(log[1].what, "atlas volume");
    EXPECT_EQ(log[1].palette, 1);
    EXPECT_EQ(log[2].what, "atlas volume");
    EXPECT_EQ(log[2].palette, 2);
    EXPECT_EQ(log[3].what, "fused volume");
    EXPECT_EQ(log[3].palette, 3);
}
