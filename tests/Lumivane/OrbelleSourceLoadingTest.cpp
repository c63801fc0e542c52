// Opening the specimen chosen in the patient browser into the data source, and writing the open specimens' project
// files: selection, undo history, announcements and progress of a load, reopening, failed loads, and the dirty
// state around saving one or all scans.
#include "RecordingListener.h"
#include "Support/SourceTestWorkflow.h"

#include "OrbelleSource.h"
#include "Scan/Scan.h"

#include "Corlune/LandmarkIdentifiers.h"
#include "Corlune/LengthPrimitive.h"
#include "Tellarion/Database/LocalDatabase.h"
#include "Tellarion/Database/LocalDatabaseIdentifiers.h"
#include "Tools/NullProgressManager.h"
#include "Tools/ProgressManager.h"
#include "Workflow/OperationInformation.h"
#include "Zephrin/Script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

using LumivaneTest::SourceTestWorkflow;
using LumivaneTest::SpecimenFiles;
using Tessarin::Tellarion::LocalDatabase;
using Tessarin::Tools::FilePath;

namespace {

// The main workflow's patient browser lists beside the data source's sets.
class BrowsingWorkflow : public SourceTestWorkflow {
public:
    BrowsingWorkflow()
    {
        for (const auto& set : {SelectionSet_LocalDatabase::PatientList(), SelectionSet_LocalDatabase::PatientStudyList(),
                                SelectionSet_LocalDatabase::PatientSeriesList()})
            CreateSelectionSet(set, true, -1, false, false).IsTrue();
    }

    void Choose(int patient, int study, int series)
    {
        ChooseIn(SelectionSet_LocalDatabase::PatientList(), patient);
        ChooseIn(SelectionSet_LocalDatabase::PatientStudyList(), study);
        ChooseIn(SelectionSet_LocalDatabase::PatientSeriesList(), series);
    }

private:
    void ChooseIn(const Tessarin::Type::SelectionSet& set, int item)
    {
        (item < 0 ? UnSelectAll(set) : Select(set, item, false)).IsTrue();
    }
};

// Keeps every status text the load reports.
class RecordingProgress : public Tessarin::Tools::ProgressManager {
public:
    RecordingProgress() : ProgressManager(2, false, 1000) {}
    void OnStatusText(const std::vector<std::string>& lines) override
    {
        texts.push_back(lines.empty() ? std::string() : lines.front());
    }
    bool SetPosition(int32_t) override { return true; }

    std::vector<std::string> texts;
};

class OrbelleSourceLoadingFixture : public ::testing::Test {
public:
    // Files the series as the only study of the named patient, listed after the patients filed before.
    void AddSeries(const Scan::Series& series, const std::string& name)
    {
        LocalDatabase::FileEntry entry;
        Tessarin::Tellarion::PersonName person;
        person.Parse(name);
        entry.patient.Set(person, "ID" + name, "19700101", "M");
        entry.study.Set("", "", "20100101", "101500", "HEAD", Tessarin::Tellarion::PersonName(),
                        Tessarin::Tellarion::PersonName());
        entry.series = series;
        entry.series.SetFolder(series.GetSortedFiles().front().GetFolder());
        entry.isDicom = true;
        database.AddPatient(entry);
    }

    bool Load(int patient)
    {
        workflow.Choose(patient, 0, 0);
        return source.LoadStudy(&workflow, database, Tessarin::Tools::NullProgressManager::GetInstance());
    }

    // Runs a step on the scan under the id, the selection left as it was.
    void OnScan(int id, const std::function<void(Scan&)>& step)
    {
        const int selected = workflow.SelectedScan();
        workflow.SelectScan(id);
        ASSERT_TRUE(workflow.WithSelectedScan(source, step));
        workflow.SelectScan(selected);
    }

    BrowsingWorkflow workflow;
    OrbelleSource source;
    SpecimenFiles files;
    LocalDatabase database;
};

TEST_F(OrbelleSourceLoadingFixture, LoadingSelectsTheNewScanAndAnnouncesItsDataAfterTheLoad)
{
    AddSeries(files.DicomSeries(3), "DOE^JOHN");
    LumivaneTest::RecordingListener listener;
    for (const auto& id :
         {Datum_OrbelleSource::DataBounds(), Datum_OrbelleSource::Surface(), Datum_OrbelleSource::Volume()})
        ASSERT_TRUE(source.AttachListener(id, &listener, false).IsTrue());
    RecordingProgress progress;
    workflow.Choose(0, 0, 0);

    ASSERT_TRUE(source.LoadStudy(&workflow, database, progress));

    EXPECT_EQ(workflow.SelectedScan(), 0);
    EXPECT_EQ(source.GetNumberOfScans(), 1);
    EXPECT_FALSE(source.IsBusy());
    EXPECT_TRUE(source.HasVolume(workflow));
    EXPECT_FALSE(source.GetScript()->CanUndo());
    ASSERT_TRUE(workflow.WithSelectedScan(source, [](Scan& scan) {
        EXPECT_EQ(scan.GetHistogram().GetCount(), 48) << "three slices of 4 x 4";
        EXPECT_EQ(scan.GetProjectPath().GetExtension(), ".qlmr");
    }));
    EXPECT_EQ(listener.Ids(), (std::vector<std::string>{"Datum_OrbelleSource::DataBounds",
                                                         "Datum_OrbelleSource::Surface",
                                                         "Datum_OrbelleSource::Volume"}));
    // The one step starts with an empty line and ends with "Done."; the scan's own lines come between.
    ASSERT_FALSE(progress.texts.empty());
    EXPECT_EQ(progress.texts.front(), "");
    EXPECT_NE(std::find(progress.texts.begin() + 1, progress.texts.end(), "Done."), progress.texts.end());
}

TEST_F(OrbelleSourceLoadingFixture, ReopeningASpecimenOnlySelectsItsScan)
{
    AddSeries(files.DicomSeries(3, "a"), "DOE^JOHN");
    AddSeries(files.DicomSeries(3, "b"), "ROE^JANE");
    ASSERT_TRUE(Load(0));
    ASSERT_TRUE(Load(1));
    ASSERT_TRUE(source.GetScript()->BeginAction("Edit"));
    Tessarin::Workflow::OperationInformation operation;
    ASSERT_TRUE(source.GetScript()->AddOperation(operation));
    source.GetScript()->EndAction();

    ASSERT_EQ(workflow.SelectedScan(), 1);
    const int firstId = 0;
    ASSERT_TRUE(Load(0));
    EXPECT_EQ(source.GetNumberOfScans(), 2);
    EXPECT_EQ(workflow.SelectedScan(), firstId);
    EXPECT_TRUE(source.GetScript()->CanUndo()) << "reopening keeps the undo history";

    FilePath path;
    OnScan(firstId, [&](Scan& scan) { path = scan.GetProjectPath(); });
    EXPECT_EQ(source.IsFileOpen(path), firstId);
    std::string other = path.GetFullPath();
    for (char& c : other)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(source.IsFileOpen(FilePath(other)), -1) << "paths are compared exactly";
}

TEST_F(OrbelleSourceLoadingFixture, NothingChosenOrABusySourceLoadsNothing)
{
    AddSeries(files.DicomSeries(3), "DOE^JOHN");
    for (const auto& [patient, study, series] : std::vector<std::tuple<int, int, int>>{{-1, -1, -1}, {0, -1, -1},
                                                                                        {0, 0, -1}, {0, 0, 3}}) {
        workflow.Choose(patient, study, series);
        EXPECT_FALSE(source.LoadStudy(&workflow, database, Tessarin::Tools::NullProgressManager::GetInstance()))
            << patient << " " << study << " " << series;
    }
    EXPECT_EQ(source.GetNumberOfScans(), 0);
    EXPECT_EQ(workflow.SelectedScan(), -1);

    source.BeginBusy();
    workflow.Choose(0, 0, 0);
    EXPECT_TRUE(source.LoadStudy(&workflow, database, Tessarin::Tools::NullProgressManager::GetInstance()));
    source.EndBusy();
    EXPECT_EQ(source.GetNumberOfScans(), 0);
}

TEST_F(OrbelleSourceLoadingFixture, AFailedLoadDropsOnlyTheNewScan)
{
    AddSeries(files.DicomSeries(3, "a"), "DOE^JOHN");
    AddSeries(files.DicomSeries(3, "b"), "ROE^JANE");
    files.folder.Write("broken.dcm", "not an image at all");
    AddSeries(files.SeriesOf({"broken.dcm"}), "POE^EDGAR");
    ASSERT_TRUE(Load(0));
    ASSERT_TRUE(Load(1));
    const int selected = workflow.SelectedScan();
    OnScan(0, [](Scan& scan) { scan.AddSurface(Scan::Surface(100, -1)); });

    workflow.Choose(2, 0, 0);
    ASSERT_FALSE(source.LoadStudy(&workflow, database, Tessarin::Tools::NullProgressManager::GetInstance()));

    EXPECT_EQ(source.GetNumberOfScans(), 2) << "the other specimens stay open";
    EXPECT_EQ(workflow.SelectedScan(), selected);
    EXPECT_TRUE(source.IsDirty(workflow)) << "their unsaved work stays";
    EXPECT_FALSE(source.IsBusy());
}

TEST_F(OrbelleSourceLoadingFixture, WithoutScansThereIsNothingToSave)
{
    EXPECT_FALSE(source.IsDirty(workflow));
    EXPECT_FALSE(source.IsSelectedScanDirty(workflow));
    EXPECT_TRUE(source.SaveAll(&workflow, Tessarin::Tools::NullProgressManager::GetInstance()));
    EXPECT_FALSE(source.Save(&workflow, Tessarin::Tools::NullProgressManager::GetInstance()));
    EXPECT_FALSE(source.IsBusy()) << "the views go on drawing";
    EXPECT_EQ(source.GetScan(workflow), nullptr);
}

TEST_F(OrbelleSourceLoadingFixture, ASurfaceMakesTheScanDirtyUntilItIsSaved)
{
    AddSeries(files.DicomSeries(3), "DOE^JOHN");
    ASSERT_TRUE(Load(0));
    ASSERT_FALSE(source.IsSelectedScanDirty(workflow));
    ASSERT_NE(source.GetScan(workflow), nullptr);

    Scan::Surface* added = nullptr;
    OnScan(0, [&](Scan& scan) { added = &scan.AddSurface(Scan::Surface(100, -1)); });
    EXPECT_TRUE(source.IsDirty(workflow));
    EXPECT_TRUE(source.IsSelectedScanDirty(workflow));

    ASSERT_TRUE(source.Save(&workflow, Tessarin::Tools::NullProgressManager::GetInstance()));
    EXPECT_FALSE(source.IsDirty(workflow));
    FilePath path;
    OnScan(0, [&](Scan& scan) { path = scan.GetProjectPath(); });
    EXPECT_TRUE(std::filesystem::exists(path.GetFullPath()));

    OnScan(0, [&](Scan&) { added->SetName("Bone"); });
    EXPECT_TRUE(source.IsSelectedScanDirty(workflow)) << "renaming after the save";
    EXPECT_FALSE(source.IsBusy());
}

TEST_F(OrbelleSourceLoadingFixture, SavingAllStopsAtTheFirstScanThatCannotBeWritten)
{
    for (const std::string name : {"a", "b", "c"}) {
        std::filesystem::create_directories(files.folder.File(name));
        Scan::Series series = files.DicomSeries(3, name + "/ct");
        AddSeries(series, "P" + name + "^X");
    }
    std::vector<FilePath> paths;
    for (int patient = 0; patient < 3; ++patient) {
        ASSERT_TRUE(Load(patient));
        const int id = workflow.SelectedScan();
        OnScan(id, [&](Scan& scan) {
            scan.AddSurface(Scan::Surface(100, -1));
            paths.push_back(scan.GetProjectPath());
        });
    }
    // The second scan's folder goes away.
    std::filesystem::remove_all(paths[1].GetFolder().GetFullPath());

    EXPECT_FALSE(source.SaveAll(&workflow, Tessarin::Tools::NullProgressManager::GetInstance()));

    EXPECT_TRUE(std::filesystem::exists(paths[0].GetFullPath()));
    EXPECT_FALSE(std::filesystem::exists(paths[2].GetFullPath())) << "the third is not attempted";
    const std::vector<bool> dirty = {false, true, true};
    for (int id = 0; id < 3; ++id) {
        workflow.SelectScan(id);
        EXPECT_EQ(source.IsSelectedScanDirty(workflow), dirty[size_t(id)]) << id;
    }
    EXPECT_FALSE(source.IsBusy());
}

TEST_F(OrbelleSourceLoadingFixture, ExtractingWithoutAValueUnderTheMouseDoesNothing)
{
    AddSeries(files.DicomSeries(3), "DOE^JOHN");
    ASSERT_TRUE(Load(0));
    size_t surfaces = 0;
    OnScan(0, [&](Scan& scan) { surfaces = scan.GetSurfaces().size(); });
    LumivaneTest::RecordingListener listener;
    ASSERT_TRUE(source.AttachListener(Datum_OrbelleSource::Surface(), &listener, false).IsTrue());

    source.ExtractIsosurface(&workflow, Tessarin::Tools::NullProgressManager::GetInstance(), false, nullptr);

    OnScan(0, [&](Scan& scan) { EXPECT_EQ(scan.GetSurfaces().size(), surfaces); });
    EXPECT_FALSE(source.GetScript()->CanUndo());
    EXPECT_EQ(listener.Count(), 0u);
}

TEST_F(OrbelleSourceLoadingFixture, DisplayUnitsReachTheLengthsAndMarkThemModified)
{
    AddSeries(files.DicomSeries(3), "DOE^JOHN");
    ASSERT_TRUE(Load(0));
    OnScan(0, [](Scan& scan) {
        scan.GetOrbelleLandmarkManager()->AddPrimitive(Tessarin::Corlune::LengthPrimitive());
        scan.SetDirty(false);
    });
    ASSERT_FALSE(source.IsSelectedScanDirty(workflow));

    workflow.Select(SelectionSet_ViewOptions::PreferredLengthUnits(), 1, false).IsTrue();
    workflow.Select(SelectionSet_Scan::LengthUnits(), 2, false).IsTrue();
    source.UpdateSpecimenLengthUnits(workflow);

    EXPECT_TRUE(source.IsSelectedScanDirty(workflow));
    OnScan(0, [](Scan& scan) {
        OrbelleLandmarkManager* manager = scan.GetOrbelleLandmarkManager();
        EXPECT_EQ(manager->GetLengthUnits(), 2);
        std::vector<Tessarin::Corlune::LandmarkPrimitive*> lengths;
        manager->GetPrimitivesOfClass(lengths, Tessarin::Corlune::ClassID_LengthPrimitive());
        ASSERT_EQ(lengths.size(), 1u);
        EXPECT_EQ(static_cast<Tessarin::Corlune::LengthPrimitive*>(lengths.front())->GetTheme().preferredUnits, 1);
    });
}

}  // namespace
