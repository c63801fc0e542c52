#pragma once

// A small CT written as a DICOM series into a folder, and the local DICOM database that lists that folder, for the
// tests that open specimens the way the specimen browser does and save them again.
//
//     LumivaneTest::TempFolder root;
//     LumivaneTest::WriteCtSeries(root.File("ct"), "DOE^JOHN", "7");
//     LumivaneTest::CtSeriesDatabase database(root.Text());
//     ASSERT_TRUE(database.Scanned());
//     workflow.Choose(0, 0, 0);
//     source.LoadStudy(&workflow, database.database, progress);

#include "../../Medical/DicomSliceFiles.h"
#include "WaitUntil.h"

#include "Tellarion/Database/LocalDatabaseDICOM.h"
#include "Tellarion/Database/LocalDatabaseIdentifiers.h"
#include "Workflow/IWorkflow.h"
#include "Workflow/SelectionContext.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace LumivaneTest {

// The workflow's patient browser lists, beside whatever selection sets the deriving workflow makes.
template <typename Base>
class WithPatientBrowser : public Base {
public:
    WithPatientBrowser()
    {
        for (const auto& set : {SelectionSet_LocalDatabase::PatientList(),
                                SelectionSet_LocalDatabase::PatientStudyList(),
                                SelectionSet_LocalDatabase::PatientSeriesList()})
            this->CreateSelectionSet(set, true, -1, false, false).IsTrue();
    }

    // -1 leaves a list without a chosen item.
    void Choose(int patient, int study, int series)
    {
        ChooseIn(SelectionSet_LocalDatabase::PatientList(), patient);
        ChooseIn(SelectionSet_LocalDatabase::PatientStudyList(), study);
        ChooseIn(SelectionSet_LocalDatabase::PatientSeriesList(), series);
    }

private:
    void ChooseIn(const Tessarin::Type::SelectionSet& set, int item)
    {
        (item < 0 ? this->UnSelectAll(set) : this->Select(set, item, false)).IsTrue();
    }
};

constexpr int kCtColumns = 64;
constexpr int kCtRows = 64;
constexpr int kCtSlices = 40;

// Axial slices of 64 x 64 signed 16-bit voxels, 0.5 mm apart in x and y and 1 mm in z: a ball of 1000 (radius 12 mm
// about the centre) in 0. One patient of that name with one study and the one series of that number.
inline void WriteCtSeries(const std::string& folder, const std::string& patientName, const std::string& seriesNumber)
{
    std::filesystem::create_directories(folder);
    const std::string study =
        "1.2.826.0.1.3680043.2.1125.9." + std::to_string(std::hash<std::string>()(patientName) % 100000);
    const std::string series = study + "." + seriesNumber;
    for (int z = 0; z < kCtSlices; ++z) {
        std::vector<int> values(size_t(kCtColumns) * kCtRows, 0);
        for (int y = 0; y < kCtRows; ++y)
            for (int x = 0; x < kCtColumns; ++x) {
                const int dx = x - kCtColumns / 2, dy = y - kCtRows / 2, dz = 2 * (z - kCtSlices / 2);
                if (dx * dx + dy * dy + dz * dz <= 24 * 24)
                    values[size_t(y) * kCtColumns + size_t(x)] = 1000;
            }
        std::vector<SliceTag> tags = CtTags(kCtColumns, kCtRows, double(z), z + 1);
        tags.push_back({0x0008, 0x0016, "UI", "1.2.840.10008.5.1.4.1.1.2"});
        tags.push_back({0x0008, 0x0018, "UI", series + "." + std::to_string(z + 1)});
        tags.push_back({0x0008, 0x0020, "DA", "20100101"});
        tags.push_back({0x0008, 0x0030, "TM", "101500"});
        tags.push_back({0x0010, 0x0010, "PN", patientName});
        tags.push_back({0x0010, 0x0030, "DA", "19700101"});
        tags.push_back({0x0010, 0x0040, "CS", "M"});
        tags.push_back({0x0020, 0x000D, "UI", study});
        tags.push_back({0x0020, 0x000E, "UI", series});
        tags.push_back({0x0020, 0x0010, "SH", "5"});
        tags.push_back({0x0020, 0x0011, "IS", seriesNumber});
        char name[32];
        std::snprintf(name, sizeof name, "/IM%04d.dcm", z);
        std::ofstream(folder + name, std::ios::binary) << MakeSlice(tags, Words(values));
    }
}

// The DICOM database over the root folder; Scanned waits for its scan of the folder to end.
class CtSeriesDatabase {
public:
    explicit CtSeriesDatabase(const std::string& root)
    {
        Tessarin::Workflow::SelectionContext screen;
        database.Set(screen, Datum_LocalDatabase::PatientFolder(), root);
    }

    bool Scanned()
    {
        return WaitUntil([&] {
            Tessarin::Workflow::SelectionContext screen;
            std::string status;
            database.Get(screen, Datum_LocalDatabase::DatabaseStatus(), status);
            return status.rfind("DONE: ", 0) == 0 && database.GetFolderQueue().GetQueueSize() == 0 &&
                   !database.GetFolderQueue().IsBusy();
        });
    }

    // The patient list's item of the patient whose listed name holds the text, in any letter case; -1 when none
    // does. The list follows the order in which the scan met the folders.
    int PatientItem(const std::string& name)
    {
        Tessarin::Workflow::SelectionContext screen;
        std::vector<std::pair<int, std::string>> rows;
        database.GetSelectionItems(screen, SelectionSet_LocalDatabase::PatientList(), rows);
        const auto upper = [](std::string text) {
            for (char& c : text)
                c = char(std::toupper(static_cast<unsigned char>(c)));
            return text;
        };
        for (const auto& [item, text] : rows)
            if (upper(text).find(upper(name)) != std::string::npos)
                return item;
        return -1;
    }

    Tessarin::Tellarion::LocalDatabaseDICOM database;
};

}  // namespace LumivaneTest
