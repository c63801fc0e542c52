// The scan's project file: its landmarks, records, surfaces and window saved at the project path, and read back
// when the specimen is opened.
#include "Scan/Scan.h"

#include "Landmark/OrbelleLandmarkManager.h"
#include "ProjectFile/OrbelleFile.h"
#include "Scan/LoadNotice.h"
#include "Tools/FileBuffering.h"
#include "UI/CommonDialogs.h"
#include "Workflow/IWorkflow.h"

#include <string>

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
    // What the reader got before the damage stays, and the specimen opens without the rest. The notice is the
    // load's own, so a QA run reports it and a box waits with the load's locks given back.
    if (!OrbelleFile::Read(workflow, path, manager, record, error))
        ShowLoadNotice(UnreadableProjectText(path, error));
    return true;
}
