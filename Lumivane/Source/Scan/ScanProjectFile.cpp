// The scan's project file: its landmarks, records, surfaces and window saved at the project path, and read back
// when the specimen is opened.
#include "Scan/Scan.h"

#include "Landmark/OrbelleLandmarkManager.h"
#include "OrbelleFile.h"
#include "UI/CommonDialogs.h"
#include "Workflow/IWorkflow.h"

#include <string>

bool Scan::SaveProjectFile(Tessarin::Workflow::IWorkflow* workflow)
{
    const OrbelleLandmarkManager* manager = GetOrbelleLandmarkManager();
    if (manager == nullptr)
        return false;
    Tessarin::Tellarion::PatientRecord record;
    FillPatientRecord(record);
    std::string error;
    // The scan stays dirty after a failed save, so that closing it still offers to keep the changes.
    if (!OrbelleFile::Write(workflow, m_projectPath, manager, record, error))
        return false;
    SetDirty(false);
    return true;
}

bool Scan::LoadProjectFile(const Tessarin::Tools::FilePath& path, Tessarin::Workflow::IWorkflow* workflow,
                           Tessarin::Tools::ProgressManager&, Tessarin::Tellarion::PatientRecord& record)
{
    if (!path.Exists())
        return true;
    OrbelleLandmarkManager* manager = GetOrbelleLandmarkManager();
    if (manager == nullptr)
        return false;
    std::string error;
    // What the reader got before the damage stays, and the specimen opens without the rest.
    if (!OrbelleFile::Read(workflow, path, manager, record, error))
        Tessarin::UI::ShowMessageBox(error, nullptr, Tessarin::UI::kButtonOk);
    return true;
}
