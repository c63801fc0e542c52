#pragma once

// Stand-ins for the product's primitive kinds (they report the class ids of single points, curves and patches),
// a landmark manager that can make them and a listener that counts primitive announcements.

#include "Landmark/OrbelleLandmarkIdentifiers.h"
#include "Landmark/OrbelleLandmarkManager.h"
#include "Landmark/ScanLandmark.h"
#include "MemoryStream.h"

#include "Corlune/Landmark/LandmarkIdentifiers.h"
#include "Corlune/Landmark/LandmarkPrimitiveWithNMarks.h"
#include "Corlune/Landmark/SinglePointPrimitive.h"
#include "Workflow/DataContextListener.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace StandIns {

using Tessarin::Corlune::LandmarkPrimitive;

class StandInSinglePoint : public Tessarin::Corlune::SinglePointPrimitive {
public:
    explicit StandInSinglePoint(int landmark = -1)
    {
        if (landmark != -1)
            SetMark(0, landmark);
    }
    std::unique_ptr<LandmarkPrimitive> Clone() const override { return std::make_unique<StandInSinglePoint>(*this); }
    Tessarin::Type::ClassID GetClassID() const override { return ClassID_SinglePoint(); }
};

// A kind over a list of marks that reports the class id it was made with.
class StandInMarks : public Tessarin::Corlune::LandmarkPrimitiveWithNMarks {
public:
    StandInMarks(Tessarin::Type::ClassID classId, std::vector<int> marks) : m_classId(std::move(classId))
    {
        for (int mark : marks)
            AppendMark(mark);
    }
    std::unique_ptr<LandmarkPrimitive> Clone() const override { return std::make_unique<StandInMarks>(*this); }
    Tessarin::Type::ClassID GetClassID() const override { return m_classId; }

private:
    Tessarin::Type::ClassID m_classId;
};

inline StandInMarks StandInCurve(std::vector<int> marks)
{
    return StandInMarks(ClassID_Curve(), std::move(marks));
}

inline StandInMarks StandInPatch(std::vector<int> marks)
{
    return StandInMarks(ClassID_Patch(), std::move(marks));
}

// Makes the stand-ins for the three class ids of the lists, and no deferred updates.
class StandInManager : public OrbelleLandmarkManager {
public:
    StandInManager() { DisableProcessing(); }
    ~StandInManager() override { Stop(); }
    std::unique_ptr<LandmarkPrimitive> CreatePrimitive(const Tessarin::Type::ClassID& classId) override
    {
        if (classId == ClassID_SinglePoint())
            return std::make_unique<StandInSinglePoint>();
        if (classId == ClassID_Curve() || classId == ClassID_Patch())
            return std::make_unique<StandInMarks>(classId, std::vector<int>{});
        return OrbelleLandmarkManager::CreatePrimitive(classId);
    }
};

// Counts the announcements of the manager's primitive item.
class PrimitiveAnnouncements : public Tessarin::Workflow::DataContextListener {
public:
    explicit PrimitiveAnnouncements(Tessarin::Corlune::LandmarkManager& manager)
    {
        SetContext(&manager);
        ListenTo(Datum_LandmarkManager::LandmarkPrimitive()).IsTrue();
    }
    void OnDataChange(const Tessarin::Type::BaseID&) override { ++count; }
    std::atomic<int> count{0};
};

inline int32_t AddScanLandmark(OrbelleLandmarkManager& manager, float x)
{
    ScanLandmark landmark;
    landmark.AssignRay(Tessarin::Tools::Ray3D<float>({x, 0, 0}, {0, 0, 1}));
    return manager.AddLandmark(landmark);
}

using LumivaneTest::Contents;
using LumivaneTest::Int;
using LumivaneTest::Stream;
using LumivaneTest::UInt64;

}  // namespace StandIns
