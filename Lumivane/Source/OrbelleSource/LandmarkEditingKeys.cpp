// The landmark editing's deleting and renaming of landmarks and primitives, and the keys of every view: space
// and Delete.
#include "OrbelleSource.h"

#include "Landmark/OrbelleLandmarkManager.h"
#include "Landmark/ScanLandmark.h"
#include "Identifiers/MainWorkflowIdentifiers.h"
#include "Scan/Scan.h"

#include "Corlune/Landmark/LandmarkIdentifiers.h"
#include "Medical/Viewing/ISlicingAvatarBehavior.h"
#include "Workflow/IWorkflow.h"

#include <algorithm>
#include <set>

using Tessarin::Corlune::LandmarkManager;
using Tessarin::Workflow::SelectionContext;
using Tessarin::Workflow::SelectionContextState;

namespace {

// A name query that cannot be answered puts one of these texts where the name would stand, so the
// caller receives something to show in either case.
constexpr const char* kNullScan = "<NULL Scan>";
constexpr const char* kNullManager = "<NULL Manager>";
constexpr const char* kNotFound = "<Not Found>";

// After a deletion nothing deleted stays selected.
void ClearSelectionsAfterDeletion(Tessarin::Workflow::IWorkflow* workflow)
{
    LandmarkEditing::ClearLandmarkSelection(workflow);
    if (workflow != nullptr)
        workflow->UnSelectAll(SelectionSet_LandmarkManager::LandmarkPrimitive(), true, true).IsTrue();
}

// The read's manager for a name query; null, with the failure text in the text, without one.
const OrbelleLandmarkManager* FindManagerForName(const OrbelleSource::LandmarkRead& read, std::string& text)
{
    // The text is written only on failure, with the scan tested first to tell a missing scan from
    // a scan without a manager. On success the text keeps whatever the caller had in it.
    if (read.Manager() == nullptr)
        text = read.GetScan() == nullptr ? kNullScan : kNullManager;
    return read.Manager();
}

}  // namespace

// ---- Deleting ----

void LandmarkEditing::DeleteLandmark(int32_t landmark, Tessarin::Workflow::IWorkflow* workflow)
{
    if (workflow == nullptr)
        return;
    // The edit dereferences the workflow, so the null test above has to come first.
    const OrbelleSource::LandmarkEdit edit(m_source, *workflow, "OrbelleSource::DeleteLandmark");
    OrbelleLandmarkManager* manager = edit.Manager();
    if (manager == nullptr || m_source.IsBusy())
        return;
    {
        // All removals share this one scope, so the primitives and their landmark are recorded as
        // a single edit. The scope closes before the selections are cleared and the listeners are
        // told.
        LandmarkManager::EditScope edit(*manager, "Delete Landmark", workflow);
        // The users are collected into a separate set first, so removing primitives cannot disturb
        // the walk. If primitives 2 and 5 use landmark 7, both are removed and then 7 is deleted,
        // leaving no primitive on a landmark that is gone.
        std::set<int32_t> users;
        manager->GetPrimitivesUsingLandmark(landmark, users);
        for (int32_t primitive : users)
            manager->RemovePrimitive(primitive, true);
        manager->DeleteLandmark(landmark);
    }
    ClearSelectionsAfterDeletion(workflow);
    m_source.UpdateListeners(Datum_LandmarkManager::Landmark()).IsTrue();
    m_source.UpdateListeners(Datum_LandmarkManager::LandmarkPrimitive()).IsTrue();
}

void LandmarkEditing::DeletePrimitive(int32_t primitive, Tessarin::Workflow::IWorkflow* workflow)
{
    if (workflow == nullptr)
        return;
    const OrbelleSource::LandmarkEdit edit(m_source, *workflow, "OrbelleSource::DeletePrimitive");
    OrbelleLandmarkManager* manager = edit.Manager();
    // CombineLandmarks and SplitPrimitives mark the source busy while they rework primitives; a
    // deletion asked for in that time is dropped, not queued.
    if (manager == nullptr || m_source.IsBusy())
        return;
    {
        LandmarkManager::EditScope edit(*manager, "Delete Primitive", workflow);
        manager->RemovePrimitive(primitive, true);
    }
    ClearSelectionsAfterDeletion(workflow);
    m_source.UpdateListeners(Datum_LandmarkManager::Landmark()).IsTrue();
    m_source.UpdateListeners(Datum_LandmarkManager::LandmarkPrimitive()).IsTrue();
}

// ---- Names ----

void LandmarkEditing::SetNameLandmark(int32_t landmark, const std::string& name, SelectionContextState& state)
{
    {
        // The inner block releases the edit before the listeners are called. A missing manager
        // returns from the whole method, so nothing is announced then.
        const OrbelleSource::LandmarkEdit lock(m_source, state, "OrbelleSource::SetNameLandmark");
        OrbelleLandmarkManager* manager = lock.Manager();
        if (manager == nullptr)
            return;
        auto* mark = dynamic_cast<ScanLandmark*>(manager->GetLandmark(landmark));
        if (mark != nullptr && mark->GetName() != name) {
            // The cast gives null when the state is not a selection context, and the scope is then
            // opened without one.
            LandmarkManager::EditScope edit(*manager, "Rename Landmark", dynamic_cast<SelectionContext*>(&state));
            mark->SetName(name);
            // A new name is unsaved work: closing must ask before it is lost.
            manager->SetListsModified();
        }
    }
    // This is reached even when the name was already the same or the landmark was not found.
    m_source.UpdateListeners(Datum_OrbelleSource::LandmarkName()).IsTrue();
}

void LandmarkEditing::GetNameLandmark(std::string& text, int32_t landmark, SelectionContextState& state)
{
    const OrbelleSource::LandmarkRead read(m_source, state, "OrbelleSource::GetNameLandmark");
    const OrbelleLandmarkManager* manager = FindManagerForName(read, text);
    if (manager == nullptr)
        return;
    // An unknown identifier and a landmark of another type both end as null here, and so both read
    // as not found.
    const auto* mark = dynamic_cast<const ScanLandmark*>(manager->GetLandmark(landmark));
    text = mark == nullptr ? kNotFound : mark->GetName();
}

void LandmarkEditing::SetNamePrimitive(SelectionContextState& state, const std::string& name)
{
    m_source.Set(state, Datum_OrbelleSource::LandmarkName(), name);
    m_source.UpdateListeners(Datum_OrbelleSource::LandmarkName()).IsTrue();
}

void LandmarkEditing::GetNamePrimitive(std::string& text, int32_t primitive, SelectionContextState& state)
{
    const OrbelleSource::LandmarkRead read(m_source, state, "OrbelleSource::GetNamePrimitive");
    // The manager is needed here only for the failure text. GetPrimitiveName takes its own read
    // inside this one, so reads must be able to nest on one thread.
    if (FindManagerForName(read, text) == nullptr)
        return;
    // The short form adds the primitive's own name to what the text holds.
    text.clear();
    if (!GetPrimitiveName(text, primitive, true, state))
        text = kNotFound;
}

// ---- Keys ----

void LandmarkEditing::OnKeyDown(Tessarin::Workflow::IWorkflow* workflow, int32_t key, int32_t)
{
    HandleKey(workflow, key);
}


void LandmarkEditing::HandleKey(Tessarin::Workflow::IWorkflow* workflow, int32_t key)
{
    if (workflow == nullptr)
        return;
    if (key == OrbelleSource::kKeySpace) {
        for (const Tessarin::Type::SelectionSet& set :
             {SelectionSet_LandmarkManager::Landmark(), SelectionSet_LandmarkManager::LandmarkPrimitive(),
              SelectionSet_ISlicingAvatarBehavior::SelectedPlane()})
            workflow->UnSelectAll(set, true, true).IsTrue();
        ClearLandmarkSelection(workflow);
        m_source.UpdateAllListeners().IsTrue();
    } else if (key == OrbelleSource::kKeyDelete) {
        // Both selections are read before anything is deleted, because DeleteLandmark ends by
        // emptying them. Read afterwards, the primitive's selection would already be gone.
        const int landmark = workflow->GetSelection(SelectionSet_LandmarkManager::Landmark());
        const int primitive = workflow->GetSelection(SelectionSet_LandmarkManager::LandmarkPrimitive());
        // Each call opens its own edit scope, so one key press can record two edits.
        DeleteLandmark(landmark, workflow);
        DeletePrimitive(primitive, workflow);
        m_source.UpdateAllListeners().IsTrue();
    }
}


