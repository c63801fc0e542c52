/*
 * Tracks mouse drags per window for behaviours and decides which behaviour may handle an event.
 * Both behaviour kinds draw their IDs from one counter, and the window's workflow holds the ID of
 * the chosen one. WindowBehaviorManager counts buttons and moves, calls its hooks and filters
 * events by comparing that choice with a behaviour's ID. StartDrag() and EndDrag() wrap the
 * overridable hooks: they keep the counts, and the hooks only accept a drag or react to it. An
 * IWindowBehavior also remembers the window lists it is in, so that its destructor can take it out
 * of them.
 */
#include "UI/IWindowBehavior.h"

#include "Tools/ReaderLock.h"
#include "Tools/WriterLock.h"
#include "Tools/MutexLock.h"
#include "UI/IWindow.h"
#include "UI/WindowBehaviorList.h"
#include "Workflow/SelectionContextListener.h"

#include <atomic>

namespace Tessarin::UI {

namespace {

// IDs start at 1, which keeps them apart from -1, the value ReadChoice() uses for no choice.
std::atomic<int32_t> g_nextBehaviorID{1};

// The workflow a window is attached to: the context its selection listener listens to.
Workflow::SelectionContext* WorkflowOf(IWindow* window)
{
    // The cast selects the listener base whose context IWindow::SetWorkflow() sets; a null window
    // has no workflow.
    return window != nullptr ? static_cast<Workflow::SelectionContextListener*>(window)->GetContext() : nullptr;
}

}  // namespace

int32_t TakeWindowBehaviorID()
{
    // fetch_add() returns the value before the addition: the first two calls give 1 and 2, even
    // when they come from different threads.
    return g_nextBehaviorID.fetch_add(1);
}

IWindowBehavior::IWindowBehavior() : m_id(TakeWindowBehaviorID()) {}

// The copy takes a new ID, so choosing the original does not choose the copy. It takes over the
// window entries but not m_lists, because it is in no window's behaviour list until it joins one.
IWindowBehavior::IWindowBehavior(const IWindowBehavior& other) : m_enabled(other.m_enabled), m_id(TakeWindowBehaviorID())
{
    // The lock takes a non-const pointer although the source map is only read, hence the cast.
    Tools::ReaderLock lock(const_cast<decltype(other.m_windows)*>(&other.m_windows), "IWindowBehavior::IWindowBehavior");
    m_windows = other.m_windows;
}

IWindowBehavior::~IWindowBehavior()
{
    // The lists are let go first: a window taking its behaviours out meanwhile finds this one gone from nothing.
    std::vector<std::weak_ptr<WindowBehaviorList>> lists;
    {
        // This mutex is released before any list is locked. Holding both could deadlock with a
        // thread that has a list locked and calls LeaveWindowList().
        std::lock_guard<std::mutex> lock(m_listsMutex);
        lists.swap(m_lists);
    }
    for (const std::weak_ptr<WindowBehaviorList>& weak : lists) {
        // A list that is already gone cannot be locked and needs no clean-up; otherwise the shared
        // pointer keeps it alive while this behaviour is dropped.
        if (std::shared_ptr<WindowBehaviorList> list = weak.lock()) {
            Tools::MutexLock lock(list.get(), "IWindowBehavior::~IWindowBehavior");
            list->DropLocked(this);
        }
    }
}

void IWindowBehavior::JoinWindowList(const std::shared_ptr<WindowBehaviorList>& list)
{
    std::lock_guard<std::mutex> lock(m_listsMutex);
    for (const std::weak_ptr<WindowBehaviorList>& known : m_lists)
        if (known.lock() == list)
            return;
    // Expired entries are cleared on the way, so m_lists does not grow with lists that are gone.
    std::erase_if(m_lists, [](const std::weak_ptr<WindowBehaviorList>& known) { return known.expired(); });
    m_lists.push_back(list);
}

void IWindowBehavior::LeaveWindowList(const WindowBehaviorList* list)
{
    std::lock_guard<std::mutex> lock(m_listsMutex);
    // Besides the given list this removes the expired ones. The pointer is only compared, never
    // followed.
    std::erase_if(m_lists, [list](const std::weak_ptr<WindowBehaviorList>& known) {
        std::shared_ptr<WindowBehaviorList> held = known.lock();
        return held == nullptr || held.get() == list;
    });
}

IWindowBehavior& IWindowBehavior::operator=(const IWindowBehavior& other)
{
    if (this == &other)
        return *this;
    // The entries go through a local map so that the two locks are not held together; otherwise a
    // = b and b = a on two threads could wait for each other.
    std::map<IWindow*, WindowInfo> windows;
    {
        Tools::ReaderLock lock(const_cast<decltype(other.m_windows)*>(&other.m_windows), "IWindowBehavior::operator=");
        windows = other.m_windows;
    }
    Tools::WriterLock lock(&m_windows, "IWindowBehavior::operator=");
    m_windows = windows;
    // m_id and m_lists stay as they are: the target keeps its identity and its places in window
    // lists.
    m_enabled = other.m_enabled;
    return *this;
}

void IWindowBehavior::OnDestroy(IWindow* window)
{
    Tools::WriterLock lock(&m_windows, "IWindowBehavior::OnDestroy");
    // Drops the window's counters and drag start with its entry; for an unknown window erase()
    // removes nothing. StartDrag() and EndDrag() search again after their hooks because an entry
    // can vanish this way.
    m_windows.erase(window);
}

bool IWindowBehavior::WantsHoverMoves(IWindow*)
{
    return false;
}

bool IWindowBehavior::QueryObject(void*)
{
    return true;
}

bool IWindowBehavior::QueryState()
{
    return true;
}

bool IWindowBehavior::IsDefaultBehavior()
{
    return false;
}

void IWindowBehavior::OnMouseEnter(const MouseEvent&, bool&) {}
void IWindowBehavior::OnMouseLeave(const MouseEvent&, bool&) {}
void IWindowBehavior::OnMouseWheel(const MouseWheelEvent&, bool&) {}
void IWindowBehavior::OnLeftButtonDoubleClick(const MouseEvent&, bool&) {}
void IWindowBehavior::OnMiddleButtonDoubleClick(const MouseEvent&, bool&) {}
void IWindowBehavior::OnRightButtonDoubleClick(const MouseEvent&, bool&) {}
void IWindowBehavior::OnLeftButtonDown(const MouseEvent&, bool&) {}
void IWindowBehavior::OnMiddleButtonDown(const MouseEvent&, bool&) {}
void IWindowBehavior::OnRightButtonDown(const MouseEvent&, bool&) {}
void IWindowBehavior::OnLeftButtonUp(const MouseEvent&, bool&) {}
void IWindowBehavior::OnMiddleButtonUp(const MouseEvent&, bool&) {}
void IWindowBehavior::OnRightButtonUp(const MouseEvent&, bool&) {}
void IWindowBehavior::OnMouseMove(const MouseEvent&, bool&) {}
void IWindowBehavior::OnKeyDown(const KeyEvent&, bool&) {}
void IWindowBehavior::OnKeyUp(const KeyEvent&, bool&) {}

void IWindowBehavior::IncrementMovementCounter(IWindow* window)
{
    WithEntry(window, "IWindowBehavior::IncrementMovementCounter", [](WindowInfo& info) { ++info.movementCount; });
}

int32_t IWindowBehavior::GetMovementCounter(IWindow* window)
{
    int32_t count = 0;
    // The count stays 0 if the lambda is not run.
    WithEntry(window, "IWindowBehavior::GetMovementCounter", [&](WindowInfo& info) { count = info.movementCount; });
    return count;
}

void IWindowBehavior::IncrementDragStartCounter(IWindow* window)
{
    WithEntry(window, "IWindowBehavior::IncrementDragStartCounter", [](WindowInfo& info) { ++info.dragStartCount; });
}

void IWindowBehavior::DecrementDragStartCounter(IWindow* window)
{
    WithEntry(window, "IWindowBehavior::DecrementDragStartCounter", [](WindowInfo& info) {
        // Kept from falling below zero, since IsDragging() tests for more than 0 and
        // IGLTrackball::OnStartDrag() for exactly 0.
        if (info.dragStartCount > 0)
            --info.dragStartCount;
    });
}

int32_t IWindowBehavior::GetDragStartCounter(IWindow* window)
{
    int32_t count = 0;
    WithEntry(window, "IWindowBehavior::GetDragStartCounter", [&](WindowInfo& info) { count = info.dragStartCount; });
    return count;
}

bool IWindowBehavior::OnStartDrag(const MouseEvent&, bool&)
{
    // Refusing is the default: StartDrag() counts a drag only when an override returns true.
    return false;
}

void IWindowBehavior::OnEndDrag(const MouseEvent&, bool&) {}

void IWindowBehavior::OnPickScene(IWindow*, const Tools::Vector2D<int>&, PickResults&) {}

void IWindowBehavior::SetWindow(IWindow* window)
{
    Tools::WriterLock lock(&m_windows, "IWindowBehavior::SetWindow");
    WindowInfo info;
    info.window = window;
    // The assignment replaces an existing entry, so setting the same window again forgets its
    // counters and drag start.
    m_windows[window] = info;
}

std::vector<IWindow*> IWindowBehavior::GetWindow()
{
    Tools::ReaderLock lock(&m_windows, "IWindowBehavior::GetWindow");
    // The pointers are copied out so that the caller can walk them without the lock; a window may
    // have been detached by then.
    std::vector<IWindow*> windows;
    for (const auto& entry : m_windows)
        windows.push_back(entry.first);
    return windows;
}

bool IWindowBehavior::IsAnyWindowShown()
{
    Tools::ReaderLock lock(&m_windows, "IWindowBehavior::IsAnyWindowShown");
    // IsVisible() is called with the lock held, so it must not lead back to a call that changes
    // m_windows.
    for (const auto& entry : m_windows)
        if (entry.first != nullptr && entry.first->IsVisible())
            return true;
    return false;
}

bool IWindowBehavior::StartDrag(const MouseEvent& event, bool& redraw)
{
    {
        Tools::ReaderLock lock(&m_windows, "IWindowBehavior::StartDrag1");
        auto found = m_windows.find(event.window);
        if (found == m_windows.end())
            return false;
        // Position and flags are stored before the hook, which can read them through
        // GetDragStart() and GetCurrentKeyMask(). They stay stored even if the drag is refused.
        found->second.dragStart = event.position;
        found->second.keyMask = event.flags;
        // Movement is counted over a whole drag, so a further button pressed during one does not
        // reset it.
        if (found->second.dragStartCount == 0)
            found->second.movementCount = 0;
    }
    // The lock is released before the hook, because the hook may call methods that look into
    // m_windows again, as IGLTrackball does with GetDragStartCounter().
    if (!OnStartDrag(event, redraw))
        return false;
    Tools::ReaderLock lock(&m_windows, "IWindowBehavior::StartDrag2");
    // The window may have been detached during the hook, so the earlier iterator must not be used
    // again.
    auto found = m_windows.find(event.window);
    if (found == m_windows.end())
        return false;
    // Raised only after the drag is accepted: a left and then a right button, both accepted, give
    // 1 and then 2.
    ++found->second.dragStartCount;
    return true;
}

void IWindowBehavior::EndDrag(const MouseEvent& event, bool& redraw)
{
    {
        Tools::ReaderLock lock(&m_windows, "IWindowBehavior::EndDrag1");
        auto found = m_windows.find(event.window);
        if (found == m_windows.end())
            return;
        --found->second.dragStartCount;
        // With two buttons down the first release takes the count from 2 to 1. An event without
        // button flags means all buttons are up, so the count becomes 0 even if a release was
        // missed; a release without a start would give -1 and is set to 0 too.
        if ((event.flags & kButtonFlags) == 0 || found->second.dragStartCount < 0)
            found->second.dragStartCount = 0;
    }
    OnEndDrag(event, redraw);
    Tools::ReaderLock lock(&m_windows, "IWindowBehavior::EndDrag2");
    auto found = m_windows.find(event.window);
    // While another button keeps the drag going, the mask from StartDrag() is kept; it is replaced
    // only when the last one is up.
    if (found != m_windows.end() && found->second.dragStartCount == 0)
        found->second.keyMask = event.flags;
}

bool IWindowBehavior::IsDragging(IWindow* window)
{
    bool dragging = false;
    WithEntry(window, "IWindowBehavior::IsDragging", [&](WindowInfo& info) { dragging = info.dragStartCount > 0; });
    return dragging;
}

bool IWindowBehavior::GetDragStart(IWindow* window, Tools::Vector2D<int>& point)
{
    // The point is written only when the lambda runs, so check the result before using it.
    return WithEntry(window, "IWindowBehavior::GetDragStart", [&](WindowInfo& info) { point = info.dragStart; });
}

int32_t IWindowBehavior::GetCurrentKeyMask(IWindow* window)
{
    int32_t mask = 0;
    WithEntry(window, "IWindowBehavior::GetCurrentKeyMask", [&](WindowInfo& info) { mask = info.keyMask; });
    return mask;
}

void IWindowBehavior::SetCurrentKeyMask(IWindow* window, int32_t mask)
{
    WithEntry(window, "IWindowBehavior::SetCurrentKeyMask", [mask](WindowInfo& info) { info.keyMask = mask; });
}

ISimpleWindowBehavior::ISimpleWindowBehavior() : m_id(TakeWindowBehaviorID()) {}

// The copy gets an ID of its own, and m_dragCount is not taken over because a running drag belongs
// to the object that accepted it.
ISimpleWindowBehavior::ISimpleWindowBehavior(const ISimpleWindowBehavior& other)
    : m_dragStart(other.m_dragStart), m_enabled(other.m_enabled), m_id(TakeWindowBehaviorID())
{
}

ISimpleWindowBehavior& ISimpleWindowBehavior::operator=(const ISimpleWindowBehavior& other)
{
    m_dragStart = other.m_dragStart;
    m_enabled = other.m_enabled;
    return *this;
}

void ISimpleWindowBehavior::OnDestroy(IWindow*) {}

bool ISimpleWindowBehavior::WantsDrag(Workflow::IWorkflow*, int32_t)
{
    return false;
}

bool ISimpleWindowBehavior::WantsHover(Workflow::IWorkflow*, int32_t)
{
    return false;
}

void ISimpleWindowBehavior::OnDrag(const MouseEvent&, const Tools::Ray3D<float>&, bool&) {}
void ISimpleWindowBehavior::OnHover(const MouseEvent&, const Tools::Ray3D<float>&, bool&) {}

bool ISimpleWindowBehavior::OnStartDrag(const MouseEvent&, const Tools::Ray3D<float>&, bool&)
{
    return false;
}

void ISimpleWindowBehavior::OnEndDrag(const MouseEvent&, bool&) {}

bool ISimpleWindowBehavior::StartDrag(const MouseEvent& event, const Tools::Ray3D<float>& ray, bool& redraw)
{
    // Stored before the hook so that an override can use it; a refused drag leaves it changed as
    // well.
    m_dragStart = ray;
    if (!OnStartDrag(event, ray, redraw))
        return false;
    ++m_dragCount;
    return true;
}

void ISimpleWindowBehavior::EndDrag(const MouseEvent& event, bool& redraw)
{
    // Lowered before the hook, so OnEndDrag() sees what remains: from 2 it sees 1 while a button
    // is still held, and 0 once none is.
    if (m_dragCount > 0)
        --m_dragCount;
    if ((event.flags & kButtonFlags) == 0)
        m_dragCount = 0;
    OnEndDrag(event, redraw);
}

void WindowBehaviorManager::OnMouseEnter(const MouseEvent&, std::vector<ISimpleWindowBehavior*>&) {}
void WindowBehaviorManager::OnMouseLeave(const MouseEvent&, std::vector<ISimpleWindowBehavior*>&) {}
void WindowBehaviorManager::OnMouseMove(const MouseEvent&, std::vector<ISimpleWindowBehavior*>&, bool&) {}

// Settles the cases that need no comparison of IDs. A false result means that answer already holds
// the verdict; a true result means that the caller must compare choice with the behaviour's ID.
// The order matters: a missing workflow or behaviour gives yes before the enabled flag is looked
// at, and a disabled behaviour gets no even if it is the chosen one.
bool WindowBehaviorManager::ReadChoice(const MouseEvent& event, IWindowBehavior* behavior, int32_t& choice,
                                       bool& answer)
{
    Workflow::SelectionContext* workflow = WorkflowOf(event.window);
    if (workflow == nullptr || behavior == nullptr) {
        answer = true;
        return false;
    }
    if (!behavior->IsEnabled()) {
        answer = false;
        return false;
    }
    // Preset to -1 so that the choice reads as none if GetSelection() writes nothing.
    choice = -1;
    workflow->GetSelection(SelectionSet_IWindowBehavior::WindowBehavior(), &choice);
    if (behavior->IsDefaultBehavior() && choice == -1) {
        answer = true;
        return false;
    }
    return true;
}

bool WindowBehaviorManager::MayHandleButton(const MouseEvent& event, IWindowBehavior* behavior)
{
    int32_t choice = -1;
    bool answer = false;
    if (!ReadChoice(event, behavior, choice, answer))
        return answer;
    // With no choice made, choice is -1 and matches no ID counted up from 1, so only a default
    // behaviour gets the button, through the answer above.
    return choice == behavior->GetID();
}

bool WindowBehaviorManager::MayHandleMove(const MouseEvent& event, IWindowBehavior* behavior)
{
    int32_t choice = -1;
    bool answer = false;
    if (!ReadChoice(event, behavior, choice, answer))
        return answer;
    // During a drag a move follows the same strict rule as a button.
    if (IsDragging())
        return choice == behavior->GetID();
    // Outside a drag a move is also let through when nothing is chosen: with choice -1, a
    // non-default behaviour with ID 3 gets moves but no buttons; with choice 5 it gets neither.
    return choice == -1 || choice == behavior->GetID();
}

void WindowBehaviorManager::MouseEnter(const MouseEvent& event, std::vector<ISimpleWindowBehavior*>& behaviors)
{
    // Counts left from an earlier stay are cleared before the hook, since releases outside the
    // window may not have been seen.
    m_buttonsDown = 0;
    m_movementCount = 0;
    OnMouseEnter(event, behaviors);
}

void WindowBehaviorManager::MouseLeave(const MouseEvent& event, std::vector<ISimpleWindowBehavior*>& behaviors)
{
    m_buttonsDown = 0;
    m_movementCount = 0;
    OnMouseLeave(event, behaviors);
}

void WindowBehaviorManager::ButtonDown(const MouseEvent& event, std::vector<ISimpleWindowBehavior*>& behaviors,
                                       bool& redraw)
{
    // Counted before the hook, so OnButtonDown() already finds its own button included.
    ++m_buttonsDown;
    m_movementCount = 0;
    OnButtonDown(event, behaviors, redraw);
}

void WindowBehaviorManager::ButtonUp(const MouseEvent& event, std::vector<ISimpleWindowBehavior*>& behaviors,
                                     bool& redraw)
{
    // The hook runs before the count is lowered, so OnButtonUp() still finds the released button
    // included, matching OnButtonDown().
    OnButtonUp(event, behaviors, redraw);
    if (m_buttonsDown > 0)
        --m_buttonsDown;
    // With no button flags left the count is cleared, which also makes up for releases that never
    // arrived.
    if ((event.flags & kButtonFlags) == 0)
        m_buttonsDown = 0;
}

void WindowBehaviorManager::MouseMove(const MouseEvent& event, std::vector<ISimpleWindowBehavior*>& behaviors,
                                      bool& redraw)
{
    // Only moves with a button held are counted. A move without one clears both counts, so a press
    // whose release was missed does not linger.
    if ((event.flags & kButtonFlags) != 0) {
        IncrementMovementCounter();
    } else {
        m_buttonsDown = 0;
        m_movementCount = 0;
    }
    OnMouseMove(event, behaviors, redraw);
}

bool WindowBehaviorManager::FilterButton(const MouseEvent& event, IWindowBehavior* behavior)
{
    // While m_secondaryDrag is set no IWindowBehavior passes this filter or FilterMove(), whatever
    // the workflow's choice is.
    return !m_secondaryDrag && MayHandleButton(event, behavior);
}

bool WindowBehaviorManager::FilterMove(const MouseEvent& event, IWindowBehavior* behavior)
{
    return !m_secondaryDrag && MayHandleMove(event, behavior);
}

}  // namespace Tessarin::UI
