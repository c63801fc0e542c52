// The landmark placing behaviour of the four views and the Shift-key curve entry it works with: what a landmark
// added on the surface becomes in each edit mode, and the to-be-added landmark that follows the mouse at the
// moving end of the curve being entered.
#include "OrbelleSource.h"

#include "Landmark/Curve.h"
#include "Landmark/LandmarkDisplayItems.h"
#include "Landmark/OrbelleLandmarkIdentifiers.h"
#include "Landmark/OrbelleLandmarkManager.h"
#include "Landmark/Patch.h"
#include "Landmark/ScanLandmark.h"
#include "Landmark/SinglePoint.h"
#include "Identifiers/MainWorkflowIdentifiers.h"
#include "Scan/ScanIdentifiers.h"

#include "Corlune/Landmark/LandmarkIdentifiers.h"
#include "UI/IWindow.h"
#include "Workflow/IWorkflow.h"
#include "Zephrin/Script.h"
#include "Workflow/SelectionContextListener.h"

#include <optional>
#include <set>
#include <vector>

using Tessarin::Workflow::SelectionContext;
using Tessarin::Workflow::SelectionContextState;

namespace {

// Tested as a single bit of the mouse flags, so other bits set at the same time do not matter:
// flags of 0x06 still count as Shift.
constexpr int32_t kShiftKey = 0x02;
constexpr int kAddSinglePointMode = 1;
constexpr int kAddCurveMode = 2;
constexpr int kAddPatchMode = 3;
constexpr int kEditLandmarksMode = 4;
// Serves twice: as the name of the undo steps and as the beginning of each curve's group name,
// "Add Curve 1" for the first.
constexpr const char* kAddCurveEdit = "Add Curve";
constexpr const char* kCurveHint =
    "A curve takes its points while Shift is held: hold Shift down through all of its clicks, and release it to "
    "end the curve. ";

int EditMode(SelectionContextState& state)
{
    return state.GetSelection(SelectionSet_MainWorkflow::LandmarkEditMode());
}

// A result of -1 means that no landmark follows the mouse; the callers test for it before they
// look anything up.
int ToBeAdded(SelectionContextState& state)
{
    return state.GetSelection(SelectionSet_OrbelleLandmarkManager::LandmarkToBeAdded());
}

// The selection context of the event's window, as the inherited handlers take it; null without a window.
SelectionContext* EventSelection(const Tessarin::UI::MouseEvent& event)
{
    // The cast is not checked: it relies on the event's window being a SelectionContextListener as
    // well.
    return event.window != nullptr
               ? static_cast<Tessarin::Workflow::SelectionContextListener*>(event.window)->GetContext()
               : nullptr;
}

// One stretch of work on the behaviour's manager: the use bracket is closed on every way out.
class ManagerInUse {
public:
    ManagerInUse(OrbelleSource::MultipleLandmark3DBehavior& behavior, SelectionContextState* state)
        : m_behavior(behavior), m_state(state)
    {
        // The bracket has to open first, because GetLandmarkManager only hands out the pointer
        // that the opening cached. When the opening fails, Manager() is null, and the destructor
        // still gives back whatever part was obtained.
        m_behavior.OnBeginUseOfLandmarkManagerPointer(m_state);
        m_manager = dynamic_cast<OrbelleLandmarkManager*>(m_behavior.GetLandmarkManager(m_state));
    }
    ~ManagerInUse() { m_behavior.OnEndUseOfLandmarkManagerPointer(m_state); }
    // A copy would close the same bracket a second time.
    ManagerInUse(const ManagerInUse&) = delete;
    ManagerInUse& operator=(const ManagerInUse&) = delete;

    OrbelleLandmarkManager* Manager() const { return m_manager; }

private:
    OrbelleSource::MultipleLandmark3DBehavior& m_behavior;
    SelectionContextState* m_state;
    OrbelleLandmarkManager* m_manager = nullptr;
};

// Where a point goes into the curve so that it lies between the fixed marks and the moving end: after the end
// at the front, before the end at the back; -1 when the end is at neither place.
int InsertionBesideMovingEnd(const Curve& curve, int movingEnd)
{
    // With M as the moving end, marks M, a, b give index 0 and so position 1: M, new, a, b. Marks
    // a, b, M give index 2, the last of three, and so position 2: a, b, new, M. A mark in the
    // middle, or one the curve lacks, gives -1.
    const int index = curve.GetMarkIndex(movingEnd);
    if (index == 0)
        return 1;
    if (index > 0 && index == curve.GetNumberOfMarks() - 1)
        return index;
    return -1;
}

}  // namespace

// ---- The behaviour ----

bool LandmarkEditing::MultipleLandmark3DBehavior::WantsDrag(Tessarin::Workflow::IWorkflow* workflow, int32_t flags)
{
    // The workflow passed in goes first; the one stored when the windows were attached only stands
    // in for a null argument.
    Tessarin::Workflow::IWorkflow* main = workflow != nullptr ? workflow : m_workflow;
    if (main != nullptr &&
        main->IsSelected(SelectionSet_MainWorkflow::Tab(), LandmarkDisplayItems::kLandmarksTab).IsTrue())
        return false;
    return Tessarin::Corlune::SimpleLandmark3DBehavior::WantsDrag(workflow, flags);
}

bool LandmarkEditing::MultipleLandmark3DBehavior::WantsHover(Tessarin::Workflow::IWorkflow*, int32_t flags)
{
    return (flags & kShiftKey) != 0;
}

bool LandmarkEditing::MultipleLandmark3DBehavior::OnStartDrag(const Tessarin::UI::MouseEvent& event,
                                                            const Tessarin::Tools::Ray3D<float>& ray, bool& redraw)
{
    // The gate is entered before anything is looked at, and a closed gate refuses the drag. An
    // accepted drag keeps this entry until OnEndDrag; a refused one gives it back below.
    if (m_source == nullptr || !m_source->EnterEdit())
        return false;
    // A second start without an end between makes two entries and at once gives one back, so one
    // remains for OnEndDrag to leave. The recorded thread stays that of the first start, whose
    // entry is the one still held.
    if (StartDragInGate(event, ray, redraw)) {
        // A drag already under way keeps its first entry.
        if (m_dragEntered)
            m_source->LeaveEdit();
        else
            m_dragThread = std::this_thread::get_id();
        m_dragEntered = true;
        return true;
    }
    m_source->LeaveEdit();
    return false;
}

void LandmarkEditing::MultipleLandmark3DBehavior::OnEndDrag(const Tessarin::UI::MouseEvent& event, bool& redraw)
{
    // The inherited handler finishes while the gate is still held; only then is the drag's entry
    // given back, in the name of the thread that made it.
    Tessarin::Corlune::SimpleLandmark3DBehavior::OnEndDrag(event, redraw);
    if (m_dragEntered && m_source != nullptr)
        m_source->LeaveEdit(m_dragThread);
    m_dragEntered = false;
}

bool LandmarkEditing::MultipleLandmark3DBehavior::StartDragInGate(const Tessarin::UI::MouseEvent& event,
                                                                const Tessarin::Tools::Ray3D<float>& ray,
                                                                bool& redraw)
{
    SelectionContext* selection = EventSelection(event);
    const int moving = selection != nullptr ? ToBeAdded(*selection) : -1;
    // A moving end other than -1 can only have come from a selection, so the second test may use
    // the pointer. Any press that is not on the moving end goes to the inherited handler
    // unchanged.
    if (moving == -1 || selection->GetSelection(SelectionSet_LandmarkManager::Landmark()) != moving)
        return Tessarin::Corlune::SimpleLandmark3DBehavior::OnStartDrag(event, ray, redraw);
    // The moving end follows the mouse over the surface: its ray is the surface point under the press.
    Tessarin::Tools::Ray3D<float> underneath = ray;
    {
        // The bracket lives only in this block. Its state is one set of members that closing
        // clears, so it is closed before the inherited handler gets to work. If the landmark is
        // not found, the ray of the press itself stays in use.
        ManagerInUse use(*this, selection);
        if (Tessarin::Corlune::Landmark3D* end = use.Manager() != nullptr ? use.Manager()->GetLandmark3D(moving)
                                                                          : nullptr)
            underneath = *end->GetRay();
    }
    // Without this the moving end would still be the selected landmark when the inherited handler
    // takes the press.
    selection->UnSelectAll(SelectionSet_LandmarkManager::Landmark(), true, true).IsTrue();
    return Tessarin::Corlune::SimpleLandmark3DBehavior::OnStartDrag(event, underneath, redraw);
}

void LandmarkEditing::MultipleLandmark3DBehavior::OnDrag(const Tessarin::UI::MouseEvent& event,
                                                       const Tessarin::Tools::Ray3D<float>& ray, bool& redraw)
{
    if (SelectionContext* selection = EventSelection(event)) {
        // Pinning has a bracket of its own, which closes with this block, before the inherited
        // handler moves the landmark.
        ManagerInUse use(*this, selection);
        const int selected = selection->GetSelection(SelectionSet_LandmarkManager::Landmark());
        if (use.Manager() != nullptr && selected != -1)
            if (auto* landmark = dynamic_cast<ScanLandmark*>(use.Manager()->GetLandmark(selected)))
                landmark->SetCharacteristic(ScanLandmark::Pinned);
    }
    Tessarin::Corlune::SimpleLandmark3DBehavior::OnDrag(event, ray, redraw);
}

void LandmarkEditing::MultipleLandmark3DBehavior::OnHover(const Tessarin::UI::MouseEvent& event,
                                                        const Tessarin::Tools::Ray3D<float>& ray, bool&)
{
    // Only a to-be-added landmark reacts to hovering, so Shift held in another edit mode changes
    // nothing here. The redraw flag is left alone; the change is made known through the manager's
    // listeners.
    SelectionContext* selection = EventSelection(event);
    if (selection == nullptr)
        return;
    const int moving = ToBeAdded(*selection);
    if (moving == -1)
        return;
    ManagerInUse use(*this, selection);
    OrbelleLandmarkManager* manager = use.Manager();
    Tessarin::Corlune::Landmark3D* landmark = manager == nullptr ? nullptr : manager->GetLandmark3D(moving);
    if (landmark == nullptr)
        return;
    // The order matters: the curve is recomputed from the new ray, and the listeners are told
    // last, when landmark and curve agree again.
    landmark->SetRay(ray);
    manager->UpdatePrimitivesOfLandmark(moving);
    manager->UpdateListeners(Datum_LandmarkManager::Landmark()).IsTrue();
}

Tessarin::Corlune::LandmarkManager* LandmarkEditing::MultipleLandmark3DBehavior::GetLandmarkManager(
    SelectionContextState*)
{
    return m_landmarkManager;
}

bool LandmarkEditing::MultipleLandmark3DBehavior::CanAddLandmark(SelectionContext* selection, int32_t flags)
{
    if (selection != nullptr && EditMode(*selection) == kEditLandmarksMode)
        return false;
    return Tessarin::Corlune::SimpleLandmark3DBehavior::CanAddLandmark(selection, flags);
}

void LandmarkEditing::MultipleLandmark3DBehavior::OnBeginUseOfLandmarkManagerPointer(SelectionContextState* state)
{
    // Three things are obtained in turn: the edit gate, the source's write lock and the manager.
    // The first two each have a flag, so the closing call can undo exactly as much as was reached.
    if (m_source == nullptr || state == nullptr || !m_source->EnterEdit())
        return;
    m_editEntered = true;
    // Every operation of the behaviour changes the manager: it holds it for writing, as the manager's rule asks.
    // The manager's lock is the source's, taken before the manager is looked up, so that the scan found cannot be
    // deleted while it is used (the deletion waits for that lock once the scan is out of the map).
    Tessarin::Tools::IReaderWriter* lock = static_cast<Tessarin::Workflow::DataContext*>(m_source);
    // On failure the gate entry stays marked as held, and the closing call leaves it.
    if (!lock->LockWriter("OnBeginUseOfLandmarkManagerPointer", &m_landmarkManagerLockHandle))
        return;
    m_sourceLocked = true;
    // This may be null while the lock is held; the closing call therefore goes by m_sourceLocked
    // and not by the pointer.
    m_landmarkManager = m_source->GetLandmarkManager(*state);
}

void LandmarkEditing::MultipleLandmark3DBehavior::OnEndUseOfLandmarkManagerPointer(SelectionContextState*)
{
    // Given back in the reverse order of the opening: the lock first, then the gate. With nothing
    // obtained, the call only resets the members.
    if (m_sourceLocked)
        static_cast<Tessarin::Workflow::DataContext*>(m_source)->UnlockWriter(&m_landmarkManagerLockHandle);
    m_sourceLocked = false;
    m_landmarkManager = nullptr;
    if (m_editEntered)
        m_source->LeaveEdit();
    m_editEntered = false;
}

void LandmarkEditing::MultipleLandmark3DBehavior::OnLandmarkAdded(SelectionContext* selection,
                                                                Tessarin::Corlune::RenderingCompanion*,
                                                                int32_t landmark, int32_t)
{
    if (selection == nullptr)
        return;
    ManagerInUse use(*this, selection);
    OrbelleLandmarkManager* manager = use.Manager();
    if (manager == nullptr || landmark == -1)
        return;
    // The surface is set before the modes are told apart, because in curve mode the moving end is
    // made from this landmark and so starts with the same surface id.
    auto* added = dynamic_cast<ScanLandmark*>(manager->GetLandmark(landmark));
    if (added != nullptr)
        added->SetSurfaceID(selection->GetSelection(SelectionSet_Scan::SelectedSurface()));
    switch (EditMode(*selection)) {
    case kAddSinglePointMode: {
        // Mark and theme are complete before the point is filed. The size is the manager's
        // landmark radius at the time of the click.
        SinglePoint point;
        point.SetMark(0, landmark);
        Tessarin::Corlune::SinglePointTheme theme;
        theme.colors[0] = Color_OrbelleLandmarkManager::LandmarkOrange().Get();
        theme.sizeMultiplier = manager->GetLandmarkRadius();
        point.SetTheme(theme);
        manager->AddPrimitive(point);
        return;
    }
    case kAddCurveMode: {
        const int moving = ToBeAdded(*selection);
        auto* curve = dynamic_cast<Curve*>(
            manager->GetPrimitive(selection->GetSelection(SelectionSet_LandmarkManager::LandmarkPrimitive())));
        // Both are needed to go on with a curve. A curve that is merely selected, with no moving
        // end, is left alone and the click begins a new one.
        const bool goesOn = curve != nullptr && moving != -1;
        if (!goesOn)
            m_source->GetLandmarkEditing().StartCurveUndoGroupOfNewCurve();
        // The group must have its name by now, since joining with an empty name does nothing.
        m_source->GetLandmarkEditing().JoinCurveUndoGroup(*manager);
        if (goesOn) {
            // For a curve a, M with the moving end M, a click b goes in at position 1 and gives a,
            // b, M. Only a mark that was really inserted counts as a click of the entry.
            const int position = InsertionBesideMovingEnd(*curve, moving);
            if (position != -1 && curve->InsertMark(landmark, position))
                m_source->GetLandmarkEditing().NoteCurveClick(*manager, landmark, false);
            return;
        }
        if (added == nullptr)
            return;
        // Noted before the curve is filed, because the note reads the next primitive number. If
        // the click made landmark 12 and the next primitive is 4, the entry records 12 and 4, the
        // numbers to give back should the curve come to nothing.
        m_source->GetLandmarkEditing().NoteCurveClick(*manager, landmark, true);
        // A new curve: the clicked point, then the to-be-added landmark at its moving end.
        Curve started;
        started.AppendMark(landmark);
        const int32_t end = manager->AddLandmark(*added);
        // This selection and that of the curve below are what the next click looks for; together
        // they make it go on with this curve instead of beginning another.
        selection->Select(SelectionSet_OrbelleLandmarkManager::LandmarkToBeAdded(), end, true).IsTrue();
        started.AppendMark(end);
        const int32_t filed = manager->AddPrimitive(started);
        selection->Select(SelectionSet_LandmarkManager::LandmarkPrimitive(), filed, true).IsTrue();
        return;
    }
    case kAddPatchMode: {
        Patch patch;
        patch.CreateAroundLandmark(landmark, *manager, m_source->GetScan(*selection));
        const int32_t filed = manager->AddPrimitive(patch);
        // When the patch is not filed, the mode stays as it was and the next click tries a patch
        // again.
        if (filed == -1 || manager->GetPrimitive(filed) == nullptr)
            return;
        // The patch's points are edited at once.
        selection->Select(SelectionSet_MainWorkflow::LandmarkEditMode(), kEditLandmarksMode, true).IsTrue();
        return;
    }
    // In any other mode the landmark stays in the manager without a primitive.
    default:
        return;
    }
}

// ---- Curve entry ----

void LandmarkEditing::ShiftKeyDownForAddPrimitive(Tessarin::Workflow::IWorkflow* workflow)
{
    // The key repeats while it is held.
    if (workflow == nullptr || m_shiftKeyDown)
        return;
    // Outside curve mode only the key's state is kept and no group is named. If the mode changes
    // while Shift stays down, the first click finds the empty name and begins the group itself.
    if (EditMode(*workflow) != kAddCurveMode) {
        m_shiftKeyDown = true;
        return;
    }
    const int selected = workflow->GetSelection(SelectionSet_LandmarkManager::Landmark());
    const int primitive = workflow->GetSelection(SelectionSet_LandmarkManager::LandmarkPrimitive());
    const OrbelleSource::LandmarkEdit edit(m_source, *workflow, "OrbelleSource::ShiftKeyDownForAddPrimitive");
    OrbelleLandmarkManager* manager = edit.Manager();
    // Shift is not marked as down here, so the next repeat of the key tries again.
    if (manager == nullptr)
        return;
    StartCurveUndoGroup();
    // The numbers are read before the moving end is added. If the next landmark is 20, the moving
    // end may use it up, and a release without a click hands it out again.
    m_curveEntry = CurveEntry{0, false, manager->GetNextIdentifier(), manager->GetNextPrimitiveIdentifier()};
    // The step has to be open before the group is joined, because the group is given to the action
    // open at that moment.
    const Tessarin::Corlune::LandmarkManager::EditScope undoStep(*manager, kAddCurveEdit, workflow);
    JoinCurveUndoGroup(*manager);
    auto* curve = primitive == -1 ? nullptr : dynamic_cast<Curve*>(manager->GetPrimitive(primitive));
    auto* end = selected == -1 ? nullptr : dynamic_cast<ScanLandmark*>(manager->GetLandmark(selected));
    if (curve != nullptr && end != nullptr) {
        // The test for 0 or more keeps an absent mark (-1) from passing as the last one of an
        // empty curve. For marks 3, 8, 5 and a new landmark 9, selecting 5 gives 3, 8, 5, 9 and
        // selecting 3 gives 9, 3, 8, 5; selecting 8 starts nothing.
        const int index = curve->GetMarkIndex(selected);
        const bool last = index >= 0 && index == curve->GetNumberOfMarks() - 1;
        if (index == 0 || last) {
            // The selected landmark stays in the curve as a fixed mark; a new one made from it
            // does the moving.
            const int32_t moving = manager->AddLandmark(*end);
            workflow->Select(SelectionSet_OrbelleLandmarkManager::LandmarkToBeAdded(), moving, true).IsTrue();
            if (last)
                curve->AppendMark(moving);
            else
                curve->InsertMark(moving, 0);
        }
    }
    m_shiftKeyDown = true;
}

void LandmarkEditing::ShiftKeyUpForAddPrimitive(Tessarin::Workflow::IWorkflow* workflow)
{
    if (workflow == nullptr)
        return;
    const int moving = ToBeAdded(*workflow);
    if (moving == -1) {
        m_curveHintShown = false;
        EndCurveEntry();
        return;
    }
    const OrbelleSource::LandmarkEdit edit(m_source, *workflow, "OrbelleSource::ShiftKeyUpForAddPrimitive");
    OrbelleLandmarkManager* manager = edit.Manager();
    if (manager == nullptr)
        return;
    // One click is too few only for a curve this entry began. One click that lengthened an
    // existing curve is a real change and keeps its undo step.
    const bool onePointCurve = m_curveEntry.newCurve && m_curveEntry.clicks == 1;
    const bool cameToNothing = m_curveEntry.clicks == 0 || onePointCurve;
    {
        // An entry that came to nothing is taken back below, with no step of its own.
        std::optional<Tessarin::Corlune::LandmarkManager::EditScope> undoStep;
        if (!cameToNothing) {
            undoStep.emplace(*manager, kAddCurveEdit, workflow);
            JoinCurveUndoGroup(*manager);
        }
        // Runs in either case, but inside an undo step only when the entry is kept. The step
        // closes with this block, before the listeners are told.
        EndMovingEnd(*manager, *workflow, moving);
    }
    if (cameToNothing)
        ForgetCurveEntry(*manager, onePointCurve);
    else
        m_curveHintShown = false;
    m_source.UpdateAllListeners().IsTrue();
    // Comes last, because ForgetCurveEntry still needs the group's name and the recorded numbers.
    EndCurveEntry();
}

void LandmarkEditing::EndMovingEnd(OrbelleLandmarkManager& manager, Tessarin::Workflow::IWorkflow& workflow,
                                   int moving)
{
    // The users are gathered into a set of their own first, so removing a primitive inside the
    // loop does not disturb the iteration.
    std::set<int32_t> users;
    manager.GetPrimitivesUsingLandmark(moving, users);
    for (int32_t user : users) {
        auto* curve = dynamic_cast<Curve*>(manager.GetPrimitive(user));
        if (curve == nullptr)
            continue;
        curve->RemoveMark(moving);
        // A curve of one clicked point goes, with the point unless another primitive uses it.
        if (curve->GetNumberOfMarks() < 2)
            manager.RemovePrimitive(user, true);
    }
    ClearLandmarkSelection(&workflow);
    // The selection lets go of the moving end before the manager deletes it, so it does not name a
    // landmark that is gone. By then the curves have dropped the mark too.
    workflow.UnSelectAll(SelectionSet_OrbelleLandmarkManager::LandmarkToBeAdded(), true, true).IsTrue();
    manager.DeleteLandmark(moving);
}

void LandmarkEditing::ForgetCurveEntry(OrbelleLandmarkManager& manager, bool onePointCurve)
{
    // Without a script there is no history to clean, but the numbers are still given back.
    if (Tessarin::Zephrin::Script* script = manager.GetScript()) {
        script->Forget(m_curveUndoGroup);
        // The step open around the release of Shift holds the selections emptied here: it goes too.
        script->DiscardAction();
    }
    // Must follow the removal of the entry's landmarks and curve: a number handed out again while
    // its old holder still exists would stand for two things.
    manager.GiveBackIdentifiers(m_curveEntry.nextLandmark, m_curveEntry.nextPrimitive);
    // Two flags, because they end differently: the first stays set so that the hint is not given
    // twice, the second goes off once the hint has served.
    if (onePointCurve && !m_curveHintGiven) {
        m_curveHintGiven = true;
        m_curveHintShown = true;
    }
}

void LandmarkEditing::EndCurveEntry()
{
    // The count of curves entered is not reset, so that a later group gets a new name.
    m_shiftKeyDown = false;
    m_curveUndoGroup.clear();
    m_curveEntry = CurveEntry{};
}

void LandmarkEditing::NoteCurveClick(const Tessarin::Corlune::LandmarkManager& manager, int32_t landmark,
                                     bool newCurve)
{
    // The first click of a new curve replaces what the press of Shift recorded, since that press
    // may never have arrived and the numbers would then be 0. A further new curve in the same
    // entry keeps the first numbers and only raises the count.
    if (newCurve && m_curveEntry.clicks == 0)
        m_curveEntry = CurveEntry{0, true, landmark, manager.GetNextPrimitiveIdentifier()};
    ++m_curveEntry.clicks;
}

std::string LandmarkEditing::GetCurveHint() const
{
    return m_curveHintShown ? kCurveHint : "";
}

void LandmarkEditing::StartCurveUndoGroup()
{
    // The number keeps the names apart; ForgetCurveEntry drops a group by its name and must not
    // hit an earlier curve.
    m_curveUndoGroup = kAddCurveEdit + std::string(" ") + std::to_string(++m_curvesEntered);
}

void LandmarkEditing::StartCurveUndoGroupOfNewCurve()
{
    // The group the press of Shift began is this curve's; a press that went to another window began none.
    if (!m_shiftKeyDown || m_curveUndoGroup.empty())
        StartCurveUndoGroup();
}

void LandmarkEditing::JoinCurveUndoGroup(Tessarin::Corlune::LandmarkManager& manager) const
{
    if (m_curveUndoGroup.empty())
        return;
    if (Tessarin::Zephrin::Script* script = manager.GetScript())
        script->SetGroup(m_curveUndoGroup);
}

bool LandmarkEditing::AddToCurve(Tessarin::Workflow::IWorkflow* workflow, int landmark)
{
    if (workflow == nullptr)
        return false;
    const int primitive = workflow->GetSelection(SelectionSet_LandmarkManager::LandmarkPrimitive());
    const int moving = ToBeAdded(*workflow);
    const OrbelleSource::LandmarkEdit edit(m_source, *workflow, "OrbelleSource::AddToCurve");
    OrbelleLandmarkManager* manager = edit.Manager();
    auto* curve =
        manager == nullptr || primitive == -1 ? nullptr : dynamic_cast<Curve*>(manager->GetPrimitive(primitive));
    // A landmark already in the curve is refused, which also covers the moving end itself.
    if (curve == nullptr || curve->GetMarkIndex(landmark) != -1)
        return false;
    const int position = InsertionBesideMovingEnd(*curve, moving);
    if (position == -1 || !curve->InsertMark(landmark, position))
        return false;
    // Counted like a click on the surface: a new curve with one clicked and one picked point has a
    // count of 2 and is kept when Shift is released.
    ++m_curveEntry.clicks;
    return true;
}
