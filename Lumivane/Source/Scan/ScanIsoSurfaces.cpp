// The scan's isosurfaces: extraction at an iso value (with a resolution cutoff the user may lift), deletion of
// the selected surface, and the undo records that keep the settings of every surface before and after an edit.
#include "Scan/Scan.h"

#include "Scan/LoadNotice.h"

#include "App/IWindow.h"
#include "App/Tessarin_Internal_ApplicationSingleton.h"
#include "Corlune/Landmark/LandmarkManager3D.h"
#include "Tools/IFile.h"
#include "Tools/KestrowSteps.h"
#include "UI/CommonDialogs.h"
#include "Identifiers/ViewOptionsIdentifiers.h"
#include "Workflow/IWorkflow.h"
#include "Workflow/OperationInformation.h"
#include "Workflow/SelectionContext.h"
#include "Zephrin/Script.h"

#include <algorithm>
#include <cmath>
#include <set>

using Tessarin::Tools::TriangleMesh;
using Tessarin::Workflow::OperationInformation;
using Tessarin::Workflow::SelectionContext;

namespace {

constexpr int kFullResolutionCutoff = 32768;
constexpr int32_t kSettingsBeforeEdit = 1;
constexpr int32_t kSettingsAfterEdit = 2;
// The least bytes one stored setting takes: id, iso value, name length and three colour bytes.
constexpr uint64_t kStoredSettingBytes = 4 + 4 + 4 + 3;

constexpr const char* kLargeScanText =
    "This scan is large. Extracting a high-resolution surface requires a lot of RAM, time, and may cause an "
    "error.\r\n\r\n(You can change this setting from the file menu File | Limit Surface Extraction Resolution "
    "To.)\r\n\r\nDo you want to continue to extract the high-resolution surface?";

// Of the voxels the section holds, as its extraction measures them.
int32_t LongestSectionAxis(Tessarin::Medical::DicomSection& section)
{
    const Tessarin::Tools::Point3D<int> size = section.GetVoxels().GetSize();
    return std::max({size.x, size.y, size.z});
}

// The main workflow's extraction queue: the workflow that replays the step when it is one (the product's
// application workflow is the account's, which holds the main screen's workflow inside it), else the workflow of
// the application's main window, when it offers one.
IIsoSurfaceExtractionQueue* FindExtractionQueue(SelectionContext* replaying, SelectionContext*& selection)
{
    if (auto* queue = dynamic_cast<IIsoSurfaceExtractionQueue*>(replaying)) {
        selection = replaying;
        return queue;
    }
    auto* singleton = Tessarin::App::Tessarin_Internal_ApplicationSingleton::Peek();
    auto* application = singleton ? dynamic_cast<Tessarin::App::IWindow*>(singleton->GetApplication()) : nullptr;
    Tessarin::Workflow::IWorkflow* workflow = application ? application->GetMainWorkflow() : nullptr;
    auto* queue = dynamic_cast<IIsoSurfaceExtractionQueue*>(workflow);
    selection = queue ? workflow : nullptr;
    return queue;
}

}  // namespace

// ---- Extraction ----

int Scan::ExtractIsoSurfaces(float isoValue, SelectionContext* selection, Tessarin::Tools::ProgressManager& progress,
                             const IsoSurfaceSetting* setting)
{
    Surface surface(int32_t(isoValue + 0.5f), -1);
    const int32_t sections = GetNumberOfSections();
    // A section whose extraction failed keeps its empty mesh; the surface is stored with the others.
    ExtractSurfaceOfSections(selection, surface, progress, "Isosurfacing", "Processing surface");

    if (setting != nullptr) {
        surface.SetName(setting->name);
        surface.SetId(setting->id);
        surface.SetIsoValue(setting->isoValue);
        surface.SetColor(MakeColor(setting->red, setting->green, setting->blue));
    }
    if (sections < 1) {
        surface.FreeMeshes();
        return -1;
    }
    return AddSurface(surface).GetId();
}

bool Scan::ExtractSectionSurface(Tessarin::Medical::DicomSection& section, float isoValue, TriangleMesh& mesh,
                                 int cutoff, Tessarin::Tools::ProgressManager& progress)
{
    return section.ExtractIsosurface(isoValue, mesh, cutoff, progress);
}

void Scan::ConfirmLargeScan(SelectionContext* selection, int& cutoff)
{
    cutoff = selection ? selection->GetSelection(SelectionSet_ViewOptions::ResampleCutoff()) : -1;
    const int32_t sections = GetNumberOfSections();
    if (cutoff == kFullResolutionCutoff) {
        for (int32_t i = 0; i < sections; ++i)
            if (Tessarin::Medical::DicomSection* section = GetSection(i))
                cutoff = std::max(cutoff, LongestSectionAxis(*section));
        return;
    }
    bool asked = false;
    for (int32_t i = 0; i < sections; ++i) {
        Tessarin::Medical::DicomSection* section = GetSection(i);
        if (section == nullptr || LongestSectionAxis(*section) <= cutoff)
            continue;
        if (!asked) {
            asked = true;
            const int answer = Tessarin::UI::ShowMessageBox(kLargeScanText, nullptr,
                                                            Tessarin::UI::kButtonYes | Tessarin::UI::kButtonNo);
            if (answer != Tessarin::UI::kButtonYes)
                return;
        }
        cutoff = LongestSectionAxis(*section);
    }
}

// ---- Deletion ----

void Scan::DeleteIsoSurface(SelectionContext* selection, bool agreed)
{
    const int32_t id = selection ? selection->GetSelection(SelectionSet_Scan::SelectedSurface()) : -1;
    if (selection != nullptr)
        selection->UnSelect(SelectionSet_Scan::SelectedSurface(), id, true, true).IsTrue();
    m_deleteHover.store(false, std::memory_order_relaxed);
    if (!ConfirmDeleteSurface(id, agreed))
        return;
    if (!m_surfaces.empty() && selection != nullptr)
        selection->Select(SelectionSet_Scan::SelectedSurface(), m_surfaces.begin()->first, true).IsTrue();
}

// ---- Undo records ----

namespace {

// One operation of an edit: the settings before it (command 1, undo side) or after it (command 2, do side).
void RecordIsoSurfaceSettings(Scan& scan, SelectionContext* selection, int32_t command)
{
    Tessarin::Zephrin::Script* script = scan.GetScript();
    OperationInformation record;
    record.SetClassID(ClassID_Scan());
    record.SetCommandID(command);
    record.SetFlags(OperationInformation::kRecorderFlags);
    if (selection != nullptr) {
        selection->Snapshot(record.GetFirstSnapshot());
        selection->Snapshot(record.GetSecondSnapshot());
    }
    OperationInformation::Side side = record.GetSide(command == kSettingsAfterEdit ? 1 : 0);
    scan.WriteIsoSurfaceSettings(side.stream);
    if (script != nullptr)
        script->AddOperation(record);
}

}  // namespace

void Scan::BeginEdit(const std::string& name, SelectionContext* selection)
{
    Tessarin::Zephrin::Script* script = GetScript();
    if (script != nullptr && script->IsSuspended())
        return;
    if (m_editDepth++ != 0)
        return;
    if (script != nullptr)
        script->BeginAction(name);
    // The settings are recorded outside the landmark manager's own step, which it drops when no landmark
    // changed.
    RecordIsoSurfaceSettings(*this, selection, kSettingsBeforeEdit);
    if (Tessarin::Corlune::LandmarkManager3D* manager = GetLandmarkManager())
        manager->BeginEdit(name, selection);
}

void Scan::EndEdit(SelectionContext* selection)
{
    Tessarin::Zephrin::Script* script = GetScript();
    if (m_editDepth <= 0 || (script != nullptr && script->IsSuspended()))
        return;
    if (--m_editDepth != 0)
        return;
    if (Tessarin::Corlune::LandmarkManager3D* manager = GetLandmarkManager())
        manager->EndEdit(selection);
    RecordIsoSurfaceSettings(*this, selection, kSettingsAfterEdit);
    if (script != nullptr)
        script->EndAction();
}

Tessarin::Type::Result Scan::OnOperation(SelectionContext* selection, int type, const OperationInformation& operation)
{
    if (!(operation.GetClassID() == ClassID_Scan()))
        return DicomScan::OnOperation(selection, type, operation);
    const bool redo = OperationInformation::IsDoType(type) && operation.GetCommandID() == kSettingsAfterEdit;
    const bool undo = OperationInformation::IsUndoType(type) && operation.GetCommandID() == kSettingsBeforeEdit;
    if (redo || undo) {
        // The record's streams are read in place; the script rewinds them before every replay.
        auto& record = const_cast<OperationInformation&>(operation);
        ReadIsoSurfaceSettings(record.GetSide(redo ? 1 : 0).stream, selection);
        UpdateAllListeners().IsTrue();
    }
    return Tessarin::Type::True();
}

// ---- Stored settings ----

bool Scan::WriteIsoSurfaceSettings(Tessarin::Tools::IFile& file)
{
    if (!file.WriteInt(int32_t(m_surfaces.size()), "Count"))
        return false;
    for (const auto& [id, surface] : m_surfaces) {
        if (!file.WriteInt(id, "ID") || !file.WriteInt(surface.GetIsoValue(), "IsoValue") ||
            !file.WriteString(surface.name, "Name") || !file.WriteUChar(surface.color.red, "Red") ||
            !file.WriteUChar(surface.color.green, "Green") || !file.WriteUChar(surface.color.blue, "Blue"))
            return false;
    }
    return true;
}

bool Scan::ReadIsoSurfaceSettings(Tessarin::Tools::IFile& file, SelectionContext* replaying)
{
    SelectionContext* selection = nullptr;
    IIsoSurfaceExtractionQueue* queue = FindExtractionQueue(replaying, selection);
    if (queue == nullptr)
        return false;

    int32_t count = 0;
    bool whole = file.ReadInt(count) && count >= 0;
    std::vector<IsoSurfaceSetting> entries;
    if (whole) {
        // A count larger than the bytes could hold is read as far as they go, never reserved for.
        entries.reserve(size_t(std::min<uint64_t>(uint64_t(count), file.GetBytesLeft() / kStoredSettingBytes)));
        for (int32_t i = 0; i < count && whole; ++i) {
            IsoSurfaceSetting entry;
            whole = file.ReadInt(entry.id) && file.ReadInt(entry.isoValue) && file.ReadString(entry.name) &&
                    file.ReadUChar(entry.red) && file.ReadUChar(entry.green) && file.ReadUChar(entry.blue);
            if (whole)
                entries.push_back(entry);
        }
    }
    if (size_t(count) == m_surfaces.size())
        return whole;

    std::set<int32_t> storedIsoValues;
    std::set<int32_t> currentIsoValues;
    for (const IsoSurfaceSetting& entry : entries)
        storedIsoValues.insert(entry.isoValue);
    for (const auto& [id, surface] : m_surfaces)
        currentIsoValues.insert(surface.GetIsoValue());
    for (const IsoSurfaceSetting& entry : entries)
        if (currentIsoValues.count(entry.isoValue) == 0)
            queue->QueueIsosurfaceExtraction(float(entry.isoValue), false, entry);

    std::vector<int32_t> gone;
    for (const auto& [id, surface] : m_surfaces)
        if (storedIsoValues.count(surface.GetIsoValue()) == 0)
            gone.push_back(id);
    for (int32_t id : gone) {
        selection->UnSelect(SelectionSet_Scan::SelectedSurface(), id, true, true).IsTrue();
        ConfirmDeleteSurface(id);
    }
    if (!gone.empty() && !m_surfaces.empty())
        selection->Select(SelectionSet_Scan::SelectedSurface(), m_surfaces.begin()->first, true).IsTrue();
    return whole;
}
