#include "Tellarion/Database/LocalDatabase.h"

#include "Tellarion/Database/LocalDatabaseIdentifiers.h"
#include "Tools/MutexLock.h"
#include "Tools/ReaderLock.h"
#include "Tools/StringUtilities.h"
#include "Workflow/IWorkflow.h"

#include <algorithm>

namespace Tessarin::Tellarion {

namespace {

struct DatabaseUIText {
    Type::BaseID id;
    const char* text;
};

// The browser's labels and captions, as this database answers them.
const std::vector<DatabaseUIText>& GetDatabaseUITexts()
{
    static const std::vector<DatabaseUIText> texts = {
        {Datum_LocalDatabase::UIText_RootPatientFolder(), "Root patient folder:"},
        {Datum_LocalDatabase::UIText_BrowseButton(), "Browse"},
        {Datum_LocalDatabase::UIText_ImageStackButton(), "Image Stack"},
        {Datum_LocalDatabase::UIText_Search(), "Search (name, ID, birthdate, etc.):"},
        {Datum_LocalDatabase::UIText_OpenButton(), "Open"},
        {Datum_LocalDatabase::UIText_SupportedFileTypesButton(), "?"},
        {Datum_LocalDatabase::UIText_SupportedFileTypes(),
         "Supported file types include:\r\n\r\n- DICOM image files (*; *.dcm)"},
        {Datum_LocalDatabase::UIText_Study(), "Study:"},
        {Datum_LocalDatabase::UIText_Series(), "Series:"},
    };
    return texts;
}

std::string CopyGuardedText(Tools::ProtectWithMutex<std::string>& text, const char* who)
{
    Tools::MutexLock lock(&text, who);
    return static_cast<const std::string&>(text);
}

// Stores the text when it differs; answers whether it did.
bool StoreGuardedText(Tools::ProtectWithMutex<std::string>& text, const std::string& value, const char* who)
{
    Tools::MutexLock lock(&text, who);
    if (static_cast<const std::string&>(text) == value)
        return false;
    text = value;
    return true;
}

// A patient whose key holds the lower-case search text, or any patient while there is none, is listed.
bool ShownBySearch(const std::string& key, const std::string& needle)
{
    return needle.empty() || key.find(needle) != std::string::npos;
}

enum DatabaseListKind { kPatientRows = 0, kStudyRows = 1, kSeriesRows = 2 };

}  // namespace

bool LocalDatabase::Get(Workflow::SelectionContextState& state, const Type::BaseID& id, std::string& value)
{
    if (id == Datum_LocalDatabase::PatientFolder()) {
        value = m_rootFolder.GetFullPath();
        return true;
    }
    if (id == Datum_LocalDatabase::PatientSearch()) {
        value = CopyGuardedText(m_searchText, "LocalDatabase::Get PatientSearch");
        return true;
    }
    if (id == Datum_LocalDatabase::DatabaseStatus()) {
        value = CopyGuardedText(m_statusText, "LocalDatabase::Get DatabaseStatus");
        return true;
    }
    if (GetInfoText(state, id, value))
        return true;
    for (const DatabaseUIText& text : GetDatabaseUITexts()) {
        if (id == text.id) {
            value = text.text;
            return true;
        }
    }
    return false;
}

bool LocalDatabase::GetInfoText(Workflow::SelectionContextState& state, const Type::BaseID& id, std::string& value)
{
    Level level;
    const char* who;
    if (id == Datum_LocalDatabase::PatientInfo()) {
        level = Level::Patient;
        who = "LocalDatabase::Get 1";
    } else if (id == Datum_LocalDatabase::PatientStudyInfo()) {
        level = Level::Study;
        who = "LocalDatabase::Get 2";
    } else if (id == Datum_LocalDatabase::PatientSeriesInfo()) {
        level = Level::Series;
        who = "LocalDatabase::Get 3";
    } else {
        return false;
    }
    Tools::ReaderLock lock(&m_lock, who);
    Chosen chosen;
    if (!Resolve(state, level, chosen))
        return false;
    // Formatted into a copy, so a formatter that fails leaves the caller's value alone.
    std::string text;
    bool formatted = false;
    switch (level) {
    case Level::Patient:
        formatted = FormatPatientInfo(*chosen.patient, chosen.patient->isDicom, text);
        break;
    case Level::Study:
        formatted = FormatStudyInfo(*chosen.study, text);
        break;
    case Level::Series:
        formatted = FormatSeriesInfo(*chosen.series, text);
        break;
    }
    if (formatted)
        value = std::move(text);
    return formatted;
}

bool LocalDatabase::Set(Workflow::SelectionContextState& state, const Type::BaseID& id, const std::string& value)
{
    if (id == Datum_LocalDatabase::PatientFolder())
        return SetRootFolder(&state, Tools::Folder(value));
    if (id == Datum_LocalDatabase::PatientSearch()) {
        if (StoreGuardedText(m_searchText, value, "LocalDatabase::Set PatientSearch")) {
            UnselectHiddenPatient(state);
            UpdateListeners(Datum_LocalDatabase::PatientList());
        }
        return true;
    }
    if (id == Datum_LocalDatabase::DatabaseStatus()) {
        SetStatusText(value, nullptr);
        return true;
    }
    return false;
}

void LocalDatabase::UnselectHiddenPatient(Workflow::SelectionContextState& state)
{
    auto* selection = dynamic_cast<Workflow::SelectionContext*>(&state);
    if (selection == nullptr)
        return;
    const std::string needle = Tools::ToLower(CopyGuardedText(m_searchText, "LocalDatabase::Set PatientSearch"));
    bool hidden = false;
    {
        Tools::ReaderLock lock(&m_lock, "LocalDatabase::Set PatientSearch");
        Chosen chosen;
        hidden = Resolve(state, Level::Patient, chosen) && !ShownBySearch(chosen.patient->GetKey(), needle);
    }
    if (hidden)
        selection->UnSelectAll(SelectionSet_LocalDatabase::PatientList(), true, true).IsTrue();
}

bool LocalDatabase::GetSelectionItems(Workflow::SelectionContextState& state, const Type::SelectionSet& set,
                                      std::vector<std::pair<int, std::string>>& items)
{
    int which;
    if (set == SelectionSet_LocalDatabase::PatientList())
        which = kPatientRows;
    else if (set == SelectionSet_LocalDatabase::PatientStudyList())
        which = kStudyRows;
    else if (set == SelectionSet_LocalDatabase::PatientSeriesList())
        which = kSeriesRows;
    else
        return false;
    items.clear();
    bool resolved = true;
    std::vector<ListItem> rows = MakeListItems(state, which, resolved);
    if (!resolved)
        return false;
    std::sort(rows.begin(), rows.end(), [](const ListItem& a, const ListItem& b) { return a.key < b.key; });
    if (which == kStudyRows)
        std::reverse(rows.begin(), rows.end());
    items.reserve(rows.size());
    for (ListItem& row : rows)
        items.emplace_back(row.position, std::move(row.line));
    return true;
}

std::vector<LocalDatabase::ListItem> LocalDatabase::MakeListItems(Workflow::SelectionContextState& state, int which,
                                                                  bool& resolved)
{
    std::vector<ListItem> rows;
    std::string needle;
    if (which == kPatientRows)
        needle = Tools::ToLower(CopyGuardedText(m_searchText, "LocalDatabase::GetSelectionItems search"));
    Tools::ReaderLock lock(&m_lock, "LocalDatabase::GetSelectionItems");
    if (which == kPatientRows) {
        rows.reserve(m_patients.size());
        for (size_t i = 0; i < m_patients.size(); ++i) {
            const PatientEntry& patient = *m_patients[i];
            if (!ShownBySearch(patient.GetKey(), needle))
                continue;
            ListItem row{static_cast<int>(i), patient.GetKey(), std::string()};
            FormatPatientListItem(patient, patient.isDicom, row.line);
            rows.push_back(std::move(row));
        }
        return rows;
    }
    Chosen chosen;
    resolved = Resolve(state, which == kStudyRows ? Level::Patient : Level::Study, chosen);
    if (!resolved)
        return rows;
    if (which == kStudyRows) {
        rows.reserve(chosen.patient->studies.size());
        for (size_t i = 0; i < chosen.patient->studies.size(); ++i) {
            const StudyEntry& study = *chosen.patient->studies[i];
            ListItem row{static_cast<int>(i), study.GetKey(), std::string()};
            FormatStudyListItem(study, row.line);
            rows.push_back(std::move(row));
        }
        return rows;
    }
    rows.reserve(chosen.study->series.size());
    for (size_t i = 0; i < chosen.study->series.size(); ++i) {
        const SeriesWrapper& series = *chosen.study->series[i];
        ListItem row{static_cast<int>(i), series.GetKey(), std::string()};
        FormatSeriesListItem(series, row.line);
        rows.push_back(std::move(row));
    }
    return rows;
}

bool LocalDatabase::OnBumpPriority(Workflow::IWorkflow* workflow)
{
    if (workflow == nullptr)
        return false;
    const Tools::Folder empty("");
    Tools::Folder folder = empty;
    {
        Tools::ReaderLock lock(&m_lock, "LocalDatabase::OnBumpPriority");
        Chosen chosen;
        if (!Resolve(*workflow, Level::Series, chosen))
            return false;
        std::vector<Tools::FilePath> files = chosen.series->GetSortedFiles();
        if (!files.empty())
            folder = files.front().GetFolder();
    }
    if (folder == empty)
        return false;
    return m_folderQueue.BumpPriority(folder);
}

bool LocalDatabase::CanOpenSelectedSeries(Workflow::IWorkflow* workflow)
{
    Tools::Folder folder("");
    if (!GetSeriesFolder(workflow, folder) || folder == Tools::Folder(""))
        return false;
    Patient patient;
    bool dicom = false;
    GetPatient(workflow, patient, dicom);
    return m_folderQueue.HasBeenFullyProcessed(folder, dicom);
}

}  // namespace Tessarin::Tellarion
