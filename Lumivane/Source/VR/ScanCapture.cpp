/*
 * Turns a device's current mesh into a file the user names. Capture drives the whole sequence:
 * build the mesh, propose a path from the shared history, ask, remember the choice, write, report,
 * refresh. The history is process-wide and guarded by one mutex, which is held only for short
 * reads and updates and not while a dialog is open. The text and filter helpers are free of state.
 */
#include "VR/ScanCapture.h"

#include "Tellarion/Database/LocalDatabaseIdentifiers.h"
#include "Tools/NullProgressManager.h"
#include "ToolsGL/ObjFile.h"
#include "ToolsGL/PlyFile.h"
#include "ToolsGL/StlFile.h"
#include "Tools/StringUtilities.h"
#include "ToolsGL/TriangleMesh.h"
#include "UI/CommonDialogs.h"
#include "VR/IScan.h"
#include "VR/VRIdentifiers.h"
#include "Workflow/IWorkflow.h"

#include <mutex>
#include <utility>

namespace Tessarin::VR {

namespace {

std::mutex g_captureMutex;
ScanCapture::History g_captureHistory;

// Picks the writer by extension, ignoring case, so ".PLY" works too. The known flag separates an
// unsupported extension from a write that failed, since both return false.
bool WriteScanMesh(const Tools::FilePath& path, Tools::TriangleMesh& mesh, bool& known)
{
    const std::string& extension = path.GetExtension();
    Tools::ProgressManager* progress = &Tools::NullProgressManager::GetInstance();
    known = true;
    if (Tools::EqualsIgnoreCase(extension, ".ply"))
        return Tools::PlyFile().SaveToFile(path, mesh, progress);
    if (Tools::EqualsIgnoreCase(extension, ".obj"))
        return Tools::ObjFile().SaveToFile(path, mesh, progress);
    if (Tools::EqualsIgnoreCase(extension, ".stl"))
        return Tools::StlFile().SaveToFile(path, mesh, progress);
    known = false;
    return false;
}

}  // namespace

ScanCapture::History ScanCapture::GetHistory()
{
    std::lock_guard<std::mutex> lock(g_captureMutex);
    return g_captureHistory;
}

// A swap moves only two entries: for an ".stl" path the order becomes STL, OBJ, PLY.
std::vector<Tools::FileFilter> ScanCapture::OrderFilters(const Tools::FilePath& defaultPath)
{
    std::vector<Tools::FileFilter> filters = {{"PLY Files (*.ply)", "*.ply"},
                                              {"OBJ Files (*.obj)", "*.obj"},
                                              {"STL Files (*.stl)", "*.stl"}};
    if (Tools::EqualsIgnoreCase(defaultPath.GetExtension(), ".obj"))
        std::swap(filters[0], filters[1]);
    else if (Tools::EqualsIgnoreCase(defaultPath.GetExtension(), ".stl"))
        std::swap(filters[0], filters[2]);
    return filters;
}

std::string ScanCapture::UnsupportedFormatText(const std::string& extension)
{
    return Tools::FormatToString(
        "The file format \"%s\" is not supported.\r\n\r\nPlease contact %s to request that this format be added.",
        extension.c_str(), String_AcquisitionWorkflowInternal::SupportEmail().Get().c_str());
}

std::string ScanCapture::SaveFailedText(const Tools::FilePath& path)
{
    return Tools::FormatToString("An error occured while saving this scan:\r\n%s", path.GetFullPath().c_str());
}

void ScanCapture::Capture(IScan* device, Workflow::IWorkflow& workflow)
{
    // Built before the dialog opens, so the saved scan does not depend on how long the user takes
    // to choose a name.
    Tools::TriangleMesh mesh;
    if (device == nullptr || !device->BuildMesh(mesh))
        return;
    Tools::FilePath defaultPath;
    {
        std::lock_guard<std::mutex> lock(g_captureMutex);
        // Reading and raising the number under one lock keeps two captures from proposing the same
        // one. The first gives "Scan01.ply"; from 100 on the name simply has three digits.
        const int number = g_captureHistory.counter++;
        defaultPath = Tools::FilePath(g_captureHistory.lastFolder,
                                      Tools::FormatToString("Scan%02d%s", number, g_captureHistory.lastExtension.c_str()));
    }
    Tools::FilePath chosen;
    if (!UI::BrowseForFileName(false, OrderFilters(defaultPath), chosen, defaultPath, nullptr))
        return;
    {
        // Remembered before the write, so the next proposal follows the user's choice whatever
        // becomes of this file.
        std::lock_guard<std::mutex> lock(g_captureMutex);
        g_captureHistory.lastFolder = chosen.GetFolder();
        g_captureHistory.lastExtension = chosen.GetExtension();
    }
    bool known = false;
    const bool written = WriteScanMesh(chosen, mesh, known);
    if (!known)
        UI::ShowMessageBox(UnsupportedFormatText(chosen.GetExtension()), nullptr, UI::kButtonOk);
    else if (!written)
        UI::ShowMessageBox(SaveFailedText(chosen), nullptr, UI::kButtonOk);
    // Reached after a failed write as well; only a failed build or a cancelled dialog skips the
    // refresh.
    workflow.SubmitCommand(Command_Workflow::RefreshPatientFolder());
}

}  // namespace Tessarin::VR
