#include "Tellarion/Database/LocalDatabase.h"

#include "Tellarion/Database/LocalDatabaseIdentifiers.h"
#include "Tools/ReaderLock.h"
#include "Workflow/IWorkflow.h"

namespace Tessarin::Tellarion {

namespace {

// The selected index of a set in range of a list of that size; false for no selection or a set not created.
bool GetChosenIndex(Workflow::SelectionContextState& state, const Type::SelectionSet& set, size_t count, int& index)
{
    index = -1;
    Type::Result result = state.GetSelection(set, &index);
    if (!result.IsTrue())
        return false;
    return index >= 0 && static_cast<size_t>(index) < count;
}

template <typename Entry>
Entry* GetChosenEntry(Workflow::SelectionContextState& state, const Type::SelectionSet& set,
                      const std::vector<std::unique_ptr<Entry>>& list)
{
    int index = -1;
    if (!GetChosenIndex(state, set, list.size(), index))
        return nullptr;
    return list[static_cast<size_t>(index)].get();
}

// Files read from a study archive carry their entry names, which are relative: the platform's stand-in for a
// path without drive.
bool IsRootedFilePath(const Tools::FilePath& file)
{
    std::string path = file.GetFullPath();
    return !path.empty() && path.front() == '/';
}

const Tools::FilePath* GetFirstFileOf(const LocalDatabase::Series& series)
{
    const LocalDatabase::FileMap& files = series.GetFileMap();
    return files.empty() ? nullptr : &files.begin()->second;
}

}  // namespace

bool LocalDatabase::Resolve(Workflow::SelectionContextState& state, Level level, Chosen& chosen) const
{
    chosen = Chosen();
    chosen.patient = GetChosenEntry(state, SelectionSet_LocalDatabase::PatientList(), m_patients);
    if (chosen.patient == nullptr)
        return false;
    if (level == Level::Patient)
        return true;
    chosen.study = GetChosenEntry(state, SelectionSet_LocalDatabase::PatientStudyList(), chosen.patient->studies);
    if (chosen.study == nullptr)
        return false;
    if (level == Level::Study)
        return true;
    chosen.series = GetChosenEntry(state, SelectionSet_LocalDatabase::PatientSeriesList(), chosen.study->series);
    return chosen.series != nullptr;
}

bool LocalDatabase::GetPatient(Workflow::IWorkflow* workflow, Patient& patient, bool& dicom)
{
    if (workflow == nullptr)
        return false;
    Tools::ReaderLock lock(&m_lock, "LocalDatabase::GetPatient");
    Chosen chosen;
    if (!Resolve(*workflow, Level::Patient, chosen))
        return false;
    patient = *chosen.patient;
    dicom = chosen.patient->isDicom;
    return true;
}

bool LocalDatabase::GetStudy(Workflow::IWorkflow* workflow, Study& study)
{
    if (workflow == nullptr)
        return false;
    Tools::ReaderLock lock(&m_lock, "LocalDatabase::GetStudy");
    Chosen chosen;
    if (!Resolve(*workflow, Level::Study, chosen))
        return false;
    study = *chosen.study;
    return true;
}

bool LocalDatabase::GetSeries(Workflow::IWorkflow* workflow, Series& series)
{
    if (workflow == nullptr)
        return false;
    Tools::ReaderLock lock(&m_lock, "LocalDatabase::GetSeries");
    Chosen chosen;
    if (!Resolve(*workflow, Level::Series, chosen))
        return false;
    series = *chosen.series;
    return true;
}

bool LocalDatabase::GetAllStudySeries(Workflow::IWorkflow* workflow, std::vector<Series>& series)
{
    series.clear();
    if (workflow == nullptr)
        return false;
    Tools::ReaderLock lock(&m_lock, "LocalDatabase::GetAllStudySeries");
    Chosen chosen;
    if (!Resolve(*workflow, Level::Series, chosen))
        return false;
    const Tools::FilePath* first = GetFirstFileOf(*chosen.series);
    if (first != nullptr && !IsRootedFilePath(*first)) {
        series.push_back(*chosen.series);
        return true;
    }
    // A series without files has nothing to load and no first file to look at: it is left out.
    for (const auto& entry : chosen.study->series) {
        const Tools::FilePath* file = GetFirstFileOf(*entry);
        if (file != nullptr && IsRootedFilePath(*file))
            series.push_back(*entry);
    }
    return !series.empty();
}

bool LocalDatabase::GetSeriesFolder(Workflow::IWorkflow* workflow, Tools::Folder& folder)
{
    if (workflow == nullptr)
        return false;
    return GetSeriesFolderOf(*workflow, folder);
}

bool LocalDatabase::GetSeriesFolderOf(Workflow::SelectionContextState& state, Tools::Folder& folder)
{
    bool seriesFolders = UsesSeriesFolder();
    Tools::ReaderLock lock(&m_lock, "LocalDatabase::GetSeriesFolder");
    Chosen chosen;
    if (!Resolve(state, seriesFolders ? Level::Study : Level::Series, chosen))
        return false;
    if (seriesFolders) {
        std::vector<Tools::Folder> folders;
        const Tools::Folder empty("");
        for (const auto& entry : chosen.study->series) {
            if (entry != nullptr && !(entry->GetFolder() == empty))
                folders.push_back(entry->GetFolder());
        }
        folder = GetCommonFolder(folders);
        return true;
    }
    std::vector<Tools::FilePath> files = chosen.series->GetSortedFiles();
    if (files.empty())
        return false;
    folder = GetCommonFolder(files);
    return true;
}

Tools::Folder GetCommonFolder(const std::vector<std::string>& folders)
{
    if (folders.empty())
        return Tools::Folder("");
    if (folders.size() == 1)
        return Tools::Folder(folders.front());
    size_t shortest = folders.front().size();
    for (const std::string& text : folders)
        shortest = std::min(shortest, text.size());
    size_t common = 0;
    while (common < shortest) {
        char c = folders.front()[common];
        bool same = true;
        for (const std::string& text : folders)
            same = same && text[common] == c;
        if (!same)
            break;
        ++common;
    }
    std::string prefix = folders.front().substr(0, common);
    const char separator = Tools::Folder("x").GetFullPath().back();
    while (!prefix.empty() && prefix.back() != separator)
        prefix.pop_back();
    return Tools::Folder(prefix);
}

Tools::Folder GetCommonFolder(const std::vector<Tools::Folder>& folders)
{
    std::vector<std::string> texts;
    texts.reserve(folders.size());
    for (const Tools::Folder& folder : folders)
        texts.push_back(folder.GetFullPath());
    return GetCommonFolder(texts);
}

Tools::Folder GetCommonFolder(const std::vector<Tools::FilePath>& files)
{
    std::vector<Tools::Folder> folders;
    folders.reserve(files.size());
    for (const Tools::FilePath& file : files)
        folders.push_back(file.GetFolder());
    return GetCommonFolder(folders);
}

}  // namespace Tessarin::Tellarion
