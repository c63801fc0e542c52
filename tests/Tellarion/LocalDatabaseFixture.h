#pragma once

#include "RecordingListener.h"
#include "TempFolder.h"
#include "WaitUntil.h"

#include "Tellarion/Database/LocalDatabase.h"
#include "Tellarion/Database/LocalDatabaseIdentifiers.h"
#include "Workflow/IWorkflow.h"
#include "Workflow/SelectionContext.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace DatabaseTest {

using Tessarin::Tellarion::LocalDatabase;
using Tessarin::Tools::FilePath;
using Tessarin::Tools::Folder;

// The fields of one record file, one line "name|id|birth|sex|studyDate|studyTime|studyDescription|seriesDate|
// seriesTime|seriesNumber|seriesDescription"; the file's name is its sort key.
struct Record {
    std::string name = "DOE^JOHN";
    std::string id = "12345";
    std::string birth = "19700101";
    std::string sex = "M";
    std::string studyDate = "20100101";
    std::string studyTime = "101500";
    std::string studyDescription = "HEAD";
    std::string seriesDate = "20100101";
    std::string seriesTime = "101500";
    std::string seriesNumber = "1";
    std::string seriesDescription = "AXIAL";

    std::string Line() const
    {
        return name + "|" + id + "|" + birth + "|" + sex + "|" + studyDate + "|" + studyTime + "|" + studyDescription +
               "|" + seriesDate + "|" + seriesTime + "|" + seriesNumber + "|" + seriesDescription;
    }
};

inline std::vector<std::string> SplitRecordLine(const std::string& line)
{
    std::vector<std::string> fields;
    std::stringstream stream(line);
    std::string field;
    while (std::getline(stream, field, '|'))
        fields.push_back(field);
    if (!line.empty() && line.back() == '|')
        fields.emplace_back();
    return fields;
}

inline Tessarin::Tellarion::PersonName NameOf(const std::string& value)
{
    Tessarin::Tellarion::PersonName name;
    name.Parse(value);
    return name;
}

// Fills an entry as a reader of the record files would.
inline void FillEntry(const Record& record, const FilePath& file, LocalDatabase::FileEntry& entry)
{
    entry.patient.Set(NameOf(record.name), record.id, record.birth, record.sex);
    entry.study.Set("", "", record.studyDate, record.studyTime, record.studyDescription, NameOf(""), NameOf(""));
    entry.series.Set(file, file.GetNameAndExtension(), "", record.seriesNumber, record.seriesDate,
                     record.seriesTime, "CT", "", "", record.seriesDescription, NameOf(""), NameOf(""));
    entry.series.SetFolder(file.GetFolder());
}

// What a test database was asked to read, in order; a read can be held until the test lets it go.
class ReadLog {
public:
    // Called on the scanning thread before a read; waits there while hold is set and nothing was released.
    void Note(const std::string& what, bool hold)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_read.push_back(what);
        if (!hold)
            return;
        m_holding = true;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_released; });
    }
    std::vector<std::string> Read() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_read;
    }
    bool WaitUntilHolding()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::minutes(1), [&] { return m_holding; });
    }
    void Release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_read;
    bool m_holding = false;
    bool m_released = false;
};

// A database of record text files that writes down the files it reads and can be held inside one.
class RecordDatabase : public LocalDatabase {
public:
    ~RecordDatabase() override
    {
        log.Release();
        StopScanning();
    }

    bool ProcessFile(const FilePath& file, FileEntry& entry) override
    {
        log.Note(file.GetFullPath(), holdWhen && holdWhen(file));
        std::ifstream in(file.GetFullPath());
        std::string line;
        if (!std::getline(in, line))
            return false;
        std::vector<std::string> fields = SplitRecordLine(line);
        if (fields.size() != 11)
            return false;
        Record record{fields[0], fields[1], fields[2],  fields[3], fields[4], fields[5],
                      fields[6], fields[7], fields[8], fields[9], fields[10]};
        FillEntry(record, file, entry);
        return true;
    }

    // The last folder component of each file read, in order.
    std::vector<std::string> FoldersRead() const
    {
        std::vector<std::string> folders;
        for (const std::string& path : log.Read())
            folders.push_back(std::filesystem::path(path).parent_path().filename().string());
        return folders;
    }

    // Set before the scan starts; called on the scanning thread.
    std::function<bool(const FilePath&)> holdWhen;
    ReadLog log;
};

// A patient browser's selection state: the three single-selection sets of the database's lists.
class BrowserScreen : public Tessarin::Workflow::IWorkflow {
public:
    BrowserScreen()
    {
        for (const auto& set : {SelectionSet_LocalDatabase::PatientList(), SelectionSet_LocalDatabase::PatientStudyList(),
                                SelectionSet_LocalDatabase::PatientSeriesList()}) {
            Tessarin::Type::Result made = CreateSelectionSet(set, true, -1, false, false);
            made.IsTrue();
        }
    }
    bool BuildLayout(Tessarin::UI::IWindow*) override { return true; }

    void Choose(int patient, int study = -1, int series = -1)
    {
        ChooseIn(SelectionSet_LocalDatabase::PatientList(), patient);
        ChooseIn(SelectionSet_LocalDatabase::PatientStudyList(), study);
        ChooseIn(SelectionSet_LocalDatabase::PatientSeriesList(), series);
    }

private:
    void ChooseIn(const Tessarin::Type::SelectionSet& set, int item)
    {
        Tessarin::Type::Result done = item < 0 ? UnSelectAll(set) : Select(set, item, false);
        done.IsTrue();
    }
};

// Any selection state serves: the status does not depend on one.
inline std::string StatusOf(LocalDatabase& database)
{
    Tessarin::Workflow::SelectionContext screen;
    std::string status;
    database.Get(screen, Datum_LocalDatabase::DatabaseStatus(), status);
    return status;
}

// Waits until the scan has nothing left: its final text is the done text or "No patients found.".
inline bool WaitForScanEnd(LocalDatabase& database)
{
    return LumivaneTest::WaitUntil([&] {
        std::string status = StatusOf(database);
        return (status.rfind("DONE: ", 0) == 0 || status == "No patients found.") &&
               database.GetFolderQueue().GetQueueSize() == 0 && !database.GetFolderQueue().IsBusy();
    });
}

inline void WriteRecord(const std::filesystem::path& file, const Record& record)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << record.Line() << "\n";
}

inline std::vector<std::string> RowsOf(LocalDatabase& database, Tessarin::Workflow::SelectionContextState& state,
                                       const Tessarin::Type::SelectionSet& set, std::vector<int>* positions = nullptr)
{
    std::vector<std::pair<int, std::string>> items;
    EXPECT_TRUE(database.GetSelectionItems(state, set, items));
    std::vector<std::string> lines;
    for (const auto& [position, line] : items) {
        lines.push_back(line);
        if (positions != nullptr)
            positions->push_back(position);
    }
    return lines;
}

}  // namespace DatabaseTest
