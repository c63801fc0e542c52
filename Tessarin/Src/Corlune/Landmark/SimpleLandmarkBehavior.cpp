/*
 * Places landmarks by mouse drag. A press adds a landmark along the pick ray or takes up the one
 * already selected, each drag step gives it a new ray, and the release closes the edit. The edit
 * opened on the manager at the start stays open between calls, so a start that returns true needs
 * its matching end. The selected landmark is the state the steps share: it is read again from the
 * workflow's selection each time. With the GetLandmarkManager given here, which returns null, a
 * start is declined and the later steps do nothing.
 */
#include "Corlune/Landmark/SimpleLandmarkBehavior.h"

#include "Corlune/Landmark/LandmarkIdentifiers.h"
#include "Corlune/Landmark/LandmarkManager.h"
#include "Corlune/RenderingCompanion.h"
#include "GLUI/IGL/IGLWindow.h"
#include "Workflow/SelectionContext.h"
#include "Workflow/SelectionContextListener.h"

#include <memory>

namespace Tessarin::Corlune {

namespace {

// Tested against the event flags in WantsDrag; the pointer handling uses the same bit for its left
// button.
constexpr int32_t kPlacementLeftButton = 0x10;
const char* const kAddDragAction = "Add/Drag point";
const char* const kDragAction = "Drag point";

// How the placement takes a landmark of its kind and turns the pick ray into that landmark's ray.
template <typename Kind>
struct PlacementKind;

// A 3D landmark takes the pick ray unchanged.
template <>
struct PlacementKind<Landmark3D> {
    // Null passes through, so callers can hand over a lookup or creation result untested and check
    // once afterwards.
    static Landmark3D* Of(Landmark* landmark) { return landmark != nullptr ? landmark->AsLandmark3D() : nullptr; }
    static Tools::Ray3D<float> RayOf(const Tools::Ray3D<float>& pick) { return pick; }
};

// A 2D landmark drops z from both parts of the ray: origin (3, 4, 5) becomes (3, 4), and a
// direction along z becomes (0, 0).
template <>
struct PlacementKind<Landmark2D> {
    static Landmark2D* Of(Landmark* landmark) { return landmark != nullptr ? landmark->AsLandmark2D() : nullptr; }
    static Tools::Ray2D<float> RayOf(const Tools::Ray3D<float>& pick)
    {
        return Tools::Ray2D<float>(Tools::Vector2D<float>(pick.origin.x, pick.origin.y),
                                   Tools::Vector2D<float>(pick.direction.x, pick.direction.y));
    }
};

// The workflow of the event's window, or null.
Workflow::SelectionContext* PlacementWorkflow(const UI::MouseEvent& event)
{
    return event.window != nullptr ? static_cast<Workflow::SelectionContextListener*>(event.window)->GetContext()
                                   : nullptr;
}

// The callers take -1 to mean that no landmark is selected.
int32_t SelectedLandmark(Workflow::SelectionContext& selection)
{
    return selection.GetSelection(SelectionSet_LandmarkManager::Landmark());
}

}  // namespace

// One stretch that holds the manager pointer: the begin hook, the manager asked for, and the end hook on every
// way out.
template <typename LandmarkKind>
class SimpleLandmarkBehavior<LandmarkKind>::ManagerUse {
public:
    ManagerUse(SimpleLandmarkBehavior& behavior, Workflow::SelectionContext* selection)
        : m_behavior(behavior), m_selection(selection)
    {
        // The hook must run before the manager is asked for, so that the pointer is obtained and
        // used between the two hooks.
        m_behavior.OnBeginUseOfLandmarkManagerPointer(m_selection);
        m_manager = m_behavior.GetLandmarkManager(m_selection);
    }
    // Runs even when no manager was found, so each begin hook gets its end hook on early returns
    // too.
    ~ManagerUse() { m_behavior.OnEndUseOfLandmarkManagerPointer(m_selection); }
    // A copy would run the end hook a second time for one begin.
    ManagerUse(const ManagerUse&) = delete;
    ManagerUse& operator=(const ManagerUse&) = delete;

    LandmarkManager* Manager() const { return m_manager; }

private:
    SimpleLandmarkBehavior& m_behavior;
    Workflow::SelectionContext* m_selection;
    LandmarkManager* m_manager = nullptr;
};

// Other buttons held as well do not matter: flags 0x30 pass, 0x20 alone does not.
template <typename LandmarkKind>
bool SimpleLandmarkBehavior<LandmarkKind>::WantsDrag(Workflow::IWorkflow*, int32_t flags)
{
    return (flags & kPlacementLeftButton) != 0;
}

// Returns true once the drag is taken, with an edit left open for OnEndDrag to close. Every return
// of false leaves no edit open behind it.
template <typename LandmarkKind>
bool SimpleLandmarkBehavior<LandmarkKind>::OnStartDrag(const UI::MouseEvent& event, const Tools::Ray3D<float>& ray,
                                                       bool&)
{
    Workflow::SelectionContext* selection = PlacementWorkflow(event);
    if (selection == nullptr)
        return false;
    // Outside a GL window the hook gets a companion of its own for this call.
    std::unique_ptr<RenderingCompanion> ownCompanion;
    // A plain pointer to either the window's companion or the one owned above, which therefore has
    // to live until OnLandmarkAdded has returned.
    RenderingCompanion* companion = nullptr;
    if (auto* window = dynamic_cast<UI::IGLWindow*>(event.window)) {
        companion = &window->GetRenderingCompanion();
    } else {
        ownCompanion = std::make_unique<RenderingCompanion>();
        companion = ownCompanion.get();
    }
    int32_t added = -1;
    {
        ManagerUse use(*this, selection);
        LandmarkManager* manager = use.Manager();
        if (manager == nullptr)
            return false;
        // A selected landmark is dragged instead of adding another. Its kind is not checked here;
        // OnDrag skips one of the wrong kind.
        if (SelectedLandmark(*selection) != -1) {
            // Nothing moves until the first drag step.
            manager->BeginEdit(kDragAction, selection);
            return true;
        }
        // Asked before the edit is opened, so a refusal has nothing to undo.
        if (!CanAddLandmark(selection, event.flags))
            return false;
        manager->BeginEdit(kAddDragAction, selection);
        std::unique_ptr<Landmark> created = manager->CreateLandmark(ClassID_Landmark());
        LandmarkKind* landmark = PlacementKind<LandmarkKind>::Of(created.get());
        // Null when nothing was created or when the landmark is of another kind than this behavior
        // places.
        if (landmark == nullptr) {
            // The drag is not taken, so the edit opened just above has to be closed here.
            manager->EndEdit(selection);
            return false;
        }
        landmark->SetRay(PlacementKind<LandmarkKind>::RayOf(ray));
        // The created object is destroyed at the end of this block; from here on the landmark is
        // known by its id.
        added = manager->AddLandmark(*landmark);
    }
    // Selected once the manager is given back: the selection's listeners may wait for the main thread (a window's
    // text), which may need the manager to answer.
    selection->Select(SelectionSet_LandmarkManager::Landmark(), added, true).IsTrue();
    // Runs while this method holds no manager, and before the update below, so that the update
    // follows whatever the hook does.
    OnLandmarkAdded(selection, companion, added, event.flags);
    ManagerUse use(*this, selection);
    // Without a manager now the drag is still taken, so that its end closes the edit it opened.
    if (LandmarkManager* manager = use.Manager()) {
        manager->UpdatePrimitivesOfLandmark(added);
        manager->UpdateListeners(Datum_LandmarkManager::Landmark()).IsTrue();
    }
    return true;
}

// Replaces the whole ray rather than adding a movement, so a skipped step leaves no error in the
// next one. A step does nothing when the selection is empty or holds no landmark of this kind.
template <typename LandmarkKind>
void SimpleLandmarkBehavior<LandmarkKind>::OnDrag(const UI::MouseEvent& event, const Tools::Ray3D<float>& ray, bool&)
{
    Workflow::SelectionContext* selection = PlacementWorkflow(event);
    if (selection == nullptr)
        return;
    ManagerUse use(*this, selection);
    LandmarkManager* manager = use.Manager();
    if (manager == nullptr)
        return;
    const int32_t selected = SelectedLandmark(*selection);
    if (selected == -1)
        return;
    LandmarkKind* landmark = PlacementKind<LandmarkKind>::Of(manager->GetLandmark(selected));
    if (landmark == nullptr)
        return;
    landmark->SetRay(PlacementKind<LandmarkKind>::RayOf(ray));
    // The primitives are brought up to date before the listeners hear of the change.
    manager->UpdatePrimitivesOfLandmark(selected);
    manager->UpdateListeners(Datum_LandmarkManager::Landmark()).IsTrue();
}

// Closes the edit whatever is selected by now, since the selection may have changed during the
// drag.
template <typename LandmarkKind>
void SimpleLandmarkBehavior<LandmarkKind>::OnEndDrag(const UI::MouseEvent& event, bool&)
{
    Workflow::SelectionContext* selection = PlacementWorkflow(event);
    if (selection == nullptr)
        return;
    ManagerUse use(*this, selection);
    if (LandmarkManager* manager = use.Manager())
        manager->EndEdit(selection);
}

template <typename LandmarkKind>
LandmarkManager* SimpleLandmarkBehavior<LandmarkKind>::GetLandmarkManager(Workflow::SelectionContextState*)
{
    return nullptr;
}

// All bits of kAddFlags must be set; if it has two, one of them alone is not enough.
template <typename LandmarkKind>
bool SimpleLandmarkBehavior<LandmarkKind>::CanAddLandmark(Workflow::SelectionContext*, int32_t flags)
{
    return (flags & kAddFlags) == kAddFlags;
}

template <typename LandmarkKind>
void SimpleLandmarkBehavior<LandmarkKind>::OnBeginUseOfLandmarkManagerPointer(Workflow::SelectionContextState*)
{
}

template <typename LandmarkKind>
void SimpleLandmarkBehavior<LandmarkKind>::OnEndUseOfLandmarkManagerPointer(Workflow::SelectionContextState*)
{
}

template <typename LandmarkKind>
void SimpleLandmarkBehavior<LandmarkKind>::OnLandmarkAdded(Workflow::SelectionContext*, RenderingCompanion*, int32_t,
                                                           int32_t)
{
}

// The member bodies are in this source file, so other sources can link against just the kinds
// instantiated here.
template class SimpleLandmarkBehavior<Landmark2D>;
template class SimpleLandmarkBehavior<Landmark3D>;

}  // namespace Tessarin::Corlune
