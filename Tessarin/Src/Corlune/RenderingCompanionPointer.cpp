/*
 * Turns mouse events into hovers, selections, commands and drags. A move goes straight to the
 * behaviors while one drags or wants hovers; otherwise it is stored and a timer started, and once
 * that fires the window's context runs Hover. Hover and OnButtonDown both pick the scene at once
 * but queue the handling of the hits until the GL context is released, as ProcessHover and
 * ProcessDragStart. Both of these apply the front hit through ProcessPickHit. The fast-mouse mark
 * set by moves makes hovers pass over plain scene hits until the mouse rests.
 */
#include "Corlune/RenderingCompanion.h"

#include "Tools/MutexLock.h"
#include "GLUI/IGL/IGLWindow.h"
#include "UI/PickInfo.h"
#include "Workflow/IWorkflow.h"
#include "Workflow/SelectionContextListener.h"

#include <memory>
#include <set>

namespace Tessarin::Corlune {

namespace {

// How long the mouse must rest before its hover pick, in milliseconds.
constexpr uint32_t kHoverRestMilliseconds = 125;
// Above this mouse speed hovers and clicks on plain scene hits are not applied until the mouse rests.
constexpr float kFastMouseSpeed = 500.0f;
// Button bits in the event flags; ProcessDragStart translates them to the pick bits that hits
// carry.
constexpr int32_t kMouseLeft = 0x10;
constexpr int32_t kMouseMiddle = 0x20;
constexpr int32_t kMouseRight = 0x40;

// The workflow the event's window is attached to, or null.
Workflow::SelectionContext* EventWorkflow(const UI::MouseEvent& event)
{
    return event.window != nullptr ? static_cast<Workflow::SelectionContextListener*>(event.window)->GetContext()
                                   : nullptr;
}

UI::IGLWindow* EventGLWindow(const UI::MouseEvent& event)
{
    // Null both for an event without a window and for a window that is not a GL window.
    return dynamic_cast<UI::IGLWindow*>(event.window);
}

// What the hover timer hands to the window's context; the callback that consumes it frees it.
struct HoverRecord {
    RenderingCompanion* companion = nullptr;
    UI::MouseEvent event;
};

void HoverInContext(void* record, int32_t, bool cancelled)
{
    // Takes ownership first, so the record is freed on a cancelled call as well.
    std::unique_ptr<HoverRecord> hover(static_cast<HoverRecord*>(record));
    if (cancelled || hover == nullptr || hover->companion == nullptr || hover->event.window == nullptr)
        return;
    if (Workflow::SelectionContext* workflow = EventWorkflow(hover->event))
        hover->companion->Hover(workflow, hover->event);
}

// The first hit a simple behaviour may use, or null.
const UI::PickInfo* FirstBehaviorHit(const UI::PickResults& hits, int32_t mask)
{
    // Every bit of the mask is required here, whereas ProcessPickHit is content with one of them.
    for (const UI::PickInfo& hit : hits.GetHits())
        if ((hit.eventMask & mask) == mask)
            return &hit;
    return nullptr;
}

}  // namespace

void RenderingCompanion::OnMouseMove(const UI::MouseEvent& event, std::vector<UI::ISimpleWindowBehavior*>& behaviors,
                                     bool& handled)
{
    Workflow::SelectionContext* workflow = EventWorkflow(event);
    if (workflow == nullptr)
        return;
    Workflow::IWorkflow* screen = dynamic_cast<Workflow::IWorkflow*>(workflow);
    bool anyHover = false;
    // Stops asking once one behavior has said yes.
    for (UI::ISimpleWindowBehavior* behavior : behaviors)
        anyHover = anyHover || (behavior != nullptr && behavior->WantsHover(screen, event.flags));
    if (UI::WindowBehaviorManager::IsDragging() || anyHover) {
        // During a drag, moves go on if ProcessDragStart marked a secondary drag or a behavior
        // wants hovers; other drags are left alone.
        if (!IsSecondaryDragging() && !anyHover)
            return;
        UI::IGLWindow* window = EventGLWindow(event);
        if (window == nullptr)
            return;
        UI::PickResults hits;
        window->PickScene(event.position, hits);
        const UI::PickInfo* hit = FirstBehaviorHit(hits, kPickForBehaviors);
        // With nothing under the mouse that behaviors may use there is no ray, so this step is
        // skipped and the drag itself goes on.
        if (hit == nullptr)
            return;
        // The ray is the point hit with the surface normal there, not the line of sight.
        const Tools::Ray3D<float> ray(hit->point, hit->normal);
        for (UI::ISimpleWindowBehavior* behavior : behaviors) {
            if (behavior == nullptr)
                continue;
            bool h = false;
            // The first behavior that is dragging or wants hovers takes the move and ends the
            // loop. For each one the drag is tested first, so a dragging behavior gets no hover
            // for the same move.
            if (behavior->WantsDrag(screen, event.flags) && behavior->IsDragging()) {
                behavior->OnDrag(event, ray, h);
                handled = handled || h;
                break;
            }
            if (behavior->WantsHover(screen, event.flags)) {
                behavior->OnHover(event, ray, h);
                handled = handled || h;
                break;
            }
        }
        return;
    }
    // Set here but not cleared by a slower move; OnTimer or an applied hover clears it.
    if (event.window->GetMouseSpeed() > kFastMouseSpeed)
        m_fastMouse = true;
    {
        Tools::MutexLock lock(&m_lastEvent, "RenderingCompanion::OnMouseMoveInternal");
        // m_lastEvent is also the lock, so just its event part is overwritten.
        static_cast<UI::MouseEvent&>(m_lastEvent) = event;
    }
    Start(kHoverRestMilliseconds, false);
}

// Copies the event under the lock and works on the copy, so mouse moves are not held up meanwhile.
void RenderingCompanion::OnTimer()
{
    UI::MouseEvent event;
    {
        Tools::MutexLock lock(&m_lastEvent, "RenderingCompanion::OnHandleTimers 1");
        event = m_lastEvent;
    }
    UI::IGLWindow* window = EventGLWindow(event);
    if (window == nullptr || !window->IsValid())
        return;
    // The mouse has rested, so the hover that follows may take plain scene hits again.
    m_fastMouse = false;
    auto* record = new HoverRecord;
    record->companion = this;
    record->event = event;
    // HoverInContext frees the record, so it must not be touched after this call.
    window->RunInContext(record, 0, &HoverInContext, false, true);
}

void RenderingCompanion::Hover(Workflow::SelectionContext* workflow, const UI::MouseEvent& event)
{
    UI::IGLWindow* window = EventGLWindow(event);
    if (window == nullptr)
        return;
    // Shared because the queued action outlives this call and std::function needs something it can
    // copy; the hits stay alive until the action is gone.
    auto helper = std::make_shared<AfterGLHelper>();
    helper->kind = AfterGLHelper::kHover;
    helper->workflow = workflow;
    helper->event = event;
    window->PickScene(event.position, helper->hits);
    AddAfterGLContextAction([this, helper] { ProcessHover(helper->hits, helper->workflow, helper->event); });
}

void RenderingCompanion::OnButtonDown(const UI::MouseEvent& event,
                                      std::vector<UI::ISimpleWindowBehavior*>& behaviors, bool&)
{
    // A press drops the pending hover, which would otherwise be applied after the press had made
    // its selection.
    Stop();
    Workflow::SelectionContext* workflow = EventWorkflow(event);
    if (workflow == nullptr)
        return;
    UI::IGLWindow* window = EventGLWindow(event);
    if (window == nullptr)
        return;
    auto helper = std::make_shared<AfterGLHelper>();
    helper->kind = AfterGLHelper::kDragStart;
    helper->workflow = workflow;
    helper->event = event;
    helper->behaviors = behaviors;
    window->PickScene(event.position, helper->hits);
    // On this (the event) thread, which ends the drag too: the drag's start opens its undo step and enters the
    // edit gate, and both must be left by the thread that took them.
    AddAfterGLContextAction(
        [this, helper] { ProcessDragStart(helper->hits, helper->workflow, helper->event, helper->behaviors); },
        true);
}

// Ends the first behavior found dragging and stops there, as ProcessDragStart starts one at most.
void RenderingCompanion::OnButtonUp(const UI::MouseEvent& event, std::vector<UI::ISimpleWindowBehavior*>& behaviors,
                                    bool& handled)
{
    SetSecondaryDragging(false);
    for (UI::ISimpleWindowBehavior* behavior : behaviors)
        if (behavior != nullptr && behavior->IsDragging()) {
            bool h = false;
            behavior->EndDrag(event, h);
            handled = handled || h;
            return;
        }
}

// Applies the front hit alone and returns whether it did. The hit's selection sets go into keep
// even if a fast hover passes it over, so that the callers do not clear them.
bool RenderingCompanion::ProcessPickHit(Workflow::SelectionContext* workflow, int32_t mask,
                                        const UI::PickResults& hits, std::set<Type::SelectionSet>& keep,
                                        bool hoverMode, bool& screenHit)
{
    bool applied = false;
    bool toolHandled = false;
    screenHit = false;
    // One common bit is enough here. A hit further back is not tried when the front one does not
    // match.
    if (!hits.GetHits().empty() && (hits.GetHits()[0].eventMask & mask) != 0) {
        const UI::PickInfo& hit = hits.GetHits()[0];
        applied = true;
        for (const Workflow::SelectionRequest& request : hit.selection)
            keep.insert(request.GetSelectionSet());
        screenHit = hit.preferred;
        // Only a hover passes over scene hits while the mouse moves fast. A press takes what lies under it however
        // fast the mouse came there: else a landmark pressed within a hover's rest of a quick move was passed over,
        // and the press dragged the landmark selected before instead.
        if (hoverMode && m_fastMouse && (hit.eventMask & kPickForBehaviors) == 0 && !screenHit)
            applied = false;
        if (applied) {
            if (hoverMode) {
                // A hover changes hover state alone. A press on a hit with a named command submits
                // it and leaves the hit's selection requests unapplied; other presses set the
                // focus and then the selection.
                Workflow::SelectionRequest::ApplyHoverAll(hit.selection, workflow);
            } else if (!hit.command.GetName().empty()) {
                // A context that is not an IWorkflow cannot take commands, and the press then
                // submits nothing.
                if (auto* screen = dynamic_cast<Workflow::IWorkflow*>(workflow))
                    screen->SubmitCommand(hit.command);
            } else {
                Workflow::SelectionRequest::ApplyFocusAll(hit.selection, workflow);
                Workflow::SelectionRequest::ApplyAll(hit.selection, workflow);
            }
            if (hit.behavior != nullptr) {
                // The behavior under the mouse becomes the selected or hovered window behavior
                // through its id.
                const int32_t serial = hit.behavior->GetID();
                if (hoverMode)
                    workflow->SelectHover(SelectionSet_IWindowBehavior::WindowBehavior(), serial).IsTrue();
                else
                    workflow->Select(SelectionSet_IWindowBehavior::WindowBehavior(), serial, true).IsTrue();
                toolHandled = true;
            }
        }
    }
    // Reached also when the hit was passed over or has no behavior: the one chosen earlier must
    // not stay selected or hovered.
    if (!toolHandled) {
        if (hoverMode)
            workflow->UnSelectAll(Workflow::SelectionContext::kHover, SelectionSet_IWindowBehavior::WindowBehavior())
                .IsTrue();
        else
            workflow->UnSelectAll(SelectionSet_IWindowBehavior::WindowBehavior(), true).IsTrue();
    }
    return applied;
}

void RenderingCompanion::ProcessHover(const UI::PickResults& hits, Workflow::SelectionContext* workflow,
                                      const UI::MouseEvent& event)
{
    if (EventGLWindow(event) == nullptr)
        return;
    std::set<Type::SelectionSet> keep;
    bool screenHit = false;
    if (ProcessPickHit(workflow, kPickHover, hits, keep, true, screenHit)) {
        // This hover is done, so the fast-mouse mark and any waiting timer have served their
        // purpose.
        m_fastMouse = false;
        Stop();
    }
    // Hover sets the picked regions offer but this hit did not name lose their hover: with sets A
    // and B offered and a hit in A, B is cleared.
    for (const Type::SelectionSet& set : hits.GetSelectionSets(UI::PickResults::kHoverSet))
        if (keep.count(set) == 0)
            workflow->UnSelectAll(Workflow::SelectionContext::kHover, set).IsTrue();
}

// The order matters: the hit's selection is applied and the other sets cleared before a behavior
// starts, because a behavior may read the selection, as SimpleLandmarkBehavior does to choose
// between dragging a landmark and adding one.
void RenderingCompanion::ProcessDragStart(const UI::PickResults& hits, Workflow::SelectionContext* workflow,
                                          const UI::MouseEvent& event,
                                          std::vector<UI::ISimpleWindowBehavior*>& behaviors)
{
    UI::IGLWindow* window = EventGLWindow(event);
    if (window == nullptr)
        return;
    // With several buttons down the left wins, then the middle: 0x30 counts as left. With none,
    // the mask asks for kPickForBehaviors alone.
    int32_t button = 0;
    if (event.flags & kMouseLeft)
        button = kPickLeft;
    else if (event.flags & kMouseMiddle)
        button = kPickMiddle;
    else if (event.flags & kMouseRight)
        button = kPickRight;
    const int32_t mask = kPickForBehaviors | button;
    std::set<Type::SelectionSet> keep;
    bool screenHit = false;
    ProcessPickHit(workflow, mask, hits, keep, false, screenHit);
    // Drops a mark left from an earlier drag before this press decides anew.
    SetSecondaryDragging(false);
    // May lie behind the hit just applied, since this search goes through all hits and needs both
    // the behavior bit and the button bit.
    const UI::PickInfo* hit = FirstBehaviorHit(hits, mask);
    // The sets the other regions could have made for this button lose their selection.
    const int32_t buttons[3] = {kPickLeft, kPickMiddle, kPickRight};
    // Collected first so that a set is cleared once however often it is listed. The loop index
    // names both the button and its list of sets: 0 left, 1 middle, 2 right.
    std::set<Type::SelectionSet> cleared;
    for (int which = 0; which < 3; ++which)
        if (mask & buttons[which])
            for (const Type::SelectionSet& set : hits.GetSelectionSets(which))
                if (keep.count(set) == 0)
                    cleared.insert(set);
    for (const Type::SelectionSet& set : cleared)
        workflow->UnSelectAll(set, true).IsTrue();
    if (hit == nullptr)
        return;
    // A preferred hit keeps the drag from the behaviors: it is marked as secondary, but none of
    // them is started.
    if (hit->preferred) {
        SetSecondaryDragging(true);
        return;
    }
    const Tools::Ray3D<float> ray(hit->point, hit->normal);
    Workflow::IWorkflow* screen = dynamic_cast<Workflow::IWorkflow*>(workflow);
    bool redraw = false;
    for (UI::ISimpleWindowBehavior* behavior : behaviors) {
        if (behavior == nullptr || !behavior->WantsDrag(screen, event.flags))
            continue;
        bool h = false;
        // A behavior that declines leaves the press to the next in the list; the first to accept
        // ends the search.
        if (behavior->StartDrag(event, ray, h)) {
            redraw = redraw || h;
            SetSecondaryDragging(true);
            break;
        }
    }
    // The flag StartDrag hands back is taken as a wish to redraw, and it counts just for the
    // behavior that accepted.
    if (redraw)
        window->RequestRedraw(nullptr);
}

}  // namespace Tessarin::Corlune
