#include "OrbelleSource.h"

#include "Landmark/Curve.h"
#include "Landmark/OrbelleLandmarkIdentifiers.h"
#include "Landmark/OrbelleLandmarkManager.h"
#include "Landmark/Patch.h"
#include "Landmark/TypedLandmarkQueries.h"
#include "Scan/LoadNotice.h"
#include "Scan/Scan.h"
#include "Identifiers/ViewOptionsIdentifiers.h"

#include "Corlune/Landmark/LandmarkIdentifiers.h"
#include "Corlune/Landmark/LengthPrimitive.h"
#include "Tools/HeldLocks.h"
#include "Tools/ProgressManager.h"
#include "Tools/ReaderLock.h"
#include "Tools/ThreadIdentity.h"
#include "Tools/WriterLock.h"
#include "Workflow/IWorkflow.h"
#include "Workflow/ProgressLink.h"
#include "Workflow/UpdateConsolidationManager.h"
#include "Zephrin/Script.h"

#include <functional>

using Tessarin::Tools::FilePath;
using Tessarin::Tools::ReaderLock;
using Tessarin::Tools::WriterLock;
using Tessarin::Workflow::SelectionContextState;

namespace {

// The announcements after a scan gained or lost data, in the order the views expect them.
void AnnounceScanData(OrbelleSource& source)
{
    for (const Tessarin::Type::BaseID& id :
         {Datum_OrbelleSource::DataBounds(), Datum_OrbelleSource::Surface(), Datum_OrbelleSource::Volume()})
        source.UpdateListeners(id).IsTrue();
}

// Curves and patches keep the display units themselves; their recomputation formats the labels again.
template <typename Kind>
void ApplyPreferredUnits(OrbelleLandmarkManager& manager, const Tessarin::Type::ClassID& classId, int32_t units,
                         SelectionContextState& state)
{
    std::vector<Kind*> primitives;
    TypedLandmarkQueries::GetPrimitives(manager, primitives, classId);
    for (Kind* primitive : primitives) {
        primitive->SetPreferredLengthUnits(units);
        primitive->Update3D(manager, &state);
    }
}

// Marks the calling thread as the one inside a load's write lock for the scope.
class LoadingThreadMark {
public:
    explicit LoadingThreadMark(std::atomic<uint32_t>& mark) : m_mark(mark)
    {
        m_mark.store(Tessarin::Tools::GetCurrentThreadID());
    }
    LoadingThreadMark(const LoadingThreadMark&) = delete;
    LoadingThreadMark& operator=(const LoadingThreadMark&) = delete;
    ~LoadingThreadMark() { m_mark.store(0); }

private:
    std::atomic<uint32_t>& m_mark;
};

// A box of the work (a notice, the large-scan question) waits for the user, and on a worker for the main thread
// too, which may need the source meanwhile (a close asks whether the scans are saved, a window's text asks for its
// primitive): the locks of the work are given back while it waits and taken again in their order after. The work
// keeps the source busy and the edit gate shut, so neither an edit nor a drawing nor the exit's freeing meets the
// scan meanwhile.
class BoxesWithoutLocks {
public:
    BoxesWithoutLocks(WriterLock& source, ReaderLock& scans, const char* who)
    {
        Tessarin::Tools::SetBoxWaitScope([&source, &scans, who](const std::function<void()>& wait) {
            scans.Unlock();
            source.Unlock();
            wait();
            source.Lock(who);
            scans.Lock(who);
        });
    }
    BoxesWithoutLocks(const BoxesWithoutLocks&) = delete;
    BoxesWithoutLocks& operator=(const BoxesWithoutLocks&) = delete;
    ~BoxesWithoutLocks() { Tessarin::Tools::SetBoxWaitScope(nullptr); }
};

}  // namespace

// ---- Loading ----

bool OrbelleSource::LoadStudy(Tessarin::Workflow::IWorkflow* workflow, Tessarin::Tellarion::LocalDatabase& database,
                              Tessarin::Tools::ProgressManager& progress)
{
    if (IsBusy())
        return true;
    if (workflow == nullptr)
        return false;
    Tessarin::Tellarion::LocalDatabase::Patient patient;
    Tessarin::Tellarion::LocalDatabase::Study study;
    Tessarin::Tellarion::LocalDatabase::Series series;
    bool patientFlag = false;
    if (!database.GetPatient(workflow, patient, patientFlag) || !database.GetStudy(workflow, study) ||
        !database.GetSeries(workflow, series))
        return false;

    const FilePath path = MakeProjectFilePath(patient, study, series);
    const int openId = IsFileOpen(path);
    if (openId != -1) {
        workflow->Select(SelectionSet_OrbelleSource::SelectedScan(), openId, true).IsTrue();
        return true;
    }

    const int previousId = GetSelectedScanId(*workflow);
    if (Tessarin::Zephrin::Script* script = GetScript())
        script->FreeMemory();
    DetachAvatars();
    bool loaded = false;
    int newId = -1;
    {
        const ScanChangeScope change(*this);
        // Marked before the write lock is taken, so that a thread that found no mark and then waits for the lock
        // holds nothing the load needs; until the failed scan is gone.
        const LoadingThreadMark loading(m_loadingThread);
        BeginUpdateConsolidation();
        {
            // The load's selections are announced once the lock is given back: their listeners may wait for the
            // main thread (a control's state), which may need the source to answer. The progress goes out as it
            // comes, or the bar would stand still for the whole load.
            Tessarin::Workflow::UpdateConsolidationManager announcements(
                static_cast<Tessarin::Workflow::SelectionContext*>(workflow));
            if (const auto* link = dynamic_cast<const Tessarin::Workflow::ProgressLink*>(&progress))
                announcements.AddException(link->GetProgressSet());
            WriterLock lock(static_cast<DataContext*>(this), "OrbelleSource::LoadStudy");
            newId = AddNewScan();
            workflow->Select(SelectionSet_OrbelleSource::SelectedScan(), newId, true).IsTrue();
            progress.Reset(1);
            progress.SetStatusText("%s", "");
            Tessarin::Tools::ProgressManager* step = progress.GetSubProgressManager();
            {
                ReaderLock scans(&m_scans, "OrbelleSource::LoadStudy");
                Scan* scan = GetSelectedScan(*workflow);
                if (scan != nullptr && step != nullptr) {
                    const BoxesWithoutLocks boxes(lock, scans, "OrbelleSource::LoadStudy");
                    scan->SetTextureUploadView(m_textureUploadView.load());
                    loaded = scan->Load(path, workflow, patient, study, series, patientFlag, *step);
                    // The scan's analysis of the voxels filled it already, unless that step was cancelled.
                    if (loaded && !scan->IsHistogramFilled())
                        scan->ComputeHistogram();
                }
            }
            progress.SetStatusText("Done.");
            progress.Increment();
        }
        // Only the scan that did not load goes: the other open scans keep their unsaved work. It is deleted once
        // the source's own lock is released, since deleting waits on the scan's lock, which is the source's.
        if (!loaded) {
            // Landmarks read from its project file before the failure may still have their deferred update
            // queued; it is of no use now, and a scan with queued updates would not be deleted.
            OrbelleLandmarkManager* manager = nullptr;
            {
                ReaderLock scans(&m_scans, "OrbelleSource::LoadStudy");
                if (Scan* scan = FindScan(newId))
                    manager = scan->GetOrbelleLandmarkManager();
            }
            if (manager != nullptr)
                manager->Stop();
            DeleteScan(newId);
            if (previousId != -1)
                workflow->Select(SelectionSet_OrbelleSource::SelectedScan(), previousId, true).IsTrue();
            else
                workflow->UnSelectAll(SelectionSet_OrbelleSource::SelectedScan(), true, true).IsTrue();
        }
        EndUpdateConsolidation().IsTrue();
    }
    AttachAvatars();
    ResetSliceAvatar(workflow, true);
    RefreshAvatars();
    // The mark is gone: a change of the specimen units from now on is applied where it is made.
    if (m_unitsChangedDuringLoad.exchange(false))
        UpdateSpecimenLengthUnits(*workflow);
    else
        UpdatePreferredLengthUnits(*workflow);
    AnnounceScanData(*this);
    return loaded;
}

int OrbelleSource::IsFileOpen(const FilePath& path)
{
    ReaderLock lock(&m_scans, "OrbelleSource::IsFileOpen");
    const std::string wanted = path.GetFullPath();
    for (const auto& [id, scan] : m_scans)
        if (scan->GetProjectPath().GetFullPath() == wanted)
            return id;
    return -1;
}

// ---- Isosurfaces ----

void OrbelleSource::ExtractIsosurface(Tessarin::Workflow::IWorkflow* workflow,
                                      Tessarin::Tools::ProgressManager& progress, bool replay,
                                      const IsoSurfaceSetting* setting, std::optional<float> askedValue)
{
    if (workflow == nullptr)
        return;
    // A replayed setting carries its own iso value: the histogram's hover state may have been reset by a frame
    // drawn since the job was queued, or may now show another value.
    const bool fromSetting = replay && setting != nullptr;
    int surface = -1;
    {
        // The source's own lock goes before the scans map's, as in loading.
        const ScanChangeScope change(*this);
        WriterLock lock(static_cast<DataContext*>(this), "OrbelleSource::ExtractIsosurface");
        ReaderLock scans(&m_scans, "OrbelleSource::ExtractIsosurface");
        Scan* scan = GetSelectedScan(*workflow);
        if (scan == nullptr || (!fromSetting && !askedValue && !scan->IsHoveringOverNewIsoSurface()))
            return;
        const float isoValue = fromSetting ? float(setting->isoValue) : askedValue.value_or(scan->GetIsoHoverValue());
        if (!replay)
            scan->BeginEdit("Extract Surface", workflow);
        const BoxesWithoutLocks boxes(lock, scans, "OrbelleSource::ExtractIsosurface");
        surface = scan->ExtractIsoSurfaces(isoValue, workflow, progress, replay ? setting : nullptr);
        if (!replay)
            scan->EndEdit(workflow);
    }
    workflow->Select(SelectionSet_Scan::SelectedSurface(), surface, true).IsTrue();
    AnnounceScanData(*this);
}

// ---- Length units ----

void OrbelleSource::UpdatePreferredLengthUnits(SelectionContextState& state)
{
    const int32_t units = state.GetSelection(SelectionSet_ViewOptions::PreferredLengthUnits());
    const LandmarkEdit edit(*this, state, "OrbelleSource::UpdatePreferredLengthUnits");
    OrbelleLandmarkManager* manager = edit.Manager();
    if (manager == nullptr)
        return;
    std::vector<Tessarin::Corlune::LengthPrimitive*> lengths;
    TypedLandmarkQueries::GetPrimitives(*manager, lengths, Tessarin::Corlune::ClassID_LengthPrimitive());
    for (Tessarin::Corlune::LengthPrimitive* length : lengths) {
        Tessarin::Corlune::LengthTheme theme = length->GetTheme();
        theme.preferredUnits = units;
        length->SetTheme(theme);
        length->Update3D(*manager, &state);
    }
    ApplyPreferredUnits<Curve>(*manager, ClassID_Curve(), units, state);
    ApplyPreferredUnits<Patch>(*manager, ClassID_Patch(), units, state);
}

void OrbelleSource::UpdateSpecimenLengthUnits(SelectionContextState& state)
{
    if (IsLoadingOnAnotherThread()) {
        m_unitsChangedDuringLoad = true;
        // Asked again, as the load may have ended between the two and not seen the change.
        if (IsLoadingOnAnotherThread())
            return;
    }
    const int32_t units = state.GetSelection(SelectionSet_Scan::LengthUnits());
    const LandmarkEdit edit(*this, state, "OrbelleSource::UpdateSpecimenLengthUnits");
    OrbelleLandmarkManager* manager = edit.Manager();
    if (manager == nullptr)
        return;
    manager->SetLengthUnits(units);
    UpdatePreferredLengthUnits(state);
}

// ---- Dirty state and saving ----

bool OrbelleSource::IsDirty(SelectionContextState&)
{
    ReaderLock lock(&m_scans, "OrbelleSource::IsDirty");
    for (const auto& [id, scan] : m_scans)
        if (scan->IsDirty())
            return true;
    return false;
}

bool OrbelleSource::IsSelectedScanDirty(SelectionContextState& state)
{
    ReaderLock lock(&m_scans, "OrbelleSource::IsSelectedScanDirty");
    const Scan* scan = GetSelectedScan(state);
    return scan != nullptr && scan->IsDirty();
}

// A failed save is told once the source is free again: the box waits for the user, and on a worker thread for the
// main thread as well, which must not find the source held meanwhile.
bool OrbelleSource::Save(Tessarin::Workflow::IWorkflow* workflow, Tessarin::Tools::ProgressManager&)
{
    if (workflow == nullptr)
        return false;
    std::string error;
    bool saved = false;
    {
        BusyScope busy(*this);
        ReaderLock lock(&m_scans, "OrbelleSource::Save");
        Scan* scan = GetSelectedScan(*workflow);
        saved = scan != nullptr && scan->WriteProjectFile(workflow, error);
    }
    Scan::ShowSaveFailure(error);
    return saved;
}

bool OrbelleSource::SaveAll(Tessarin::Workflow::IWorkflow* workflow, Tessarin::Tools::ProgressManager&)
{
    if (workflow == nullptr)
        return false;
    std::string error;
    bool saved = true;
    {
        BusyScope busy(*this);
        ReaderLock lock(&m_scans, "OrbelleSource::SaveAll");
        for (auto entry = m_scans.begin(); saved && entry != m_scans.end(); ++entry)
            saved = entry->second->WriteProjectFile(workflow, error);
    }
    Scan::ShowSaveFailure(error);
    return saved;
}

Scan* OrbelleSource::GetScan(SelectionContextState& state)
{
    if (IsBusy())
        return nullptr;
    ReaderLock lock(&m_scans, "OrbelleSource::GetScan");
    return GetSelectedScan(state);
}
