#pragma once

// A stand-in for the main workflow around one OrbelleSource: the selection sets the main workflow creates for the
// data source, its scans and their landmark managers, and helpers that open specimens into new scans through the
// scan's own loading from small files written into a temporary folder.
//
//     LumivaneTest::SourceTestWorkflow workflow;
//     OrbelleSource source;
//     LumivaneTest::SpecimenFiles files;
//     const int id = workflow.OpenSpecimen(source, files.DicomSeries(3));
//     ... source.HasVolume(workflow) ...
//
// The source is the test's own, so that a test can look at it before, between and after the loads.

#include "../../Medical/DicomSliceFiles.h"
#include "TempFolder.h"

#include "Landmark/Curve.h"
#include "Landmark/OrbelleLandmarkManager.h"
#include "Landmark/ScanLandmark.h"
#include "Identifiers/MainWorkflowIdentifiers.h"
#include "OrbelleSource/OrbelleSource.h"
#include "Scan/Scan.h"
#include "Identifiers/ViewOptionsIdentifiers.h"

#include "Corlune/Landmark/LengthPrimitive.h"
#include "Medical/Viewing/WindowWidthLevel.h"
#include "Tellarion/Database/LocalDatabase.h"
#include "Tellarion/Database/LocalDatabaseIdentifiers.h"
#include "Tools/HeldLocks.h"
#include "Tools/MemoryFile.h"
#include "Tools/NullProgressManager.h"
#include "Tools/StringUtilities.h"
#include "Tools/ReaderLock.h"
#include "UI/IWindow.h"
#include "UI/IWindowBehavior.h"
#include "Workflow/IWorkflow.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace LumivaneTest {

class SourceTestWorkflow : public Tessarin::Workflow::IWorkflow {
public:
    using SelectionSet = Tessarin::Type::SelectionSet;

    SourceTestWorkflow()
    {
        const Tessarin::Type::CallerID caller;
        for (const SelectionSet& set :
             {SelectionSet_OrbelleSource::SelectedScan(), SelectionSet_OrbelleSource::FusionAtlas(),
              SelectionSet_OrbelleSource::FusionFused(), SelectionSet_OrbelleSource::FusionOpen(),
              SelectionSet_OrbelleSource::FusionType(), SelectionSet_DicomWindowWidthLevelBehavior::WindowWidth(),
              SelectionSet_DicomWindowWidthLevelBehavior::WindowLevel(), SelectionSet_Workflow::ApplicationTabs(),
              SelectionSet_ViewOptions::Opacity(), SelectionSet_ViewOptions::PreferredLengthUnits()})
            CreateSelectionSet(set, true, -1, true, true).IsTrue();
        CreateSelectionSet(SelectionSet_MainWorkflow::LandmarkEditMode(), true, 1, true, true).IsTrue();
        CreateSelectionSet(SelectionSet_MainWorkflow::Tab(), true, 0, true, true).IsTrue();
        CreateSelectionSet(SelectionSet_ViewOptions::ViewOptions(), false, -1, true, true).IsTrue();
        CreateSelectionSet(SelectionSet_ViewOptions::ResampleCutoff(), true, 768, true, true).IsTrue();
        Scan::CreateSelectionSets(*this, caller);
        OrbelleLandmarkManager::CreateSelectionSets(*this, caller);
    }

    bool BuildLayout(Tessarin::UI::IWindow*) override { return true; }

    // -1 clears the selection.
    void SelectScan(int scanId)
    {
        if (scanId == -1)
            UnSelectAll(SelectionSet_OrbelleSource::SelectedScan(), true, true).IsTrue();
        else
            Select(SelectionSet_OrbelleSource::SelectedScan(), scanId, false).IsTrue();
    }
    int SelectedScan() { return GetSelection(SelectionSet_OrbelleSource::SelectedScan()); }

    // Adds a scan, selects it and lets it load the series as the data source's loading does, with the project
    // file path the source makes for it and the scans-map lock given back while a notice of the load waits; the
    // new scan's id, or -1 (the scan stays, empty) when it did not load.
    int OpenSpecimen(OrbelleSource& source, const Scan::Series& series, bool isDicom = false,
                     const Scan::Patient& patient = Scan::Patient(), const Scan::Study& study = Scan::Study())
    {
        const int id = source.AddNewScan();
        SelectScan(id);
        bool loaded = false;
        WithSelectedScan(source, [&](Scan& scan, Tessarin::Tools::ReaderLock& lock) {
            Tessarin::Tools::SetBoxWaitScope([&lock](const std::function<void()>& wait) {
                lock.Unlock();
                wait();
                lock.Lock("SourceTestWorkflow::OpenSpecimen");
            });
            loaded = scan.Load(OrbelleSource::MakeProjectFilePath(patient, study, series), this, patient, study,
                               series, isDicom, Tessarin::Tools::NullProgressManager::GetInstance());
            Tessarin::Tools::SetBoxWaitScope(nullptr);
        });
        return loaded ? id : -1;
    }

    // Runs the step on the selected scan under the scans-map read lock; false without a selected scan.
    bool WithSelectedScan(OrbelleSource& source, const std::function<void(Scan&)>& step)
    {
        return WithSelectedScan(source, [&](Scan& scan, Tessarin::Tools::ReaderLock&) { step(scan); });
    }
    bool WithSelectedScan(OrbelleSource& source,
                          const std::function<void(Scan&, Tessarin::Tools::ReaderLock&)>& step)
    {
        Tessarin::Tools::ReaderLock lock(source.GetScansLock(), "SourceTestWorkflow::WithSelectedScan");
        Scan* scan = source.GetSelectedScan(*this);
        if (scan == nullptr)
            return false;
        step(*scan, lock);
        return true;
    }
};

// A landmark at the point, looking along z, as a click on a surface places one; its new identifier.
inline int32_t AddLandmarkAt(OrbelleLandmarkManager& manager, float x, float y, float z)
{
    ScanLandmark landmark;
    landmark.AssignRay(Tessarin::Tools::Ray3D<float>(Tessarin::Tools::Point3D<float>(x, y, z),
                                                      Tessarin::Tools::Vector3D<float>(0, 0, 1)));
    return manager.AddLandmark(landmark);
}

// The whole state of the manager as its undo records keep it, its measured values brought up to date.
inline std::string ManagerState(OrbelleLandmarkManager& manager, Tessarin::Workflow::SelectionContext& selection)
{
    manager.UpdateAllPrimitives(&selection);
    Tessarin::Tools::MemoryFile file;
    EXPECT_TRUE(file.OpenForReadWrite("state"));
    EXPECT_TRUE(manager.Write(file, false));
    return std::string(reinterpret_cast<const char*>(file.GetData()), size_t(file.GetLength()));
}

// A curve through the marks, respectively a length between two landmarks, filed with the manager; the new id.
inline int32_t AddCurveThrough(OrbelleLandmarkManager& manager, const std::vector<int32_t>& marks)
{
    Curve curve;
    for (int32_t mark : marks)
        curve.AppendMark(mark);
    return manager.AddPrimitive(curve);
}
inline int32_t AddLengthBetween(OrbelleLandmarkManager& manager, int32_t a, int32_t b)
{
    Tessarin::Corlune::LengthPrimitive length;
    length.SetMarks(a, b);
    return manager.AddPrimitive(length);
}

// A view that only records the behaviours given to it and says whether it is shown, for the attachments of the
// data source's behaviours.
class StubView : public Tessarin::UI::IWindow {
public:
    bool IsVisible() override { return shown; }
    void AddBehavior(Tessarin::UI::IWindowBehavior* behavior) override
    {
        behavior->SetWindow(this);
        behaviors.push_back(behavior);
    }
    void AddSecondaryBehavior(Tessarin::UI::ISimpleWindowBehavior* behavior) override
    {
        secondaryBehaviors.push_back(behavior);
    }

    bool shown = false;
    std::vector<Tessarin::UI::IWindowBehavior*> behaviors;
    std::vector<Tessarin::UI::ISimpleWindowBehavior*> secondaryBehaviors;
};

// The series of the files at the paths, under sort keys in the given order (at most 900 files).
inline Scan::Series SeriesOfFiles(const std::vector<std::string>& paths, const std::string& number = "1")
{
    Scan::Series series;
    Tessarin::Tellarion::LocalDatabase::FileMap map;
    for (size_t i = 0; i < paths.size(); ++i)
        map["k" + std::to_string(100 + i)] = Tessarin::Tools::FilePath(paths[i]);
    if (!map.empty())
        series.Set(map.begin()->second, map.begin()->first, "", number, "", "", "CT", "", "", "", {}, {});
    series.MergeFiles(map);
    return series;
}

// Series of small specimens written into a temporary folder of their own.
class SpecimenFiles {
public:
    // Axial CT slices of 4 x 4 voxels (0.5 mm apart in x and y, 1 mm in z, starting at (-10, -20, 0)); the
    // second slice holds 1000, the others 0.
    Scan::Series DicomSeries(int slices, const std::string& prefix = "ct")
    {
        std::vector<std::string> names;
        for (int i = 0; i < slices; ++i) {
            std::vector<int> values(16, i == 1 ? 1000 : 0);
            names.push_back(prefix + std::to_string(i) + ".dcm");
            folder.Write(names.back(), MakeSlice(CtTags(4, 4, double(i), i + 1), Words(values)));
        }
        return SeriesOf(names);
    }

    // One triangle spanning the box from the origin to the size (a mesh-only specimen).
    Scan::Series MeshFile(const std::string& name, float width, float height, float depth)
    {
        const std::string w = std::to_string(width), h = std::to_string(height), d = std::to_string(depth);
        folder.Write(name, "solid t\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex " + w + " " + h +
                               " 0\nvertex 0 " + h + " " + d + "\nendloop\nendfacet\nendsolid t\n");
        return SeriesOf({name});
    }

    // The series of the named files of the folder, under sort keys in the given order.
    Scan::Series SeriesOf(const std::vector<std::string>& names, const std::string& number = "1")
    {
        std::vector<std::string> paths;
        for (const std::string& name : names)
            paths.push_back(folder.File(name));
        return SeriesOfFiles(paths, number);
    }

    TempFolder folder;
};

// Files the series as the only study of a patient of that name, listed after the patients filed before.
inline void FileSeriesAsPatient(Tessarin::Tellarion::LocalDatabase& database, const Scan::Series& series,
                                const std::string& name)
{
    Tessarin::Tellarion::LocalDatabase::FileEntry entry;
    Tessarin::Tellarion::PersonName person;
    person.Parse(name);
    entry.patient.Set(person, "ID" + name, "19700101", "M");
    entry.study.Set("", "", "20100101", "101500", "HEAD", Tessarin::Tellarion::PersonName(),
                    Tessarin::Tellarion::PersonName());
    entry.series = series;
    entry.series.SetFolder(series.GetSortedFiles().front().GetFolder());
    // As the product's database lists them: a file of the product's own kinds is a specimen of its own, not DICOM.
    const std::string extension = Tessarin::Tools::ToLower(series.GetSortedFiles().front().GetExtension());
    entry.isDicom = true;
    for (const char* own : {".ply", ".obj", ".stl", ".qlmr", ".isi", ".wrl", ".nii", ".hdr", ".oct"})
        entry.isDicom = entry.isDicom && extension != own;
    database.AddPatient(entry);
}

}  // namespace LumivaneTest
