// The scan's project file: its landmarks, records, surfaces and window saved at the project path, and read back
// when the specimen is opened.
#include "Scan/Scan.h"

#include "Landmark/OrbelleLandmarkManager.h"
#include "ProjectFile/OrbelleFile.h"
#include "Scan/LoadNotice.h"
#include "Medical/Viewing/DicomWindowWidthLevelBehavior.h"
#include "Tools/FileBuffering.h"
#include "Tools/StringUtilities.h"
#include "UI/CommonDialogs.h"
#include "Workflow/IWorkflow.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

namespace ProjectWindow = SelectionSet_DicomWindowWidthLevelBehavior;

// The stored window in the values read now; false when the project stores none.
bool ConvertProjectWindow(const Tessarin::Tools::FilePath& path, Tessarin::Workflow::SelectionContext* selection,
                          const Scan::StackValueChange& change)
{
    if (selection == nullptr || !OrbelleFile::HasContrastAndBrightness(path))
        return false;
    const int32_t width = selection->GetSelection(ProjectWindow::WindowWidth());
    const int32_t level = selection->GetSelection(ProjectWindow::WindowLevel());
    if (width <= 0)
        return false;
    selection->Select(ProjectWindow::WindowWidth(), change.WidthNow(width), true).IsTrue();
    selection->Select(ProjectWindow::WindowLevel(), change.ValueNow(level), true).IsTrue();
    return true;
}

}  // namespace

int32_t Scan::StackValueChange::ValueNow(int32_t stored) const
{
    return int32_t(std::lround(double(int64_t(stored) - offset) / double(scale)));
}

int32_t Scan::StackValueChange::WidthNow(int32_t stored) const
{
    return std::max(1, int32_t(std::lround(double(stored) / double(scale))));
}

bool Scan::ConvertOldStackValues(const Tessarin::Tools::FilePath& path, Tessarin::Workflow::SelectionContext* selection,
                                 Tessarin::Tellarion::PatientRecord& record)
{
    const StackValueChange& change = m_stackValueChange;
    if (change.IsNone() || !path.Exists() || !OrbelleFile::HasImageStack(path) ||
        OrbelleFile::HasCurrentStackValues(path))
        return false;
    bool converted = ConvertProjectWindow(path, selection, change);
    for (IsoSurfaceSetting& surface : record.surfaces) {
        const int32_t now = change.ValueNow(surface.isoValue);
        if (surface.name == std::to_string(surface.isoValue))
            surface.name = std::to_string(now);
        surface.isoValue = now;
        converted = true;
    }
    if (converted)
        ShowLoadNotice(Tessarin::Tools::FormatToString(
            "The project %s was saved when its image stack read %s: its surfaces' iso values and its window were "
            "converted to the values shown now. Save the project to keep them so.",
            path.GetNameAndExtension().c_str(), change.then));
    return converted;
}

bool Scan::SaveProjectFile(Tessarin::Workflow::IWorkflow* workflow)
{
    std::string error;
    const bool saved = WriteProjectFile(workflow, error);
    ShowSaveFailure(error);
    return saved;
}

bool Scan::WriteProjectFile(Tessarin::Workflow::IWorkflow* workflow, std::string& error)
{
    error.clear();
    const OrbelleLandmarkManager* manager = GetOrbelleLandmarkManager();
    if (manager == nullptr)
        return false;
    Tessarin::Tellarion::PatientRecord record;
    FillPatientRecord(record);
    // The scan stays dirty after a failed save, so that closing it still offers to keep the changes.
    if (!OrbelleFile::Write(workflow, m_projectPath, manager, record, error))
        return false;
    SetDirty(false);
    return true;
}

void Scan::ShowSaveFailure(const std::string& error)
{
    if (!error.empty())
        Tessarin::UI::ShowMessageBox(error, nullptr, Tessarin::UI::kButtonOk);
}

bool Scan::LoadProjectFile(const Tessarin::Tools::FilePath& path, Tessarin::Workflow::IWorkflow* workflow,
                           Tessarin::Tools::ProgressManager&, Tessarin::Tellarion::PatientRecord& record)
{
    // What saves of the project that were killed part-way left beside it goes when it is opened again.
    Tessarin::Tools::RemoveStaleTemporaries(path);
    if (!path.Exists())
        return true;
    OrbelleLandmarkManager* manager = GetOrbelleLandmarkManager();
    if (manager == nullptr)
        return false;
    std::string error;
    std::vector<std::string> leftOut;
    // What the reader got before the damage stays, and the specimen opens without the rest. The notice is the
    // load's own, so a QA run reports it and a box waits with the load's locks given back.
    const bool read = OrbelleFile::Read(workflow, path, manager, record, error, &leftOut);
    std::string notice = read ? std::string() : UnreadableProjectText(path, error);
    const std::string nonFinite = NonFiniteProjectText(path, leftOut);
    if (!nonFinite.empty())
        notice += (notice.empty() ? "" : "\r\n\r\n") + nonFinite;
    if (!notice.empty())
        ShowLoadNotice(notice);
    return true;
}
