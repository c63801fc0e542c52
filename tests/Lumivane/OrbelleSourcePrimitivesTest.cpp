// The data source's work on the primitives of the selected scan: display names and renaming, the density fields,
// the user's order of the lists, and combining, splitting, flipping and rotating. Each test opens a small mesh
// specimen and builds its landmarks and primitives through the scan's own landmark manager.
#include "RecordingListener.h"
#include "StandInPrimitives.h"
#include "WaitUntil.h"
#include "Support/SourceTestWorkflow.h"

#include "Landmark/Curve.h"
#include "Landmark/OrbelleLandmarkIdentifiers.h"
#include "Landmark/Patch.h"
#include "Landmark/SinglePoint.h"
#include "Landmark/TypedLandmarkQueries.h"
#include "OrbelleSource.h"
#include "Scan/Scan.h"

#include "Corlune/AnglePrimitive.h"
#include "Corlune/LandmarkIdentifiers.h"
#include "Corlune/LengthPrimitive.h"
#include "Corlune/PlanePrimitive.h"
#include "Tools/NullProgressManager.h"
#include "Tools/WriterLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using LumivaneTest::AddLandmarkAt;
using Tessarin::Corlune::LandmarkPrimitive;

namespace {

class OrbelleSourcePrimitives : public ::testing::Test {
public:
    void SetUp() override
    {
        series = files.MeshFile("specimen.stl", 10, 10, 10);
        ASSERT_NE(workflow.OpenSpecimen(source, series), -1);
    }

    // Runs the step on the selected scan's manager under the scans-map lock.
    void OnManager(const std::function<void(OrbelleLandmarkManager&)>& step)
    {
        ASSERT_TRUE(workflow.WithSelectedScan(source, [&](Scan& scan) {
            OrbelleLandmarkManager* manager = scan.GetOrbelleLandmarkManager();
            ASSERT_NE(manager, nullptr);
            step(*manager);
        }));
    }
    template <typename Kind>
    Kind& PrimitiveOf(OrbelleLandmarkManager& manager, int32_t id)
    {
        auto* primitive = dynamic_cast<Kind*>(manager.GetPrimitive(id));
        EXPECT_NE(primitive, nullptr);
        return *primitive;
    }

    int32_t AddPoint(const std::string& name, bool missing)
    {
        int32_t id = -1;
        OnManager([&](OrbelleLandmarkManager& manager) {
            const int32_t landmark = AddLandmarkAt(manager, 1, 1, 0);
            auto* added = dynamic_cast<ScanLandmark*>(manager.GetLandmark3D(landmark));
            ASSERT_NE(added, nullptr);
            added->SetName(name);
            added->SetMissing(missing);
            SinglePoint point;
            point.SetMark(0, landmark);
            id = manager.AddPrimitive(point);
        });
        return id;
    }
    // A curve through landmarks at the x positions, along y = 1.
    int32_t AddCurve(const std::vector<float>& xs)
    {
        int32_t id = -1;
        OnManager([&](OrbelleLandmarkManager& manager) {
            Curve curve;
            for (float x : xs)
                curve.AppendMark(AddLandmarkAt(manager, x, 1, 0));
            id = manager.AddPrimitive(curve);
        });
        return id;
    }
    template <typename Kind>
    int32_t Add(const Kind& primitive)
    {
        int32_t id = -1;
        OnManager([&](OrbelleLandmarkManager& manager) { id = manager.AddPrimitive(primitive); });
        return id;
    }

    // The name, or "<false>" when the source gives none.
    std::string Name(int32_t id, bool shortForm)
    {
        std::string text;
        return source.GetPrimitiveName(text, id, shortForm, workflow) ? text : "<false>";
    }

    LumivaneTest::SpecimenFiles files;
    Scan::Series series;
    LumivaneTest::SourceTestWorkflow workflow;
    OrbelleSource source;
};

}  // namespace

// ---- Display names ----

TEST_F(OrbelleSourcePrimitives, ASinglePointIsNamedAfterItsLandmark)
{
    const int32_t named = AddPoint("N", true);
    const int32_t unnamed = AddPoint("", false);
    const std::string number = std::to_string(named);
    EXPECT_EQ(Name(named, false), "Point " + number + "; N (missing)");
    EXPECT_EQ(Name(named, true), "N");
    EXPECT_EQ(Name(unnamed, false), "Point " + std::to_string(unnamed));
    EXPECT_EQ(Name(unnamed, true), "") << "an empty name is still a name";

    std::string text = "kept";
    EXPECT_TRUE(source.GetPrimitiveName(text, named, true, workflow));
    EXPECT_EQ(text, "keptN") << "the short form appends";
    EXPECT_TRUE(source.GetPrimitiveName(text, named, false, workflow));
    EXPECT_EQ(text, "Point " + number + "; N (missing)") << "the long form replaces";
}

TEST_F(OrbelleSourcePrimitives, CurvesShowTheirLengthAndThenTheirName)
{
    const int32_t id = AddCurve({0, 4, 8});
    std::string lengthText;
    OnManager([&](OrbelleLandmarkManager& manager) { manager.UpdateAllPrimitives(&workflow); });
    ASSERT_TRUE(LumivaneTest::WaitUntil([&] {
        OnManager([&](OrbelleLandmarkManager& manager) { lengthText = PrimitiveOf<Curve>(manager, id).GetLengthText(); });
        return !lengthText.empty();
    }));
    const std::string head = "Curve " + std::to_string(id) + ": " + lengthText;
    EXPECT_EQ(Name(id, false), head);
    EXPECT_EQ(Name(id, true), "");

    OnManager([](OrbelleLandmarkManager& manager) { manager.SetModified(false); });
    ASSERT_TRUE(source.SetPrimitiveName("Jaw", id, workflow));
    EXPECT_EQ(Name(id, false), head + "; Jaw");
    EXPECT_EQ(Name(id, true), "Jaw");
    OnManager([&](OrbelleLandmarkManager& manager) {
        Curve& curve = PrimitiveOf<Curve>(manager, id);
        EXPECT_TRUE(curve.IsModified());
        curve.SetModified(false);
    });
    ASSERT_TRUE(source.SetPrimitiveName("Jaw", id, workflow));
    OnManager([&](OrbelleLandmarkManager& manager) {
        EXPECT_FALSE(PrimitiveOf<Curve>(manager, id).IsModified()) << "the same name changes nothing";
    });

    // A missing landmark of the curve is shown in the long form only.
    OnManager([&](OrbelleLandmarkManager& manager) {
        manager.GetLandmark(PrimitiveOf<Curve>(manager, id).GetMarks().front())->SetMissing(true);
    });
    EXPECT_EQ(Name(id, false), head + "; Jaw (missing)");
    EXPECT_EQ(Name(id, true), "Jaw");
}

TEST_F(OrbelleSourcePrimitives, APatchShowsItsAreaAndName)
{
    int32_t id = -1;
    OnManager([&](OrbelleLandmarkManager& manager) {
        std::vector<int32_t> marks;
        for (int i = 0; i < 9; ++i)
            marks.push_back(AddLandmarkAt(manager, float(i % 3), float(i / 3), 0));
        Patch patch;
        ASSERT_TRUE(patch.SetMarkInfo(3, 3, marks, manager));
        id = manager.AddPrimitive(patch);
    });
    ASSERT_TRUE(source.SetPrimitiveName("Cheek", id, workflow));
    std::string area;
    OnManager([&](OrbelleLandmarkManager& manager) { area = PrimitiveOf<Patch>(manager, id).GetAreaText(); });
    EXPECT_EQ(Name(id, false), "Patch " + std::to_string(id) + ": " + area + "; Cheek");
    EXPECT_EQ(Name(id, true), "Cheek");
}

TEST_F(OrbelleSourcePrimitives, MeasurementsShowOneFormAndPlanesKeepTheirName)
{
    int32_t a = -1, b = -1, c = -1;
    OnManager([&](OrbelleLandmarkManager& manager) {
        a = AddLandmarkAt(manager, 0, 0, 0);
        b = AddLandmarkAt(manager, 3, 0, 0);
        c = AddLandmarkAt(manager, 0, 4, 0);
    });
    Tessarin::Corlune::LengthPrimitive length;
    length.SetMarks(a, b);
    const int32_t lengthId = Add(length);
    Tessarin::Corlune::AnglePrimitive angle;
    angle.SetMark(0, a);
    angle.SetMark(1, b);
    angle.SetMark(2, a);
    angle.SetMark(3, c);
    const int32_t angleId = Add(angle);
    Tessarin::Corlune::PlanePrimitive plane;
    for (int32_t mark : {a, b, c})
        plane.AppendMark(mark);
    const int32_t planeId = Add(plane);
    OnManager([&](OrbelleLandmarkManager& manager) { manager.UpdateAllPrimitives(&workflow); });

    std::string measured;
    OnManager([&](OrbelleLandmarkManager& manager) { measured = manager.GetPrimitive(lengthId)->GetAnnotationString(); });
    ASSERT_FALSE(measured.empty());
    const std::string lengthName = "Length " + std::to_string(lengthId) + ": ";
    EXPECT_EQ(Name(lengthId, false), lengthName + measured);
    EXPECT_EQ(Name(lengthId, true), lengthName + measured);
    std::string angleText;
    OnManager([&](OrbelleLandmarkManager& manager) { angleText = manager.GetPrimitive(angleId)->GetAnnotationString(); });
    EXPECT_EQ(Name(angleId, true), "Angle " + std::to_string(angleId) + ": " + angleText);

    // A typed name shows until the length is measured again.
    ASSERT_TRUE(source.SetPrimitiveName("Typed", lengthId, workflow));
    EXPECT_EQ(Name(lengthId, false), lengthName + "Typed");
    OnManager([&](OrbelleLandmarkManager& manager) {
        manager.GetPrimitive(lengthId)->Update3D(manager, &workflow);
    });
    EXPECT_EQ(Name(lengthId, false), lengthName + measured);

    const std::string planeName = "Plane " + std::to_string(planeId);
    EXPECT_EQ(Name(planeId, false), planeName);
    EXPECT_TRUE(source.SetPrimitiveName("Occlusal", planeId, workflow));
    EXPECT_EQ(Name(planeId, false), planeName);
    EXPECT_EQ(Name(planeId, true), planeName);
}

TEST_F(OrbelleSourcePrimitives, WhatCannotBeNamedIsRefusedWithTheTextAsItWas)
{
    const int32_t point = AddPoint("N", false);
    const int32_t standIn = Add(StandIns::StandInSinglePoint(1));
    const int32_t other = Add(StandIns::StandInMarks(Tessarin::Type::ClassID("ClassID_Other", "", 0), {1}));
    struct Case {
        const char* what;
        int32_t id;
        bool renamed;
    };
    const Case cases[] = {
        {"an unknown id", 999, false},
        {"-1", -1, false},
        {"a single point that is no SinglePoint", standIn, false},
        {"a kind without a name, renamed through its annotation", other, true},
    };
    for (const Case& c : cases) {
        std::string text = "as it was";
        EXPECT_FALSE(source.GetPrimitiveName(text, c.id, false, workflow)) << c.what;
        EXPECT_FALSE(source.GetPrimitiveName(text, c.id, true, workflow)) << c.what;
        EXPECT_EQ(text, "as it was") << c.what;
        EXPECT_EQ(source.SetPrimitiveName("x", c.id, workflow), c.renamed) << c.what;
    }

    workflow.SelectScan(-1);
    std::string text = "as it was";
    EXPECT_FALSE(source.GetPrimitiveName(text, point, false, workflow));
    EXPECT_FALSE(source.SetPrimitiveName("x", point, workflow));
    EXPECT_EQ(text, "as it was");
}

TEST_F(OrbelleSourcePrimitives, NamingMinusOneTakesNoLock)
{
    std::atomic<bool> held{false}, asked{false}, released{false};
    std::thread holder([&] {
        Tessarin::Tools::WriterLock lock(source.GetScansLock(), "test");
        held = true;
        LumivaneTest::WaitUntil([&] { return asked.load(); }, std::chrono::seconds(20));
        released = true;
    });
    ASSERT_TRUE(LumivaneTest::WaitUntil([&] { return held.load(); }));
    std::string text;
    EXPECT_FALSE(source.GetPrimitiveName(text, -1, false, workflow));
    EXPECT_FALSE(released.load()) << "the answer did not wait for the writer";
    asked = true;
    holder.join();
}

TEST_F(OrbelleSourcePrimitives, ARenamedSinglePointKeepsItsNameInTheProjectFile)
{
    const int32_t id = AddPoint("Old", false);
    ASSERT_TRUE(source.SetPrimitiveName("Nasion", id, workflow));
    EXPECT_EQ(Name(id, true), "Nasion");
    EXPECT_EQ(Name(id, false), "Point " + std::to_string(id) + "; Nasion");
    EXPECT_TRUE(source.IsSelectedScanDirty(workflow)) << "the landmark is modified";
    ASSERT_TRUE(source.Save(&workflow, Tessarin::Tools::NullProgressManager::GetInstance()));

    LumivaneTest::SourceTestWorkflow again;
    OrbelleSource reopened;
    ASSERT_NE(again.OpenSpecimen(reopened, series), -1);
    std::vector<int32_t> points;
    ASSERT_TRUE(again.WithSelectedScan(reopened, [&](Scan& scan) {
        scan.GetOrbelleLandmarkManager()->GetSortedPrimitives(points, ClassID_SinglePoint());
    }));
    ASSERT_EQ(points.size(), 1u);
    std::string text;
    ASSERT_TRUE(reopened.GetPrimitiveName(text, points.front(), true, again));
    EXPECT_EQ(text, "Nasion");
}
