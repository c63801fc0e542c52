// The slice planes kept per scan: records made, kept and dropped as scans come and go, the change flags of a
// move, the transform of a fused slice and when the behaviour counts as enabled.
#include "Support/SourceTestWorkflow.h"
#include "WaitUntil.h"

#include "OrbelleSource/OrbelleSource.h"
#include "OrbelleSource/MultiSlicingBehavior.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using LumivaneTest::SourceTestWorkflow;
using LumivaneTest::SpecimenFiles;
using Tessarin::Tools::Frame3D;
using Tessarin::Tools::Point3D;

namespace {

// Runs a source with two opened scans against a test workflow and four stub views, then reads the
// results back through the slicing behaviour the source hands out. SetUp opens the scans and
// selects scan 0 before it attaches the windows and then the avatars, so a test begins with
// records in place. Calls that take no scan id act on the selected scan 0, while the helpers look
// records up by id. One test leaves the fixture out and builds its own behaviour, because there
// the order of attaching and setting the source is what matters.
class MultiSlicingFixture : public ::testing::Test {
public:
    // Two volumes (ids 0 and 1) open, scan 0 selected, and the behaviour attached as the main workflow does.
    void SetUp() override
    {
        ASSERT_EQ(workflow.OpenSpecimen(source, files.DicomSeries(3, "a")), 0);
        ASSERT_EQ(workflow.OpenSpecimen(source, files.DicomSeries(4, "b")), 1);
        workflow.SelectScan(0);
        source.AttachWindows(&workflow, &views[0], &views[1], &views[2], &views[3]);
        source.AttachAvatars();
    }
    // The default point is asked for the workflow's selected scan, so the scan is selected first.
    // Selection then goes back to scan 0, whatever was selected before the call.
    Point3D<float> DefaultPoint(int scanId)
    {
        workflow.SelectScan(scanId);
        Point3D<float> point;
        EXPECT_TRUE(source.GetDefaultSliceAvatar(workflow, point));
        workflow.SelectScan(0);
        return point;
    }
    bool HasRecord(int scanId)
    {
        MultiSlicingBehavior::AvatarData data;
        return slicing().GetActiveData(scanId, data);
    }
    // A missing record fails the test here but does not stop it; the caller then gets the origin
    // of a default-constructed record.
    Point3D<float> Origin(int scanId)
    {
        MultiSlicingBehavior::AvatarData data;
        EXPECT_TRUE(slicing().GetActiveData(scanId, data));
        return data.frame.origin;
    }
    MultiSlicingBehavior& slicing() { return source.GetSlicingBehavior(); }

    // Members are destroyed in reverse order, so the source goes first, while the workflow and
    // views it was given pointers to still exist.
    SpecimenFiles files;
    SourceTestWorkflow workflow;
    LumivaneTest::StubView views[4];
    OrbelleSource source;
};

}  // namespace

TEST_F(MultiSlicingFixture, AttachingJoinsTheWorkflowAndTheViews)
{
    Tessarin::Medical::ISlicingAvatarBehavior* found = nullptr;
    ASSERT_TRUE(workflow.GetBehaviorAs(ClassID_MultiSlicingBehavior(), found));
    EXPECT_EQ(found, &slicing());
    // Comparing whole vectors also checks the count: a plane's behaviour added twice to its view
    // would fail.
    for (int plane = 0; plane < 3; ++plane)
        EXPECT_EQ(views[plane].behaviors, std::vector<Tessarin::UI::IWindowBehavior*>{
                                              slicing().GetWindowBehavior(plane)});
    EXPECT_TRUE(views[3].behaviors.empty());
    for (LumivaneTest::StubView& view : views)
        EXPECT_EQ(view.secondaryBehaviors,
                  std::vector<Tessarin::UI::ISimpleWindowBehavior*>{&source.GetLandmarkBehavior()});
    EXPECT_EQ(source.GetLandmarkBehavior().GetWorkflow(), &workflow);
    EXPECT_EQ(source.GetLandmarkBehavior().GetSource(), &source);
}

TEST_F(MultiSlicingFixture, RecordsFollowTheOpenScans)
{
    // Both scans have a record although only scan 0 is selected.
    EXPECT_EQ(Origin(0), DefaultPoint(0));
    EXPECT_EQ(Origin(1), DefaultPoint(1));
    MultiSlicingBehavior::AvatarData data;
    ASSERT_TRUE(slicing().GetSelectedActiveData(data));
    EXPECT_EQ(data.owner, static_cast<Tessarin::GL::ISlicing3D*>(&source));
    EXPECT_EQ(slicing().GetActiveVolume(), static_cast<Tessarin::GL::ISlicing3D*>(&source));
    // The source hands out the same copy for its selected scan.
    MultiSlicingBehavior::AvatarData fromSource;
    ASSERT_TRUE(source.GetAvatarData(workflow, fromSource));
    EXPECT_EQ(fromSource.frame.origin, data.frame.origin);

    // The refresh must keep an existing record as it is. If it rebuilt the record, the origin
    // would fall back to the default point, half a unit away in x and y.
    const Point3D<float> moved = DefaultPoint(0) + Point3D<float>(0.5f, 0.5f, 0.0f);
    ASSERT_TRUE(slicing().SetAvatarPoint(moved));
    source.RefreshAvatars();
    EXPECT_EQ(Origin(0), moved);

    source.DeleteScan(1);
    source.RefreshAvatars();
    EXPECT_FALSE(HasRecord(1));
    EXPECT_EQ(Origin(0), moved);

    // A refresh during a busy period drops even the record of a scan that is still open. Ending
    // the busy period does not bring it back by itself.
    source.BeginBusy();
    source.RefreshAvatars();
    source.EndBusy();
    EXPECT_FALSE(HasRecord(0));
}

TEST_F(MultiSlicingFixture, DetachingDropsEveryRecord)
{
    source.DetachAvatars();
    EXPECT_FALSE(HasRecord(0));
    EXPECT_FALSE(HasRecord(1));
    EXPECT_FALSE(slicing().HasActiveData());
    EXPECT_EQ(slicing().GetActiveVolume(), nullptr);
    Frame3D<float> frame;
    Point3D<float> step;
    EXPECT_FALSE(slicing().GetAvatarFrame(frame, step));
    // A point is passed, but there is no record to store it in, so no change flag comes back.
    EXPECT_EQ(slicing().OnSetInternal(&frame.origin, nullptr, nullptr, nullptr, nullptr), 0);
    // A refresh without a source keeps it detached.
    source.RefreshAvatars();
    EXPECT_FALSE(HasRecord(0));
}

TEST(MultiSlicingBehavior, WithoutAWorkflowTheSourceIsNotKept)
{
    SpecimenFiles files;
    SourceTestWorkflow workflow;
    OrbelleSource source;
    ASSERT_EQ(workflow.OpenSpecimen(source, files.DicomSeries(3)), 0);
    MultiSlicingBehavior slicing;
    // Set before the behaviour belongs to a workflow, the source is not remembered, so neither
    // attaching nor the refresh below makes a record.
    slicing.SetSource(&source);
    ASSERT_TRUE(workflow.AttachBehavior(&slicing).IsTrue());
    slicing.RefreshAvatars();
    MultiSlicingBehavior::AvatarData data;
    EXPECT_FALSE(slicing.GetActiveData(0, data));
    // The same call after attaching makes the record at once, without a refresh.
    slicing.SetSource(&source);
    EXPECT_TRUE(slicing.GetActiveData(0, data));
}

TEST_F(MultiSlicingFixture, EnabledOnlyWhileASliceViewIsShown)
{
    // The qualified call bypasses the override. It shows that the behaviour's own switch is on, so
    // the false below comes from no slice view being shown.
    EXPECT_TRUE(slicing().Tessarin::Workflow::Behavior::IsEnabled());
    EXPECT_FALSE(slicing().IsEnabled());
    // The 3-D view carries no plane of its own.
    views[3].shown = true;
    EXPECT_FALSE(slicing().IsEnabled());
    views[1].shown = true;
    EXPECT_TRUE(slicing().IsEnabled());
    // View 1 is still shown here, so a shown view does not outweigh the switch.
    slicing().SetEnabled(false);
    EXPECT_FALSE(slicing().IsEnabled());
}

TEST_F(MultiSlicingFixture, OnlyChangesBeyondTheToleranceAreStored)
{
    const Point3D<float> origin = Origin(0);
    // The cases run in order on one record, so their order matters: the last row gets 0 only
    // because the row before it stored that Y axis. The flags are 1 for the point, 2 for the Y
    // axis and 4 for the step.
    const struct {
        const char* what;
        Point3D<float> point, yAxis, step;
        bool givePoint, giveY, giveStep;
        int32_t flags;
    } cases[] = {
        {"a point 0.000005 away", origin + Point3D<float>(5e-6f, 5e-6f, 5e-6f), {}, {}, true, false, false, 0},
        {"a point 0.001 away", origin + Point3D<float>(1e-3f, 1e-3f, 1e-3f), {}, {}, true, false, false, 1},
        {"a new step", {}, {}, Point3D<float>(2, 2, 2), false, false, true, 4},
        {"a new Y axis", {}, Point3D<float>(0, 0, 1), {}, false, true, false, 2},
        {"the same Y axis", {}, Point3D<float>(0, 0, 1), {}, false, true, false, 0},
    };
    for (const auto& c : cases) {
        // A null argument leaves that part of the record alone and adds no flag.
        EXPECT_EQ(slicing().OnSetInternal(c.givePoint ? &c.point : nullptr, nullptr, c.giveY ? &c.yAxis : nullptr,
                                          nullptr, c.giveStep ? &c.step : nullptr),
                  c.flags)
            << c.what;
    }
    MultiSlicingBehavior::AvatarData data;
    ASSERT_TRUE(slicing().GetActiveData(0, data));
    EXPECT_EQ(data.frame.origin, origin + Point3D<float>(1e-3f, 1e-3f, 1e-3f));
    EXPECT_EQ(data.frame.yAxis, Point3D<float>(0, 0, 1));
    EXPECT_EQ(data.step, Point3D<float>(2, 2, 2));
    // The other scan's planes did not move.
    EXPECT_EQ(Origin(1), DefaultPoint(1));
}

TEST_F(MultiSlicingFixture, AFusedSliceReadsThePlanesThroughTheInverseTransform)
{
    const Frame3D<float> stored(Point3D<float>(1, 2, 3), Point3D<float>(1, 0, 0), Point3D<float>(0, 1, 0),
                                Point3D<float>(0, 0, 1));
    ASSERT_TRUE(slicing().SetAvatarFrame(stored));
    Tessarin::Math::Matrix4x4<float> translation(nullptr);
    // The stored origin is read through the inverse, so x becomes 1 - 10 = -9. A translation does
    // not turn the axes, so they come back as stored.
    translation.Translate(Point3D<float>(10, 0, 0));

    slicing().UseTransform(translation);
    Frame3D<float> frame;
    Point3D<float> step;
    ASSERT_TRUE(slicing().GetAvatarFrame(frame, step));
    EXPECT_EQ(frame.origin, Point3D<float>(-9, 2, 3));
    EXPECT_EQ(frame.xAxis, stored.xAxis);
    EXPECT_EQ(frame.yAxis, stored.yAxis);
    EXPECT_EQ(frame.zAxis, stored.zAxis);

    // Another thread reads the stored frame meanwhile, without waiting for the drawing to end: the drawing
    // takes the scan's lock, which that thread may hold for writing.
    std::atomic<bool> done{false};
    Frame3D<float> seen;
    std::thread reader([&] {
        Point3D<float> s;
        slicing().GetAvatarFrame(seen, s);
        done = true;
    });
    // The wait comes before ClearTransform: a reader blocked until the drawing ends would never
    // set done in that time. The result is kept and checked after the join, because leaving the
    // test with the thread still joinable would end the whole program.
    const bool readWhileDrawing = LumivaneTest::WaitUntil([&] { return done.load(); });
    slicing().ClearTransform();
    reader.join();
    EXPECT_TRUE(readWhileDrawing);
    // The transform applies to the thread that set it, so the reader sees x = 1 and not -9.
    // Reading seen is free of a race only after the join.
    EXPECT_EQ(seen.origin, stored.origin);

    ASSERT_TRUE(slicing().GetAvatarFrame(frame, step));
    EXPECT_EQ(frame.origin, stored.origin);
}
